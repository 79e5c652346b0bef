#!/usr/bin/python3
"""A BlueZ stand-in with the voice remote on it, for tests and demos.

Starts python-dbusmock's bluez5 template on the bus named by DBUS_SYSTEM_BUS_ADDRESS (a private
bus the caller started), adds an adapter and the paired, connected remote with the voice service's
GATT objects as BlueZ lays them out, and plays the remote's side:
  - each write to the write characteristic is recorded; when --replies names it (a JSON object
    from the written bytes in hex to a list of control notifications in hex), the replies are
    sent on the control characteristic;
  - scenario lines ({"t":..,"atvvCtl":"..."} / {"t":..,"atvvAudio":"..."}, as `tovaro voice-lines`
    writes them) are sent as notifications when asked to play them.
Notifications are sent only on characteristics a client enabled with StartNotify.

Commands, one JSON object a line on standard input; each is answered by one line on standard
output:
  {"cmd":"play","file":F,"speed":S}  -> "played N"  (S: 1 real time, 0 as fast as possible)
  {"cmd":"wait-notifying"}           -> "notifying" once the control characteristic notifies
  {"cmd":"disconnect"} / {"cmd":"reconnect"} / {"cmd":"refuse-connect"} / {"cmd":"power","on":B}
  {"cmd":"battery","percent":P} / {"cmd":"alias","name":N}
                                     -> "ok"
  {"cmd":"writes"}                   -> "writes HEX|HEX|..." (every write so far)
  {"cmd":"sessions"}                 -> "sessions METHOD CHAR|..." (every StartNotify/AcquireNotify)
The first line written is "ready DEVICE_PATH". End of input stops the stand-in.
"""

import argparse
import json
import os
import subprocess
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

MOCK = 'org.freedesktop.DBus.Mock'
BLUEZ_MOCK = 'org.bluez.Mock'
SERVICE = 'org.bluez.GattService1'
CHARACTERISTIC = 'org.bluez.GattCharacteristic1'
DEVICE = 'org.bluez.Device1'
ADAPTER = 'org.bluez.Adapter1'
BATTERY = 'org.bluez.Battery1'
OBJECT_MANAGER = 'org.freedesktop.DBus.ObjectManager'

VOICE_SERVICE = 'ab5e0001-5a21-4f05-bc7d-af01f617b664'
TX = 'ab5e0002-5a21-4f05-bc7d-af01f617b664'
RX = 'ab5e0003-5a21-4f05-bc7d-af01f617b664'
CTL = 'ab5e0004-5a21-4f05-bc7d-af01f617b664'
HID_SERVICE = '00001812-0000-1000-8000-00805f9b34fb'
BATTERY_SERVICE = '0000180f-0000-1000-8000-00805f9b34fb'

# Method bodies run inside the mock; they keep Notifying and NotifyAcquired as BlueZ does.
START_NOTIFY = ("self.UpdateProperties('%s', {'Notifying': dbus.Boolean(True, variant_level=1)})" % CHARACTERISTIC)
STOP_NOTIFY = ("self.UpdateProperties('%s', {'Notifying': dbus.Boolean(False, variant_level=1)})" % CHARACTERISTIC)
# AcquireNotify: a SOCK_SEQPACKET pair; the caller gets one end, the mock keeps the other.
ACQUIRE_NOTIFY = """
import socket
ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
self.acquired = ours
self.UpdateProperties('%s', {'NotifyAcquired': dbus.Boolean(True, variant_level=1)})
ret = (dbus.types.UnixFd(theirs.fileno()), dbus.UInt16(23))
theirs.close()
""" % CHARACTERISTIC
# The remote sends a notification: through the acquired socket while one is held, else as a
# change of Value.
NOTIFY = """
value = bytes(args[0])
sent = False
acquired = getattr(self, 'acquired', None)
if acquired is not None:
    try:
        acquired.send(value)
        sent = True
    except OSError:
        self.acquired = None
if not sent:
    self.UpdateProperties('%s', {'Value': dbus.Array([dbus.Byte(b) for b in value], signature='y', variant_level=1)})
""" % CHARACTERISTIC
# The link dropped: an acquired socket closes.
DROP_NOTIFY = """
acquired = getattr(self, 'acquired', None)
if acquired is not None:
    acquired.close()
    self.acquired = None
    self.UpdateProperties('%s', {'NotifyAcquired': dbus.Boolean(False, variant_level=1)})
""" % CHARACTERISTIC


def hex_of(values):
    return ' '.join('%02X' % int(v) for v in values)


def bytes_of(text):
    return bytes.fromhex(text.replace(' ', ''))


def out(line):
    sys.stdout.write(line + '\n')
    sys.stdout.flush()


