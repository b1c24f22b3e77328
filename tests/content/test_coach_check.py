#!/usr/bin/env python3
"""The coach scenes check finds the faults it is there for: each case breaks one real scene and expects
the check to name the fault; the rough matcher tells near words apart."""
import copy
import json
import os
import shutil
import sys
import tempfile
import unittest

CONTENT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(CONTENT, "checks"))
import coach_check  # noqa: E402


def problems_for(scene, raw=None):
    """Problems the check reports for one scene file, written into a scratch content folder."""
    root = tempfile.mkdtemp()
    try:
        shutil.copytree(os.path.join(CONTENT, "checks"), os.path.join(root, "checks"),
                        ignore=shutil.ignore_patterns("*.py", "__pycache__"))
        os.makedirs(os.path.join(root, "coach", "pt"))
        with open(os.path.join(root, "coach", "pt", "cafe.json"), "w", encoding="utf-8") as f:
            f.write(raw if raw is not None else json.dumps(scene, ensure_ascii=False))
        return [p for p in coach_check.Checker(root).run() if p.startswith("coach/pt/cafe.json")]
    finally:
        shutil.rmtree(root)


def load_cafe():
    with open(os.path.join(CONTENT, "coach", "pt", "cafe.json"), encoding="utf-8") as f:
        return json.load(f)


def unreachable(s):
    s["turns"]["orphan"] = copy.deepcopy(s["turns"]["bye_cash"])


def dead_end(s):
    # food's only ways out now lead back to greet: no done turn is reachable from either.
    for e in s["turns"]["food"]["expect"]:
        e["next"] = "greet"


def no_branch(s):
    s["turns"]["pay"]["expect"][1]["next"] = "bye_card"
    del s["turns"]["bye_cash"]


def shadowed(s):
    # An example of the second intent that the first intent also takes.
    s["turns"]["food"]["expect"][1]["examples"][0] = "Não, obrigado, nem um pastel."


CASES = [
    ("a next that names no turn", lambda s: s["turns"]["pay"]["expect"][0].update(next="nowhere"), "is not a turn"),
    ("an unreachable turn", unreachable, "'orphan' cannot be reached"),
    ("turns that cannot finish", dead_end, "can never reach a done turn"),
    ("no branching turn", no_branch, "no turn branches"),
    ("a missing pace", lambda s: s["turns"]["greet"]["coach"].pop("street"), "greet' coach.street"),
    ("a missing gloss language", lambda s: s["turns"]["food"]["gloss"].pop("ru"), "missing key 'ru'"),
    ("a misspelt key", lambda s: s["turns"]["food"]["expect"][0].update(exmples=[]), "unexpected key 'exmples'"),
    ("too few examples", lambda s: s["turns"]["pay"]["expect"][0].update(examples=["Cartão.", "Multibanco."]), "at least 3 examples"),
    ("an example its intent misses", lambda s: s["turns"]["greet"]["expect"][0]["examples"].append("Queria uma torrada."), "does not match its own intent"),
    ("an example an earlier intent takes", shadowed, "taken by the earlier intent 'order_food'"),
    ("a Brazilian word", lambda s: s["turns"]["greet"]["coach"].update(normal="Oi! O que deseja?"), "Brazilian-only 'oi'"),
    ("a gerund progressive", lambda s: s["turns"]["pay"]["coach"].update(slow="Está pagando com cartão?"), "gerund progressive"),
    ("você from the coach", lambda s: s["turns"]["pay"]["coach"].update(normal="Você paga com cartão?"), "'você' as address"),
    ("a key that is not the file name", lambda s: s.update(key="cafe_two"), "differs from the file name"),
    ("hints missing", lambda s: s["turns"]["food"].update(hints=[]), "2 to 3 hints"),
]


class CoachCheck(unittest.TestCase):
    def test_the_real_scene_is_clean(self):
        self.assertEqual(problems_for(load_cafe()), [])

    def test_each_fault_is_reported(self):
        for name, breaks, expected in CASES:
            with self.subTest(name):
                scene = load_cafe()
                breaks(scene)
                found = problems_for(scene)
                self.assertTrue(any(expected in p for p in found), f"{expected!r} not in {found}")

    def test_a_key_given_twice_is_reported(self):
        raw = json.dumps(load_cafe(), ensure_ascii=False)
        raw = raw.replace('"start": "greet"', '"start": "greet", "start": "food"', 1)
        self.assertTrue(any("given twice" in p for p in problems_for(None, raw=raw)))

    def test_the_rough_matcher(self):
        pt = coach_check.load_forms(os.path.join(CONTENT, "checks", "forms_pt.txt"))
        en = coach_check.load_forms(os.path.join(CONTENT, "checks", "forms_en.txt"))
        rows = [  # alternative, example, course, forms, hits
            ("pagar", "Pago já.", "pt", pt, True),
            ("quanto", "Quando posso visitar?", "pt", pt, False),
            ("cartão", "Aceitam cartões?", "pt", pt, True),
            ("papo-seco", "Seis papo-secos, por favor.", "pt", pt, True),
            ("meia de leite", "Uma meia de leite.", "pt", pt, True),
            ("meia de leite", "Meia dose de leite.", "pt", pt, False),
            ("querer", "Queria um café.", "pt", pt, True),
            ("ir", "Vou ao centro.", "pt", pt, True),
            ("chá", "Um chapéu.", "pt", pt, False),
            ("send", "I sent it yesterday.", "en", en, True),
            ("fix", "I fixed two bugs.", "en", en, True),
            ("no", "Nothing else.", "en", en, False),
        ]
        for alt, example, course, forms, hits in rows:
            with self.subTest(alt=alt, example=example):
                self.assertEqual(coach_check.groups_hit([[alt]], example, course, forms), hits)


if __name__ == "__main__":
    unittest.main()
