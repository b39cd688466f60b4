# Desktop journey harness: the real program (tessarka_e2e: the product embedding the e2e pages,
# see tests/native/main/gtk/e2e_program.cpp) under Xvfb, with throw-away HOME and XDG folders, the
# stand-in service and sign-in provider on 127.0.0.1:18080 and a stand-in system browser.
#
# Use from a suite's run script (after sourcing tests/e2e/lib/cases.sh):
#   . "$repo/tests/e2e/lib/desktop-journey.sh"
#   journey_under_xvfb "$0" "$build"      # re-executes the script under dbus + Xvfb (once), and
#                                         # waits until the display takes connections
#   journey_setup "$build"                # temp folders, exports JOURNEY_* paths; cleans up on exit
#   journey_install_browser               # http(s) opens go to the stand-in provider, and its
#                                         # answer (a tessarka:// link) starts the program again
#   journey_install_browser --no-answer   # http(s) opens are only logged, and a small window
#                                         # ("journey-browser") stands for the browser's own
#   journey_service_start [server option...] / journey_service_stop   (e.g. --prefer NAME,...)
#   journey_program_start [deep link] / journey_program_stop   (the start waits for the window)
#   journey_requests PATH                 # the stand-in's recorded requests to PATH, JSON lines
#   journey_wait SECONDS COMMAND...       # polls COMMAND every 0.5 s until it succeeds
#   journey_settle [SECONDS]              # waits until the screen shows a page and stops changing
#                                         # (before a click or a screenshot; never a fixed pause)
#   journey_click X Y; journey_shot NAME  # a click on the screen; a screenshot into $JOURNEY_SHOTS
#                                         # (<build>/desktop-journeys/<suite>, or $JOURNEY_SHOTS_DIR/<suite>)
#   journey_frames_start NAME             # samples the main window's frames (frames.mjs) from now on;
#   journey_frames_check CASE NAME [LIMIT...]  # the check stops it and passes CASE when no frame was
#                                         # black and the limits hold (e.g. withoutSidebar=0; needs
#                                         # cases.sh), keeping the frames it names as screenshots
#   journey_program_log                   # the program's own log files and its standard streams
# The e2e pages are built by CMake (target tessarka_e2e) from web/dist; the port is 18080.

JOURNEY_PORT=18080

journey_under_xvfb() {
  local script=$1 build=$2
  if [ -z "${TESSARKA_UNDER_XVFB:-}" ]; then
    # The X server's and xauth's own messages go to a file the suite prints when the display fails.
    local xlog
    xlog=$(mktemp "${TMPDIR:-/tmp}/journey-xvfb.XXXXXX")
    exec env TESSARKA_UNDER_XVFB=1 JOURNEY_XVFB_LOG="$xlog" NO_AT_BRIDGE=1 timeout 1200 dbus-run-session -- \
      xvfb-run -a -e "$xlog" -s "-screen 0 1280x800x24" "$script" "$build" 2>/dev/null
  fi
  # The program starts only once the X server takes connections. If it never does, the suite's
  # output says so, with xdpyinfo's reason and the X servers running (the suite's errors are not
  # shown).
  if ! journey_wait 10 xdpyinfo; then
    journey_display_report "the display $DISPLAY takes no connections"
  fi
}

# Prints why the display refuses connections: xdpyinfo's reason, the X servers running and the end
# of the X server's own messages.
journey_display_report() {
  echo "journey: $1: $(xdpyinfo 2>&1 | head -2 | tr '\n' ' ')"
  echo "journey: X servers running: $(pgrep -a Xvfb | tr '\n' ';')"
  [ -s "${JOURNEY_XVFB_LOG:-}" ] && echo "journey: X server messages: $(tail -5 "$JOURNEY_XVFB_LOG" | tr '\n' ' ')"
}

journey_setup() {
  local build=$1
  JOURNEY_PROGRAM="$build/tests/native/main/gtk/tessarka_e2e"
  JOURNEY_TMP=$(mktemp -d)
  # One folder per suite: the suites run side by side, and some compare their own screenshots.
  JOURNEY_SHOTS="${JOURNEY_SHOTS_DIR:-$build/desktop-journeys}/$(basename "$(dirname "$0")")"
  JOURNEY_SERVICE_LOG="$JOURNEY_TMP/service.jsonl"
  JOURNEY_OUT="$JOURNEY_TMP/program.out"
  mkdir -p "$JOURNEY_SHOTS"
  export HOME="$JOURNEY_TMP/home" XDG_DATA_HOME="$JOURNEY_TMP/data" XDG_CONFIG_HOME="$JOURNEY_TMP/config"
  export XDG_CACHE_HOME="$JOURNEY_TMP/cache" XDG_RUNTIME_DIR="$JOURNEY_TMP/run"
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # A blinking caret would keep the screen from ever settling (journey_settle).
  mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
  printf '[Settings]\ngtk-cursor-blink=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
  unset WAYLAND_DISPLAY BROWSER
  JOURNEY_DATA="$XDG_DATA_HOME/com.corvane.search.prod"
  : >"$JOURNEY_SERVICE_LOG"
  trap journey_cleanup EXIT
}

