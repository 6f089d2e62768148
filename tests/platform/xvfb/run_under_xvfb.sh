#!/bin/sh
# Runs a program (the SDL window smoke test, the window demo) with its
# arguments on a virtual X display. Where Xvfb is missing or cannot start,
# says so and passes: the headless suites still ran.
exe="$1"; shift
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIPPED: xvfb-run is not installed (scripts/setup installs xvfb); the real SDL window was not tested"
    exit 0
fi
# -noreset: a server that resets when its last client leaves turns away
# whoever connects meanwhile (a program may connect more than once as it
# starts).
server_args="-screen 0 1024x768x24 -nolisten tcp -noreset"
if ! xvfb-run -a -s "$server_args" true >/dev/null 2>&1; then
    echo "SKIPPED: Xvfb cannot start here; the real SDL window was not tested"
    exit 0
fi
# Mesa's software renderer; the X and GL libraries keep some allocations
# for the life of the process, which are not ours to report.
here=$(cd "$(dirname "$0")" && pwd)
export LIBGL_ALWAYS_SOFTWARE=1
export LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export VEXO_HEADLESS=0
unset WAYLAND_DISPLAY
exec xvfb-run -a -s "$server_args" "$exe" "$@"
