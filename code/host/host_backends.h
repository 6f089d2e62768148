// The back ends known to the bootstrap list, and helpers they share.
#ifndef VEXO_HOST_BACKENDS_H
#define VEXO_HOST_BACKENDS_H

#include "host/host.h"

extern const HOST_BACKEND sdl_host_backend;
extern const HOST_BACKEND headless_host_backend;

// POSIX pieces shared by both back ends.
INT_S32 posix_console_write(const char* text);
INT_U64 posix_monotonic_ms();
void posix_sleep_ms(INT_S32 ms);

#endif
