// Fatal errors and warnings reported by number from the framework's two
// tables, and two developer aids that write a line with its source position.
#ifndef VEXO_ERROR_REPORT_H
#define VEXO_ERROR_REPORT_H

#include "common/vexo_types.h"

struct ERROR_ENTRY {
    INT_S32 code;          // -1 ends a table
    INT_U8 append_extra;   // the caller's extra text follows the message
    const char* message;
    const char* advice;    // null: none
};

extern const ERROR_ENTRY error_table[];
extern const ERROR_ENTRY warning_table[];

// Set at start; cleared by the first creation of "debug.txt".
extern bool debug_file_first_write;

// The longest composed report; longer extra text is cut.
const INT_S32 ERROR_REPORT_MAX = 1035;

[[noreturn]] void fatal_error(INT_S32 code, const char* extra);
void warning(INT_S32 code, const char* extra);
void error_box(const char* caption, const char* text, const char* advice);

// Composes "ERROR: %04X:\n%s " (or the warning form) into out; returns the
// row's advice, or null. Exposed so the text can be checked without a box.
const char* compose_error_report(const ERROR_ENTRY* table, bool fatal, INT_S32 code, const char* extra,
                                 char* out, INT_S32 out_size);

void debug_console_message(const char* source_file, INT_S32 line, const char* text);
void debug_file_message(const char* source_file, INT_S32 line, const char* text, const char* file_name);

#endif
