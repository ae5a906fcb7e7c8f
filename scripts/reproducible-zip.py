#!/usr/bin/env python3
"""Writes a zip that is the same bytes whenever, wherever and by whomever it is made.

Usage: reproducible-zip.py OUT EPOCH NAME...   (the names relative to the current folder)

The entries are the files named, in the order given (the callers sort them), each dated EPOCH
(the time of the sources, scripts/source-date-epoch.sh; in UTC, and 1980 at the earliest, the
first date a zip holds), rw-r--r-- whatever the umask, with no owner and no other extra field.
"""
import sys
import time
import zipfile

out, epoch, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
date = time.gmtime(max(epoch, 315532800))[:6]
with zipfile.ZipFile(out, 'w') as archive:
    for name in names:
        entry = zipfile.ZipInfo(name, date)
        entry.create_system = 3  # Unix, so that the mode below is read
        entry.external_attr = 0o100644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(name, 'rb') as f:
            archive.writestr(entry, f.read(), compresslevel=9)
