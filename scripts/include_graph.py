#!/usr/bin/env python3
"""The include graph of the code that ships, from a build's compile database.

For every source file of the product folders it follows the #include "..."
lines (each header found as the compiler finds it: beside the including file
first, then along the file's own -I folders) and prints, folder by folder,
the folders it includes from and the folders on its include path. A folder
inside a program's folder (plugin/include/) is a folder of its own: the
program's internals are the files directly in it.

With --check it prints only what is wrong and fails (exit 1) when a program's folder is on another
folder's include path, when one folder includes from another program's
folder, when the folders include each other in a circle, when plain code
reaches a Windows or Winsock header, itself or through the headers it
includes: a plain folder (one named core/), or a source of a plain target
(add_plain_library; the build's plain_sources.txt lists them), or when a
source's name and its lane disagree: a source built only for Windows (in no
plain target) is named *_win32.cpp or is a program's *_main.cpp, and no
plain target builds a file so named.

    python3 scripts/include_graph.py [--check] [BUILD_DIR]
"""

import json
import os
import re
import shlex
import sys

# The folders of the code that ships, and which of them are programs.
PRODUCT_FOLDERS = ["common", "triggerfile", "triggerfolder", "plugin", "editor", "trigtool", "previewhub"]
PROGRAM_FOLDERS = {"plugin", "editor", "trigtool", "previewhub"}

INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)
# The platform's headers, which a plain folder keeps out.
PLATFORM_HEADER = re.compile(r"^(windows|win[a-z0-9]*|ws2[a-z0-9]*|mswsock|psapi|shl[a-z]*|commctrl|commdlg|tlhelp32)\.h$",
                             re.IGNORECASE)


def is_plain(node):
    """Whether the folder holds plain code: a core/ folder of the product."""
    return "core" in node.split("/")


def plain_target_sources(build_dir):
    """Each plain target's sources (path -> target), as the build lists them,
    or None for a build folder configured without the list."""
    listing = os.path.join(build_dir, "plain_sources.txt")
    if not os.path.isfile(listing):
        return None
    sources = {}
    with open(listing, encoding="utf-8") as lines:
        for line in lines:
            target, _, source = line.rstrip("\n").partition(" ")
            sources[os.path.normpath(source)] = target
    return sources


def is_windows_name(path):
    """Whether the file's name says it is built only for Windows."""
    name = os.path.basename(path)
    return name.endswith("_win32.cpp") or name.endswith("_main.cpp")


def lane_fault(source, plain_sources, source_root):
    """What is wrong with the name of a product source for its lane, or None."""
    shown = os.path.relpath(source, source_root).replace(os.sep, "/")
    if source in plain_sources and is_windows_name(source):
        return f"{shown} is named as built only for Windows, yet the plain target {plain_sources[source]} builds it"
    if source not in plain_sources and not is_windows_name(source):
        return f"{shown} is built only for Windows: name it *_win32.cpp (or make it plain)"
    return None


def include_folders(entry):
    """The -I folders of one compile command, response files read."""
    arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    expanded = []
    for argument in arguments:
        if argument.startswith("@"):
            with open(os.path.join(entry["directory"], argument[1:]), encoding="utf-8") as response:
                expanded.extend(shlex.split(response.read()))
        else:
            expanded.append(argument)
    folders = []
    i = 0
    while i < len(expanded):
        argument = expanded[i]
        for flag in ("-I", "-isystem"):
            if argument == flag and i + 1 < len(expanded):
                folders.append(expanded[i + 1])
                i += 1
            elif argument.startswith(flag) and len(argument) > len(flag):
                folders.append(argument[len(flag):])
        i += 1
    return [os.path.normpath(os.path.join(entry["directory"], folder)) for folder in folders]


def node_of(path, source_root):
    """The product folder a file belongs to, relative to the source root, or None."""
    relative = os.path.relpath(os.path.dirname(os.path.abspath(path)), source_root)
    top = relative.split(os.sep)[0]
    return relative.replace(os.sep, "/") if top in PRODUCT_FOLDERS else None


def program_internals(node):
    """The program whose internals the folder holds, or None."""
    return node if node in PROGRAM_FOLDERS else None


