#!/usr/bin/env python3
"""The share of the product's .cpp lines that are built only for Windows.

A source file of the product's folders is built only for Windows when the
native lane (clang, sanitizers, fuzzers) does not compile it: it is not in
the native build's compile database. Prints each such file with its line
count and whether it reaches a Windows header itself, then the total. Such a
file is named *_win32.cpp (or is a program's *_main.cpp), and the native lane
compiles no file so named: a file whose name says otherwise is marked.

    python3 scripts/windows_share.py [NATIVE_BUILD_DIR]

NATIVE_BUILD_DIR (default build-native) is a configured native lane
(bash scripts/native.sh makes one); when it has no compile database yet, it
is configured again with one.
"""

import json
import os
import re
import subprocess
import sys

PRODUCT_FOLDERS = ["common", "triggerfile", "triggerfolder", "plugin", "editor", "trigtool", "previewhub"]
WINDOWS_HEADER = re.compile(r'^\s*#\s*include\s*<(windows|winsock2|ws2tcpip|commdlg|commctrl|shellapi)\.h>',
                            re.MULTILINE | re.IGNORECASE)


def compiled_natively(build_dir):
    database = os.path.join(build_dir, "compile_commands.json")
    if not os.path.isfile(database):
        subprocess.run(["cmake", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", build_dir], check=True,
                       stdout=subprocess.DEVNULL)
    with open(database, encoding="utf-8") as text:
        entries = json.load(text)
    return {os.path.realpath(os.path.join(entry["directory"], entry["file"])) for entry in entries}


def main():
    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-native"))
    if not os.path.isfile(os.path.join(build_dir, "CMakeCache.txt")):
        print(f"{build_dir} is not a configured native lane: run bash scripts/native.sh first", file=sys.stderr)
        return 2
    native = compiled_natively(build_dir)
    total_lines = windows_lines = windows_files = sources = 0
    for folder in PRODUCT_FOLDERS:
        for directory, _, names in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(names):
                if not name.endswith(".cpp"):
                    continue
                path = os.path.realpath(os.path.join(directory, name))
                with open(path, encoding="utf-8", errors="replace") as text:
                    content = text.read()
                lines = content.count("\n")
                total_lines += lines
                sources += 1
                named_windows = name.endswith("_win32.cpp") or name.endswith("_main.cpp")
                if path in native:
                    if named_windows:
                        print(f"{lines:6}  {os.path.relpath(path, root):45} named for Windows, built natively")
                    continue
                windows_lines += lines
                windows_files += 1
                marks = ["windows.h" if WINDOWS_HEADER.search(content) else "",
                         "" if named_windows else "not named *_win32.cpp"]
                print(f"{lines:6}  {os.path.relpath(path, root):45} {' '.join(m for m in marks if m)}")
    share = 100.0 * windows_lines / total_lines if total_lines else 0.0
    print(f"built only for Windows: {windows_lines} of {total_lines} lines of product .cpp "
          f"({share:.1f}%), {windows_files} of {sources} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
