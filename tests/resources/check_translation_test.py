#!/usr/bin/env python3
"""scripts/check-translation on a small string list and its table: what it lists."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check-translation")

STRINGS = r'''VQ_STRING(IDS_OPEN, 10, "&Open...")
VQ_STRING(IDS_CANNOT, 11,
          "Cannot open the file '%s'.")
VQ_STRING(IDS_TWO, 12, "%d of %s")
'''


class CheckTranslationTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.strings = os.path.join(self.dir.name, "res")
        self.translations = os.path.join(self.dir.name, "translations")
        os.makedirs(self.strings)
        os.makedirs(os.path.join(self.translations, "de"))
        with open(os.path.join(self.strings, "strings_a.inc"), "w", encoding="utf-8") as f:
            f.write(STRINGS)

    def tearDown(self):
        self.dir.cleanup()

    def check(self, table):
        with open(os.path.join(self.translations, "de", "strings_a.txt"), "w",
                  encoding="utf-8") as f:
            f.write(table)
        return subprocess.run([sys.executable, TOOL, "de", "--strings", self.strings,
                               "--translations", self.translations],
                              capture_output=True, text=True)

    def test_lists_what_is_missing_until_every_text_has_one(self):
        result = self.check("IDS_OPEN\t&Öffnen...\nIDS_CANNOT\tDie Datei '%s' fehlt.\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("IDS_TWO: no text", result.stdout)
        self.assertNotIn("IDS_OPEN", result.stdout)
        result = self.check("IDS_OPEN\t&Öffnen...\nIDS_CANNOT\tDie Datei '%s' fehlt.\n"
                            "IDS_TWO\t%d von %s\n")
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_lists_faulty_texts(self):
        cases = [("IDS_TWO\t%s von %d\n", "placeholders"),
                 ("IDS_OPEN\tÖffnen...\n", "accelerator"),
                 ("IDS_OPEN\t&Öffnen\n", "trailing '...'"),
                 ("IDS_OPEN\t&Öffnen...\nIDS_OPEN\t&Öffnen...\n", "duplicate of line 1"),
                 ("IDS_NONE\tnichts\n", "unknown identifier")]
        for table, message in cases:
            with self.subTest(table=table):
                result = self.check(table)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stdout)


if __name__ == "__main__":
    unittest.main()
