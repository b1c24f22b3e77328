#!/usr/bin/env python3
"""Checks the reading collection in content/news/ and prints how easy its sentences are.

Structure: every file is one RSS 2.0 channel with a title, link, description and language pt-PT; every
item has a title, a non-permalink guid that is unique across the collection, a category and a plain-text
description. Brazilian-only forms (checks/brazilian_only.txt) are faults, and so is a word the pt_PT hunspell dictionary (today's spelling) rejects unless
checks/exceptions_pt.txt lists it.

Reading level: each word is reduced to its lemmas by apertium's Portuguese analyser (lt-proc, the same
analyser the service uses) and looked up in frequency/pt.txt, the 5,000 most frequent lemmas in order.
Numbers and capitalised names are not counted. A sentence is within a band when every counted word is.
The collection fails when fewer than MIN_WITHIN_5000 of its sentences are within 5,000.

Usage: news_check.py [--quiet] [--words]   (--words lists the words beyond 5,000 for each item)
"""

import ctypes
import re
import shutil
import subprocess
import sys
import unicodedata
import xml.etree.ElementTree as ET
from pathlib import Path

CONTENT = Path(__file__).resolve().parent.parent
NEWS = CONTENT / "news"
ANALYSER = Path("/usr/share/apertium/apertium-es-pt/pt-es.automorf.bin")
MIN_ITEMS = 30
MIN_WITHIN_5000 = 0.85
BANDS = (1000, 2500, 5000)
GUID = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*$")


def is_word_char(c):
    return unicodedata.category(c)[0] in "LM" and c not in "ºª"


def words(text):
    """Words as the content tests see them: letters and marks, joined by inner hyphens and apostrophes;
    a word touching a digit (1.º, 24h) is a code, not a word."""
    out, cur, digit = [], "", False
    for i, c in enumerate(text):
        if is_word_char(c):
            if not cur and i > 0 and text[i - 1].isdigit():
                digit = True
            cur += c
        elif c in "-'\u2019" and cur and i + 1 < len(text) and is_word_char(text[i + 1]):
            cur += "'" if c == "\u2019" else c
        else:
            if c.isdigit() and cur:
                digit = True
            if cur and not digit:
                out.append(cur)
            cur, digit = "", False
    if cur and not digit:
        out.append(cur)
    return out


def sentences(text):
    return [s.strip() for s in re.split(r"(?<=[.!?])\s+", text.strip()) if s.strip()]


def read_lines(path):
    return path.read_text(encoding="utf-8").splitlines()


class Item:
    def __init__(self, where, guid, title, category, description):
        self.where, self.guid, self.title = where, guid, title
        self.category, self.description = category, description


def load(problems):
    items = []
    files = sorted(NEWS.glob("*.xml"))
    if not files:
        problems.append(f"{NEWS}: no .xml files")
    for path in files:
        name = path.name
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError as e:
            problems.append(f"{name}: not well-formed XML: {e}")
            continue
        if root.tag != "rss" or root.get("version") != "2.0":
            problems.append(f"{name}: the root is not <rss version=\"2.0\">")
        channels = root.findall("channel")
        if len(channels) != 1:
            problems.append(f"{name}: {len(channels)} channels, one expected")
            continue
        channel = channels[0]
        for tag in ("title", "link", "description", "language"):
            if not (channel.findtext(tag) or "").strip():
                problems.append(f"{name}: the channel has no <{tag}>")
        if (channel.findtext("language") or "").strip() not in ("", "pt-PT"):
            problems.append(f"{name}: the channel's language is not pt-PT")
        for n, el in enumerate(channel.findall("item"), 1):
            where = f"{name} item {n}"
            fields = {}
            for tag in ("title", "guid", "category", "description"):
                fields[tag] = " ".join((el.findtext(tag) or "").split())
                if not fields[tag]:
                    problems.append(f"{where}: empty or missing <{tag}>")
            guid_el = el.find("guid")
            if guid_el is not None and guid_el.get("isPermaLink") != "false":
                problems.append(f"{where}: the guid is not marked isPermaLink=\"false\"")
            if fields["guid"] and not GUID.match(fields["guid"]):
                problems.append(f"{where}: guid \"{fields['guid']}\" is not lower-case words joined by hyphens")
            for tag in ("title", "description"):
                if re.search(r"[<>&]", fields[tag]):
                    problems.append(f"{where}: <{tag}> holds markup; the texts are plain")
            items.append(Item(where, fields["guid"], fields["title"], fields["category"], fields["description"]))
    seen = {}
    for it in items:
        if it.guid and it.guid in seen:
            problems.append(f"{it.where}: guid \"{it.guid}\" repeats {seen[it.guid]}")
        seen.setdefault(it.guid, it.where)
    if len(items) < MIN_ITEMS:
        problems.append(f"the collection has {len(items)} items, at least {MIN_ITEMS} expected")
    return items


