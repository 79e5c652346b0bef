#!/usr/bin/python3
"""A tray host for tests: org.kde.StatusNotifierWatcher on a private bus, with a host registered.

    tray_host.py ADDRESS

Items register with it as with a desktop's panel. What happens is printed as JSON lines on
standard output: {"event": "ready"} once the name is taken, {"event": "registered", "service": S}
for each item. The test drives it through org.tovaro.TestTrayHost on /TestTrayHost:

    Activate(x, y)    clicks the last registered item (its Activate method)
    ReadItem()        prints {"event": "item", ...} with the item's tool tip, status and icon sizes

Every call to an item is asynchronous and the control methods return at once: the item lives in
the test's own process, which blocks while it waits for a reply, so a call back into it from
inside a method call would never be answered.
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
CONTROL = "org.tovaro.TestTrayHost"
PROPERTIES = "org.freedesktop.DBus.Properties"

# Qt reads the watcher's properties through an interface object, which it builds from the
# introspection data: the properties must be in it.
WATCHER_XML = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="data" direction="out" type="s"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="out" type="v"/></method>
    <method name="GetAll"><arg direction="in" type="s"/><arg direction="out" type="a{sv}"/></method>
  </interface>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" direction="in" type="s"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" direction="in" type="s"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def emit(**fields):
    print(json.dumps(fields), flush=True)


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []

    @dbus.service.method("org.freedesktop.DBus.Introspectable", in_signature="", out_signature="s")
    def Introspect(self):
        return WATCHER_XML

    def properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([s for s, _ in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[str(name)]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties()

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # The argument is a bus name, or an object path on the caller's connection.
        service = str(service)
        if service.startswith("/"):
            name, path = str(sender), service
        else:
            name, path = service, "/StatusNotifierItem"
        self.items.append((name, path))
        self.StatusNotifierItemRegistered(name)
        emit(event="registered", service=name)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, watcher):
        super().__init__(bus, "/TestTrayHost")
        self.bus = bus
        self.watcher = watcher

    def item(self):
        name, path = self.watcher.items[-1]
        return self.bus.get_object(name, path, introspect=False)

    @dbus.service.method(CONTROL, in_signature="ii", out_signature="")
    def Activate(self, x, y):
        self.item().Activate(
            dbus.Int32(x), dbus.Int32(y), dbus_interface=ITEM,
            reply_handler=lambda: emit(event="activated"),
            error_handler=lambda error: emit(event="error", message=str(error)))

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def ReadItem(self):
        def answer(values):
            tool_tip = values.get("ToolTip", ("", [], "", ""))
            emit(event="item", status=str(values.get("Status", "")), title=str(values.get("Title", "")),
                 toolTip=str(tool_tip[2]),
                 icons=[[int(w), int(h), bytes(bytearray(data)).hex()] for w, h, data in values.get("IconPixmap", [])])

        self.item().GetAll(ITEM, dbus_interface=PROPERTIES, reply_handler=answer,
                           error_handler=lambda error: emit(event="error", message=str(error)))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    watcher = Watcher(bus)
    keep = [dbus.service.BusName(WATCHER, bus), watcher, Control(bus, watcher)]
    emit(event="ready")
    GLib.MainLoop().run()
    del keep


if __name__ == "__main__":
    main()
