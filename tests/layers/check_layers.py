#!/usr/bin/env python3
"""Fails when a folder of the plug-in includes a header of a folder above it.

The layers, lowest first. A folder may include its own headers and those of the layers below it;
folders of one layer do not include each other. The plug-in's folders include nothing of the
programs around it. A new folder of code must be placed: in a layer, or among those programs.
See the Layout section of the README."""
import pathlib
import re
import sys

LAYERS = [
    ["text", "memory", "png"],
    ["engine", "files"],
    ["processor"],
    ["vst"],
    ["control"],
    ["gui"],
    ["resources", "editor"],
    ["plugin", "lv2"],
]

# Programs around the plug-in: they may include any layer, and no layer includes them.
AROUND = ["host", "tests", "bench", "fuzz", "demo", "build", "cmake", "scripts", "docs"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.MULTILINE)


def main(root: pathlib.Path) -> int:
    level = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
    faults = []
    for folder in sorted(p for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")):
        placed = folder.name in level or folder.name in AROUND
        if not placed and any(s.suffix in (".h", ".cpp", ".c", ".mm") for s in folder.rglob("*")):
            faults.append(f"{folder.name}/ holds code but is neither a layer nor a program around the plug-in")
    for folder, own in level.items():
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".c", ".mm"):
                continue
            for target in INCLUDE.findall(source.read_text(errors="replace")):
                if target in AROUND:
                    faults.append(f"{source.relative_to(root)} includes {target}/, which is not part of the plug-in")
                    continue
                if target == folder or target not in level:
                    continue
                if level[target] >= own:
                    faults.append(f"{source.relative_to(root)} includes {target}/ (layer {level[target]}, "
                                  f"not below {folder}/ at layer {own})")
    for fault in faults:
        print(fault)
    print(f"layers: {len(faults)} include(s) against the order")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