def check_brazilian(items, problems):
    forms = []
    for line in read_lines(CONTENT / "checks" / "brazilian_only.txt"):
        form = line.split("\t")[0].strip()
        if form and not form.startswith("#"):
            forms.append(" " + " ".join(words(form)).lower() + " ")
    for it in items:
        for text in [it.title] + sentences(it.description):
            folded = " " + " ".join(words(text)).lower() + " "
            for form in forms:
                if form in folded:
                    problems.append(f"{it.where}: Brazilian \"{form.strip()}\" in: {text}")


def check_spelling(items, problems):
    try:
        lib = ctypes.CDLL("libhunspell-1.7.so.0")
    except OSError:
        problems.append("libhunspell is missing; scripts/setup installs it")
        return
    lib.Hunspell_create.restype = ctypes.c_void_p
    lib.Hunspell_create.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    lib.Hunspell_spell.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.Hunspell_get_dic_encoding.restype = ctypes.c_char_p
    lib.Hunspell_get_dic_encoding.argtypes = [ctypes.c_void_p]
    lib.Hunspell_destroy.argtypes = [ctypes.c_void_p]
    dictionary = Path("/usr/share/hunspell/pt_PT")
    speller = lib.Hunspell_create(str(dictionary.with_suffix(".aff")).encode(),
                                  str(dictionary.with_suffix(".dic")).encode())
    encoding = lib.Hunspell_get_dic_encoding(speller).decode()
    known = {line.split("\t")[0].strip().lower() for line in read_lines(CONTENT / "checks" / "exceptions_pt.txt")
             if line.strip() and not line.startswith("#")}
    for it in items:
        unknown = [w for w in words(it.title + " " + it.description)
                   if w.lower() not in known and not lib.Hunspell_spell(speller, w.encode(encoding))]
        if unknown:
            problems.append(f"{it.where}: not in the pt_PT dictionary: " + ", ".join(unknown))
    lib.Hunspell_destroy(speller)


LEXICAL_UNIT = re.compile(r"\^((?:[^$\\]|\\.)*)\$")
SEPARATOR = re.compile(r"\[@(\d+)\]")
# The analyser's own spelling of a few lemmas, as the frequency list spells them.
LEMMA_FIXES = {"há": "haver", "d": "de"}


def parse_units(stream):
    """Lexical units as (surface, analyses, name): one list of lemmas per analysis, none when the
    analyser does not know the form; name when some reading is a proper noun."""
    units = []
    for m in LEXICAL_UNIT.finditer(stream):
        parts = m.group(1).replace("\\", "").split("/")
        surface, analyses = parts[0], []
        name = any("<np>" in reading for reading in parts[1:])
        for reading in parts[1:]:
            if reading.startswith("*"):
                continue
            # "por<pr>+o seu<det>...": the lemmas are joined by +
            # "valer<vblex><pri>...# a pena": the tags of a multiword sit before its fixed part (after #)
            lemmas = [re.sub(r"<[^>]*>", "", piece).replace("#", "").strip().lower()
                      for piece in reading.split("+")]
            analyses.append([LEMMA_FIXES.get(l.rstrip("."), l.rstrip(".")) for l in lemmas])
        units.append((surface, analyses, name))
    return units


def analyse(sentences_):
    """Runs the analyser once over all sentences (kept apart by superblanks, which it passes through)."""
    text = "".join(f"[@{i}]" + re.sub(r"([\[\]\\^$@/<>{}])", r"\\\1", s) + "\n"
                   for i, s in enumerate(sentences_))
    stream = subprocess.run(["lt-proc", "-w", str(ANALYSER)], input=text, capture_output=True,
                            text=True, check=True).stdout
    pieces = SEPARATOR.split(stream)
    out = [[] for _ in sentences_]
    for i in range(1, len(pieces), 2):
        out[int(pieces[i])] = parse_units(pieces[i + 1])
    return out


# Contractions inside multiword units ("às vezes", "no alto"): the preposition is what the list holds.
CONTRACTIONS = {c: p for p, cs in (("a", "à às ao aos"), ("em", "no na nos nas"),
                                   ("de", "do da dos das"), ("por", "pelo pela pelos pelas"))
                for c in cs.split()}


def guesses(form):
    """Forms the analyser does not know (mostly contractions and participles), reduced by hand:
    noutros -> outro, colhidas -> colher/colhir, bananeiras -> bananeira."""
    if form in CONTRACTIONS:
        return {CONTRACTIONS[form]}
    out = {form}
    if form.startswith("n") and len(form) > 3:
        out.add(form[1:])
    for f in list(out):
        for end in ("es", "s"):
            if f.endswith(end):
                out.add(f[: -len(end)])
    for f in list(out):
        for ending, infinitives in (("ad", ("ar",)), ("id", ("er", "ir"))):
            for g in ("o", "a", "os", "as"):
                if f.endswith(ending + g):
                    out.update(f[: -len(ending + g)] + inf for inf in infinitives)
    for f in list(out):
        if f.endswith("a"):
            out.add(f[:-1] + "o")
    # Present and past forms of regular verbs: jantam -> jantar, comeu -> comer.
    for ending, infinitives in (("amos", ("ar",)), ("emos", ("er",)), ("imos", ("ir",)), ("am", ("ar",)),
                                ("em", ("er", "ir")), ("ou", ("ar",)), ("eu", ("er",)), ("iu", ("ir",)),
                                ("a", ("ar",)), ("e", ("er", "ir"))):
        if form.endswith(ending):
            out.update(form[: -len(ending)] + inf for inf in infinitives)
    return out


