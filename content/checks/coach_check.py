#!/usr/bin/env python3
"""Checks the coach's role-play scenes in content/coach/<course>/<key>.json.

Shape (keys, ids, paces, glosses), the graph (every "next" exists, every turn is reachable from the
start and can still reach a done turn), Brazilian-only words and Brazilian gerund progressives in the
European Portuguese text, and a rough matcher: every example of an intent must hit every match group
of that intent, and must not be taken by an earlier intent of the same turn. The service matches on
lemmas through the analyser; here a lemma alternative also matches its regular inflections, a
Portuguese verb form on the infinitive's root, a word that starts with a long lemma's stem, or one of
its irregular forms from forms_<course>.txt. Prints every problem and exits 1 when there is any.

Usage: coach_check.py [content_dir]
"""
import json
import os
import re
import sys
import unicodedata

PACES = ("slow", "normal", "street")
COURSES = ("pt", "en")
MIN_SCENES = {"pt": 12, "en": 4}
ID = re.compile(r"^[a-z_]+$")
# The learner reads glosses in these languages: an English learner reads Portuguese or Russian.
GLOSS_LANGS = {"pt": ("en", "ru"), "en": ("pt", "ru")}
UI_LANGS = ("en", "pt", "ru")

SCENE_KEYS = {"key", "course", "label", "role", "goal", "start", "turns", "words"}
TURN_KEYS = {"coach", "gloss", "hints", "expect", "repair", "done"}
EXPECT_KEYS = {"intent", "match", "examples", "next", "achieved"}

# "está a pensar" is European; "está pensando" is the Brazilian progressive.
GERUND = re.compile(r"\b(estou|estás|está|estamos|estão|estava|estavas|estávamos|estavam|esteve|estive)"
                    r"\s+\w+ndo\b", re.IGNORECASE)
# In a Portuguese service encounter the coach addresses people as "o senhor / a senhora" or in the third person.
VOCE = re.compile(r"\bvocês?\b", re.IGNORECASE)


def fold(text):
    """Lower case without accents, hyphens and apostrophes as spaces."""
    text = unicodedata.normalize("NFD", text.lower())
    text = "".join(c for c in text if not unicodedata.combining(c))
    return re.sub(r"[^a-z0-9]+", " ", text).strip()


def load_forms(path):
    forms = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or "\t" not in line:
                    continue
                lemma, rest = line.rstrip("\n").split("\t", 1)
                forms[fold(lemma)] = set(fold(rest).split())
    return forms


def load_brazilian(path):
    words = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            form = line.split("\t", 1)[0].strip()
            # Whole words, ignoring case but not accents (metrô is Brazilian, metro is not).
            words.append((form, re.compile(r"(?<!\w)" + re.escape(form) + r"(?!\w)", re.IGNORECASE)))
    return words


def alternative_hits(alt, tokens, joined, course, forms):
    """Whether one match alternative is found in an example's folded tokens."""
    a = fold(alt)
    if " " in a:
        # A fixed phrase: word after word, each word also inflected (papo-seco, papo-secos).
        words, seq = a.split(), joined.split()
        return any(all(word_hits(w, t, course, forms) for w, t in zip(words, seq[i:i + len(words)]))
                   for i in range(len(seq) - len(words) + 1))
    return any(word_hits(a, t, course, forms) for t in tokens)


def inflections(a, course):
    """Regular inflected forms of a folded lemma, roughly."""
    out = {a, a + "s", a + "es"}
    if course == "pt":
        if a.endswith("o"):
            out |= {a[:-1] + "a", a[:-1] + "as"}
        if a.endswith("ao"):
            out |= {a[:-2] + "oes", a[:-2] + "aes", a[:-2] + "aos"}
        if a.endswith("l"):
            out.add(a[:-1] + "is")
        if a.endswith("m"):
            out.add(a[:-1] + "ns")
    else:
        out |= {a + "ed", a + "d", a + "ing", a + a[-1] + "ed", a + a[-1] + "ing"}
        if a.endswith("e"):
            out.add(a[:-1] + "ing")
        if a.endswith("y"):
            out |= {a[:-1] + "ies", a[:-1] + "ied"}
    return out


def word_hits(a, token, course, forms):
    """Whether one folded word of an alternative matches one folded word of an example."""
    if token in inflections(a, course) or token in forms.get(a, ()):
        return True
    # A Portuguese infinitive by its root (pagar: pago, pagamos); other long words by their first
    # letters, which covers gender and most endings (fresco, frescas).
    if course == "pt" and len(a) >= 5 and a[-2:] in ("ar", "er", "ir"):
        return token.startswith(a[:-2])
    return len(a) >= 5 and token.startswith(a[:max(5, len(a) - 2)])