class Remote:
    def __init__(self, bus, args):
        self.bus = bus
        self.address = args.address
        self.replies = {}
        if args.replies:
            with open(args.replies) as f:
                self.replies = {k.upper(): v for k, v in json.load(f).items()}
        self.writes = []
        self.sessions = []
        self.acquire = args.acquire_notify
        self.notifying = set()
        self.waiting_for_notify = False
        root = bus.get_object('org.bluez', '/')
        self.adapter_path = dbus.Interface(root, BLUEZ_MOCK).AddAdapter('hci0', 'Tovaro test host')
        self.device_path = dbus.Interface(root, BLUEZ_MOCK).AddDevice('hci0', args.address, args.name)
        self.service_path = self.device_path + '/service0040'
        self.tx_path = self.service_path + '/char0041'
        self.rx_path = self.service_path + '/char0043'
        self.ctl_path = self.service_path + '/char0046'
        self.root = dbus.Interface(root, MOCK)
        self.add_gatt()
        self.mock(self.device_path).AddProperties(BATTERY, {'Percentage': dbus.Byte(args.battery)})
        # The device id BlueZ reads from the remote's PnP ID, as it writes it.
        self.set_device(Paired=True, ServicesResolved=True, Connected=True,
                        Modalias=dbus.String(args.modalias, variant_level=1),
                        UUIDs=dbus.Array([HID_SERVICE, BATTERY_SERVICE, VOICE_SERVICE], signature='s'))
        bus.add_signal_receiver(self.method_called, signal_name='MethodCalled', dbus_interface=MOCK,
                                path_keyword='path')

    def mock(self, path):
        return dbus.Interface(self.bus.get_object('org.bluez', path), MOCK)

    def add_gatt(self):
        self.root.AddObject(self.service_path, SERVICE, {
            'UUID': dbus.String(VOICE_SERVICE),
            'Device': dbus.ObjectPath(self.device_path),
            'Primary': dbus.Boolean(True),
            'Includes': dbus.Array([], signature='o'),
        }, [])
        for path, uuid, flags in ((self.tx_path, TX, ['write', 'write-without-response']),
                                  (self.rx_path, RX, ['notify']),
                                  (self.ctl_path, CTL, ['notify'])):
            props = {
                'UUID': dbus.String(uuid),
                'Service': dbus.ObjectPath(self.service_path),
                'Value': dbus.Array([], signature='y'),
                'Notifying': dbus.Boolean(False),
                'Flags': dbus.Array(flags, signature='s'),
            }
            methods = [
                ('ReadValue', 'a{sv}', 'ay', 'ret = dbus.Array([], signature="y")'),
                ('WriteValue', 'aya{sv}', '', ''),
                ('StartNotify', '', '', START_NOTIFY),
                ('StopNotify', '', '', STOP_NOTIFY),
            ]
            if self.acquire and 'notify' in flags:
                # BlueZ offers the socket (and shows NotifyAcquired) on notifying characteristics.
                props['NotifyAcquired'] = dbus.Boolean(False)
                methods.append(('AcquireNotify', 'a{sv}', 'hq', ACQUIRE_NOTIFY))
            self.root.AddObject(path, CHARACTERISTIC, props, methods)
            self.mock(path).AddMethod(BLUEZ_MOCK, 'Notify', 'ay', '', NOTIFY)
            self.mock(path).AddMethod(BLUEZ_MOCK, 'DropNotify', '', '', DROP_NOTIFY)
        for path in (self.service_path, self.tx_path, self.rx_path, self.ctl_path):
            interface = SERVICE if path == self.service_path else CHARACTERISTIC
            props = self.mock(path).GetAll(interface, dbus_interface=dbus.PROPERTIES_IFACE)
            self.root.EmitSignal(OBJECT_MANAGER, 'InterfacesAdded', 'oa{sa{sv}}',
                                 [dbus.ObjectPath(path), {interface: props}])

    def set_device(self, **props):
        values = {}
        for k, v in props.items():
            values[k] = dbus.Boolean(v, variant_level=1) if isinstance(v, bool) else v
        self.mock(self.device_path).UpdateProperties(DEVICE, values)

    def method_called(self, name, args, path=None):
        if name in ('StartNotify', 'AcquireNotify'):
            self.sessions.append(name + ' ' + path.rsplit('/', 1)[-1])
        if name in ('StartNotify', 'AcquireNotify'):
            self.notifying.add(path)
            if path == self.ctl_path and self.waiting_for_notify:
                self.waiting_for_notify = False
                out('notifying')
        elif name == 'StopNotify':
            self.notifying.discard(path)
        elif name == 'Connect' and path == self.device_path:
            # The template marks the device connected; BlueZ then resolves its services.
            self.set_device(ServicesResolved=True)
        elif name == 'WriteValue' and path == self.tx_path:
            written = hex_of(args[0])
            self.writes.append(written)
            for reply in self.replies.get(written, []):
                self.notify(self.ctl_path, bytes_of(reply))

    def notify(self, path, value):
        if path not in self.notifying:
            return False
        dbus.Interface(self.bus.get_object('org.bluez', path), BLUEZ_MOCK).Notify(
            dbus.Array([dbus.Byte(b) for b in value], signature='y'))
        return True

    def play(self, lines, speed, done):
        events = []
        for line in lines:
            if not line.strip():
                continue
            event = json.loads(line)
            if 'atvvCtl' in event:
                events.append((float(event.get('t', 0)), self.ctl_path, bytes_of(event['atvvCtl'])))
            elif 'atvvAudio' in event:
                events.append((float(event.get('t', 0)), self.rx_path, bytes_of(event['atvvAudio'])))
        if not events:
            done(0)
            return
        origin = events[0][0]
        started = time.monotonic()
        state = {'next': 0, 'sent': 0}

        def step():
            while state['next'] < len(events):
                t, path, value = events[state['next']]
                due = started + (t - origin) * speed
                wait = due - time.monotonic()
                if speed > 0 and wait > 0.0005:
                    GLib.timeout_add(max(1, int(wait * 1000)), step)
                    return False
                state['next'] += 1
                if self.notify(path, value):
                    state['sent'] += 1
            done(state['sent'])
            return False

        step()

    def command(self, request):
        cmd = request.get('cmd')
        if cmd == 'play':
            with open(request['file']) as f:
                lines = f.readlines()
            self.play(lines, float(request.get('speed', 1)), lambda n: out('played %d' % n))
        elif cmd == 'wait-notifying':
            if self.ctl_path in self.notifying:
                out('notifying')
            else:
                self.waiting_for_notify = True
        elif cmd == 'disconnect':
            # The link drops: BlueZ ends every notification session with it.
            self.notifying.clear()
            for path in (self.rx_path, self.ctl_path):
                dbus.Interface(self.bus.get_object('org.bluez', path), BLUEZ_MOCK).DropNotify()
                self.mock(path).UpdateProperties(CHARACTERISTIC, {'Notifying': dbus.Boolean(False, variant_level=1)})
            self.set_device(ServicesResolved=False, Connected=False)
            out('ok')
        elif cmd == 'refuse-connect':
            # The remote is out of reach: BlueZ's Connect fails as it does after a page timeout.
            self.mock(self.device_path).AddMethod(DEVICE, 'Connect', '', '', (
                "raise dbus.exceptions.DBusException('Page Timeout', name='org.bluez.Error.Failed')"))
            out('ok')
        elif cmd == 'reconnect':
            self.set_device(Connected=True, ServicesResolved=True)
            out('ok')
        elif cmd == 'power':
            on = bool(request.get('on'))
            if not on:
                self.notifying.clear()
                for path in (self.rx_path, self.ctl_path):
                    dbus.Interface(self.bus.get_object('org.bluez', path), BLUEZ_MOCK).DropNotify()
            self.mock(self.adapter_path).UpdateProperties(ADAPTER, {'Powered': dbus.Boolean(on, variant_level=1)})
            out('ok')
        elif cmd == 'battery':
            self.mock(self.device_path).UpdateProperties(BATTERY, {'Percentage': dbus.Byte(int(request['percent']))})
            out('ok')
        elif cmd == 'alias':
            # The user renamed the remote: BlueZ keeps the alias, the remote's own name stays.
            self.set_device(Alias=dbus.String(request['name'], variant_level=1))
            out('ok')
        elif cmd == 'writes':
            out('writes ' + '|'.join(self.writes))
        elif cmd == 'sessions':
            out('sessions ' + '|'.join(self.sessions))
        else:
            out('error unknown command')


