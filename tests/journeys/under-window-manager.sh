#!/bin/bash
# Runs a test program on a private X server with openbox as its window
# manager, so that windows get frames, focus and pointer grabs as on a
# desktop: xvfb-run starts the server on a free display, openbox starts on
# it, the program runs on Qt's xcb platform, and both end afterwards.
#
#   under-window-manager.sh PROGRAM [ARGS...]
set -u
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
# The window manager has finished starting before the first window maps: it
# names itself on its check window last. A window mapped while it was still
# starting could be left unmanaged and never shown.
for _ in $(seq 100); do
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
    [[ -n "$check" ]] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '"' && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb "$@"
