#!/bin/sh
# Installs the package for real (as root: CI does it), opens the guide as another
# user in a terminal and checks that it shows at once, with no index to build;
# then removes the package and checks that nothing of it stays.
#
#   scripts/check_installed_deb.sh PACKAGE.deb     # .ci/run runs it after make deb
#
# Needs apt-get, tmux and setpriv (util-linux); the package must not be installed.
set -eu

package=$(realpath "$1")
guide=/usr/share/tessary/tesshelp
session=tessary-installed-$$
fail() {
  echo "check_installed_deb: $1" >&2
  tmux kill-session -t "$session" 2>/dev/null || true
  exit 1
}
[ "$(id -u)" = 0 ] || fail "needs root to install the package"
if dpkg-query -W -f '${Status}' tessary 2>/dev/null | grep -q installed; then
  fail "tessary is already installed"
fi

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >/dev/null
[ "$(stat -c %a "$guide.ndx")" = 644 ] || fail "the guide's index is not mode 0644"

# As nobody, from a directory of its own, the viewer opens the guide by name; an
# index it could not trust would be built in memory, with its "Press a key" screen.
home=$(mktemp -d)
chown 65534:65534 "$home"
tmux new-session -d -s "$session" -x 80 -y 25 \
  "cd $home && exec setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME=$home \
   PATH=/usr/bin:/bin TERM=xterm-256color tessary tesshelp"
screen=
for _ in $(seq 50); do
  screen=$(tmux capture-pane -p -t "$session" 2>/dev/null || true)
  case $screen in *"Tessary guide"*) break ;; esac
  sleep 0.1
done
case $screen in *"Tessary guide"*) ;; *) fail "the guide did not open for another user:
$screen" ;; esac
case $screen in *"Press a key"*) fail "the guide's index was built again:
$screen" ;; esac
tmux send-keys -t "$session" q
tmux kill-session -t "$session" 2>/dev/null || true
[ -z "$(ls -A "$home")" ] || fail "the viewer wrote into the user's directory: $(ls -A "$home")"
rm -rf "$home"
setpriv --reuid=65534 --regid=65534 --clear-groups tessary --dump "$guide" | head -n 1 |
  grep -qx "Tessary guide" || fail "--dump of the installed guide failed for another user"
echo "installed: the guide opened at once for another user"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tessary >/dev/null
[ ! -e /usr/share/tessary ] || fail "removing the package left /usr/share/tessary: $(ls -A /usr/share/tessary)"
[ ! -e /usr/bin/tessary ] || fail "removing the package left /usr/bin/tessary"
echo "removed: nothing left"