def rank_of(surface, analyses, ranks):
    """The best rank among the analyses, a reading being as far as its rarest lemma. A multiword unit
    the list does not hold ("às vezes") is taken word by word; an unknown form is guessed at."""
    missing = 10**9
    best = missing
    for lemmas in analyses:
        rank = 0
        for lemma in lemmas:
            r = ranks.get(lemma, missing)
            if r == missing and re.search(r"[ -]", lemma):
                r = max(min((ranks.get(g, missing) for g in guesses(w)), default=missing)
                        for w in re.split(r"[ -]", lemma))
            rank = max(rank, r)
        best = min(best, rank)
    # The form as it stands may be a listed lemma the analyser read otherwise (música as músico).
    best = min(best, ranks.get(surface.lower(), missing))
    if best == missing:
        best = min(ranks.get(g, missing) for g in guesses(surface.lower()))
    return best


def measure(items, ranks, show_words):
    """Per item: the share of counted running words within each band. Returns the collection's
    sentences as lists of ranks."""
    all_sentences = []
    print(f"{'item':34} {'words':>5} {'≤1000':>6} {'≤2500':>6} {'≤5000':>6}")
    per_item = [sentences(it.description) for it in items]
    analysed = iter(analyse([s for item in per_item for s in item]))
    for it, its_sentences in zip(items, per_item):
        ranked = []  # per sentence, the ranks of its counted words
        beyond = []
        for _ in its_sentences:
            counted = []
            for i, (surface, analyses, name) in enumerate(next(analysed)):
                tokens = words(surface)
                if not tokens:
                    continue  # punctuation, numbers
                if tokens[0][0].isupper() and (name or i > 0 or not analyses):
                    continue  # a name or an acronym; a common word that starts the sentence still counts
                r = rank_of(surface, analyses, ranks)
                counted.extend([r] * len(tokens))
                if r > BANDS[-1]:
                    beyond.append(surface)
            ranked.append(counted)
        all_sentences.extend(ranked)
        flat = [r for s in ranked for r in s]
        shares = [sum(r <= b for r in flat) / len(flat) if flat else 1.0 for b in BANDS]
        print(f"{it.guid[:34]:34} {len(flat):5} " + " ".join(f"{s:6.0%}" for s in shares))
        if show_words and beyond:
            print("    beyond 5,000: " + ", ".join(beyond))
    return all_sentences


def main():
    quiet = "--quiet" in sys.argv
    show_words = "--words" in sys.argv
    problems = []
    items = load(problems)
    check_brazilian(items, problems)
    check_spelling(items, problems)
    for p in problems:
        print("PROBLEM: " + p)
    categories = {}
    for it in items:
        categories[it.category] = categories.get(it.category, 0) + 1
    print(f"{len(items)} items: " + ", ".join(f"{c} {n}" for c, n in sorted(categories.items())))

    if shutil.which("lt-proc") is None or not ANALYSER.exists():
        print("PROBLEM: apertium's Portuguese analyser (lt-proc, apertium-es-pt) is missing; scripts/setup installs it")
        return 1
    ranks = {}
    for n, line in enumerate(read_lines(CONTENT / "frequency" / "pt.txt"), 1):
        ranks.setdefault(line.strip().lower(), n)

    if quiet:
        import io, contextlib
        with contextlib.redirect_stdout(io.StringIO()):
            ranked = measure(items, ranks, show_words)
    else:
        ranked = measure(items, ranks, show_words)
    flat = [r for s in ranked for r in s]
    total = len(ranked) or 1
    print(f"{len(ranked)} sentences, {len(flat)} counted running words")
    for b in BANDS:
        within = sum(all(r <= b for r in s) for s in ranked)
        words_within = sum(r <= b for r in flat) / (len(flat) or 1)
        print(f"within {b:>5}: {within:4} sentences ({within / total:.0%}), running words {words_within:.1%}")
    share5000 = sum(all(r <= BANDS[-1] for r in s) for s in ranked) / total
    if share5000 < MIN_WITHIN_5000:
        problems.append(f"only {share5000:.0%} of the sentences are within 5,000, at least "
                        f"{MIN_WITHIN_5000:.0%} expected")
        print("PROBLEM: " + problems[-1])
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
