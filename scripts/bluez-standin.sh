#!/usr/bin/env bash
# Runs the BlueZ stand-in (python-dbusmock's bluez5 template with the voice remote on it) on a
# private dbus-daemon, for demos and manual checks of `--remote bluez` without a remote:
#
#   scripts/bluez-standin.sh [--acquire-notify] [--replies FILE] ...   (options of bluez_remote.py)
#
# Prints the bus address on standard error (give it to Tovaro as DBUS_SYSTEM_BUS_ADDRESS), then
# passes standard input to the stand-in's driver: one JSON command a line, for example
#   {"cmd":"play","file":"utterance.jsonl","speed":1}   (lines of `tovaro voice-lines`)
#   {"cmd":"disconnect"}  {"cmd":"reconnect"}  {"cmd":"power","on":false}  {"cmd":"battery","percent":40}
#   {"cmd":"alias","name":"Living room"}
# The daemon is stopped by its process id when the stand-in ends (end of input or Ctrl-C).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
driver="$here/../tests/platform/linux/support/bluez_remote.py"
dir="$(mktemp -d "${TMPDIR:-/tmp}/tovaro-bluez-XXXXXX")"
daemon=""
cleanup() {
  if [ -n "$daemon" ]; then kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT

cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>custom</type>
  <listen>unix:path=$dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF

mkfifo "$dir/address"
dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile --print-address=3 3>"$dir/address" 2>/dev/null &
daemon=$!
read -r address < "$dir/address"
echo "DBUS_SYSTEM_BUS_ADDRESS=$address" >&2
DBUS_SYSTEM_BUS_ADDRESS="$address" /usr/bin/python3 "$driver" "$@"
