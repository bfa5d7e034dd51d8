#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, checks what it put in
# place and that the installed program starts and shows its window for a user
# who is not root, on X11 and on a Wayland desktop without X (where clicking
# maximise or minimise on any of its windows must not end it or leave it stuck,
# and its exit must write its preferences), then removes the package again.
# Needs root or sudo.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if (( $(id -u) == 0 )); then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "The package test installs a package: run it as root or install sudo." >&2
  exit 1
fi

"$root/scripts/deps.sh" package-test
deb=$("$root/scripts/package.sh" | tail -n 1)
echo "Testing $deb"

# Debian's own checks: no error and no warning may remain.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb"; then
  echo "FAILED: lintian finds errors or warnings in $deb" >&2
  exit 1
fi
echo "ok: lintian finds no error or warning"

passes=0
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

scratch=$(mktemp -d)
xvfb_pid=
app_pid=
weston_pid=
installed_here=false
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $weston_pid ]] && kill "$weston_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  if $installed_here; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q tolvane >/dev/null
    echo "Removed the package again."
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A copy that was there before is replaced, and kept, as it was installed on purpose.
if [[ $(dpkg-query -W -f='${Status}' tolvane 2>/dev/null || true) == "install ok installed" ]]; then
  echo "tolvane was already installed: replacing it, and leaving this build installed afterwards."
else
  installed_here=true
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; exit 1; }
if grep -q '^tolvane:' "$scratch/apt.log"; then
  grep '^tolvane:' "$scratch/apt.log" >&2
  echo "FAILED: the post-installation step could not grant the capability" >&2
  failures=$((failures + 1))
fi

desktop=/usr/share/applications/tolvane.desktop
check "the program is in /usr/bin" test -x /usr/bin/tolvane
# The hardening the package script asks for, read back from the binary.
check "the installed program is linked with read-only relocations and immediate binding" \
  sh -c 'readelf -lW /usr/bin/tolvane | grep -q GNU_RELRO && readelf -dW /usr/bin/tolvane | grep -Eq "BIND_NOW|FLAGS_1.*NOW"'
check "the desktop entry is valid" desktop-file-validate "$desktop"
check "the desktop entry starts tolvane" grep -qx 'Exec=tolvane' "$desktop"
icon_in_place() { compgen -G "/usr/share/icons/hicolor/$1/apps/tolvane.*" >/dev/null; }
for size in 16x16 32x32 48x48 64x64 128x128 256x256 scalable; do
  check "the $size icon is in place" icon_in_place "$size"
done
metainfo=$(dpkg -L tolvane | grep -m1 '^/usr/share/metainfo/.*\.metainfo\.xml$' || echo missing)
check "the metainfo file is valid" appstreamcli validate --no-net "$metainfo"
check "the metainfo file launches the desktop entry" \
  grep -q '<launchable type="desktop-id">tolvane.desktop</launchable>' "$metainfo"
check "the program may bind ports below 1024" \
  bash -c 'getcap /usr/bin/tolvane | grep -q "cap_net_bind_service=ep"'

# Start it the way a desktop menu would, on a virtual display, as a user who
# is not root: "nobody" when this runs as root, else the caller.
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
display=":$(cat "$scratch/display")"
home="$scratch/home"
mkdir -p "$home/run"
chmod 700 "$home/run"
as_user=()
if (( $(id -u) == 0 )); then
  chmod 755 "$scratch"
  chown -R nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" /usr/bin/tolvane >"$scratch/app.log" 2>&1 &
app_pid=$!

shown=false
for _ in $(seq 100); do
  if DISPLAY=$display xwininfo -root -children 2>/dev/null | grep -q '"Tolvane": ("tolvane" "Tolvane")'; then
    shown=true
    break
  fi
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.2
done
check "the installed program shows its window, of class Tolvane" $shown
sleep 2
check "it is still running two seconds later" kill -0 "$app_pid"
user=$(ps -o user= -p "$app_pid" || true)
check "it runs as ${user:-nobody}, not as root" test "${user:-root}" != root
# Bit 10 of the effective set is CAP_NET_BIND_SERVICE.
cap_eff=$(awk '/^CapEff:/ {print $2}' "/proc/$app_pid/status" 2>/dev/null || echo 0)
check "it holds the capability to bind ports below 1024" test $(( 0x$cap_eff & 0x400 )) -ne 0
if ! $shown; then
  cat "$scratch/app.log" >&2
