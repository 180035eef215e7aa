#!/usr/bin/env python3
"""Includes point down the layers and never up: a band passes each layer once, from the exports
to the core."""
import pathlib
import re
import sys

# Top to bottom. A file belongs to the first layer whose folder holds it.
LAYERS = ["probe", "engine", "blobs", "halftone", "colour", "separation", "tables", "resources",
          "core", "include"]
MOST_SPECIFIC = sorted(LAYERS, key=len, reverse=True)


def layer_of(path):
    for folder in MOST_SPECIFIC:
        if path == folder or path.startswith(folder + "/"):
            return LAYERS.index(folder)
    return None


def main(root):
    root = pathlib.Path(root)
    faults = []
    for file in sorted(root.glob("**/*")):
        if file.suffix not in (".h", ".cpp") or "build" in file.parts:
            continue
        own = layer_of(file.relative_to(root).as_posix())
        if own is None:
            continue
        for line in file.read_text().splitlines():
            match = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not match:
                continue
            target = match.group(1)
            if target == "zav.h":
                target = "include/zav.h"
            other = layer_of(target)
            if other is not None and other < own:
                faults.append(f"{file.relative_to(root)} includes {match.group(1)}, a layer above it")
    print("\n".join(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