journey_cleanup() {
  journey_program_stop
  journey_browser_windows_stop
  journey_service_stop
  rm -rf "$JOURNEY_TMP"
}

journey_install_browser() {
  local apps="$XDG_DATA_HOME/applications" browser="$JOURNEY_TMP/browser"
  mkdir -p "$apps"
  if [ "${1:-}" = --no-answer ]; then
    cat >"$browser" <<SCRIPT
#!/usr/bin/env bash
# The stand-in system browser that never answers: logs the address and shows a window of its own.
echo "\$1" >>"$JOURNEY_TMP/browser.log"
xmessage -name journey-browser -geometry 300x80+900+600 "journey browser" >/dev/null 2>&1 &
echo "\$!" >>"$JOURNEY_TMP/browser-windows.pids"
SCRIPT
  else
    cat >"$browser" <<SCRIPT
#!/usr/bin/env bash
# The stand-in system browser: follows nothing, asks the address for its redirect and opens it.
echo "\$1" >>"$JOURNEY_TMP/browser.log"
target=\$(curl -s -o /dev/null -w '%{redirect_url}' --max-time 5 "\$1")
[ -n "\$target" ] && exec "$JOURNEY_PROGRAM" "\$target" >>"$JOURNEY_OUT" 2>&1
SCRIPT
  fi
  chmod +x "$browser"
  cat >"$apps/journey-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Journey Browser
Exec=$browser %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
DESKTOP
  cat >"$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/http=journey-browser.desktop
x-scheme-handler/https=journey-browser.desktop
LIST
}

# Closes the windows of the stand-in browser that never answers.
journey_browser_windows_stop() {
  local pid
  [ -f "$JOURNEY_TMP/browser-windows.pids" ] || return 0
  while read -r pid; do kill "$pid" 2>/dev/null; done <"$JOURNEY_TMP/browser-windows.pids"
  rm -f "$JOURNEY_TMP/browser-windows.pids"
}

journey_service_start() {
  node "$repo/tests/fixtures/service/server.mjs" --port "$JOURNEY_PORT" --log "$JOURNEY_SERVICE_LOG" "$@" \
    >"$JOURNEY_TMP/service.out" 2>&1 &
  JOURNEY_SERVICE_PID=$!
  journey_wait 30 grep -q listening "$JOURNEY_TMP/service.out"
}

journey_service_stop() {
  if [ -n "${JOURNEY_SERVICE_PID:-}" ]; then
    kill "$JOURNEY_SERVICE_PID" 2>/dev/null
    wait "$JOURNEY_SERVICE_PID" 2>/dev/null
    JOURNEY_SERVICE_PID=
  fi
}

# Starts the program in the background and waits until it shows a window or ends. A loaded run has
# seen the program fail to open a display that had answered xdpyinfo just before (once in several
# hundred starts, reason not caught): then the suite's output says so with the display's state, and
# the program starts once more when the display answers again.
journey_program_start() {
  local try mark
  for try in 1 2; do
    mark=$(($(wc -l <"$JOURNEY_OUT") + 1))
    (cd "$JOURNEY_TMP" && exec "$JOURNEY_PROGRAM" "$@") >>"$JOURNEY_OUT" 2>&1 &
    JOURNEY_PROGRAM_PID=$!
    journey_wait 20 journey_program_shown
    kill -0 "$JOURNEY_PROGRAM_PID" 2>/dev/null && return 0
    tail -n +"$mark" "$JOURNEY_OUT" | grep -qF '[platform] cannot open the display' || return 0
    wait "$JOURNEY_PROGRAM_PID" 2>/dev/null
    journey_display_report "the program could not open the display $DISPLAY (start $try)"
    [ "$try" = 1 ] && journey_wait 10 xdpyinfo
  done
}

journey_program_shown() {
  ! kill -0 "$JOURNEY_PROGRAM_PID" 2>/dev/null ||
    xdotool search --onlyvisible --pid "$JOURNEY_PROGRAM_PID" >/dev/null 2>&1
}

journey_program_stop() {
  if [ -n "${JOURNEY_PROGRAM_PID:-}" ]; then
    kill "$JOURNEY_PROGRAM_PID" 2>/dev/null
    wait "$JOURNEY_PROGRAM_PID" 2>/dev/null
    JOURNEY_PROGRAM_PID=
  fi
}

