/*
 * Reports numbered errors and warnings from two tables ended by a -1 row. Each report turns a code
 * and an optional extra string into "ERROR: 0026:\n..." style text and shows it in a message box.
 * When the row has advice, the box asks a yes/no question and shows the advice on a yes.
 * fatal_error then calls fatal_exit, and warning returns. Two debug helpers write a line to the
 * console or to a text file. The file helper truncates "debug.txt" on its first use, which
 * debug_file_first_write tracks.
 */
#include "foundation/error_report.h"

#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Only writes to the default "debug.txt" read and clear this flag. A file named by the caller is
// always appended to.
bool debug_file_first_write = true;

namespace {
const char* const NO_MEMORY = "Dynamic memory failed to allocate, this is normally due to a lack of free system memory";
const char* const CHECK_PATH = "Check that path and filename are correct";
const char* const CHECK_OPTIONS = "Check command line options specified";
} // namespace

// compose_error_report scans the table from the start and stops at the first matching code, so
// each code must appear only once. Rows whose message ends in a word that expects a name, such as
// "option:", carry 1 as their second field.
const ERROR_ENTRY error_table[] = {
    {0x0000, 0, "Main window pointer invalid", "Unable to create main window"},
    {0x0001, 0, "Unable to open screen mode", nullptr},
    {0x0002, 0, "OpenGraphics() not called", "A graphics routine was called before the graphics were opened"},
    {0x0003, 0, "COLOUR_INVISIBLE was passed as an invalid argument",
     "Transparent colour was used in an inavlid situation"},
    {0x0004, 0, "No MicroSoft mouse driver installed", "Check that your mouse is configured properly"},
    {0x0005, 0, "Two mouse handlers declared",
     "IBM PC's only support one mouse, but application has asked for two mouse handlers"},
    {0x0006, 0, "Three joystick handlers declared",
     "IBM PC's only support two joysticks, but application has asked for three joystick handlers"},
    {0x0007, 0, "Two keyboard handlers declared",
     "IBM PC only supports one keyboard, but application has asked for two keyboard handlers"},
    {0x0008, 0, "Unable to allocate keyboard buffer", nullptr},
    {0x0009, 1, "Unable to open keyboard configuration file", CHECK_PATH},
    {0x000A, 0, "Receive buffer ssize supplied to TCPIP::TCPIP() was invalid", nullptr},
    {0x000B, 0, "Unable to allocate dynamic memory for TCP/IP layer", NO_MEMORY},
    {0x000C, 0, "Path type constant passed to function FOLDER::set() was invalid", nullptr},
    {0x000D, 0, "Platform OS ID read from disk in function FOLDER::get_from_data_device() was invalid", nullptr},
    {0x000E, 0, "Attempted to read data from a file that was opened for writing", nullptr},
    {0x000F, 0, "Attempted to write to a file that was opened for reading", nullptr},
    {0x0010, 0, "Unable to create swap image", "XCreateImage() failed to allocate image for swap_screens() function"},
    {0x0011, 0, "Unable to allocate dynamic memory for colour mapping array", NO_MEMORY},
    {0x0012, 0, "The desktop colour depth is not supported",
     "The current destop or display is in an unsupported colour mode, change the number of colours and try again"},
    {0x0013, 1, "Unable to open the window",
     "Check that your graphics card supports the requested mode and if you have changed your disply setting "
     "return them back to defaults"},
    {0x0014, 0, "Two sound handlers declared",
     "There is only support for one sound device, but application has asked for two"},
    {0x0015, 0, "Unable to allocate dynamic memory for data file cache", NO_MEMORY},
    {0x0020, 0, "Unable to allocate dynamic memory for image", NO_MEMORY},
    {0x0021, 0, "Unable to startup the font system", nullptr},
    {0x0022, 0, "Unable to load font from disk",
     "The font file was either not found or was corrupt, check all required font files are present and that they "
     "contain valid information"},
    {0x0023, 0, "Unable to allocate dynamic memory for font", NO_MEMORY},
    {0x0024, 0, "Unable to set the font pixel size", nullptr},
    {0x0025, 0, "Unable to render font glyph", nullptr},
    {0x0026, 1, "Unable to open PCX image file", CHECK_PATH},
    {0x0027, 1, "Unable to read PCX header from file", "Check that file is a PCX file with 256 colour palette"},
    {0x0028, 0, "Invalid number of sprite images specified", nullptr},
    {0x0029, 0, "Unable to allocate memory for sprite image", nullptr},
    {0x002A, 1, "No PCX palatte found in file", nullptr},
    {0x0030, 0, "Invalid number of stars specified for starfeild", nullptr},
    {0x0031, 0, "Invalid starfield dimentions specifed", nullptr},
    {0x0032, 0, "Unable to allocate memory for starfield", nullptr},
    {0x0040, 1, "Invalid argument format for command line option:", CHECK_OPTIONS},
    {0x0041, 1, "No argument for command line option:", CHECK_OPTIONS},
    {0x0042, 1, "Unrecognised command line option:", CHECK_OPTIONS},
    {0x0050, 0, "Unable to allocate dynamic memory for http", NO_MEMORY},
    {0x0051, 0, "Unable to open sockets", "Unable to open the listen sockets to allow incoming TCP/IP connections"},
    {0x0060, 0, "Screen object has invalid size", "Either the width or height of this screen object was less than zero"},
    {0x0061, 0, "Unable to allocate memory for button title", nullptr},
    {0x0062, 0, "Invalid button size or title", nullptr},
    {0x0063, 0, "Unable to allocate memory for dialog title", nullptr},
    {0x0064, 0, "Invalid dialog size or title", nullptr},
    {0x0065, 0, "Unable to allocate memory for script title", nullptr},
    {0x0066, 0, "Unable to allocate memory for about box close button", nullptr},
    {0x0067, 0, "Unable to allocate memory for about box scripts", nullptr},
    {0x0068, 0, "Unable to allocate memory for keypad data members", nullptr},
    {0x0069, 0, "Invalid area count supplied to page manager",
     "There must be at least one area supplied to the page manager"},
    {0x006A, 0, "Two page managers declared",
     "Page manager is used to control the window manager system and there should be only one declared"},
    {0x006B, 0, "Unable to allocate memory for page manager areas", nullptr},
    {0x006C, 0, "Two page tool managers declared",
     "Page tool manager is used to control the window manager system and there should be only one declared"},
    {0x0070, 0, "Srollbar slew values are invalid", nullptr},
    {0x0071, 0, "Scrollbar is not on the drawable screen", nullptr},
    {0x0072, 0, "The scrollbar slew variable pointer is invalid", nullptr},
    {0x0073, 0, "Scrollbar slew variable is of the wrong type",
     "Scrollbar slew varible in not an integer based parameter, must be a INT_S8_TYPE, INT_TYPE, INT_S16_TYPE or "
     "INT_S32_TYPE"},
    {0x0074, 0, "Invalid scrollbar type", nullptr},
    {0x0080, 0, "Invalid dimensions passed to edit box constructor", nullptr},
    {0x0081, 0, "Unable to allocate memory for edit box buffer", nullptr},
    {0x0090, 0, "Unable to allocate memory for text window screen buffer", nullptr},
    {0x0091, 0, "Unable to allocate memory for text window data buffer", NO_MEMORY},
    {0x0100, 0, "Invalid number of rows passed to list box", nullptr},
    {0x0101, 0, "List box start selection not found in list", nullptr},
    {0x0110, 0, "Invalid dimensions passed to progress bar constructor", nullptr},
    {0x0111, 0, "Unable to allocate memory for progress bar title", nullptr},
    {0x1001, 0, "Invalid player attributes passed to constructor",
     "Invalid arguments passed to player constructor, check all arguments"},
    {0x1010, 0, "Unable to open dungeon amp config file", "Check filename and path are correct"},
    {0x1011, 0, "Unknown token read from dungeon map config file", nullptr},
    {0x1020, 1, "Unable to allocate dynamic memory for table ", NO_MEMORY},
    {0x1021, 0, "Unable to allocate dynamic memory for fixture", NO_MEMORY},
    {0x1022, 0, "Unable to allocate dynamic memory for competition", NO_MEMORY},
    {0x1023, 1, "Invalid race entry found in ", nullptr},
    {0x1024, 1, "Invalid injury area found in ", nullptr},
    {0x1025, 0, "Unable to open competition file", "Check that all the game data is present and in the correct place"},
    {-1, 0, nullptr, nullptr},
};

