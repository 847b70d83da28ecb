#!/usr/bin/env python3
"""The model generator: what a malformed description reports, the names of
value-map constants, and that unchanged output is left alone."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "generate_model.py")
QUALIFIERS = os.path.join(HERE, "..", "model", "QualifierDefs.model")

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, ".."))
import generate_model  # noqa: E402

BASE = """class CIM_Base : Instance
    qual Description
    property Name string
        qual Description
"""


class Run:
    def __init__(self, text, extra=()):
        self.dir = tempfile.TemporaryDirectory()
        path = os.path.join(self.dir.name, "Case.model")
        with open(path, "w") as f:
            f.write(text)
        self.out = os.path.join(self.dir.name, "out")
        r = subprocess.run([sys.executable, GENERATOR, self.out, QUALIFIERS, path] + list(extra),
                           capture_output=True, text=True)
        self.rc, self.stderr = r.returncode, r.stderr

    def close(self):
        self.dir.cleanup()


class MalformedDescription(unittest.TestCase):
    CASES = [
        ("unknown CIM type",
         BASE + "    property Size uint17\n",
         "Case.model:5: unknown CIM type uint17"),
        ("unknown array type",
         BASE + "    property Sizes strings[]\n",
         "Case.model:5: unknown CIM type strings[]"),
        ("qualifier without definition",
         BASE + "    property Size uint16\n        qual Colour \"red\"\n",
         "Case.model:6: qualifier Colour has no definition"),
        ("ValueMap longer than Values",
         BASE + "    property Mode uint16\n        qual ValueMap \"1\" \"2\"\n"
                "        qual Values \"One\"\n",
         "Case.model:7: ValueMap and Values of Mode have different lengths (2 and 1)"),
        ("a map row without its Values text",
         BASE + "    property Mode uint16\n        qual ValueMap\n        qual Values\n"
                "        map \"1\" \"One\"\n        map \"2\"\n",
         "Case.model:7: ValueMap and Values of Mode have different lengths (2 and 1)"),
        ("superclass not described",
         "class CIM_Child : CIM_Missing\n    qual Description\n",
         "Case.model:1: superclass CIM_Missing of CIM_Child is not described"),
        ("referenced class not described",
         BASE + "    method Run uint32\n        param Job reference ref=CIM_Missing\n",
         "Case.model:6: referenced class CIM_Missing of Job is not described"),
        ("referenced property class not described",
         BASE + "    property Owner reference ref=CIM_Missing\n",
         "Case.model:5: referenced class CIM_Missing of Owner is not described"),
        ("duplicate property",
         BASE + "    property Size uint16\n    property Name string\n",
         "Case.model:6: duplicate property Name in class CIM_Base (first at Case.model:3)"),
        ("duplicate property, other case",
         BASE + "    property NAME string\n",
         "Case.model:5: duplicate property NAME in class CIM_Base (first at Case.model:3)"),
        ("re-declaration without override",
         BASE + "class CIM_Child : CIM_Base\n    property Name string\n",
         "Case.model:6: property Name hides CIM_Base.Name: mark it override"),
        ("override of nothing",
         BASE + "class CIM_Child : CIM_Base\n    property Size uint16 override\n",
         "Case.model:6: property Size is marked override, but no superclass of CIM_Child has it"),
        ("unterminated text",
         BASE + "        qual MaxLen \"12\n",
         "Case.model:5: unterminated quoted text"),
        ("map entry outside the type",
         BASE + "    property Mode uint8\n        qual ValueMap\n        map \"300\"\n",
         "Case.model:6: ValueMap entry 300 of Mode does not fit uint8"),
        ("unknown keyword",
         BASE + "    propery Size uint16\n",
         "Case.model:5: unknown keyword propery"),
        ("repeated constant",
         BASE + "    property Mode uint16\n        qual ValueMap\n        qual Values\n"
                "        map \"1\" \"On\"\n        map \"2\" \"On\"\n",
         "Case.model:6: constant kMode_On of CIM_Base repeats"),
        ("reference end outside an association",
         BASE + "    property Owner reference ref=CIM_Base\n",
         "Case.model:5: the reference end Owner belongs in an association class"),
        ("association with one end",
         BASE + "class CIM_Link : Association\n    property Left reference ref=CIM_Base\n",
         "Case.model:5: the association CIM_Link needs two reference ends to be traversed, not 1"),
        ("end declared again as an embedded instance",
         BASE + "class CIM_Link : Association\n    property Left reference ref=CIM_Base\n"
                "    property Right reference ref=CIM_Base\n"
                "class CIM_SubLink : CIM_Link\n    property Left reference override\n",
         "Case.model:9: property Left is declared again without ref=, while CIM_Link declares "
         "it with it"),
        ("model path with a class",
         BASE + "class CIM_Link : Association\n"
                "    property Left reference ref=CIM_Base modelpath\n",
         "Case.model:6: modelpath on Left, which is not a reference without ref="),
        ("null boolean qualifier",
         BASE + "        qual Key null\n",
         "Case.model:5: qualifier Key takes true or false"),
        ("reference cycle",
         "class CIM_A : Instance\n    method M uint32\n        param B reference ref=CIM_B\n"
         "class CIM_B : Instance\n    method M uint32\n        param A reference ref=CIM_A\n",
         "Case.model:1: class definitions refer to each other in a cycle: CIM_A -> CIM_B -> CIM_A"),
    ]

    def test_each_case_names_file_and_line(self):
        for what, text, message in self.CASES:
            with self.subTest(what):
                run = Run(text)
                try:
                    self.assertEqual(1, run.rc)
                    self.assertEqual(message + "\n", run.stderr)
                    self.assertFalse(os.path.exists(run.out))
                finally:
                    run.close()

    def test_qualifier_table_errors(self):
        run = Run("qualifier Colour string 0x4010\n")
        try:
            self.assertEqual("Case.model:1: qualifier Colour: flag 0x4000 goes with a default, "
                             "and only with one\n", run.stderr)
        finally:
            run.close()
        run = Run("qualifier Colour string 0x90\n")
        try:
            self.assertEqual("Case.model:1: qualifier Colour: scope bits 0x80 and 0x100 stand "
                             "only in the scope any (0x1FF)\n", run.stderr)
        finally:
            run.close()
        run = Run("qualifier Maxlen uint32 0x70\n")
        try:
            self.assertTrue(run.stderr.startswith("Case.model:1: duplicate qualifier definition "
                                                  "Maxlen (first at QualifierDefs.model:"),
                            run.stderr)
        finally:
            run.close()


class ConstantNames(unittest.TestCase):
    def test_character_rule(self):
        cases = [
            ("Enabled but Offline", "Enabled_but_Offline"),
            ("Power Save - Low Power Mode", "Power_Save___Low_Power_Mode"),
            ("-Sunday", "_Sunday"),
            ("E.164", "Ex2ex164"),
            ("Degraded/Warning", "Degraded_Warning"),
            ("a(b)", "ax28xbx29x"),
            ("5\u00b0C", "5xc2xxb0xC"),
        ]
        for text, name in cases:
            self.assertEqual(name, generate_model.constant_name(text), text)
        self.assertEqual("a_b_", generate_model.alias_name("a(b)"))

    def test_values_of_ranges_and_open_entries(self):
        run = Run(BASE + "    property Mode uint16\n        qual ValueMap\n        qual Values\n"
                         "        map \"2\" \"Two\"\n        map \"..\" \"Reserved\"\n"
                         "        map \"0x10..0x1F\" \"Hex (range)\"\n        map \"0x8000..\" \"V\"\n"
                         "    property Day sint8\n        qual ValueMap\n        qual Values\n"
                         "        map \"-7\" \"-Saturday\"\n")
        try:
            self.assertEqual(0, run.rc, run.stderr)
            with open(os.path.join(run.out, "CIM_Base.h")) as f:
                header = f.read()
            for line in ["static constexpr uint16 kMode_Two = 2;",
                         "static constexpr uint16 kMode_Reserved = 3;",
                         "static constexpr uint16 kMode_Hex_x28xrangex29x = 16;",
                         "static constexpr uint16 kMode_Hex__range_ = 16;",
                         "static constexpr uint16 kMode_V = 32768;",
                         "static constexpr sint8 kDay__Saturday = -7;"]:
                self.assertIn(line, header)
        finally:
            run.close()


class QualifierValues(unittest.TestCase):
    def test_null_keeps_the_definitions_type(self):
        run = Run(BASE + "    property Path reference\n        qual Description\n"
                         "        qual Vantor_objectref null\n")
        try:
            self.assertEqual(0, run.rc, run.stderr)
            with open(os.path.join(run.out, "src", "CIM_Base.cpp")) as f:
                source = f.read()
            self.assertIn("static const meta::Qualifier prop_2_qual_2("
                          "getVantor_objectrefQualifierDef(), Value(Type::TYPE_STRING), "
                          "&prop_2_qual_1);", source)
        finally:
            run.close()


class Output(unittest.TestCase):
    def test_unchanged_files_are_not_rewritten(self):
        run = Run(BASE)
        try:
            self.assertEqual(0, run.rc, run.stderr)
            path = os.path.join(run.out, "src", "CIM_Base.cpp")
            os.utime(path, (1000000, 1000000))
            model = os.path.join(run.dir.name, "Case.model")
            subprocess.run([sys.executable, GENERATOR, run.out, QUALIFIERS, model], check=True)
            self.assertEqual(1000000, int(os.stat(path).st_mtime))
            with open(model, "a") as f:
                f.write("    property Size uint16\n        qual Description\n")
            subprocess.run([sys.executable, GENERATOR, run.out, QUALIFIERS, model], check=True)
            self.assertNotEqual(1000000, int(os.stat(path).st_mtime))
        finally:
            run.close()

    def test_name_table_of_the_model(self):
        import glob
        import re
        models = sorted(glob.glob(os.path.join(HERE, "..", "model", "*.model")))
        with tempfile.TemporaryDirectory() as d:
            subprocess.run([sys.executable, GENERATOR, d] + models, check=True)
            with open(os.path.join(d, "src", "ApiStringTable.cpp")) as f:
                rows = re.findall(r'^const char kStrApi_(\w+)\[\] = "([^"]*)";$', f.read(), re.M)
        self.assertTrue(rows)
        names = [(c, t) for c, t in rows if not c.endswith("_01_02")]
        markers = [(c, t) for c, t in rows if c.endswith("_01_02")]
        self.assertEqual(rows, names + markers)
        for constant, text in names:
            self.assertEqual(constant, text)
        for constant, text in markers:
            self.assertEqual(constant[:-len("_01_02")] + "()", text)
        for group in (names, markers):
            texts = [t.encode() for _, t in group]
            self.assertEqual(sorted(texts), texts)
        self.assertIn(("getClass_01_02", "getClass()"), markers)
        self.assertNotIn(("Class", "Class"), names)
        # The whole table of the described classes; the association ends
        # have names and no markers.
        self.assertEqual((183, 526), (len(names), len(markers)))
        for end in ("Filter", "Handler"):
            self.assertIn((end, end), names)
            for kind in ("get", "has", "set", "remove"):
                self.assertNotIn((kind + end + "_01_02", kind + end + "()"), markers)
        self.assertEqual(1, sum(1 for c, _ in names if c == "RequestedState"))

    def test_list_names_every_output(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "Case.model")
            with open(path, "w") as f:
                f.write(BASE)
            r = subprocess.run([sys.executable, GENERATOR, "--list", QUALIFIERS, path],
                               capture_output=True, text=True, check=True)
            self.assertEqual(["QualifierDefs.h", "src/QualifierDefs.cpp", "ApiStringTable.h",
                              "src/ApiStringTable.cpp", "CIM_Base.h", "src/CIM_Base.cpp"],
                             r.stdout.split())


class ModuleOnImportedModel(unittest.TestCase):
    """A library's own classes on top of an imported description."""

    MODULE = """qualifier Source string 0x7
class CIM_Leaf : CIM_Base
    qual Source "here"
    property Name2 string
        qual Description
        qual MaxLen 8
"""

    def generate(self, d, extra=()):
        imported = os.path.join(d, "Base.model")
        with open(imported, "w") as f:
            f.write(BASE)
        module = os.path.join(d, "Leaf.model")
        with open(module, "w") as f:
            f.write(self.MODULE)
        args = ["--import", QUALIFIERS, "--import", imported, "--module", "Lib"] + list(extra)
        return subprocess.run([sys.executable, GENERATOR] + args + [os.path.join(d, "out"),
                                                                     module],
                              capture_output=True, text=True), args, module

    def test_only_the_modules_files_are_written(self):
        with tempfile.TemporaryDirectory() as d:
            r, args, module = self.generate(d)
            self.assertEqual(0, r.returncode, r.stderr)
            out = os.path.join(d, "out")
            written = sorted(os.path.relpath(os.path.join(root, f), out)
                             for root, _, files in os.walk(out) for f in files)
            expect = ["CIM_Leaf.h", "LibQualifierDefs.h", "LibStringTable.h", "src/CIM_Leaf.cpp",
                      "src/LibQualifierDefs.cpp", "src/LibStringTable.cpp"]
            self.assertEqual(expect, written)
            listed = subprocess.run([sys.executable, GENERATOR, "--list"] + args + [module],
                                    capture_output=True, text=True, check=True)
            self.assertEqual(sorted(expect), sorted(listed.stdout.split()))
            with open(os.path.join(out, "src", "LibQualifierDefs.cpp")) as f:
                quals = f.read()
            self.assertIn('meta::QualifierDef def("Source", Type::TYPE_STRING, 0x7, nullptr, 0);',
                          quals)
            self.assertNotIn("getDescriptionQualifierDef", quals)
            with open(os.path.join(out, "src", "LibStringTable.cpp")) as f:
                table = f.read()
            # Only what the imported table lacks: the class, the new
            # property and its markers; not Name, classDef() or getClass().
            import re
            rows = re.findall(r'^const char kStrApi_(\w+)\[\]', table, re.M)
            self.assertEqual(["CIM_Leaf", "Name2", "getName2_01_02", "hasName2_01_02",
                              "removeName2_01_02", "setName2_01_02"], rows)
            with open(os.path.join(out, "src", "CIM_Leaf.cpp")) as f:
                source = f.read()
            for header in ("ApiStringTable.h", "QualifierDefs.h", "LibStringTable.h",
                           "LibQualifierDefs.h"):
                self.assertIn('#include "com/vantor/pelk/tirsa/api/%s"' % header, source)
            self.assertIn("&CIM_Base::classDef()", source)
            with open(os.path.join(out, "CIM_Leaf.h")) as f:
                self.assertIn('#include "com/vantor/pelk/tirsa/api/CIM_Base.h"', f.read())

    def test_import_needs_a_module_name(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "Case.model")
            with open(path, "w") as f:
                f.write(BASE)
            r = subprocess.run([sys.executable, GENERATOR, "--import", QUALIFIERS,
                                os.path.join(d, "out"), path], capture_output=True, text=True)
            self.assertEqual(2, r.returncode)
            self.assertIn("--import needs --module", r.stderr)
            r = subprocess.run([sys.executable, GENERATOR, "--module", "no-name",
                                os.path.join(d, "out"), path], capture_output=True, text=True)
            self.assertEqual(2, r.returncode)
            self.assertEqual("--module no-name is not a name\n", r.stderr)
            self.assertFalse(os.path.exists(os.path.join(d, "out")))

    def test_errors_name_the_modules_file(self):
        self.MODULE = "class CIM_Leaf : CIM_Missing\n"
        with tempfile.TemporaryDirectory() as d:
            r, _, _ = self.generate(d)
            self.assertEqual(1, r.returncode)
            self.assertEqual("Leaf.model:1: superclass CIM_Missing of CIM_Leaf is not described\n",
                             r.stderr)


if __name__ == "__main__":
    unittest.main()
