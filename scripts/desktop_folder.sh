# The desktop folder as the installer finds it, in $desktop: XDG_DESKTOP_DIR
# when it holds an absolute path; else the first XDG_DESKTOP_DIR="..." line
# of the user's user-dirs.dirs whose value, a leading $HOME taken as the
# home folder, is an absolute path without a backslash (a value the file
# escapes is not read); else ~/Desktop. Trailing slashes are dropped.
# Sourced by scripts/demo; the demo's uninstaller carries a copy.
# shellcheck shell=sh disable=SC2034 # $desktop is for the caller

# Trailing slashes dropped, the root's own kept, in $df_trimmed.
df_trim() {
    df_trimmed=$1
    while :; do
        case $df_trimmed in
        ?*/) df_trimmed=${df_trimmed%/} ;;
        *) break ;;
        esac
    done
}

find_desktop_folder() {
    case ${XDG_DESKTOP_DIR:-} in
    /*)
        df_trim "$XDG_DESKTOP_DIR"
        desktop=$df_trimmed
        return 0
        ;;
    esac
    df_trim "$HOME"
    df_home=$df_trimmed
    case ${XDG_CONFIG_HOME:-} in
    /*)
        df_trim "$XDG_CONFIG_HOME"
        df_dirs=$df_trimmed/user-dirs.dirs
        ;;
    *) df_dirs=$df_home/.config/user-dirs.dirs ;;
    esac
    if [ -f "$df_dirs" ] && [ -r "$df_dirs" ]; then
        while IFS= read -r df_line || [ -n "$df_line" ]; do
            case $df_line in
            'XDG_DESKTOP_DIR="'*'"'*) ;;
            *) continue ;;
            esac
            df_value=${df_line#'XDG_DESKTOP_DIR="'}
            df_value=${df_value%%'"'*}
            # shellcheck disable=SC2016 # the file's own "$HOME", not ours
            case $df_value in
            '$HOME' | '$HOME/'*) df_value=$df_home${df_value#'$HOME'} ;;
            esac
            case $df_value in
            *\\*) continue ;;
            /*) ;;
            *) continue ;;
            esac
            df_trim "$df_value"
            desktop=$df_trimmed
            return 0
        done <"$df_dirs"
    fi
    desktop=$df_home/Desktop
}
