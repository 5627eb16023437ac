#!/usr/bin/env python3
"""Fails when a folder of the plug-in includes a header of a folder above it, when two folders
include each other (directly or round a longer circle), or when a built module holds another
format's code.

The layers, lowest first. A folder may include its own headers and those of the layers below it;
folders of one layer do not include each other. Each plug-in format keeps to its own folders. The
plug-in's folders include nothing of the programs around it. A new folder of code must be placed:
in a layer, or among those programs. See the Layout section of the README.

Modules are given as `--module FORMAT=PATH` (FORMAT: vst2, lv2 or lv2ui): their symbols are read
with nm, so a format that links another's library through some helper is caught even when no
include line shows it."""
import argparse
import pathlib
import re
import subprocess
import sys

LAYERS = [
    ["text", "memory", "png"],
    ["engine", "files"],
    ["processor"],
    ["gui"],
    ["resources", "editor"],
    ["vst", "lv2"],
    ["plugin"],
]

# The folders of each plug-in format: no format includes another's.
FORMATS = {"vst2": ["vst", "plugin"], "lv2": ["lv2"]}

# Programs around the plug-in: they may include any layer, and no layer includes them.
AROUND = ["host", "tests", "bench", "fuzz", "demo", "build", "cmake", "scripts", "docs"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".mm")

# What marks each format's code in a built module (demangled names, defined in the module).
FORMAT_SYMBOLS = {
    "vst2": re.compile(r"\b(AudioEffectX?|AEffEditor)::|\bVSTPluginMain\b|\bmain_plugin\b"),
    "lv2": re.compile(r"\blv2(ui)?_descriptor\b"),
}
MODULE_FORMAT = {"vst2": "vst2", "lv2": "lv2", "lv2ui": "lv2"}


def includes_by_folder(root: pathlib.Path, folders):
    """{folder: {included folder: [the sources that include it]}} over every source file."""
    found = {}
    for folder in folders:
        edges = found.setdefault(folder, {})
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES:
                continue
            for target in INCLUDE.findall(source.read_text(errors="replace")):
                if target != folder and (root / target).is_dir():
                    edges.setdefault(target, []).append(source.relative_to(root))
    return found


def layer_faults(edges, level):
    format_of = {folder: name for name, folders in FORMATS.items() for folder in folders}
    fault = include_fault(level, format_of)
    faults = []
    for folder, own in level.items():
        for target, sources in sorted(edges.get(folder, {}).items()):
            faults += [fault(source, target, folder, own) for source in sources]
    return [f for f in faults if f]


def include_fault(level, format_of):
    def fault(source, target, folder, own):
        if target in AROUND:
            return f"{source} includes {target}/, which is not part of the plug-in"
        if target not in level:
            return None
        if folder in format_of and target in format_of and format_of[folder] != format_of[target]:
            return f"{source} includes {target}/, the code of another plug-in format"
        if level[target] >= own:
            return f"{source} includes {target}/ (layer {level[target]}, not below {folder}/ at layer {own})"
        return None
    return fault


def circle_faults(edges):
    """Each set of folders that include each other, round any circle (Tarjan's components)."""
    index, low, stack, on_stack, circles = {}, {}, [], set(), []

    def visit(folder):
        index[folder] = low[folder] = len(index)
        stack.append(folder)
        on_stack.add(folder)
        for target in edges.get(folder, {}):
            if target not in index:
                visit(target)
                low[folder] = min(low[folder], low[target])
            elif target in on_stack:
                low[folder] = min(low[folder], index[target])
        if low[folder] == index[folder]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == folder:
                    break
            if len(component) > 1:
                circles.append(sorted(component))

    for folder in sorted(edges):
        if folder not in index:
            visit(folder)
    faults = []
    for circle in circles:
        members = set(circle)
        shown = [f"{edges[a][b][0]} includes {b}/" for a in circle for b in sorted(edges[a]) if b in members]
        faults.append(f"include circle between {', '.join(f + '/' for f in circle)}: " + "; ".join(shown))
    return faults


def symbols(path: pathlib.Path, *options):
    result = subprocess.run(["nm", *options, str(path)], capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else ""


def module_faults(modules):
    faults = []
    for kind, path in modules:
        own = MODULE_FORMAT[kind]
        if not path.is_file():
            faults.append(f"{path}: no such module (build it before this check)")
            continue
        exported = symbols(path, "-D", "--defined-only")
        every = symbols(path, "-C", "--defined-only")
        if not exported or not every:
            faults.append(f"{path}: nm found no symbols to check")
            continue
        for other, pattern in FORMAT_SYMBOLS.items():
            if other == own:
                continue
            names = sorted({line.split(" ", 2)[-1] for line in (exported + every).splitlines() if pattern.search(line)})
            for name in names[:5]:
                faults.append(f"{path.name} ({kind}) holds {other} code: {name}")
            if len(names) > 5:
                faults.append(f"{path.name} ({kind}) holds {len(names) - 5} more {other} symbols")
    return faults


def module_argument(text):
    kind, _, path = text.partition("=")
    if kind not in MODULE_FORMAT or not path:
        raise argparse.ArgumentTypeError(f"expected one of {sorted(MODULE_FORMAT)}=PATH, got {text!r}")
    return kind, pathlib.Path(path)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=".", type=pathlib.Path)
    parser.add_argument("--module", action="append", default=[], type=module_argument)
    arguments = parser.parse_args()
    root = arguments.root

    level = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
    folders = sorted(p.name for p in root.iterdir() if p.is_dir() and not p.name.startswith("."))
    faults = []
    for folder in folders:
        placed = folder in level or folder in AROUND
        if not placed and any(s.suffix in SOURCE_SUFFIXES for s in (root / folder).rglob("*")):
            faults.append(f"{folder}/ holds code but is neither a layer nor a program around the plug-in")
    edges = includes_by_folder(root, [f for f in folders if f != "build"])
    faults += layer_faults(edges, level)
    faults += circle_faults(edges)
    faults += module_faults(arguments.module)
    for fault in faults:
        print(fault)
    print(f"layers: {len(faults)} fault(s) in the include order, include circles and built modules")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