const ERROR_ENTRY warning_table[] = {
    {0x0000, 1, "DEBUG MESSAGE:", nullptr},
    {0x0001, 1, "Unable to create debug file", nullptr},
    {0x0002, 1, "Unable to open debug file", nullptr},
    {0x0003, 1, "Sound layer was unable to start", nullptr},
    {0x0010, 0, "Too many colour for a 256 Palette",
     "There were more that 256 colours when tring to save an image, all unsaved colours have been defaulted to "
     "palette entry 0"},
    {0x0020, 0, "Scrollbar dimentions are invalid", nullptr},
    {0x0021, 0, "Slider bar width is invalid", nullptr},
    {-1, 0, nullptr, nullptr},
};

// With code 0x0026 and extra "pic.pcx" in error_table, out becomes "ERROR: 0026:\nUnable to open
// PCX image file pic.pcx" and the result is CHECK_PATH. Without extra text, the message keeps a
// trailing space. out_size must be positive.
const char* compose_error_report(const ERROR_ENTRY* table, bool fatal, INT_S32 code, const char* extra,
                                 char* out, INT_S32 out_size) {
    const ERROR_ENTRY* row = table;
    while (row->code != -1 && row->code != code) ++row;
    // An unknown code gives fixed text and null advice, so error_box shows a plain OK box.
    if (row->code == -1) {
        snprintf(out, static_cast<size_t>(out_size), "%s",
                 fatal ? "ERROR: Undefined error encountered" : "WARNING: Undefined warning encountered");
        return nullptr;
    }
    // The code is shown as four hexadecimal digits; snprintf cuts extra text
    // that would not fit.
    snprintf(out, static_cast<size_t>(out_size), fatal ? "ERROR: %04X:\n%s %s" : "WARNING: %04X:\n%s %s",
             static_cast<unsigned>(code), row->message, (extra && row->append_extra) ? extra : "");
    return row->advice;
}