journey_requests() { grep -F "\"path\":\"$1\"" "$JOURNEY_SERVICE_LOG" 2>/dev/null; }

# The limit is stretched by JOURNEY_WAIT_SCALE (3 unless set): a loaded machine runs several
# suites side by side, and a condition that holds ends the wait at once anyway.
journey_wait() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds * ${JOURNEY_WAIT_SCALE:-3}))
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.5
  done
}

# Waits until the screen has stopped changing and shows a page: two captures in a row are the
# same (the text caret does not blink here, see journey_setup), and the window below the tab strip
# is not one plain colour (a page that has loaded but not painted yet is blank, and stays so for a
# while on a loaded machine). Used before a click or a screenshot in place of a fixed pause; a
# screen that keeps moving (a spinner) ends the wait after SECONDS (15 unless given) with a note on
# standard error, and the journey goes on.
journey_settle() {
  local seconds=${1:-15} last="" now end capture="$JOURNEY_TMP/settle.xwd"
  end=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$end" ]; do
    xwd -root -silent >"$capture" 2>/dev/null
    now=$(md5sum <"$capture")
    [ -n "$last" ] && [ "$now" = "$last" ] && journey_painted "$capture" && return 0
    last=$now
    sleep 0.3
  done
  echo "journey_settle: the screen kept changing or stayed blank for ${seconds}s" >&2
}

# Whether a capture of the 1280x800 screen shows more than one colour below the 44-pixel strip.
journey_painted() {
  local colours
  colours=$(convert "xwd:$1" -crop 1280x756+0+44 +repage -format %k info: 2>/dev/null)
  [ "${colours:-0}" -gt 1 ]
}

journey_frames_start() {
  rm -f "$JOURNEY_TMP/frames-$1.stop" "$JOURNEY_TMP/frames-$1"-*.xwd
  # FRAMES_KEEP (see frames.mjs) gets a folder per suite: the suites run side by side.
  FRAMES_KEEP=${FRAMES_KEEP:+$FRAMES_KEEP/$(basename "$(dirname "$0")")} \
    node "$repo/tests/e2e/lib/frames.mjs" Tessarka "$JOURNEY_TMP/frames-$1.stop" "$JOURNEY_TMP/frames-$1" \
    >"$JOURNEY_TMP/frames-$1.json" 2>&1 &
  eval "JOURNEY_FRAMES_PID_$1=\$!"
}

# Stops the sampler NAME and passes CASE when it took frames and none was black, and each further
# limit holds: "plain=N", "dark=N", "withoutSidebar=N" (at most N such frames; see frames.mjs).
# The frames it kept go to the screenshots as NAME-black.png, NAME-plain.png, NAME-nosidebar.png
# and NAME-first-sidebar.png. The summary line follows the result.
journey_frames_check() {
  local case=$1 name=$2 pid summary kind limit over=""
  shift 2
  eval "pid=\${JOURNEY_FRAMES_PID_$name:-}"
  [ -n "$pid" ] || { fail "$case" "no sampler for $name"; return; }
  touch "$JOURNEY_TMP/frames-$name.stop"
  wait "$pid" 2>/dev/null
  summary=$(cat "$JOURNEY_TMP/frames-$name.json")
  for kind in black plain nosidebar first-sidebar; do
    [ -f "$JOURNEY_TMP/frames-$name-$kind.xwd" ] &&
      convert "xwd:$JOURNEY_TMP/frames-$name-$kind.xwd" "$JOURNEY_SHOTS/$name-$kind.png" 2>/dev/null
  done
  if ! jq -e '.frames > 0' >/dev/null 2>&1 <<<"$summary"; then
    fail "$case" "${summary:-no summary}"
    return
  fi
  jq -e '.black == 0' >/dev/null <<<"$summary" || over="black"
  for limit in "$@"; do
    jq -e --argjson n "${limit#*=}" ".${limit%%=*} <= \$n" >/dev/null <<<"$summary" || over="$over ${limit%%=*}"
  done
  if [ -z "$over" ]; then
    pass "$case"; echo "     $summary"
  else
    fail "$case" "too many frames:$over: $summary"
  fi
}

# The summary of the sampler NAME (after its check), for a report line.
journey_frames_summary() { cat "$JOURNEY_TMP/frames-$1.json" 2>/dev/null; }

journey_click() { xdotool mousemove "$1" "$2" click 1; }
journey_shot() { timeout 10 import -window root "$JOURNEY_SHOTS/$1.png" 2>/dev/null; }
journey_program_log() { cat "$JOURNEY_OUT" "$JOURNEY_DATA"/logs/* 2>/dev/null; }
