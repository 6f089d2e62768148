// The back end without a display: boxes go to standard error and take their
// answers from a queue that tests fill; time can be driven by the test.
#include "host/host_backends.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Shared by every function in this file. `answers` is consumed one entry per message box.
// `answers_seeded` makes the environment list load at most once. `driven_ticks` switches
// `headless_ticks` from the monotonic clock to the `ticks` counter.
struct HEADLESS_STATE {
    std::deque<INT_S32> answers;
    bool answers_seeded = false;
    std::vector<std::string> boxes;
    std::string clipboard;
    bool clipboard_set = false;
    bool driven_ticks = false;
    INT_U64 ticks = 0;
    INT_U64 tick_step = 0;
    bool quit_pending = false;
};

HEADLESS_STATE& state() {
    static HEADLESS_STATE* s = new HEADLESS_STATE; // lives for the process
    return *s;
}

// Reads `VEXO_HEADLESS_ANSWERS` once, as comma-separated words; only "yes", "no" and "ok" are
// queued, and empty or unknown words are skipped. For example, "yes,,maybe,ok" queues YES then OK.
void seed_answers() {
    HEADLESS_STATE& s = state();
    if (s.answers_seeded) return;
    s.answers_seeded = true;
    const char* env = getenv("VEXO_HEADLESS_ANSWERS");
    if (!env) return;
    std::string all(env);
    size_t start = 0;
    // Testing `start <= all.size()` lets a trailing comma yield one last empty word, which is
    // ignored; the npos check below ends the loop.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        std::string word = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (word == "yes") s.answers.push_back(HOST_ANSWER_YES);
        else if (word == "no") s.answers.push_back(HOST_ANSWER_NO);
        else if (word == "ok") s.answers.push_back(HOST_ANSWER_OK);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

bool headless_available() { return true; }

INT_S32 headless_message_box(const char* caption, const char* text, INT_S32 buttons) {
    HEADLESS_STATE& s = state();
    seed_answers();
    std::string c = caption ? caption : "";
    std::string t = text ? text : "";
    s.boxes.push_back(c + "|" + t);
    fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    fflush(stderr);
    // The default is NO for yes/no boxes and OK otherwise. Every box pops one queued answer, even
    // one it cannot use: with a queue of OK, YES, a yes/no box consumes OK and still answers NO.
    INT_S32 answer = buttons == HOST_BOX_YES_NO ? HOST_ANSWER_NO : HOST_ANSWER_OK;
    if (!s.answers.empty()) {
        INT_S32 queued = s.answers.front();
        s.answers.pop_front();
        if (buttons == HOST_BOX_YES_NO && (queued == HOST_ANSWER_YES || queued == HOST_ANSWER_NO)) answer = queued;
    }
    return answer;
}

bool headless_clipboard_set(const char* text) {
    if (!text) return false;
    state().clipboard = text;
    state().clipboard_set = true;
    return true;
}

char* headless_clipboard_get() {
    if (!state().clipboard_set) return nullptr;
    // Returns a `strdup` copy, which the caller must release with `free`; nullptr means nothing
    // was ever set.
    return strdup(state().clipboard.c_str());
}

INT_U64 headless_ticks() {
    HEADLESS_STATE& s = state();
    // With driven ticks, each call returns the counter and then advances it by `tick_step`: from
    // 100 with step 5, calls return 100, 105, 110.
    if (!s.driven_ticks) return posix_monotonic_ms();
    INT_U64 now = s.ticks;
    s.ticks += s.tick_step;
    return now;
}

void headless_sleep(INT_S32 ms) {
    if (state().driven_ticks) {
        // With driven ticks, sleeping only advances the counter, so tests never wait; zero or
        // negative `ms` leaves it unchanged.
        if (ms > 0) state().ticks += static_cast<INT_U64>(ms);
        return;
    }
    posix_sleep_ms(ms);
}

// Nothing arrives without a display except the quit requests tests post
// (input that tests inject is delivered at once) and a session end.
void headless_pump_events() {
    // A posted quit is delivered once and then cleared.
    if (state().quit_pending) {
        state().quit_pending = false;
        quit_requested = 1;
    }
    if (host_session_end_pending()) host_deliver_session_end();
}

INT_S32 headless_wait_events(INT_S32 ms) {
    // Pending work returns at once without sleeping, so the next pump delivers it.
    if (state().quit_pending || host_session_end_pending()) return HOST_WAIT_INPUT;
    headless_sleep(ms);
    return HOST_WAIT_TIMEOUT;
}

} // namespace

const HOST_BACKEND headless_host_backend = {
    "headless",           headless_available,     posix_console_write, headless_message_box,
    headless_clipboard_set, headless_clipboard_get, headless_ticks,   headless_sleep,
    headless_pump_events, headless_wait_events,
};

void headless_queue_answer(INT_S32 answer) {
    // Seeding first keeps the environment's answers ahead of those queued by the test.
    seed_answers();
    state().answers.push_back(answer);
}
void headless_clear_answers() {
    // Marking the queue as seeded stops a later box from loading the environment list back in.
    state().answers_seeded = true;
    state().answers.clear();
}
INT_S32 headless_box_count() { return static_cast<INT_S32>(state().boxes.size()); }
const char* headless_box(INT_S32 index) {
    if (index < 0 || index >= headless_box_count()) return nullptr;
    return state().boxes[static_cast<size_t>(index)].c_str();
}
void headless_clear_boxes() { state().boxes.clear(); }
// Setting or advancing the ticks switches to driven time until `headless_use_real_ticks` is
// called.
void headless_set_ticks(INT_U64 ms) {
    state().driven_ticks = true;
    state().ticks = ms;
}
void headless_advance_ticks(INT_U64 ms) {
    state().driven_ticks = true;
    state().ticks += ms;
}
// The driven counter keeps its value, so driven time resumes from it if it is set or advanced
// again.
void headless_use_real_ticks() { state().driven_ticks = false; }
void headless_set_tick_step(INT_U64 ms) { state().tick_step = ms; }
void headless_post_quit() { state().quit_pending = true; }
