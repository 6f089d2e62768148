#!/bin/sh
# The built installer, started as a process on the demo package under Xvfb,
# is driven through its wizard by synthetic X input (xdotool): the same
# clicks that wizard_screens makes headless on the same package, replayed on
# the real window. Then the installed files and the log are checked. A
# screenshot is taken before every click and kept (as PNG, or as the XWD
# dump where python3 is missing) when the run fails.
#
# wizard_xvfb.sh <installer> <make_demo_package> <wizard_screens> <fonts folder> <kept screenshots folder>
set -u
installer=$1 make_package=$2 screens_tool=$3 fonts=$4 keep=$5

if [ "${WIZARD_XVFB_INNER:-}" != 1 ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "SKIPPED: xvfb-run is not installed (scripts/setup installs xvfb); the wizard was not driven in a window"
        exit 0
    fi
    if ! command -v xdotool >/dev/null 2>&1; then
        echo "SKIPPED: xdotool is not installed (scripts/setup installs it); the wizard was not driven in a window"
        exit 0
    fi
    fbdir=$(mktemp -d)
    # -noreset: a server that resets when its last client leaves turns away
    # whoever connects meanwhile (the walk's xdotool calls come and go).
    server_args="-screen 0 1024x768x24 -nolisten tcp -noreset -fbdir $fbdir"
    if ! xvfb-run -a -s "$server_args" true >/dev/null 2>&1; then
        rm -rf "$fbdir"
        echo "SKIPPED: Xvfb cannot start here; the wizard was not driven in a window"
        exit 0
    fi
    here=$(cd "$(dirname "$0")" && pwd)
    export WIZARD_XVFB_INNER=1 WIZARD_XVFB_FBDIR="$fbdir" LIBGL_ALWAYS_SOFTWARE=1 VEXO_HEADLESS=0
    export LSAN_OPTIONS="suppressions=$here/../../platform/xvfb/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    unset WAYLAND_DISPLAY
    xvfb-run -a -s "$server_args" sh "$0" "$@"
    status=$?
    rm -rf "$fbdir"
    exit $status
fi

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
shots="$work/screens"
mkdir -p "$shots" "$work/program/data" "$work/home" "$work/layout-home"
cleanup() { rm -rf "$work"; }
fail() {
    echo "FAILED: $*"
    rm -rf "$keep"
    mkdir -p "$keep"
    cp "$shots"/* "$keep"/ 2>/dev/null
    [ -f "$work/installer.err" ] && cp "$work/installer.err" "$keep"/
    echo "screenshots of the run: $keep"
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    cleanup
    exit 1
}

# Until the screen has stopped changing (the page's fade, the dialog's
# build), at most about 20 seconds on a loaded machine.
wait_still() {
    i=0
    previous=""
    while [ $i -lt 50 ]; do
        now=$(cksum <"$WIZARD_XVFB_FBDIR/Xvfb_screen0")
        [ "$now" = "$previous" ] && return 0
        previous=$now
        sleep 0.4
        i=$((i + 1))
    done
}

n=0
screenshot() {
    n=$((n + 1))
    name=$(printf '%02d-%s' "$n" "$1")
    python3 "$here/xwd_to_png.py" "$WIZARD_XVFB_FBDIR/Xvfb_screen0" "$shots/$name.png" 2>/dev/null ||
        cp "$WIZARD_XVFB_FBDIR/Xvfb_screen0" "$shots/$name.xwd"
}

cp "$installer" "$work/program/installer"
"$make_package" "$work/program/data" >/dev/null || fail "cannot make the demo package"
cp -r "$fonts" "$work/program/data/fonts"

# The walk, with every click's place, from the same wizard run headless.
HOME="$work/layout-home" VEXO_HEADLESS=1 "$screens_tool" "$work/program/data" "$work/layout" >"$work/walk.txt" 2>&1 ||
    { cat "$work/walk.txt"; fail "the headless walk through the wizard failed"; }

dest="$work/home/.local/opt/VexoDemo"
(cd "$work/program" && HOME="$work/home" exec ./installer) 2>"$work/installer.err" &
pid=$!

# The wizard's window (the start picture's window is another one).
find_window() {
    window=""
    i=0
    while [ -z "$window" ] && [ $i -lt 100 ]; do
        window=$(xdotool search --onlyvisible --name "Vexo Demo" 2>/dev/null | tail -n 1)
        [ -z "$window" ] && sleep 0.2
        i=$((i + 1))
    done
    [ -n "$window" ] || fail "the installer's window did not appear"
}
find_window

grep '^click ' "$work/walk.txt" >"$work/clicks.txt"
[ -s "$work/clicks.txt" ] || fail "the headless walk made no clicks"
while read -r _ page x y; do
    if [ "$page" = 8 ]; then
        # The installing page: wait for the worker's last step.
        i=0
        while ! grep -q "Installation completed" "$dest/install_log.txt" 2>/dev/null && [ $i -lt 150 ]; do
            sleep 0.2
            i=$((i + 1))
        done
        grep -q "Installation completed" "$dest/install_log.txt" 2>/dev/null || { screenshot stuck; fail "the install did not complete"; }
    fi
    # The page's fade and the dialog settle.
    sleep 0.5
    wait_still
    screenshot "page$page"
    if ! xdotool mousemove --window "$window" "$x" "$y" 2>/dev/null; then
        find_window
        xdotool mousemove --window "$window" "$x" "$y" || fail "xdotool cannot move the pointer"
    fi
    sleep 0.2
    # A quick click: press and release usually reach the window between
    # two frames, and still count as one click.
    xdotool click 1
done <"$work/clicks.txt"

i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
    sleep 0.2
    i=$((i + 1))
done
if kill -0 "$pid" 2>/dev/null; then
    screenshot "not-finished"
    fail "the installer did not end after FINISH"
fi
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "the installer ended with status $status: $(cat "$work/installer.err")"
for f in readme.txt bin/hello.sh images/logo.ppm uninstall.sh install_log.txt; do
    [ -f "$dest/$f" ] || fail "$f was not installed"
done
grep -q "Installation completed without any errors." "$dest/install_log.txt" || fail "the log does not end cleanly"
[ -f "$work/home/Desktop/Vexo Demo.desktop" ] || fail "no desktop shortcut"
echo "the wizard installed the demo through its window: $(grep -c '^click ' "$work/clicks.txt") clicks"
cleanup
exit 0