fi
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=

# The same on a Wayland desktop without X: Weston, nested in the virtual
# display so that clicks can reach it, and the program started without DISPLAY.
wl_run="$home/wayland"
mkdir -p "$wl_run"
chmod 700 "$wl_run"
(( $(id -u) == 0 )) && chown nobody:nogroup "$wl_run"
# Without Weston's on-screen keyboard, which would cover the lower half of the
# screen whenever a text box has the focus.
printf '[input-method]\npath=\n' >"$scratch/weston.ini"
cp "$root/scripts/weston-dialogs.sh" "$scratch/weston-dialogs.sh"
chmod 644 "$scratch/weston.ini" "$scratch/weston-dialogs.sh"
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$wl_run" DISPLAY="$display" \
  weston --config="$scratch/weston.ini" --backend=x11-backend.so --socket=wayland-tolvane \
  --width=1024 --height=768 --idle-time=0 --debug >"$scratch/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [[ -S $wl_run/wayland-tolvane ]] && break; sleep 0.1; done
"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_RUNTIME_DIR="$wl_run" WAYLAND_DISPLAY=wayland-tolvane /usr/bin/tolvane \
  >"$scratch/app-wayland.log" 2>&1 &
app_pid=$!

# Where Weston shows the program's window, its title bar included: "x1 y1 x2 y2".
wayland_window() {
  "${as_user[@]}" env -i XDG_RUNTIME_DIR="$wl_run" WAYLAND_DISPLAY=wayland-tolvane \
    timeout 5 weston-debug scene-graph 2>/dev/null |
    grep -A1 "top-level window 'Tolvane' of tolvane" |
    sed -n 's/.*position: (\(-\?[0-9]*\), \(-\?[0-9]*\)) -> (\(-\?[0-9]*\), \(-\?[0-9]*\)).*/\1 \2 \3 \4/p' ||
    true # not there (yet)
}
placed=
for _ in $(seq 100); do
  placed=$(wayland_window)
  [[ -n $placed ]] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.2
done
check "on Wayland without X it shows its window, app id tolvane" test -n "$placed"
if [[ -n $placed ]]; then
  read -r x1 y1 x2 y2 <<< "$placed"
  # Qt's title bar is 30 pixels high; maximise is the middle of the three
  # buttons at its right end. Weston's output lies at the display's corner.
  DISPLAY=$display xdotool mousemove $((x2 - 40)) $((y1 + 15)) click 1
  sleep 2
  check "clicking maximise leaves it running" kill -0 "$app_pid"
  check "and at its size" test "$(wayland_window)" == "$placed"
  DISPLAY=$display xdotool mousemove $(((x1 + x2) / 2)) $((y1 + 15)) click --repeat 2 --delay 80 1
  sleep 2
  check "double-clicking the title bar leaves it running" kill -0 "$app_pid"
  # Every dialog and message box has the same title bar.
  rm -f "$home/.config/brisolo.ini"
  dialogs_failed=0
  "${as_user[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$display" XDG_RUNTIME_DIR="$wl_run" \
    WAYLAND_DISPLAY=wayland-tolvane bash "$scratch/weston-dialogs.sh" "$app_pid" \
    "$home/.config/brisolo.ini" >"$scratch/dialogs.log" 2>&1 || dialogs_failed=$?
  sed 's/^/  /' "$scratch/dialogs.log"
  check "its dialogs and message boxes survive maximise and minimise, and it exits whole" \
    test "$dialogs_failed" -eq 0
  wait "$app_pid" 2>/dev/null || true
  app_pid=
else
  cat "$scratch/app-wayland.log" "$scratch/weston.log" >&2
fi

echo "package-test: $passes passed, $failures failed"
(( failures == 0 ))
