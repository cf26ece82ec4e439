#!/usr/bin/env python3
"""Packs a hub folder into the release zip, the same bytes from every build.

usage: make_zip.py FOLDER ZIP

Writes FOLDER/Lumbrel-SHA256SUMS.txt (one "hash  path" line per other file,
CR LF, as "sha256sum -c" reads it), then ZIP with every file and every empty
folder in one fixed order (sorted by path, a folder's ending in "/"), each
entry with the same time and attributes, so that nothing of the build's
clock, folder or file system reaches the archive.
"""
import hashlib
import os
import sys
import zipfile

SUMS = "Lumbrel-SHA256SUMS.txt"
# The earliest time a zip entry can hold.
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)
MS_DOS = 0
ARCHIVE_ATTRIBUTE = 0x20
DIRECTORY_ATTRIBUTE = 0x10


def entry_name(folder, path):
    return os.path.relpath(path, folder).replace(os.sep, "/")


def paths_in(folder):
    """Every file below folder as a zip path, sorted, without the sums."""
    paths = []
    for root, _, names in os.walk(folder):
        paths.extend(entry_name(folder, os.path.join(root, name)) for name in names)
    return sorted(path for path in paths if path != SUMS)


def empty_folders_in(folder):
    """Every empty folder below folder as a zip path ending in "/"."""
    return sorted(entry_name(folder, root) + "/" for root, folders, names in os.walk(folder)
                  if root != folder and not folders and not names)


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
            entry.create_system = MS_DOS
            if path.endswith("/"):
                entry.external_attr = DIRECTORY_ATTRIBUTE
                archive.writestr(entry, b"")
                continue
            entry.compress_type = zipfile.ZIP_DEFLATED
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
    write_zip(folder, sorted(paths + [SUMS] + empty_folders_in(folder)), zip_path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
