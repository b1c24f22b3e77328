#!/usr/bin/env python3
"""The place-name check names a variant spelling wherever it hides, and passes the spelling the
content uses, the Russian name, and a word that only contains a variant."""
import os
import sys
import tempfile
import unittest
from pathlib import Path

CONTENT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(CONTENT, "checks"))
import place_names_check  # noqa: E402


class PlaceNames(unittest.TestCase):
    def faults_in(self, name, text):
        with tempfile.TemporaryDirectory() as root:
            (Path(root) / "deck").mkdir()
            (Path(root) / "deck" / name).write_text(text, encoding="utf-8")
            return place_names_check.faults(Path(root))

    def test_cases(self):
        cases = [
            ("pt.tsv", "Sou de Kiev.\tI'm from Kyiv.\n", ['deck/pt.tsv:1: "Kiev" — write "Kyiv"']),
            ("pt.json", '{"ex_trans": "From Odesa."}', ['deck/pt.json:1: "Odesa" — write "Odessa"']),
            ("pt.tsv", "Sou de Kyiv.\tЯ из Киева.\n", []),
            ("pt.tsv", "Kievan Rus was a state.\n", []),
        ]
        for name, text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(self.faults_in(name, text), expected)

    def test_the_content_passes(self):
        self.assertEqual(place_names_check.faults(Path(CONTENT)), [])


if __name__ == "__main__":
    unittest.main()
