#!/usr/bin/env python3
"""Unpacks the release zip over a live hub's folder, as an operator does with
Explorer's Extract All ("Replace the files in the destination"), and checks
that every file of the hub's own, and every folder's listing, is as before,
while each of the zip's files did land.

Windows finds names without regard to case, so an entry lands on an existing
file or folder whose name differs from its own only in case: "readme.txt" in
the zip would replace the hub's README.txt. The unpacking here resolves each
part of an entry's path so, as Windows would.

usage: check_unpack_over_hub.py ZIP FOLDER
"""
import os
import shutil
import sys
import zipfile

# What a hub's folder may hold of its own: names a hub program ships, an
# operator's trigger of the same name as one of the examples, another
# plug-in. Path (with "/") to its bytes.
HUB_FILES = {
    "hub.exe": b"MZ the hub program",
    "README.txt": b"The hub's own guide.\r\n",
    "CHANGELOG.txt": b"The hub's own changes.\r\n",
    "FORMAT.txt": b"The hub's own settings format.\r\n",
    "SHA256SUMS": b"The hub's own checksums.\r\n",
    "examples/faq.trig": b"The hub's own example, not a trigger.",
    "examples/settings.xml": b"<settings/>\r\n",
    "Plugins/Other.dll": b"MZ another plug-in",
    "Plugins/Lumbrels/rules.trig": b"rules".ljust(768, b"\0") + b"The operator's own rules.",
}


def lay_out_hub(folder):
    shutil.rmtree(folder, ignore_errors=True)
    for path, data in HUB_FILES.items():
        target = os.path.join(folder, *path.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as file:
            file.write(data)


def windows_path(folder, name):
    """The path an entry lands on: each part matched to an existing one
    regardless of case, as Windows finds names."""
    path = folder
    for part in [part for part in name.split("/") if part]:
        existing = os.listdir(path) if os.path.isdir(path) else []
        same = [entry for entry in existing if entry.casefold() == part.casefold()]
        path = os.path.join(path, same[0] if same else part)
    return path


def unpack_over(archive, folder):
    for entry in archive.infolist():
        target = windows_path(folder, entry.filename)
        if entry.is_dir():
            os.makedirs(target, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as file:
            file.write(archive.read(entry))


def listing(folder):
    """Every file and folder below folder, by path with "/"."""
    found = set()
    for root, folders, names in os.walk(folder):
        for name in folders + names:
            found.add(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    return found


def read(path):
    with open(path, "rb") as file:
        return file.read()


def main(arguments):
    if len(arguments) != 2:
        sys.stderr.write(__doc__)
        return 2
    zip_path, folder = arguments
    lay_out_hub(folder)
    before = listing(folder)
    with zipfile.ZipFile(zip_path) as archive:
        unpack_over(archive, folder)
        landed = {entry.filename.rstrip("/"): entry for entry in archive.infolist()}
        failures = []
        for path, data in HUB_FILES.items():
            target = os.path.join(folder, *path.split("/"))
            if not os.path.isfile(target) or read(target) != data:
                failures.append(f"the hub's {path} was replaced")
        # The hub's folders gain nothing but the zip's own entries and the
        # folders that hold them.
        made = {"/".join(path.split("/")[:end]) for path in landed for end in range(1, path.count("/") + 2)}
        for path in sorted(listing(folder) - before - made):
            failures.append(f"unpacking added {path}, which is not an entry of the zip")
        for path in ("examples", "Plugins/Lumbrels"):
            added = sorted(name for name in listing(folder) - before if name.startswith(path + "/"))
            if added:
                failures.append(f"unpacking put {added} into the hub's {path}/")
        for path, entry in landed.items():
            target = windows_path(folder, path)
            if entry.is_dir():
                if not os.path.isdir(target):
                    failures.append(f"unpacking made no folder {path}")
            elif path not in HUB_FILES and (not os.path.isfile(target) or read(target) != archive.read(entry)):
                failures.append(f"the zip's {path} did not land")
    if failures:
        print("\n".join("FAIL: " + failure for failure in failures))
        return 1
    print(f"OK: the zip unpacked over a hub folder holding {sorted(HUB_FILES)}; none of them changed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
