#!/usr/bin/env bash
# Builds Tovaro and installs it for the person running this: into ~/.local unless a prefix is
# given (scripts/install.sh /opt/tovaro). Then refreshes the desktop's menu and icon caches where
# their tools exist. The udev rule that opens /dev/uinput and the remote's nodes to the user is
# installed with the rest under share/tovaro/udev; the application offers to put it in place
# (through pkexec) when it needs it.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-$HOME/.local}
scripts/setup.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build --target tovaro tovaro_share >&2
cmake --install build --prefix "$prefix"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$prefix/share/applications" 2>/dev/null || true
fi
if command -v gtk-update-icon-cache >/dev/null; then
  gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" 2>/dev/null || true
fi
echo "installed: $prefix/bin/tovaro"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "note: $prefix/bin is not on PATH; start it as $prefix/bin/tovaro or add the folder to PATH" ;;
esac
