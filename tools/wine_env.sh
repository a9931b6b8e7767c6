# Sourced by the tools that run Windows programs under Wine.
# Sets the Wine environment and offers:
#   ensure_wine_template DIR   make the template prefix once (DIR/template)
#   ensure_display             start a virtual display when there is none
#   set_prefix_dpi PREFIX DPI  the display scale of a prefix whose server is
#                              not running (96 is 100%, 144 150%, 192 200%)
#   set_prefix_high_contrast PREFIX
#                              white on black system colours, likewise
# shellcheck shell=bash

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

ensure_wine_template() {
    local template="$1/template"
    [ -f "$template/.complete" ] && return 0
    mkdir -p "$1"
    # Runs started together wait for the one that makes the template.
    (
        flock 9
        [ -f "$template/.complete" ] || make_wine_template "$template"
    ) 9>"$1/.template.lock"
}

make_wine_template() {
    local template="$1"
    rm -rf "$template"
    (
        export WINEPREFIX="$template"
        wineboot -i >/dev/null 2>&1
        # Without a window manager Wine stalls on every DestroyWindow and never
        # gives its windows the keyboard focus unless they are unmanaged.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        # This Wine does not find the fonts of the fonts-wine package by
        # itself: "MS Sans Serif" then falls back to DejaVu Sans and every
        # dialog comes out about 15% too wide, and the caption buttons show
        # a plain "r" for want of Marlett. In the prefix it finds them.
        if [ -d /usr/share/wine/fonts ]; then
            cp -n /usr/share/wine/fonts/* "$template/drive_c/windows/Fonts/"
        fi
        wineserver -w
    ) || return 1
    touch "$template/.complete"
}

set_prefix_dpi() {
    local registry="$1/user.reg"
    case "$2" in
    '' | *[!0-9]*) echo "set_prefix_dpi: not a DPI: $2" >&2; return 1 ;;
    esac
    # Wine takes the DPI from HKCU\Control Panel\Desktop's LogPixels when a
    # program starts. A prefix copied from the template has the key without
    # the value: it goes after the key's line and its time line.
    grep -q '^\[Control Panel\\\\Desktop\]' "$registry" || {
        echo "set_prefix_dpi: $registry has no [Control Panel\\Desktop]" >&2
        return 1
    }
    sed -i "/^\[Control Panel\\\\\\\\Desktop\]/{n;a $(printf '"LogPixels"=dword:%08x' "$2")
}" "$registry"
}

set_prefix_high_contrast() {
    local registry="$1/user.reg"
    grep -q '^\[Control Panel\\\\Colors\]' "$registry" || {
        echo "set_prefix_high_contrast: $registry has no [Control Panel\\Colors]" >&2
        return 1
    }
    # White on black, with a highlight that stands out from both. The menu's
    # colours stay black on white: a window that took its text colour from
    # them would show black on black. Programs take the system colours from
    # these values when they start.
    sed -i '/^\[Control Panel\\\\Colors\]/,/^$/ {
        s/^"\(Window\|ButtonFace\|InfoWindow\|ActiveTitle\|GradientActiveTitle\)"=.*/"\1"="0 0 0"/
        s/^"\(WindowText\|ButtonText\|InfoText\|TitleText\)"=.*/"\1"="255 255 255"/
        s/^"Hilight"=.*/"Hilight"="26 235 255"/
        s/^"HilightText"=.*/"HilightText"="0 0 0"/
    }' "$registry"
}

ensure_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local number tries
    for number in $(seq 90 120); do
        if [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; then
            continue
        fi
        Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        # Runs started together may pick the same free number; only one
        # server gets it, and the display is ours only when its lock file
        # names our server. The others give up and try the next number.
        for tries in $(seq 50); do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$number-lock")" = "$XVFB_PID" ] &&
                DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=":$number"
                return 0
            fi
            sleep 0.1
        done
        kill "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    done
    echo "no virtual display could be started" >&2
    return 1
}

stop_display() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}
