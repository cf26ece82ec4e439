#!/usr/bin/env python3
"""trigtool check in a double-byte code page: lengths count characters, not bytes.

Wine takes a process's code page from its Unix locale, so trigtool runs in a
Japanese one (code page 932), made here with localedef since the system has
none. In 932 most characters take two bytes: a trigger whose path is about
240 characters but nearly 400 bytes, in a folder of more than MAX_PATH bytes,
must load by its own name (exit 0: no warning that it needs its short name)
and be listed in code page 932.

The case's lengths are planned, so it is made under a drive letter of the
build's Wine prefix that points at the test's folder ("X:\\"), never under
the path of the clone, whose length is the developer's.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def short_drive(target):
    """A drive letter of the Wine prefix (WINEPREFIX/dosdevices/x:) made to
    point at target: the first letter free, or whose folder is gone."""
    devices = os.path.join(os.environ["WINEPREFIX"], "dosdevices")
    for letter in "yxwvutsrqponmlkjihgfed":
        link = os.path.join(devices, letter + ":")
        if os.path.islink(link) and not os.path.exists(link):
            os.unlink(link)  # left by a run that did not end
        try:
            os.symlink(target, link)
        except FileExistsError:
            continue
        return letter.upper() + ":", link
    return None, None


def trigger(word, description, body):
    return (word.encode().ljust(256, b"\0") + description.encode().ljust(256, b"\0") + b"\0" * 256 + body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--trigtool", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="run-", dir=args.work)

    locales = os.path.join(work, "locales")
    os.makedirs(locales)
    made = subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(locales, "ja_JP.UTF-8")],
                          capture_output=True, timeout=120)
    # localedef exits 1 on mere warnings: what counts is the locale it wrote.
    if not os.path.exists(os.path.join(locales, "ja_JP.UTF-8", "LC_CTYPE")):
        print("FAILED: localedef made no Japanese locale: %r" % made.stderr)
        return 1

    drive, link = short_drive(work)
    if not drive:
        print("FAILED: no drive letter of the Wine prefix is free")
        return 1
    try:
        return check(args.trigtool, work, locales, drive)
    finally:
        os.unlink(link)


def check(trigtool, work, locales, drive):
    # Three folders of 40 and 45 characters below the trigger folder, 269
    # bytes in code page 932, and a file of 25 characters, on the drive.
    kanji = "\u6f22" * 40
    folder = os.path.join("Plugins", "Lumbrels", kanji, kanji, "\u5b57" * 45)
    name = "\u5b57" * 20 + ".trig"
    os.makedirs(os.path.join(work, folder))
    with open(os.path.join(work, folder, name), "wb") as f:
        f.write(trigger("kanji", "about", b"text"))
    windows_folder = drive + "\\" + folder.replace("/", "\\")
    resolved = len(windows_folder) + 1 + len(name)
    if resolved > 259 or len(windows_folder.encode("cp932")) <= 260:
        print("FAILED: the case does not sit where it should (%d characters resolved)" % resolved)
        return 1

    environment = dict(os.environ, LOCPATH=locales, LC_ALL="ja_JP.UTF-8")
    run = subprocess.run(["wine", trigtool, "check", windows_folder], cwd=work, env=environment,
                         capture_output=True, timeout=120)
    out = run.stdout.replace(b"\r\n", b"\n")
    print("exit %d\n--- out:\n%s\n--- err:\n%s" % (run.returncode, out.decode("cp932", "replace"),
                                                   run.stderr.decode("cp932", "replace")))
    failures = []
    if name.encode("cp932") not in out:
        failures.append("the file is not listed in code page 932")
    if windows_folder.encode("cp932") not in out:
        failures.append("the folder is not named in code page 932")
    if run.returncode != 0:
        failures.append("exit %d, not 0" % run.returncode)
    if failures:
        print("FAILED: " + "; ".join(failures) + "\n(files kept in %s)" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
