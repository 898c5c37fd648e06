#!/usr/bin/env python3
"""scripts/make-wlg on small string lists and tables: what it writes and what it refuses."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "make-wlg")

STRINGS = r'''// Texts: VQ_STRING(identifier, number, text).
VQ_STRING(IDS_OPEN, 10, "&Open...")
VQ_STRING(IDS_CANNOT, 11,
          "Cannot open the file '%s'.")
VQ_STRING(IDS_TWO, 12, "%d of %s\n\u2018done\u2019")
'''


class MakeWlgTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.strings = os.path.join(self.dir.name, "res")
        self.tables = os.path.join(self.dir.name, "de")
        os.makedirs(self.strings)
        os.makedirs(self.tables)
        with open(os.path.join(self.strings, "strings_a.inc"), "w", encoding="utf-8") as f:
            f.write(STRINGS)
        self.output = os.path.join(self.dir.name, "german.wlg")

    def tearDown(self):
        self.dir.cleanup()

    def table(self, name, text):
        with open(os.path.join(self.tables, name), "w", encoding="utf-8") as f:
            f.write(text)

    def run_tool(self, *extra):
        return subprocess.run([sys.executable, TOOL, "--strings", self.strings, *extra],
                              capture_output=True, text=True)

    def build(self):
        return self.run_tool("--name", "German", "--output", self.output, self.tables)

    def strings_of(self, data):
        """number -> text of the string section, walked along its offsets."""
        self.assertEqual(data[:28], b"Velloquin Language File v1.0")
        directory = struct.unpack_from("<I", data, 208)[0]
        entry = struct.unpack_from("<I", data, directory + 12)[0]
        kind, ident, count, length, sub = struct.unpack_from("<iiiiI", data, entry)
        self.assertEqual((kind, ident), (3, 0))
        texts = {}
        for _ in range(count):
            _, number, length, _, following = struct.unpack_from("<iiiiI", data, sub)
            texts[number] = data[sub + 20:sub + 20 + length].decode("utf-8")
            sub = following
        self.assertEqual(sub, 0)
        return texts

    def test_writes_the_tables_texts_with_their_escapes(self):
        self.table("a.txt", "# comment\n\nIDS_OPEN\t&Öffnen...\r\n")
        self.table("b.txt", "IDS_TWO\t%d von %s\\n„fertig“ \\\"ok\\\" \\\\\n")
        result = self.build()
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.output, "rb") as f:
            data = f.read()
        self.assertEqual(data[30:36], b"German")
        self.assertEqual(self.strings_of(data),
                         {10: "&Öffnen...", 12: "%d von %s\n„fertig“ \"ok\" \\"})

    def test_refuses_faulty_lines_naming_file_and_line(self):
        cases = [
            ("IDS_NOPE\tText\n", "x.txt:1: unknown identifier IDS_NOPE"),
            ("IDS_OPEN\tA\n\nIDS_OPEN\tB\n", "x.txt:3: IDS_OPEN is translated twice"),
            ("IDS_CANNOT\tDatei '%d'\n", "x.txt:1: IDS_CANNOT: placeholders"),
            ("IDS_TWO\t%s von %d\n", "x.txt:1: IDS_TWO: placeholders"),
            ("IDS_OPEN Öffnen\n", "x.txt:1: expected IDENTIFIER<TAB>text"),
            ("IDS_OPEN\t\\q\n", "x.txt:1: IDS_OPEN: unknown escape"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                self.table("x.txt", text)
                result = self.build()
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(self.output))

    def test_a_duplicate_across_files_names_both(self):
        self.table("a.txt", "IDS_OPEN\t&Öffnen\n")
        self.table("b.txt", "IDS_OPEN\tÖ&ffnen\n")
        result = self.build()
        self.assertEqual(result.returncode, 1)
        self.assertIn("b.txt:1: IDS_OPEN is translated twice (first at ", result.stderr)
        self.assertIn("a.txt:1)", result.stderr)

    def test_warns_of_a_lost_accelerator(self):
        self.table("a.txt", "IDS_OPEN\tÖffnen...\n")
        result = self.build()
        self.assertEqual(result.returncode, 0)
        self.assertIn("IDS_OPEN: no '&' accelerator", result.stderr)

    def test_pseudo_marks_every_line(self):
        result = self.run_tool("--pseudo", "~", "--output", self.output)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.output, "rb") as f:
            texts = self.strings_of(f.read())
        self.assertEqual(texts[12], "~%d of %s\n~‘done’")


if __name__ == "__main__":
    unittest.main()
