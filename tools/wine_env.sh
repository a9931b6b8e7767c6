# Sourced by the tools that run Windows programs under Wine.
# Sets the Wine environment and offers:
#   ensure_wine_template DIR   make the template prefix once (DIR/template)
#   ensure_display             start a virtual display when there is none
# shellcheck shell=bash

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

ensure_wine_template() {
    local template="$1/template"
    [ -f "$template/.complete" ] && return 0
    rm -rf "$template"
    mkdir -p "$1"
    (
        export WINEPREFIX="$template"
        wineboot -i >/dev/null 2>&1
        # Without a window manager Wine stalls on every DestroyWindow and never
        # gives its windows the keyboard focus unless they are unmanaged.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wineserver -w
        # Wine draws the caption buttons with Marlett but does not pick up
        # the copy in its own font folder: without this the close box shows
        # a plain "r".
        if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
            cp /usr/share/wine/fonts/marlett.ttf "$template/drive_c/windows/Fonts/"
        fi
    ) || return 1
    touch "$template/.complete"
}

ensure_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local number
    for number in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
    done
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$number"
    local tries
    for tries in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the virtual display $DISPLAY did not start" >&2
    return 1
}

stop_display() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}