def wait_for_name(bus, name, seconds):
    deadline = time.monotonic() + seconds
    while not bus.name_has_owner(name):
        if time.monotonic() > deadline:
            raise SystemExit('the mock did not appear on the bus')
        time.sleep(0.01)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--address', default='F4:F5:D8:00:00:01', help='Bluetooth address of the remote')
    parser.add_argument('--name', default='Chromecast Remote', help='name the remote gives')
    parser.add_argument('--modalias', default='usb:v18D1p9450d0110', help='device id as BlueZ writes it')
    parser.add_argument('--battery', type=int, default=87, help='battery level in percent')
    parser.add_argument('--replies', help='JSON file: written bytes (hex) -> control notifications (hex)')
    parser.add_argument('--acquire-notify', action='store_true',
                        help='offer AcquireNotify (notifications through a socket) as newer BlueZ does')
    args = parser.parse_args()
    if not os.environ.get('DBUS_SYSTEM_BUS_ADDRESS'):
        raise SystemExit('DBUS_SYSTEM_BUS_ADDRESS must name the private bus to use')

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    mock = subprocess.Popen([sys.executable, '-m', 'dbusmock', '--system', '--template', 'bluez5'],
                            stdout=subprocess.DEVNULL)
    try:
        bus = dbus.SystemBus()
        wait_for_name(bus, 'org.bluez', 10)
        remote = Remote(bus, args)
        loop = GLib.MainLoop()

        pending = b''

        def on_input(fd, condition):
            nonlocal pending
            chunk = os.read(fd, 65536)
            if not chunk:
                loop.quit()
                return False
            pending += chunk
            while b'\n' in pending:
                line, pending = pending.split(b'\n', 1)
                if not line.strip():
                    continue
                try:
                    remote.command(json.loads(line))
                except Exception as error:  # the caller reads the answer; the stand-in goes on
                    out('error %s' % error)
            return True

        GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
        out('ready ' + remote.device_path)
        loop.run()
    finally:
        mock.terminate()
        try:
            mock.wait(5)
        except subprocess.TimeoutExpired:
            mock.kill()
            mock.wait()


if __name__ == '__main__':
    main()
