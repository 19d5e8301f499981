#!/bin/bash
# Runs "tabulix <template> /p" again and again, each time on a private X
# server with a window manager, as a person starting the preview from a
# shell would, and tells for each run whether the preview was showing after
# the wait. Not a test of the suite: a check run by hand, for instance
# under load, to show that the command-line preview always comes up.
#
#   preview-loop.sh [runs] [seconds to wait] [template]
#
# The template defaults to the build's example stock list; the preview is
# recognised by its title, drawn large on the page where the Edit page has
# no such text. Needs Xvfb, openbox, ImageMagick's import and python3-pil.
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
build_dir="${TABULIX_BUILD_DIR:-$root/build}"
runs="${1:-200}"
wait_seconds="${2:-10}"
template="${3:-$build_dir/Examples/stock-list.dtt}"
work="$(mktemp -d /tmp/preview-loop.XXXX)"
display=$((100 + $$ % 400))

Xvfb ":$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=":$display" openbox >/dev/null 2>&1 &
openbox=$!
sleep 1
cleanup() {
    kill "$openbox" "$xvfb" 2>/dev/null
    wait "$openbox" "$xvfb" 2>/dev/null
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
shown=0
missing=0
for run in $(seq 1 "$runs"); do
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=":$display" HOME="$work/home" \
        XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 TZ=UTC \
        "$build_dir/tabulix" "$template" /p >"$work/run.log" 2>&1 &
    program=$!
    sleep "$wait_seconds"
    import -display ":$display" -window root "$work/screen.png" 2>/dev/null
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    if /usr/bin/python3 - "$work/screen.png" <<'EOF'; then
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert('RGB')
# The report's title, 16 pt bold, near the top of the first page.
title = screen.crop((410, 195, 520, 225))
sys.exit(0 if sum(1 for p in title.getdata() if sum(p) < 200) > 100 else 1)
EOF
        shown=$((shown + 1))
        echo "$run shown"
    else
        missing=$((missing + 1))
        cp "$work/screen.png" "$work/missing-$run.png"
        cp "$work/run.log" "$work/missing-$run.log"
        echo "$run NOT SHOWN (see $work/missing-$run.png)"
    fi
done
echo "runs=$runs shown=$shown missing=$missing"
[[ $missing -eq 0 ]]
