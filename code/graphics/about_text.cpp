/*
 * Builds the about text and runs a frame-rate meter, both in static storage. about_text first
 * formats the build stamp and credits, then puts the application's name in front of them, cut so
 * that the whole fits about_buffer. frame_rate_meter counts calls and closes a second whenever the
 * clock's value changes, updating the minimum, maximum and average. frame_rate_text formats these
 * into meter.text only when the rate changes, and frame_rate_text_if_changed reports whether it
 * did.
 */
#include "graphics/about_text.h"

#include "graphics/raw_image.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "builtin_logos.inc"
#include "platform/app_description.h"

const char* about_app_name = nullptr;

namespace {

const INT_S32 ABOUT_TEXT_SIZE = 1024;
// Shared by every call, so text returned earlier shows the newest text after the next call.
char about_buffer[ABOUT_TEXT_SIZE];

const char MAKER_CREDIT[] = "by Vexo Works ";
const char CREDIT[] = "using the V.E.X.O. Development Libraries.";
const char WEB_SITE[] = "News, documentation and updates: https://www.example.org/vexo/";
const char RIGHTS[] = "The V.E.X.O. Development Libraries are (c) their authors. All rights reserved.";

// "Mmm dd yyyy" from the compiler's "Mmm  d yyyy".
void build_date(char* out, size_t size) {
    const char* d = __DATE__;
    // __DATE__ fills the tens place of a one-digit day with a space; that place becomes 0, so day
    // 5 prints as 05.
    char day0 = d[4] == ' ' ? '0' : d[4];
    snprintf(out, size, "%.3s %c%c %.4s", d, day0, d[5], d + 7);
}

// --- frame-rate meter ---

INT_S64 calendar_second() { return static_cast<INT_S64>(time(nullptr)); }

FRAME_RATE_CLOCK rate_clock = calendar_second;

struct FRAME_RATE_STATE {
    INT_U32 frames;
    // Starts at 0, which no calendar clock returns, so the first call always closes a second.
    INT_S64 rollover_second;
    INT_U32 last_rate;
    INT_U32 seconds;
    INT_U32 total;
    INT_U32 minimum; // 0xFFFFFFFF: none yet
    INT_U32 maximum;
    INT_U32 average;
    char text[256];
    INT_U32 text_rate;
};

const FRAME_RATE_STATE fresh_state = {0, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, {0}, 0};
FRAME_RATE_STATE meter = fresh_state;

void restart_statistics() {
    meter.minimum = 0xFFFFFFFFu;
    meter.maximum = 0;
    meter.total = 0;
    meter.seconds = 0;
    meter.average = 0;
}

} // namespace

const char* about_text(bool with_maker_credit) {
    char date[16];
    build_date(date, sizeof date);
    char rest[ABOUT_TEXT_SIZE];
    snprintf(rest, sizeof rest, "\nBuilt on %s at %s\n\nThis program was developed %s%s\n\n%s\n\n%s", date, __TIME__,
             with_maker_credit ? MAKER_CREDIT : "", CREDIT, WEB_SITE, RIGHTS);
    // A long name is cut so the rest always fits.
    size_t room = ABOUT_TEXT_SIZE - 1 - strlen(rest);
    // The application's own name unless a caller set another.
    const char* name = about_app_name ? about_app_name : (APP_DESCRIPTION.app_name ? APP_DESCRIPTION.app_name : "");
    size_t n = strlen(name);
    if (n > room) n = room;
    memcpy(about_buffer, name, n);
    strcpy(about_buffer + n, rest);
    return about_buffer;
}

bool load_small_logo(IMAGE& image) { return image_load_from_array(image, small_logo); }

bool load_wide_logo(IMAGE& image) { return image_load_from_array(image, wide_logo); }

INT_U32 frame_rate_meter(INT_U32* minimum, INT_U32* maximum, INT_U32* average) {
    // Counted before the clock is read, so the frame that sees a new second is included in the
    // count it closes.
    meter.frames++;
    INT_S64 now = rate_clock();
    INT_U32 rate = meter.last_rate;
    if (now != meter.rollover_second) {
        rate = meter.frames;
        meter.rollover_second = now;
        meter.last_rate = rate;
        meter.frames = 0;
        meter.total += rate;
        meter.seconds++;
        if (rate < meter.minimum) meter.minimum = rate;
        if (rate > meter.maximum) meter.maximum = rate;
        // Example: the first call closes a second at rate 1. If the next second counts 60, total
        // is 61 over 2 seconds, so the average is 30, and a minimum of 1 is below 15, so the
        // statistics start again.
        meter.average = meter.total / meter.seconds;
        // A slow first second (start-up) leaves the statistics once the
        // rate settles.
        if (meter.minimum < meter.average / 2) restart_statistics();
    }
    if (minimum) *minimum = meter.minimum == 0xFFFFFFFFu ? 0 : meter.minimum;
    if (maximum) *maximum = meter.maximum;
    if (average) *average = meter.average;
    return rate;
}

const char* frame_rate_text(const char* label) {
    INT_U32 minimum = 0, maximum = 0, average = 0;
    INT_U32 rate = frame_rate_meter(&minimum, &maximum, &average);
    // Only the rate is compared, so a change in minimum, maximum, average or label alone does not
    // rebuild the text.
    if (rate != meter.text_rate) {
        meter.text_rate = rate;
        snprintf(meter.text, sizeof meter.text, "%s: %uhz (Min %uhz, Max %uhz, Avg %uhz)",
                 label ? label : "Frame Rate", rate, minimum, maximum, average);
    }
    return meter.text;
}

bool frame_rate_text_if_changed(const char** text_out, const char* label) {
    if (text_out) *text_out = meter.text;
    INT_U32 before = meter.text_rate;
    frame_rate_text(label);
    return meter.text_rate != before;
}

void set_frame_rate_clock(FRAME_RATE_CLOCK clock) { rate_clock = clock ? clock : calendar_second; }

// rollover_second returns to 0, so the next call closes a second at once.
void frame_rate_meter_reset() { meter = fresh_state; }
