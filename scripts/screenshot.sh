#!/bin/sh
# The guide's first screen as a user sees it: the real binary in a real xterm (its
# default palette, TERM=xterm-256color) on a virtual X display, captured as a PNG.
#
#   scripts/screenshot.sh [BINARY [PNG]]     # default build/tessary, docs/screenshot.png
#
# Needs (Debian): xterm xvfb imagemagick fonts-dejavu-core python3. `make screenshot`
# runs it; CI never does.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/tessary}")
output=${2:-$root/docs/screenshot.png}
# Each tool with the Debian package that brings it.
for needed in Xvfb:xvfb xterm:xterm import:imagemagick convert:imagemagick python3:python3; do
  tool=${needed%%:*}
  command -v "$tool" >/dev/null || {
    echo "screenshot: $tool is missing: install ${needed#*:}" >&2
    exit 1
  }
done

work=$(mktemp -d)
xvfb=
xterm=
cleanup() {
  [ -n "$xterm" ] && kill "$xterm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
cp "$root/docs/tesshelp.tsy" "$work/"

# The first run builds the page index and waits for a key on its screen; build it
# here, in a pseudo-terminal, so that the picture shows the guide itself.
python3 - "$binary" "$work" <<'EOF'
import fcntl, os, pty, select, struct, sys, termios, time
binary, work = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.chdir(work)
    os.environ["TERM"] = "xterm-256color"
    os.execv(binary, [binary, "tesshelp"])
def wait_for(text, seconds=10):
    seen, end = b"", time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.1)[0]:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
            if text in seen:
                return
    sys.exit("screenshot: the viewer did not show " + text.decode())
wait_for(b"Press a key to continue")
os.write(fd, b" ")
wait_for(b"choose link")
os.write(fd, b"\x1b")
time.sleep(0.3)
os.write(fd, b"x")
os.waitpid(pid, 0)
EOF
[ -f "$work/tesshelp.ndx" ] || { echo "screenshot: no page index was built" >&2; exit 1; }

# A display number nobody uses.
number=99
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
  number=$((number - 1))
done
Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tries=0
until [ -e "/tmp/.X11-unix/X$number" ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 50 ] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

DISPLAY=":$number" xterm -title tessary-screenshot -geometry 80x25+0+0 -tn xterm-256color \
  -fa "DejaVu Sans Mono:antialias=false" -fs 11 -u8 -bg black -fg grey \
  -e env -u COLORTERM -u NO_COLOR -u TESSARY_PALETTE LC_ALL=C.UTF-8 \
  sh -c 'cd "$1" && exec "$2" tesshelp' sh "$work" "$binary" &
xterm=$!
sleep 2

DISPLAY=":$number" import -window tessary-screenshot "$work/shot.png"
# The colours exactly as captured (a palette PNG would round them), metadata left out.
convert "$work/shot.png" -strip -define png:compression-level=9 "$output"
echo "screenshot: $output ($(wc -c <"$output") bytes)"