def groups_hit(groups, example, course, forms):
    joined = fold(example)
    tokens = set(joined.split())
    return all(any(alternative_hits(alt, tokens, joined, course, forms) for alt in group) for group in groups)


class Checker:
    def __init__(self, content):
        self.content = content
        self.problems = []
        self.brazilian = load_brazilian(os.path.join(content, "checks", "brazilian_only.txt"))
        self.forms = {c: load_forms(os.path.join(content, "checks", f"forms_{c}.txt")) for c in COURSES}
        self.stats = {c: {"scenes": 0, "turns": 0, "intents": 0, "examples": 0, "branching": 0} for c in COURSES}

    def problem(self, where, text):
        self.problems.append(f"{where}: {text}")

    # --- small shape helpers -----------------------------------------------------------------------

    def text(self, where, value):
        if not isinstance(value, str) or not value.strip():
            self.problem(where, "missing or empty text")
            return False
        if value != value.strip() or "  " in value:
            self.problem(where, "stray spaces")
        return True

    def langs(self, where, value, langs):
        if not isinstance(value, dict):
            self.problem(where, f"expected an object with {', '.join(langs)}")
            return
        for extra in set(value) - set(langs):
            self.problem(where, f"unexpected key {extra!r}")
        for lang in langs:
            self.text(f"{where}.{lang}", value.get(lang))

    def paces(self, where, value, allowed_extra=()):
        if not isinstance(value, dict):
            self.problem(where, "expected an object with slow, normal, street")
            return
        for extra in set(value) - set(PACES) - set(allowed_extra):
            self.problem(where, f"unexpected key {extra!r}")
        for pace in PACES:
            self.text(f"{where}.{pace}", value.get(pace))

    def keys(self, where, obj, allowed, required):
        for extra in set(obj) - allowed:
            self.problem(where, f"unexpected key {extra!r}")
        for need in required - set(obj):
            self.problem(where, f"missing key {need!r}")

    # --- one scene ---------------------------------------------------------------------------------

    def scene(self, course, path):
        name = os.path.relpath(path, self.content)

        def no_duplicates(pairs):
            seen = {}
            for k, v in pairs:
                if k in seen:
                    self.problem(name, f"key {k!r} given twice in one object")
                seen[k] = v
            return seen

        try:
            with open(path, encoding="utf-8") as f:
                scene = json.load(f, object_pairs_hook=no_duplicates)
        except (OSError, ValueError) as e:
            self.problem(name, f"not readable JSON: {e}")
            return None
        if not isinstance(scene, dict):
            self.problem(name, "not a JSON object")
            return None
        self.keys(name, scene, SCENE_KEYS, SCENE_KEYS)
        key = scene.get("key")
        stem = os.path.splitext(os.path.basename(path))[0]
        if key != stem:
            self.problem(name, f"key {key!r} differs from the file name")
        if not ID.match(stem):
            self.problem(name, "file name is not [a-z_]+")
        if scene.get("course") != course:
            self.problem(name, f"course {scene.get('course')!r} in the {course!r} folder")
        self.langs(f"{name} label", scene.get("label"), UI_LANGS)
        self.langs(f"{name} goal", scene.get("goal"), UI_LANGS)
        self.text(f"{name} role", scene.get("role"))

        glosses = GLOSS_LANGS[course]
        turns = scene.get("turns")
        if not isinstance(turns, dict) or not turns:
            self.problem(name, "no turns")
            return key
        if not 4 <= len(turns) <= 7:
            self.problem(name, f"{len(turns)} turns, 4 to 7 expected")
        start = scene.get("start")
        if start not in turns:
            self.problem(name, f"start {start!r} is not a turn")

        stats = self.stats[course]
        stats["scenes"] += 1
        stats["turns"] += len(turns)
        edges = {}
        done = set()
        branching = False
        for tid, turn in turns.items():
            where = f"{name} turn {tid!r}"
            edges[tid] = set()
            if not ID.match(tid):
                self.problem(where, "turn id is not [a-z_]+")
            if not isinstance(turn, dict):
                self.problem(where, "not an object")
                continue
            self.paces(f"{where} coach", turn.get("coach"))
            gloss = turn.get("gloss")
            if isinstance(gloss, dict):
                self.keys(f"{where} gloss", gloss, set(glosses), set(glosses))
                for lang in glosses:
                    if lang in gloss:
                        self.paces(f"{where} gloss.{lang}", gloss[lang])
            else:
                self.problem(where, "gloss missing")
            if turn.get("done") is True:
                done.add(tid)
                self.keys(where, turn, {"coach", "gloss", "done"}, {"coach", "gloss", "done"})
                continue
            if "done" in turn:
                self.problem(where, '"done" is only ever true, on a closing turn')
            self.keys(where, turn, TURN_KEYS - {"done"}, TURN_KEYS - {"done"})

            hints = turn.get("hints")
            if not isinstance(hints, list) or not 2 <= len(hints) <= 3:
                self.problem(where, "2 to 3 hints expected")
                hints = hints if isinstance(hints, list) else []
            for i, hint in enumerate(hints):
                if not isinstance(hint, dict):
                    self.problem(f"{where} hint {i}", "not an object")
                    continue
                self.keys(f"{where} hint {i}", hint, {"say", *glosses}, {"say", *glosses})
                for k in ("say", *glosses):
                    self.text(f"{where} hint {i}.{k}", hint.get(k))

            repair = turn.get("repair")
            self.paces(f"{where} repair", repair, allowed_extra=("gloss",))
            if isinstance(repair, dict):
                self.langs(f"{where} repair.gloss", repair.get("gloss"), glosses)

            expect = turn.get("expect")
            if not isinstance(expect, list) or not expect:
                self.problem(where, "no expected intents on a turn that is not done")
                continue
            intents = set()
            for i, exp in enumerate(expect):
                ewhere = f"{where} intent {i}"
                if not isinstance(exp, dict):
                    self.problem(ewhere, "not an object")
                    continue
                self.keys(ewhere, exp, EXPECT_KEYS, EXPECT_KEYS)
                intent = exp.get("intent")
                if not isinstance(intent, str) or not ID.match(intent):
                    self.problem(ewhere, "intent is not [a-z_]+")
                elif intent in intents:
                    self.problem(ewhere, f"intent {intent!r} twice in the turn")
                intents.add(intent)
                stats["intents"] += 1
                nxt = exp.get("next")
                if nxt not in turns:
                    self.problem(ewhere, f"next {nxt!r} is not a turn")
                else:
                    edges[tid].add(nxt)
                self.langs(f"{ewhere} achieved", exp.get("achieved"), UI_LANGS)
                match = exp.get("match")
                if (not isinstance(match, list) or not match
                        or not all(isinstance(g, list) and g and all(isinstance(a, str) for a in g) for g in match)):
                    self.problem(ewhere, "match must be a non-empty list of non-empty lists of texts")
                    match = None
                else:
                    for group in match:
                        for alt in group:
                            if alt != alt.lower() or alt != alt.strip() or not alt:
                                self.problem(ewhere, f"match alternative {alt!r} is not trimmed lower case")
                examples = exp.get("examples")
                if not isinstance(examples, list) or len(examples) < 3:
                    self.problem(ewhere, "at least 3 examples expected")
                    examples = examples if isinstance(examples, list) else []
                if len(set(map(str, examples))) != len(examples):
                    self.problem(ewhere, "an example is given twice")
                stats["examples"] += len(examples)
                for ex in examples:
                    if not self.text(f"{ewhere} example", ex) or match is None:
                        continue
                    if not groups_hit(match, ex, course, self.forms[course]):
                        self.problem(ewhere, f"example does not match its own intent {intent!r}: {ex!r}")
                        continue
                    for earlier in expect[:i]:
                        m = earlier.get("match") if isinstance(earlier, dict) else None
                        if isinstance(m, list) and m and groups_hit(m, ex, course, self.forms[course]):
                            self.problem(ewhere, f"example of {intent!r} is taken by the earlier intent "
                                                 f"{earlier.get('intent')!r}: {ex!r}")
                            break
            if len({e.get("next") for e in expect if isinstance(e, dict)}) >= 2:
                branching = True

        if branching:
            stats["branching"] += 1
        else:
            self.problem(name, "no turn branches: one turn needs two intents leading to different turns")
        if not done:
            self.problem(name, "no done turn")
        if start in turns:
            seen, todo = {start}, [start]
            while todo:
                for n in edges.get(todo.pop(), ()):
                    if n not in seen:
                        seen.add(n)
                        todo.append(n)
            for tid in sorted(set(turns) - seen):
                self.problem(name, f"turn {tid!r} cannot be reached from the start")
        # Backwards from the done turns: every turn must still be able to finish the scene.
        finishing, changed = set(done), True
        while changed:
            changed = False
            for tid, outs in edges.items():
                if tid not in finishing and outs & finishing:
                    finishing.add(tid)
                    changed = True
        for tid in sorted(set(turns) - finishing):
            self.problem(name, f"turn {tid!r} can never reach a done turn")

        words = scene.get("words")
        if not isinstance(words, list) or not 4 <= len(words) <= 8:
            self.problem(name, "4 to 8 words expected")
            words = words if isinstance(words, list) else []
        for i, w in enumerate(words):
            if not isinstance(w, dict):
                self.problem(f"{name} word {i}", "not an object")
                continue
            self.keys(f"{name} word {i}", w, {"term", *glosses}, {"term", *glosses})
            for k in ("term", *glosses):
                self.text(f"{name} word {i}.{k}", w.get(k))

        self.portuguese_text(name, course, scene)
        return key

    # --- European Portuguese -----------------------------------------------------------------------

    def portuguese_text(self, name, course, scene):
        """Every Portuguese text of a scene, with where it is and whether the coach says it."""
        texts = []

        def add(where, value, coach=False):
            if isinstance(value, str):
                texts.append((where, value, coach))

        label, goal = scene.get("label") or {}, scene.get("goal") or {}
        add("label.pt", label.get("pt") if isinstance(label, dict) else None)
        add("goal.pt", goal.get("pt") if isinstance(goal, dict) else None)
        for tid, turn in (scene.get("turns") or {}).items():
            if not isinstance(turn, dict):
                continue
            coach = turn.get("coach") if isinstance(turn.get("coach"), dict) else {}
            gloss = turn.get("gloss") if isinstance(turn.get("gloss"), dict) else {}
            repair = turn.get("repair") if isinstance(turn.get("repair"), dict) else {}
            for pace in PACES:
                if course == "pt":
                    add(f"{tid}.coach.{pace}", coach.get(pace), coach=True)
                    add(f"{tid}.repair.{pace}", repair.get(pace), coach=True)
                else:
                    g = gloss.get("pt") if isinstance(gloss.get("pt"), dict) else {}
                    add(f"{tid}.gloss.pt.{pace}", g.get(pace))
            if course == "en" and isinstance(repair.get("gloss"), dict):
                add(f"{tid}.repair.gloss.pt", repair["gloss"].get("pt"))
            for i, hint in enumerate(turn.get("hints") or []):
                if isinstance(hint, dict):
                    add(f"{tid}.hint {i}", hint.get("say" if course == "pt" else "pt"))
            for exp in turn.get("expect") or []:
                if not isinstance(exp, dict):
                    continue
                ach = exp.get("achieved") if isinstance(exp.get("achieved"), dict) else {}
                add(f"{tid}.{exp.get('intent')}.achieved.pt", ach.get("pt"))
                if course == "pt":
                    for ex in exp.get("examples") or []:
                        add(f"{tid}.{exp.get('intent')} example", ex)
        for w in scene.get("words") or []:
            if isinstance(w, dict):
                add("word", w.get("term" if course == "pt" else "pt"))

        for where, value, coach in texts:
            for form, pattern in self.brazilian:
                if pattern.search(value):
                    self.problem(f"{name} {where}", f"Brazilian-only {form!r} in {value!r}")
            if GERUND.search(value):
                self.problem(f"{name} {where}", f"Brazilian gerund progressive in {value!r} (estar a + infinitive)")
            if coach and VOCE.search(value):
                self.problem(f"{name} {where}", f"'você' as address in {value!r} (o senhor / a senhora)")

    # --- all scenes --------------------------------------------------------------------------------

    def run(self):
        root = os.path.join(self.content, "coach")
        keys = {}
        for course in COURSES:
            folder = os.path.join(root, course)
            files = sorted(f for f in os.listdir(folder) if f.endswith(".json")) if os.path.isdir(folder) else []
            for f in files:
                key = self.scene(course, os.path.join(folder, f))
                if isinstance(key, str):
                    if key in keys:
                        self.problem(f"coach/{course}/{f}", f"key {key!r} also used by {keys[key]}")
                    keys[key] = f"coach/{course}/{f}"
            if self.stats[course]["scenes"] < MIN_SCENES[course]:
                self.problem(f"coach/{course}",
                             f"{self.stats[course]['scenes']} scenes, at least {MIN_SCENES[course]} expected")
        if os.path.isdir(root):
            for extra in sorted(set(os.listdir(root)) - set(COURSES) - {"README.md"}):
                self.problem(f"coach/{extra}", "not a course folder")
        return self.problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here)
    checker = Checker(content)
    problems = checker.run()
    for course in COURSES:
        s = checker.stats[course]
        print(f"{course}: {s['scenes']} scenes, {s['turns']} turns, {s['intents']} intents, "
              f"{s['examples']} examples, {s['branching']} scenes that branch")
    for p in problems:
        print(p)
    print(f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
