#!/usr/bin/env python3
"""Checks that a place is spelled one way across the content's languages.

A sentence pair or a card that says "Kiev" on one side and "Kyiv" on the other reads as two places.
Each group below names the spelling the content uses and the variants it must not; Cyrillic names
(Киев) are the Russian language's own and are not checked. Every text file under content/ is read.

Usage: place_names_check.py [CONTENT_DIR]   (exit status 1 and one line per fault when a variant is found)
"""

import re
import sys
from pathlib import Path

# The spelling used, then the spellings that must not appear in any language written in Latin letters.
GROUPS = {
    "Kyiv": ["Kiev", "Kiew", "Quieve"],
    "Kharkiv": ["Kharkov", "Carcóvia"],
    "Lviv": ["Lvov", "Lwów", "Leópolis"],
    "Odessa": ["Odesa"],
    "Chișinău": ["Kishinev", "Chisinau", "Quixinau"],
}
SUFFIXES = {".json", ".tsv", ".txt", ".xml", ".md"}
SKIP = {"checks"}


def faults(root):
    found = []
    patterns = [(used, re.compile(r"\b" + re.escape(v) + r"\b")) for used, vs in GROUPS.items() for v in vs]
    for path in sorted(root.rglob("*")):
        if not path.is_file() or path.suffix not in SUFFIXES or SKIP & set(path.relative_to(root).parts):
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            for used, pattern in patterns:
                for match in pattern.finditer(line):
                    found.append(f"{path.relative_to(root)}:{number}: \"{match.group(0)}\" — write \"{used}\"")
    return found


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    found = faults(root)
    for line in found:
        print(line)
    if found:
        print(f"place_names_check: {len(found)} place name(s) spelled differently from the rest", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
