// The process-wide last error of the file-format modules (colours, config
// files, packages): a number and an argument text.
#ifndef VEXO_LAST_ERROR_H
#define VEXO_LAST_ERROR_H

#include "common/vexo_types.h"

enum LAST_ERROR_CODE : INT_S16 {
    ERROR_NONE = 0,
    WARNING_CONFIG_ENTRY_NOT_FOUND = 256,
    WARNING_CONFIG_UNEXPECTED_END = 257,
    ERROR_COLOUR_DARKEN_RANGE = 4096,
    ERROR_CONFIG_BAD_ID = 4097,
    ERROR_CONFIG_OPEN = 4098,
    ERROR_CONFIG_NO_CALLBACK = 4099,
    ERROR_CONFIG_NO_MEMORY = 4100,
    ERROR_PACKAGE_OPEN_APPEND = 4101,
    ERROR_PACKAGE_OPEN_WRITE = 4102,
    ERROR_READ_FILE = 4103,
    ERROR_WRITE_FILE = 4104,
    ERROR_NOT_A_PACKAGE = 4105,
    ERROR_PACKAGE_VERSION = 4106,
    ERROR_PACKAGE_NO_MEMORY = 4107,
    ERROR_FILE_NOT_FOUND = 4108,
    ERROR_PACKAGE_NOT_OPEN = 4109,
    ERROR_PACK_OPEN = 4110,
    ERROR_CREATE_FILE = 4111,
    ERROR_NOT_IN_PACKAGE = 4112,
    // Not among the stored numbers: a source or package past the format's
    // 32-bit sizes.
    ERROR_PACKAGE_TOO_LARGE = 4113,
};

extern INT_S16 last_error_code;
extern char last_error_text[1024];

// Stores the code and a copy of the text (null is empty), cut to 1023.
void set_last_error(INT_S16 code, const char* text);
// Code 0 and an empty text.
void clear_last_error();
// The message of the stored code and text; formatted messages share one
// buffer that the next lookup overwrites.
const char* last_error_message();
const char* error_code_message(INT_S16 code, const char* text);

// Writes the current message with its source position to the "VEXO Platform"
// channel when that channel has an output on. The debug-stream module
// installs the writer; until then nothing is written.
void report_last_error(const char* source_file, INT_S32 line);
typedef void (*LAST_ERROR_WRITER)(const char* source_file, INT_S32 line, const char* message);
void set_last_error_writer(LAST_ERROR_WRITER writer);

#endif
