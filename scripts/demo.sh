#!/usr/bin/env bash
# The main job: set up, build, and run the real application on a desktop of its own, never on
# the person's: a private X server, session bus and sound server are started here and stopped
# by their process ids at the end. The application plays the demo remote's 96 seconds in real
# time (`tovaro run --remote demo --events x11 --audio pulse`): its key presses go into the
# private X server, the remote's speech into the virtual microphone on the private sound server.
#
# Everything it makes goes to demo-out/ (or DEMO_OUT): the transcript, a WAV of what the virtual
# microphone carried, what reached the X server, and pictures of the tray icon, the popover and
# the settings window. Standard output carries only the run's transcript (JSON Lines), so
# `scripts/demo.sh > run.jsonl` is a JSON Lines file; the short summary comes last on standard
# error, after the set-up's and the build's progress. `build/tovaro simulate demo` is the quick
# deterministic run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${DEMO_OUT:-demo-out}
scripts/setup.sh >&2
# Only the program and the files installed beside it are built (no tests, no benchmarks), so
# `cmake --install build` works after the demo; the build folder's options are left as they
# are, so it stays the one the tests are built in.
cmake -S . -B build -G Ninja >&2
cmake --build build --target tovaro tovaro_share >&2
tovaro="$root/build/tovaro"

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for ((tries = 0; tries < seconds * 10; tries++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
has_content() { [ -s "$1" ]; }

echo "== a desktop of the demo's own" >&2
# The X server picks a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 has_content "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" 2>"$work/dbus.log" &
pids+=($!)
wait_for 10 has_content "$work/bus" || { echo "dbus-daemon did not start" >&2; exit 1; }
bus=$(head -n1 "$work/bus")

# The sound server: speakers and a desk microphone that are only names (null devices), its one
# socket in the work folder.
mkdir -p "$work/pulse"
cat >"$work/pulse/server.pa" <<EOF
load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers
load-module module-null-source source_name=desk_mic description="Desk Microphone"
load-module module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1
set-default-source desk_mic
EOF
env -i HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" PATH=/usr/bin:/bin \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no -F "$work/pulse/server.pa" \
  2>"$work/pulse.log" &
pids+=($!)
pulse="unix:$work/pulse/native"
pactl_() { env -i PULSE_SERVER="$pulse" HOME="$work/pulse" PATH=/usr/bin:/bin pactl "$@"; }
wait_for 10 pactl_ info || { echo "pulseaudio did not start" >&2; exit 1; }

mkdir -p "$work"/{home,config,data,cache,runtime}
chmod 700 "$work/runtime"
app_env=(HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" XDG_SESSION_TYPE=x11
  DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus" DBUS_SYSTEM_BUS_ADDRESS="$bus"
  PULSE_SERVER="$pulse" QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 LANG=C.UTF-8 PATH=/usr/bin:/bin)

# What reaches the X server: the raw key events of every device, the XTest ones included.
env -i DISPLAY="$display" PATH=/usr/bin:/bin xinput test-xi2 --root >"$work/x-events.log" 2>&1 &
xinput_pid=$!
pids+=($xinput_pid)

echo "== tovaro run --remote demo --events x11 --audio pulse (96 s in real time)" >&2
env -i "${app_env[@]}" "$tovaro" run --remote demo --events x11 --audio pulse \
  --transcript "$out/transcript.jsonl" 2>"$out/tovaro.log" &
app=$!
pids+=($app)

# The virtual microphone appears once the application runs; from then on it is recorded, and
# the default input is noted whenever it changes.
virtual_mic=com.vendrel.audio.virtual-mic.device
source_ready() { pactl_ list short sources | grep -q "$virtual_mic"; }
wait_for 20 source_ready || { echo "the virtual microphone did not appear" >&2; exit 1; }
env -i PULSE_SERVER="$pulse" HOME="$work/pulse" PATH=/usr/bin:/bin \
  parecord -d "$virtual_mic" --rate=16000 --channels=1 --format=s16le --file-format=wav "$out/speech.wav" &
recorder=$!
pids+=($recorder)
: >"$work/default-inputs"
(
  last=""
  while kill -0 "$app" 2>/dev/null; do
    now=$(pactl_ get-default-source 2>/dev/null || true)
    if [ -n "$now" ] && [ "$now" != "$last" ]; then echo "$now" >>"$work/default-inputs"; last=$now; fi
    sleep 0.1
  done
) &
pids+=($!)

status=0
wait "$app" || status=$?
echo "$(pactl_ get-default-source)" >>"$work/default-inputs"
pactl_ list short sources >"$work/sources-after"
kill -INT "$recorder" 2>/dev/null || true
wait "$recorder" 2>/dev/null || true
kill "$xinput_pid" 2>/dev/null || true
wait "$xinput_pid" 2>/dev/null || true
cp "$work/x-events.log" "$out/x-events.log"
if [ "$status" -ne 0 ]; then
  echo "tovaro run ended with status $status; see $out/tovaro.log" >&2
  exit "$status"
fi

echo "== pictures of the interface as the demo leaves it" >&2
"$tovaro" snapshot icon:connected --out "$out/tray-icon.png" >&2
"$tovaro" snapshot icon:streaming --out "$out/tray-icon-streaming.png" >&2
"$tovaro" snapshot popover --scenario demo --out "$out/popover.png" >&2
"$tovaro" snapshot popover --scenario demo --appearance dark --out "$out/popover-dark.png" >&2
"$tovaro" snapshot settings:overview --scenario demo --desktop linux --out "$out/settings.png" >&2
"$tovaro" snapshot settings:mappings --scenario demo --desktop linux --appearance dark \
  --out "$out/settings-mappings-dark.png" >&2

cat "$out/transcript.jsonl"
/usr/bin/python3 scripts/demo_summary.py "$out" "$work/default-inputs" "$work/sources-after" "$virtual_mic" >&2
