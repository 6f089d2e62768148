/*
 * Formats a UTC time as an RFC 1123 date for log lines, using gmtime_r and fixed English day and
 * month names. The result lives in one static buffer shared by every call.
 */
#include "foundation/time_text.h"

#include <cstdio>
#include <ctime>

namespace {
char date_buffer[64];
const char* const day_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

const char* rfc1123_date(INT_S64 seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm parts;
    // The index checks keep day_names and month_names in bounds. Either a failing gmtime_r or an
    // out-of-range field gives an empty text.
    if (!gmtime_r(&t, &parts) || parts.tm_wday < 0 || parts.tm_wday > 6 || parts.tm_mon < 0 || parts.tm_mon > 11) {
        date_buffer[0] = 0;
        return date_buffer;
    }
    snprintf(date_buffer, sizeof date_buffer, "%s, %02d %s %04d %02d:%02d:%02d GMT", day_names[parts.tm_wday],
             parts.tm_mday, month_names[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
             parts.tm_sec);
    return date_buffer;
}
