#!/usr/bin/env python3
"""Unpacks a release ZIP into an empty folder, as a user would (for the test
that starts the console from there).

    unpack_zip.py ARCHIVE.zip FOLDER
"""
import shutil
import sys
import zipfile

archive, folder = sys.argv[1], sys.argv[2]
shutil.rmtree(folder, ignore_errors=True)
with zipfile.ZipFile(archive) as source:
    source.extractall(folder)
    print("\n".join(source.namelist()))
