#!/usr/bin/env python3
"""Packs a hub folder into the release zip, the same bytes from every build.

usage: make_zip.py FOLDER ZIP

Writes FOLDER/SHA256SUMS (one "hash  path" line per other file, CR LF), then
ZIP with every file in one fixed order (sorted by path), each entry with the
same time and attributes, so that nothing of the build's clock, folder or
file system reaches the archive.
"""
import hashlib
import os
import sys
import zipfile

SUMS = "SHA256SUMS"
# The earliest time a zip entry can hold.
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)
MS_DOS = 0
ARCHIVE_ATTRIBUTE = 0x20


def paths_in(folder):
    """Every file below folder as a zip path, sorted, without the sums."""
    paths = []
    for root, _, names in os.walk(folder):
        for name in names:
            relative = os.path.relpath(os.path.join(root, name), folder)
            paths.append(relative.replace(os.sep, "/"))
    return sorted(path for path in paths if path != SUMS)


def read(folder, path):
    with open(os.path.join(folder, path), "rb") as file:
        return file.read()


def write_sums(folder, paths):
    lines = "".join(f"{hashlib.sha256(read(folder, path)).hexdigest()}  {path}\r\n" for path in paths)
    with open(os.path.join(folder, SUMS), "wb") as file:
        file.write(lines.encode("ascii"))


def write_zip(folder, paths, zip_path):
    partial = zip_path + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for path in paths:
            entry = zipfile.ZipInfo(path, ENTRY_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = MS_DOS
            entry.external_attr = ARCHIVE_ATTRIBUTE
            archive.writestr(entry, read(folder, path), compresslevel=9)
    os.replace(partial, zip_path)


def main(arguments):
    if len(arguments) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder, zip_path = arguments
    paths = paths_in(folder)
    if not paths:
        sys.stderr.write(f"make_zip.py: {folder} holds no files\n")
        return 1
    write_sums(folder, paths)
    write_zip(folder, sorted(paths + [SUMS]), zip_path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
