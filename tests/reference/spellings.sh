#!/bin/sh
# Spellings of one folder that only the host can make in a Wine prefix (Wine's
# CreateSymbolicLinkW reports success and makes nothing): a second drive letter
# R: through the prefix's dosdevices, a directory symbolic link, and a symbolic
# link to a file. "make" before the tests, "remove" after them.
set -eu
root="$WINEPREFIX/drive_c/brimlok-spellings"
case "$1" in
  make)
    mkdir -p "$root/real" "$root/links"
    ln -sfn "$root/real" "$root/linked"
    : >"$root/links/target.txt"
    ln -sfn "$root/links/target.txt" "$root/links/named.txt"
    ln -sfn ../drive_c/brimlok-spellings/real "$WINEPREFIX/dosdevices/r:"
    ;;
  remove)
    rm -f "$WINEPREFIX/dosdevices/r:"
    rm -rf "$root"
    ;;
esac
