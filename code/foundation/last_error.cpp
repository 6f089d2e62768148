/*
 * Keeps the process-wide last error as a code plus argument text, and turns it into a message by
 * finding the code in a fixed table and putting the text in place of the pattern's %s.
 * set_last_error and clear_last_error write the shared state, and last_error_message and
 * error_code_message read it. Formatted results share one file-static buffer, so each lookup
 * overwrites the text the previous one returned. report_last_error hands the message to whatever
 * writer set_last_error_writer installed, and does nothing until one is installed.
 */
#include "foundation/last_error.h"

#include <cstdio>
#include <cstring>
#include <string>

INT_S16 last_error_code = 0;
char last_error_text[1024] = "";

namespace {

// Every formatted or copied message is built here, so a returned pointer stays valid only until
// the next lookup.
char message_buffer[1024];

struct MESSAGE_ROW {
    INT_S16 code;
    const char* text;
};

// The table is searched in order by code. Each pattern has at most one %s. Substitution is a plain
// string search, not printf, so a bare percent sign, as in the darkening message, stays as
// written.
const MESSAGE_ROW messages[] = {
    {0, "No Error"},
    {256, "Warning: The requested entry was not found in the config file (%s)."},
    {257, "Warning: Found end of config file before it was expected, this may indicate a corrupt file."},
    {4096, "Error: Colour darkening percentage was over 100% or less than -100% which makes no sense."},
    {4097, "Error: A blank or invalid ID arg was requested from the config file."},
    {4098, "Error: Error trying to open the config file %s."},
    {4099, "Error: Trying to read entire config file without supplying a callback function."},
    {4100, "Error: Unable to allocate dynamic memory for config file reader. Make sure that you have enough free "
           "memory by closing other running applications."},
    {4101, "Error: Unable to open the package file %s in append mode."},
    {4102, "Error: Unable to open the package file %s in write mode"},
    {4103, "Error: Unable to read from file %s."},
    {4104, "Error: Unable to write to file %s."},
    {4105, "Error: %s does not appear to be a package file."},
    {4106, "Error: %s has unsupported package version."},
    {4107, "Error: Unable to allocate dynamic memory for package system. Make sure that you have enough free "
           "memory by closing other running applications."},
    {4108, "Error: Can not open file %s as it was not found."},
    {4109, "Error: Package file did not open correctly."},
    {4110, "Error: Unable to open file %s for packing."},
    {4111, "Error: Unable to create file %s."},
    {4112, "Error: File %s not found in package."},
    {4113, "Error: %s is too large for a package."},
};

// Substitutes the one %s (when the message has one) and cuts to 1023.
const char* format_message(const char* pattern, const char* text) {
    // Only the first %s is replaced. A pattern without one is returned as it stands and is not
    // copied into the buffer.
    const char* slot = strstr(pattern, "%s");
    if (!slot) return pattern;
    if (!text) text = "";
    // Built piece by piece, each cut to what is left of the buffer.
    std::string message(pattern, static_cast<size_t>(slot - pattern));
    message += text;
    message += slot + 2;
    // Example: an assembled message of 1100 bytes gives n = 1023, which leaves the last byte for
    // the terminator.
    size_t n = message.size() < sizeof message_buffer - 1 ? message.size() : sizeof message_buffer - 1;
    memcpy(message_buffer, message.data(), n);
    message_buffer[n] = 0;
    return message_buffer;
}

} // namespace

void set_last_error(INT_S16 code, const char* text) {
    last_error_code = code;
    if (!text) text = "";
    size_t n = strlen(text);
    // Example: a 2000-byte path keeps only its first 1023 bytes.
    if (n > sizeof last_error_text - 1) n = sizeof last_error_text - 1;
    memcpy(last_error_text, text, n);
    last_error_text[n] = 0;
}

void clear_last_error() {
    last_error_code = 0;
    last_error_text[0] = 0;
}

const char* error_code_message(INT_S16 code, const char* text) {
    for (const MESSAGE_ROW& row : messages) {
        if (row.code != code) continue;
        if (code == ERROR_PACKAGE_NOT_OPEN) {
            // Built in the buffer like the formatted ones, without an argument.
            snprintf(message_buffer, sizeof message_buffer, "%s", row.text);
            return message_buffer;
        }
        return format_message(row.text, text);
    }
    // A code missing from the table gets this literal, not the shared buffer.
    return "Unknown Error Code";
}

const char* last_error_message() { return error_code_message(last_error_code, last_error_text); }

namespace {
LAST_ERROR_WRITER last_error_writer = nullptr;
}

void set_last_error_writer(LAST_ERROR_WRITER writer) { last_error_writer = writer; }

void report_last_error(const char* source_file, INT_S32 line) {
    // The message is only built when a writer exists, so without one the shared buffer is left
    // untouched.
    if (last_error_writer) last_error_writer(source_file, line, last_error_message());
}