// Without advice, or when the combined text cannot be allocated, only the text is shown in a plain
// OK box and no advice is offered.
void error_box(const char* caption, const char* text, const char* advice) {
    if (!advice) {
        host_backend()->message_box(caption, text, HOST_BOX_OK);
        return;
    }
    static const char question[] = "\n\nDo you require more information?";
    // sizeof question already counts the terminator, so n fits text, question and NUL exactly.
    size_t n = strlen(text) + sizeof question;
    char* combined = static_cast<char*>(malloc(n));
    if (!combined) {
        host_backend()->message_box(caption, text, HOST_BOX_OK);
        return;
    }
    snprintf(combined, n, "%s%s", text, question);
    bool more = host_backend()->message_box(caption, combined, HOST_BOX_YES_NO) == HOST_ANSWER_YES;
    free(combined);
    // The advice box appears only when the user answers yes.
    if (more) host_backend()->message_box(caption, advice, HOST_BOX_OK);
}

void fatal_error(INT_S32 code, const char* extra) {
    // The report is cut to ERROR_REPORT_MAX characters. The box is shown before fatal_exit so the
    // user sees why the program ends.
    char text[ERROR_REPORT_MAX + 1];
    const char* advice = compose_error_report(error_table, true, code, extra, text, sizeof text);
    error_box("Error", text, advice);
    fatal_exit("Application was unable to continue");
}

void warning(INT_S32 code, const char* extra) {
    char text[ERROR_REPORT_MAX + 1];
    const char* advice = compose_error_report(warning_table, false, code, extra, text, sizeof text);
    error_box("Warning", text, advice);
}

void debug_console_message(const char* source_file, INT_S32 line, const char* text) {
    if (source_file) {
        // A source path too long for the 2200 bytes is cut from the header. The text itself is
        // written whole.
        char head[2200];
        snprintf(head, sizeof head, "Debug - File: %s Line %d: = ", source_file, static_cast<int>(line));
        host_console_write(head);
    }
    host_console_write(text ? text : "");
    host_console_write("\n");
}

// The file is opened and closed on each call, so no handle stays open between messages.
void debug_file_message(const char* source_file, INT_S32 line, const char* text, const char* file_name) {
    FILE* f = nullptr;
    // An explicit file name, or any write after the first to the default file, appends. Only the
    // first default write opens "debug.txt" with "wb", which truncates it.
    if (file_name || !debug_file_first_write) {
        const char* name = file_name ? file_name : "debug.txt";
        f = fopen(name, "ab");
        if (!f) {
            // A failed append reports warning 2 with the file's name and drops the message.
            warning(2, name);
            return;
        }
    } else {
        f = fopen("debug.txt", "wb");
        if (!f) {
            warning(1, "debug.txt");
            return;
        }
        // The flag is cleared only after the truncating open succeeds, so a failed first open
        // truncates again on the next call.
        debug_file_first_write = false;
    }
    if (source_file) {
        fprintf(f, "Debug - File: %s Line %d: = %s\n", source_file, static_cast<int>(line), text ? text : "");
    } else {
        fprintf(f, "%s\n", text ? text : "");
    }
    fclose(f);
}