def follow(source, search_path, source_root, edges, platform):
    """Adds an edge for every quoted include reachable from source, and to
    platform each platform header it reaches (header -> the file including it)."""
    seen = set()
    pending = [source]
    while pending:
        current = pending.pop()
        if current in seen:
            continue
        seen.add(current)
        with open(current, encoding="utf-8", errors="replace") as text:
            content = text.read()
        names = INCLUDE_LINE.findall(content)
        for name in SYSTEM_INCLUDE_LINE.findall(content):
            if PLATFORM_HEADER.match(os.path.basename(name)):
                platform.setdefault(name, os.path.relpath(current, source_root).replace(os.sep, "/"))
        for name in names:
            for folder in [os.path.dirname(current)] + search_path:
                candidate = os.path.normpath(os.path.join(folder, name))
                if os.path.isfile(candidate):
                    break
            else:
                continue
            origin, target = node_of(current, source_root), node_of(candidate, source_root)
            if origin and target and origin != target:
                edges.setdefault(origin, {}).setdefault(target, set()).add(
                    os.path.relpath(candidate, source_root).replace(os.sep, "/"))
            pending.append(candidate)


def find_circle(edges):
    """One circle of folders as a list, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for target in sorted(edges.get(node, {})):
            if state.get(target) == "open":
                return trail[trail.index(target):] + [target] if target in trail else [node, target]
            if target not in state:
                found = visit(target, trail + [target])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def main(arguments):
    check = "--check" in arguments
    rest = [a for a in arguments if a != "--check"]
    build_dir = os.path.abspath(rest[0] if rest else "build")
    source_root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as database:
        entries = json.load(database)

    edges = {}
    reach = {}
    plain_faults = set()
    plain_sources = plain_target_sources(build_dir)
    plain_sources_missing = plain_sources is None
    if plain_sources is None:
        plain_faults.add(f"{build_dir} has no plain_sources.txt: configure it again")
        plain_sources = {}
    for entry in entries:
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        origin = node_of(source, source_root)
        if origin is None:
            continue
        if not plain_sources_missing:
            fault = lane_fault(source, plain_sources, source_root)
            if fault:
                plain_faults.add(fault)
        search_path = include_folders(entry)
        for folder in search_path:
            inside = os.path.relpath(folder, source_root)
            if inside.startswith("..") or inside.split(os.sep)[0] not in PRODUCT_FOLDERS:
                continue
            inside = inside.replace(os.sep, "/")
            if inside != origin:
                reach.setdefault(origin, set()).add(inside)
        platform = {}
        follow(source, search_path, source_root, edges, platform)
        # Plain by its target, or else by its folder: one fault a header.
        plain = (f"{plain_sources[source]} is a plain target" if source in plain_sources else
                 f"{origin} is plain code" if is_plain(origin) else None)
        if plain:
            for header, includer in sorted(platform.items()):
                plain_faults.add(f"{plain}, yet {os.path.relpath(source, source_root)} reaches <{header}> "
                                 f"(in {includer})")

    show = print if not check else (lambda *_: None)
    faults = sorted(plain_faults)
    show("folder -> folders it includes from (the headers)")
    for origin in sorted(set(edges) | set(reach)):
        for target, headers in sorted(edges.get(origin, {}).items()):
            show(f"  {origin} -> {target}  ({', '.join(sorted(headers))})")
            owner = program_internals(target)
            if owner and not origin.startswith(owner + "/") and origin != owner:
                faults.append(f"{origin} includes {owner}'s internals: {', '.join(sorted(headers))}")
    show("folder: other product folders on its include path")
    for origin in sorted(reach):
        show(f"  {origin}: {' '.join(sorted(reach[origin]))}")
        for folder in sorted(reach[origin]):
            owner = program_internals(folder)
            if owner and not origin.startswith(owner + "/"):
                faults.append(f"{origin} compiles with {owner}'s folder on its include path")
    circle = find_circle(edges)
    if circle:
        faults.append("the folders include each other in a circle: " + " -> ".join(circle))
    show("circle: " + (" -> ".join(circle) if circle else "none"))
    plain = sorted(node for node in set(edges) | set(reach) if is_plain(node))
    show("plain folders (no Windows or Winsock header reached): " + (" ".join(plain) if plain else "none") +
         (", except as told below" if plain_faults else ""))

    for fault in faults:
        print("FAULT: " + fault)
    return 1 if check and faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
