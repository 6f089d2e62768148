// Console, clock and sleep on POSIX.
#include "host/host_backends.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

INT_S32 posix_console_write(const char* text) {
    if (!text) return 0;
    size_t n = strlen(text);
    size_t done = fwrite(text, 1, n, stdout);
    // Flushed on every call, so the text shows without waiting for stdio's buffer.
    fflush(stdout);
    return static_cast<INT_S32>(done);
}

INT_U64 posix_monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds are cut to whole milliseconds: 2 s and 999,999,999 ns gives 2999.
    return static_cast<INT_U64>(ts.tv_sec) * 1000u + static_cast<INT_U64>(ts.tv_nsec / 1000000);
}

void posix_sleep_ms(INT_S32 ms) {
    if (ms <= 0) return;
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // nanosleep leaves the unslept time in ts, so after a signal the wait resumes for what
    // remains, not from the start.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
