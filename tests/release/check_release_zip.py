#!/usr/bin/env python3
"""Checks the release zip as an operator gets it, then unpacks it into a fresh
hub folder and, as the guide's preview step says, copies its example triggers
into the Plugins/Lumbrels/ folder the zip made, for the preview hub test that
follows.

usage: check_release_zip.py ZIP FOLDER VERSION
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import zipfile

README = "Lumbrel-README.txt"
CHANGELOG = "Lumbrel-CHANGELOG.txt"
SUMS = "Lumbrel-SHA256SUMS.txt"
TRIGGER_FOLDER = "Plugins/Lumbrels/"
EXAMPLES = "Lumbrel-examples/"
# Every entry, in the zip's order. Nothing but the programs, the plug-in and
# its empty trigger folder has a name a hub could ship itself.
ENTRIES = [
    CHANGELOG,
    "Lumbrel-FORMAT.txt",
    README,
    SUMS,
    EXAMPLES + "faq.trig",
    EXAMPLES + "motd.trig",
    EXAMPLES + "price.trig",
    EXAMPLES + "rules.trig",
    "Plugins/Lumbrel.dll",
    TRIGGER_FOLDER,
    "PreviewHub.exe",
    "Sornak.exe",
    "trigtool.exe",
]
TEXT_ENTRIES = (CHANGELOG, "Lumbrel-FORMAT.txt", README, SUMS)
DIRECTORY_ATTRIBUTE = 0x10
SUMS_LINE = re.compile(r"([0-9a-f]{64})  (\S+)")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def check_entries(archive):
    names = archive.namelist()
    check(names == sorted(names), f"entries are not in their fixed order: {names}")
    check(sorted(names) == ENTRIES, f"the zip holds {sorted(set(names) - set(ENTRIES))} besides its entries "
          f"and lacks {sorted(set(ENTRIES) - set(names))}; entries: {names}")
    for entry in archive.infolist():
        check(entry.date_time == (1980, 1, 1, 0, 0, 0), f"{entry.filename} has the time {entry.date_time}")
    if TRIGGER_FOLDER in names:
        folder = archive.getinfo(TRIGGER_FOLDER)
        check(folder.is_dir() and folder.file_size == 0 and folder.external_attr & DIRECTORY_ATTRIBUTE,
              f"{TRIGGER_FOLDER} is not an empty folder entry: size {folder.file_size}, "
              f"attributes {folder.external_attr:#x}")


def check_text(name, data):
    check(data.endswith(b"\r\n"), f"{name} does not end in CR LF")
    check(data.count(b"\n") == data.count(b"\r\n") and data.count(b"\r") == data.count(b"\r\n"),
          f"{name} has a line end other than CR LF")
    check(all(32 <= byte < 127 or byte in (9, 10, 13) for byte in data), f"{name} holds a byte that is not plain ASCII")


def check_example(name, data):
    """An example reads the same on a hub of any code page (1250, 1251,
    1252...) only when it holds ASCII alone: a byte of the upper half is
    another character in each."""
    high = [(offset, byte) for offset, byte in enumerate(data) if byte >= 0x80]
    check(not high, f"{name} holds {len(high)} byte(s) that are not ASCII, the first 0x{high[0][1]:02X} at offset "
          f"{high[0][0]}" if high else "")


def check_sums(archive):
    lines = archive.read(SUMS).decode("ascii").split("\r\n")
    check(lines[-1] == "", f"{SUMS} does not end with a line end")
    summed = {}
    for line in lines[:-1]:
        match = SUMS_LINE.fullmatch(line)
        if not check(match, f"{SUMS} line {line!r} is not 'hash  path'"):
            continue
        digest, path = match.groups()
        summed[path] = digest
        if check(path in archive.namelist(), f"{SUMS} names {path}, which is not in the zip"):
            actual = hashlib.sha256(archive.read(path)).hexdigest()
            check(actual == digest, f"{path}: {SUMS} says {digest}, the file's is {actual}")
    files = {entry.filename for entry in archive.infolist() if not entry.is_dir()} - {SUMS}
    check(set(summed) == files, f"{SUMS} lacks {sorted(files - set(summed))}")


def check_version(archive, version):
    readme = archive.read(README).decode("ascii")
    check(readme.startswith(f"Lumbrel {version} "), f"{README}'s title does not name {version}")
    versions = re.findall(r"^(\d+\.\d+\.\d+)\b", archive.read(CHANGELOG).decode("ascii"), re.MULTILINE)
    check(versions[:1] == [version], f"{CHANGELOG}'s newest entry is {versions[:1]}, not {version}")


def guide_sections(guide):
    """The guide's sections by title: a title is a line underlined with "-"."""
    lines = guide.split("\r\n")
    sections = {}
    title = ""
    for line, next_line in zip(lines, lines[1:] + [""]):
        if next_line and set(next_line) == {"-"} and len(next_line) == len(line):
            title = line
            sections[title] = []
        elif title:
            sections[title].append(line)
    return {name: " ".join(" ".join(body).split()) for name, body in sections.items()}


def check_guide_names_the_entries(archive):
    """The guide lists what the zip puts into the hub's folder, and its
    uninstall names all of it: each program, folder and text, as Explorer
    shows its path."""
    sections = guide_sections(archive.read(README).decode("ascii"))
    shown = sorted({EXAMPLES.replace("/", "\\") if name.startswith(EXAMPLES) else name.replace("/", "\\")
                    for name in archive.namelist()})
    for title in ("What is in the zip", "Uninstalling"):
        if not check(title in sections, f"{README} has no section {title!r}"):
            continue
        for name in shown:
            check(name in sections[title], f"{README}'s section {title!r} does not name {name}")


def unpack(archive, folder):
    shutil.rmtree(folder, ignore_errors=True)
    archive.extractall(folder)
    # The checksums as the operator's own tool reads them, in the hub folder.
    verified = subprocess.run(["sha256sum", "--check", "--strict", "--quiet", SUMS], cwd=folder,
                              capture_output=True, text=True)
    check(verified.returncode == 0, f"sha256sum --check {SUMS} failed: {verified.stdout}{verified.stderr}")
    triggers = os.path.join(folder, *TRIGGER_FOLDER.split("/"))
    if not check(os.path.isdir(triggers) and not os.listdir(triggers),
                 f"unpacking made no empty {TRIGGER_FOLDER}"):
        return
    for name in archive.namelist():
        if name.startswith(EXAMPLES) and name != EXAMPLES:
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
        for name in archive.namelist():
            if name.startswith(EXAMPLES) and name != EXAMPLES:
                check_example(name, archive.read(name))
        if SUMS in archive.namelist():
            check_sums(archive)
        if README in archive.namelist() and CHANGELOG in archive.namelist():
            check_version(archive, version)
            check_guide_names_the_entries(archive)
        if not failures:
            unpack(archive, folder)
        if failures:
            print("\n".join("FAIL: " + failure for failure in failures))
            return 1
    print(f"OK: unpacked into {folder}, examples copied into {TRIGGER_FOLDER}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
