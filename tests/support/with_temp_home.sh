#!/bin/sh
# Runs one test program with HOME, the XDG folders and TMPDIR in a fresh
# temporary folder, removed afterwards: no test ever touches the real home,
# whether or not it sets its own. A test that leaves anything in TMPDIR
# fails, naming what it left.
base=$(mktemp -d "${TMPDIR:-/tmp}/vexo-home-XXXXXX") || exit 1
home=$base/home
tmp=$base/tmp
if ! mkdir -m 700 "$home" "$tmp"; then
    rm -rf "$base"
    exit 1
fi
HOME=$home
XDG_CONFIG_HOME=$home/.config
XDG_DATA_HOME=$home/.local/share
XDG_STATE_HOME=$home/.local/state
XDG_CACHE_HOME=$home/.cache
TMPDIR=$tmp
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME TMPDIR
unset XDG_DESKTOP_DIR
"$@"
status=$?
if [ -n "$(ls -A "$tmp")" ]; then
    echo "with_temp_home.sh: $1 left this in TMPDIR:" >&2
    ls -lA "$tmp" >&2
    [ $status -eq 0 ] && status=1
fi
rm -rf "$base"
exit $status
