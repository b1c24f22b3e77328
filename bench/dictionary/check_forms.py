#!/usr/bin/env python3
"""Checks bench/dictionary/forms.tsv against a built Portuguese pack.

Usage: check_forms.py PACK [FORMS]
  PACK   build/assets/packs/pt.json.gz (gzip'd JSON list of {"t": term, "p": pos, ...})
  FORMS  defaults to forms.tsv next to this script

Every case must be answerable one way only: the headword is in the pack with a fitting part of
speech, the form is not itself a headword, and no other headword could fairly be meant instead
(an accent-free twin, a plural or feminine look-alike, or an equally close spelling). Prints the
counts per kind and every problem; exits 1 on any problem.
"""

import gzip
import json
import sys
import unicodedata
from collections import Counter, defaultdict
from pathlib import Path

EXPECTED = {"verb": 80, "plural": 50, "feminine": 30, "spelling": 40}
POS_FOR_KIND = {
    "verb": {"verb"},
    "plural": {"noun", "adjective"},
    "feminine": {"noun", "adjective"},
}


def fold(text):
    """Lower case without accents or cedilla: what a learner's bare keyboard gives."""
    decomposed = unicodedata.normalize("NFD", text.lower())
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def edits1(word):
    """Every string one deletion, transposition, replacement or insertion away."""
    letters = "abcdefghijklmnopqrstuvwxyz-"
    splits = [(word[:i], word[i:]) for i in range(len(word) + 1)]
    out = set()
    for left, right in splits:
        if right:
            out.add(left + right[1:])
            for c in letters:
                out.add(left + c + right[1:])
        if len(right) > 1:
            out.add(left + right[1] + right[0] + right[2:])
        for c in letters:
            out.add(left + c + right)
    out.discard(word)
    return out


# Endings of the common regular forms: present indicative and subjunctive, the preterite's first
# and third person singular, the past participle. Enough to see that "amarela" is also amarelar's.
REGULAR_ENDINGS = {
    "ar": ["o", "as", "a", "amos", "am", "e", "es", "emos", "em", "ei", "ou", "ado", "ada"],
    "er": ["o", "es", "e", "emos", "em", "a", "as", "amos", "am", "i", "eu", "ido", "ida"],
    "ir": ["o", "es", "e", "imos", "em", "a", "as", "amos", "am", "i", "iu", "ido", "ida"],
}


def regular_forms(pack):
    """Form -> the verbs of the pack it is a regular form of."""
    forms = defaultdict(set)
    for term, entry in pack.items():
        # Short verbs (ser, ler, vir, cair...) are irregular: their made-up regular forms mislead.
        if entry.get("p") != "verb" or len(term) < 5 or " " in term:
            continue
        stem, ending = term[:-2], term[-2:]
        for tail in REGULAR_ENDINGS.get(ending, []):
            forms[stem + tail].add(term)
    return forms


def load_pack(path):
    with gzip.open(path, "rt", encoding="utf-8") as f:
        entries = json.load(f)
    return {e["t"]: e for e in entries}


def read_cases(path, problems):
    cases = []
    for n, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not raw.strip() or raw.startswith("#"):
            continue
        fields = raw.split("\t")
        if len(fields) != 3 or any(f != f.strip() or not f for f in fields):
            problems.append(f"line {n}: want form<TAB>headword<TAB>kind, got {raw!r}")
            continue
        cases.append((n, *fields))
    return cases


def check(pack, cases, problems):
    by_fold = defaultdict(set)
    for term in pack:
        by_fold[fold(term)].add(term)

    def pos(term):
        return pack.get(term, {}).get("p")

    verb_forms = regular_forms(pack)
    seen = {}
    for n, form, head, kind in cases:
        where = f"line {n} {form} -> {head} ({kind})"
        if kind not in EXPECTED:
            problems.append(f"{where}: unknown kind")
            continue
        if form in seen:
            problems.append(f"{where}: form already listed on line {seen[form]}")
        seen[form] = n
        if head not in pack:
            problems.append(f"{where}: headword not in the pack")
            continue
        if form in pack:
            problems.append(f"{where}: the form is itself a headword ({pos(form)})")
            continue
        if kind in POS_FOR_KIND and pos(head) not in POS_FOR_KIND[kind]:
            problems.append(f"{where}: headword is a {pos(head)}")

        # The verb analyser would fairly answer with another verb ("cansada" is cansar's too).
        others = set(verb_forms.get(fold(form) if kind == "spelling" else form, set()))
        others -= {head} if kind == "verb" else set()
        if others:
            problems.append(f"{where}: also a form of the verb {', '.join(sorted(others))}")

        twins = by_fold.get(fold(form), set())
        if kind == "spelling":
            if twins:
                if twins != {head}:
                    problems.append(f"{where}: accent-free it matches {sorted(twins)}")
            else:
                near = set()
                for candidate in edits1(fold(form)):
                    near |= by_fold.get(candidate, set())
                if near != {head}:
                    problems.append(f"{where}: one edit away from {sorted(near) or 'nothing'}")
            continue

        # A form that is a headword with its accents dropped is a spelling question, not this kind.
        if twins:
            problems.append(f"{where}: accent-free it is the headword {sorted(twins)}")
        # "falas" could be the plural of the noun "fala", "canta" the feminine of an adjective "canto".
        if kind != "plural" and form.endswith("s"):
            stems = [form[:-1]]
            if form.endswith(("res", "zes", "ses")):
                stems.append(form[:-2])
            for stem in stems:
                if pos(stem) in ("noun", "adjective"):
                    problems.append(f"{where}: also reads as a plural of the {pos(stem)} {stem}")
        if kind != "feminine" and form.endswith("a"):
            masculine = form[:-1] + "o"
            if pos(masculine) == "adjective":
                problems.append(f"{where}: also reads as the feminine of the adjective {masculine}")

    counts = Counter(kind for _, _, _, kind in cases)
    for kind, want in EXPECTED.items():
        if counts[kind] != want:
            problems.append(f"{kind}: {counts[kind]} cases, want {want}")
    return counts


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    forms = argv[2] if len(argv) == 3 else Path(__file__).with_name("forms.tsv")
    problems = []
    pack = load_pack(argv[1])
    cases = read_cases(forms, problems)
    counts = check(pack, cases, problems)
    for kind in EXPECTED:
        print(f"{kind}\t{counts[kind]}")
    print(f"total\t{sum(counts.values())}")
    for p in problems:
        print("PROBLEM " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
