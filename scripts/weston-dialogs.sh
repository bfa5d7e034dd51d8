#!/usr/bin/env bash
# Clicks through every dialog and message box of a running Tolvane on Weston,
# using the buttons of Qt's own title bar (which offers minimise and maximise
# on every window, whatever its hints): maximise must leave each window
# running at its size, minimise must put a dialog away as Esc would, and the
# program must go on to exit through the exit question and write its
# preferences.
#   scripts/weston-dialogs.sh PID PREFERENCES_FILE
# Runs as the user of the Weston session, with DISPLAY set to the X display
# Weston is nested in (where xdotool clicks) and WAYLAND_DISPLAY and
# XDG_RUNTIME_DIR set to Weston's. The program must show only its main window;
# the check sets its port plan to 24600 (hosting on 24600 to 24608) and its
# room size to 9.
# Prints one line per check and exits with the number of failures.
set -uo pipefail
app_pid=$1
prefs=$2

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# Every top-level window of the program as Weston shows it, title bar
# included: "x1 y1 x2 y2 title", topmost first.
windows() {
  timeout 5 weston-debug scene-graph 2>/dev/null |
    awk '/top-level window .* of tolvane/ {
           match($0, /top-level window \x27[^\x27]*\x27/)
           title = substr($0, RSTART + 18, RLENGTH - 19)
           getline
           gsub(/[(),]/, " ")
           if ($1 == "position:") print $2, $3, $5, $6, title
         }'
}
main=$(windows | awk '$5 == "Tolvane"' | tail -n 1)
if [[ -z $main ]]; then
  echo "FAILED: no main window on Weston" >&2
  exit 1
fi
read -r mx1 my1 mx2 my2 _ <<< "$main"

# The window with the title that is not the main window.
dialog() { windows | awk -v t="$1" -v m="$main" '$0 != m && substr($0, index($0, $5)) == t' | head -n 1; }
wait_dialog() {
  local found=
  for _ in $(seq 50); do
    found=$(dialog "$1")
    [[ -n $found ]] && break
    sleep 0.2
  done
  echo "$found"
}
wait_gone() {
  for _ in $(seq 25); do
    [[ -z $(dialog "$1") ]] && return 0
    sleep 0.2
  done
  return 1
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
# Qt's title bar is 30 pixels high, its border 3; its buttons lie at the right
# end: close, maximise, minimise.
maximise() { read -r _ y1 x2 _ _ <<< "$1"; click $((x2 - 40)) $((y1 + 15)); }
minimise() { read -r _ y1 x2 _ _ <<< "$1"; click $((x2 - 63)) $((y1 + 15)); }
close_box() { read -r _ y1 x2 _ _ <<< "$1"; click $((x2 - 17)) $((y1 + 15)); }
# A place in the client area of a window, in its own pixels.
click_in() { read -r x1 y1 _ _ _ <<< "$1"; click $((x1 + 3 + $2)) $((y1 + 30 + $3)); }
alive() { kill -0 "$app_pid" 2>/dev/null; }
same_place() { [[ $(dialog "$2") == "$1" ]]; }

# Maximises the window, which must stay, at its size; then waits.
maximise_check() {
  local what=$1 title=$2 place=$3
  maximise "$place"
  sleep 2
  check "maximise on $what leaves it running" alive
  check "and $what open at its size" same_place "$place" "$title"
}

# Main window controls, in its pixels: Port Settings and Host.
open_ports() { click_in "$main" 204 345; }
click_host() { click_in "$main" 48 396; }

# Port Settings: maximise, then OK with a new room size.
open_ports
place=$(wait_dialog "Port Settings")
check "Port Settings opens" test -n "$place"
if [[ -n $place ]]; then
  maximise_check "Port Settings" "Port Settings" "$place"
  # A port plan above 1024, so that hosting below needs no privilege.
  click_in "$place" 228 21 # First Local Port
  xdotool key ctrl+a type 24600
  click_in "$place" 228 101 # Maximum Connections
  xdotool key ctrl+a type 9
  click_in "$place" 160 232 # OK
  check "and OK closes it" wait_gone "Port Settings"
fi
# Maximise, then Cancel.
open_ports
place=$(wait_dialog "Port Settings")
if [[ -n $place ]]; then
  maximise_check "Port Settings again" "Port Settings" "$place"
  click_in "$place" 256 232 # Cancel
  check "and Cancel closes it" wait_gone "Port Settings"
fi
# Minimise puts it away as Cancel, and the main window takes clicks again.
# (Weston shows a dialog that is only minimised again when the window it
# blocks is clicked: Enter in that one would take the 7 typed into it.)
open_ports
place=$(wait_dialog "Port Settings")
if [[ -n $place ]]; then
  click_in "$place" 228 101 # Maximum Connections
  xdotool key ctrl+a type 7
  minimise "$place"
  sleep 1
  check "minimise on Port Settings leaves it running" alive
  check "and puts the dialog away" wait_gone "Port Settings"
  open_ports
  place=$(wait_dialog "Port Settings")
  check "after which the main window opens it again" test -n "$place"
  xdotool key Return
  check "and Enter closes it" wait_gone "Port Settings"
fi

# The busy notice, while hosting.
click_host
open_ports
place=$(wait_dialog "Tolvane")
check "the busy notice opens while hosting" test -n "$place"
if [[ -n $place ]]; then
  maximise_check "the busy notice" "Tolvane" "$place"
  minimise "$place"
  sleep 1
  check "minimise on the busy notice leaves it running" alive
  check "and puts the notice away" wait_gone "Tolvane"
fi

# The exit question: maximise, minimise (as No), then maximise and Yes.
close_box "$main"
place=$(wait_dialog "Tolvane")
check "closing the window asks the exit question" test -n "$place"
if [[ -n $place ]]; then
  maximise_check "the exit question" "Tolvane" "$place"
  minimise "$place"
  sleep 1
  check "minimise on the exit question leaves it running" alive
  check "and answers No" wait_gone "Tolvane"
  close_box "$main"
  place=$(wait_dialog "Tolvane")
fi
if [[ -n $place ]]; then
  maximise_check "the exit question again" "Tolvane" "$place"
  xdotool key alt+y
  ended=false
  for _ in $(seq 50); do
    alive || { ended=true; break; }
    sleep 0.2
  done
  check "Yes ends the program" $ended
  check "which wrote its preferences, with the new settings" \
    grep -qx 'First Local Port=24600' "$prefs"
  grep -qx 'Maximum Connections=9' "$prefs" || { echo "FAILED: the room size" >&2; failures=$((failures + 1)); }
fi

exit "$failures"
