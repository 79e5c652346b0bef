#!/usr/bin/python3
"""Stand-ins for D-Bus services on a test's private bus.

    bus_stand_in.py ADDRESS own NAME      takes the bus name NAME (answers Peer.Ping, nothing else)
    bus_stand_in.py ADDRESS file-manager  org.freedesktop.FileManager1 whose ShowItems prints
                                          each call as one JSON line on standard output

Prints "ready" once the name is taken. Runs until it is terminated.
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

FILE_MANAGER = "org.freedesktop.FileManager1"


class FileManager(dbus.service.Object):
    @dbus.service.method(FILE_MANAGER, in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        print(json.dumps({"method": "ShowItems", "uris": [str(u) for u in uris], "startupId": str(startup_id)}),
              flush=True)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    keep = []
    if sys.argv[2] == "own":
        keep.append(dbus.service.BusName(sys.argv[3], bus))
    elif sys.argv[2] == "file-manager":
        keep.append(dbus.service.BusName(FILE_MANAGER, bus))
        keep.append(FileManager(bus, "/org/freedesktop/FileManager1"))
    else:
        sys.exit("unknown stand-in " + sys.argv[2])
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
