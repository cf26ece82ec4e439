#!/usr/bin/env python3
"""Checks the release zip as an operator gets it, then unpacks it into a fresh
hub folder with its example triggers in Plugins/Lumbrels/, for the preview
hub test that follows.

usage: check_release_zip.py ZIP FOLDER VERSION
"""
import hashlib
import os
import re
import shutil
import sys
import zipfile

FIXED_ENTRIES = {
    "CHANGELOG.txt", "FORMAT.txt", "README.txt", "SHA256SUMS",
    "Plugins/Lumbrel.dll", "Sornak.exe", "trigtool.exe", "PreviewHub.exe",
}
TEXT_ENTRIES = ("CHANGELOG.txt", "FORMAT.txt", "README.txt", "SHA256SUMS")
EXAMPLE = re.compile(r"examples/[a-z]+\.trig")
SUMS_LINE = re.compile(r"([0-9a-f]{64})  (\S+)")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def check_entries(archive):
    names = archive.namelist()
    check(len(names) == len(set(names)), f"an entry is in the zip twice: {names}")
    check(names == sorted(names), f"entries are not in their fixed order: {names}")
    others = sorted(set(names) - FIXED_ENTRIES)
    for name in others:
        check(EXAMPLE.fullmatch(name), f"the zip holds {name}, which does not belong in it")
    check(set(names) >= FIXED_ENTRIES, f"missing from the zip: {sorted(FIXED_ENTRIES - set(names))}")
    check(any(EXAMPLE.fullmatch(name) for name in names), "the zip holds no example trigger")
    for entry in archive.infolist():
        check(entry.date_time == (1980, 1, 1, 0, 0, 0), f"{entry.filename} has the time {entry.date_time}")


def check_text(name, data):
    check(data.endswith(b"\r\n"), f"{name} does not end in CR LF")
    check(data.count(b"\n") == data.count(b"\r\n") and data.count(b"\r") == data.count(b"\r\n"),
          f"{name} has a line end other than CR LF")
    check(all(32 <= byte < 127 or byte in (9, 10, 13) for byte in data), f"{name} holds a byte that is not plain ASCII")


def check_sums(archive):
    lines = archive.read("SHA256SUMS").decode("ascii").split("\r\n")
    check(lines[-1] == "", "SHA256SUMS does not end with a line end")
    summed = {}
    for line in lines[:-1]:
        match = SUMS_LINE.fullmatch(line)
        if not check(match, f"SHA256SUMS line {line!r} is not 'hash  path'"):
            continue
        digest, path = match.groups()
        summed[path] = digest
        if check(path in archive.namelist(), f"SHA256SUMS names {path}, which is not in the zip"):
            actual = hashlib.sha256(archive.read(path)).hexdigest()
            check(actual == digest, f"{path}: SHA256SUMS says {digest}, the file's is {actual}")
    others = set(archive.namelist()) - {"SHA256SUMS"}
    check(set(summed) == others, f"SHA256SUMS lacks {sorted(others - set(summed))}")


def check_version(archive, version):
    readme = archive.read("README.txt").decode("ascii")
    check(readme.startswith(f"Lumbrel {version} "), f"README.txt's title does not name {version}")
    versions = re.findall(r"^(\d+\.\d+\.\d+)\b", archive.read("CHANGELOG.txt").decode("ascii"), re.MULTILINE)
    check(versions[:1] == [version], f"CHANGELOG.txt's newest entry is {versions[:1]}, not {version}")


def unpack(archive, folder):
    shutil.rmtree(folder, ignore_errors=True)
    archive.extractall(folder)
    triggers = os.path.join(folder, "Plugins", "Lumbrels")
    os.makedirs(triggers)
    for name in archive.namelist():
        if EXAMPLE.fullmatch(name):
            shutil.copy(os.path.join(folder, name), triggers)


def main(arguments):
    if len(arguments) != 3:
        sys.stderr.write(__doc__)
        return 2
    zip_path, folder, version = arguments
    with zipfile.ZipFile(zip_path) as archive:
        for entry in archive.infolist():
            print(f"{entry.file_size:>9}  {entry.filename}")
        check_entries(archive)
        for name in TEXT_ENTRIES:
            if name in archive.namelist():
                check_text(name, archive.read(name))
        if "SHA256SUMS" in archive.namelist():
            check_sums(archive)
        if "README.txt" in archive.namelist() and "CHANGELOG.txt" in archive.namelist():
            check_version(archive, version)
        if failures:
            print("\n".join("FAIL: " + failure for failure in failures))
            return 1
        unpack(archive, folder)
    print(f"OK: unpacked into {folder}, examples copied into Plugins/Lumbrels/")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
