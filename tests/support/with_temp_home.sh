#!/bin/sh
# Runs one test program with HOME and the XDG folders in a fresh temporary
# folder, removed afterwards: no test ever touches the real home, whether or
# not it sets its own.
home=$(mktemp -d "${TMPDIR:-/tmp}/vexo-home-XXXXXX") || exit 1
HOME=$home
XDG_CONFIG_HOME=$home/.config
XDG_DATA_HOME=$home/.local/share
XDG_STATE_HOME=$home/.local/state
XDG_CACHE_HOME=$home/.cache
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
unset XDG_DESKTOP_DIR
"$@"
status=$?
rm -rf "$home"
exit $status
