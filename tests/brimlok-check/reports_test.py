#!/usr/bin/python3
"""brimlok-check's JUnit and JSON reports read back with real parsers, its
verdicts and its exit statuses, from real runs under Wine.

usage: reports_test.py <brimlok-check.exe> <stand-in Brimlok.dll> <reference Brimlok.dll> <toy Brimlok.dll>
       [unittest names]
"""
import json
import os
import subprocess
import sys
import tempfile
import unicodedata
import unittest
import xml.etree.ElementTree as ElementTree

CHECKER = STAND_IN = REFERENCE = TOY = ""
ENTRY_POINTS = ["Brimlok_CreateSafeBox", "Brimlok_CreateJunction", "Brimlok_EncFile", "Brimlok_DecFile",
                "Brimlok_CreateVisitJunctionDirectory", "Brimlok_GetRootPathList", "Brimlok_DeleteSafebox"]
# Refused area, junction handing back the leftover, overrun in EncFile, crash in GetRootPathList.
FAULTY = ("Brimlok_CreateSafeBox fail 创建加密区失败：加密区目录不可写\nBrimlok_CreateJunction untouched\n"
          "Brimlok_EncFile overrun 16\nBrimlok_GetRootPathList crash\n")


def windows(path):
    """A Unix path as a Wine program sees it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def visitor_folder():
    return os.path.join(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")), "drive_c",
                        "TessavoWorkDir_Visit")


class Run:
    """One run of brimlok-check.exe: exit status, output, and the reports asked for."""

    def __init__(self, folder, arguments, library=None, script=None, environment=None, junit=True, json_file=True):
        self.folder = folder
        env = dict(os.environ, WINEDEBUG="-all")
        env.pop("BRIMLOK_STANDIN_SCRIPT", None)
        if script is not None:
            path = os.path.join(folder, "script.txt")
            # The contract asks for the visitor folder: a script that says nothing of it makes it.
            if "Brimlok_CreateVisitJunctionDirectory" not in script:
                script += "Brimlok_CreateVisitJunctionDirectory mkdir C:\\TessavoWorkDir_Visit\n"
            with open(path, "w", encoding="utf-8") as file:
                file.write(script)
            env["BRIMLOK_STANDIN_SCRIPT"] = windows(path)
        env.update(environment or {})
        command = ["wine", CHECKER]
        self.junit_path = os.path.join(folder, "report.xml") if junit else None
        self.json_path = os.path.join(folder, "report.json") if json_file else None
        if self.junit_path:
            command += ["--junit", windows(self.junit_path)]
        if self.json_path:
            command += ["--json", windows(self.json_path)]
        command += arguments
        if library is not None:
            command.append(windows(library))
        done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=280)
        self.status = done.returncode
        self.output = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        self.errors = done.stderr.decode("utf-8", "replace")

    def junit(self):
        return ElementTree.parse(self.junit_path).getroot()

    def json(self):
        with open(self.json_path, encoding="utf-8") as file:
            return json.load(file)

    def __str__(self):
        return f"exit {self.status}\n{self.output}\n{self.errors}"


def width(line):
    """The columns a terminal gives the line: two for each East Asian wide character."""
    return sum(2 if unicodedata.east_asian_width(character) in "WF" else 1 for character in line)


def table_rows(output):
    """The lines of the entry point table: from its heading to the blank line after it."""
    lines = output.split("\n")
    start = lines.index(next(line for line in lines if line.startswith("Entry point ")))
    end = lines.index("", start)
    return lines[start:end]


def junit_cases(root):
    """{(classname, check id): failure text or None} of the one suite."""
    suites = root.findall("testsuite")
    assert len(suites) == 1, "not one test suite"
    cases = {}
    for case in suites[0].findall("testcase"):
        failure = case.find("failure")
        check = case.get("name").split(":")[0]
        cases[(case.get("classname"), check)] = None if failure is None else (failure.text or "")
        float(case.get("time"))  # every case carries its duration
    return cases


def json_checks(report):
    """{(entry point or "behaviour", check id): check}"""
    checks = {}
    for entry in report["entryPoints"]:
        for check in entry["checks"]:
            checks[(entry["name"], check["id"])] = check
    for check in report["behaviour"]:
        checks[("behaviour", check["id"])] = check
    return checks


class Case(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.folder = self._folder.name

    def tearDown(self):
        self._folder.cleanup()
        if os.path.isdir(visitor_folder()):
            os.rmdir(visitor_folder())

    def run_checker(self, arguments, **options):
        return Run(self.folder, arguments, **options)


class FaultyStandIn(Case):
    """Each seeded fault appears under its own entry point in both reports, and nowhere else."""

    SEEDED = {("Brimlok_CreateJunction", "cleared-buffer"): "relies on a cleared buffer",
              ("Brimlok_EncFile", "call"): "wrote past the capacity of 1024 characters",
              ("Brimlok_GetRootPathList", "call"): "crashed with exception 0xC0000005"}

    def test_reports_name_each_fault_under_its_entry_point(self):
        run = self.run_checker(["--contract-only"], library=STAND_IN, script=FAULTY)
        self.assertEqual(run.status, 1, run)
        self.assertIn("Result: 3 of 7 entry points break the contract.", run.output)
        # The table fits 120 columns: a long text has a line of its own below its row.
        for line in table_rows(run.output):
            self.assertLessEqual(width(line), 120, line)

        cases = junit_cases(run.junit())
        for key, finding in self.SEEDED.items():
            self.assertIn(key, cases)
            self.assertIsNotNone(cases[key], key)
            self.assertIn(finding, cases[key])
        failed = {key for key, failure in cases.items() if failure is not None}
        self.assertEqual(failed, set(self.SEEDED), "a failure where no fault was seeded")
        suite = run.junit().find("testsuite")
        self.assertEqual(int(suite.get("failures")), len(self.SEEDED))
        skipped = [case for case in suite.findall("testcase") if case.find("skipped") is not None]
        self.assertEqual([case.get("classname") for case in skipped], ["Brimlok_DeleteSafebox"])

        report = run.json()
        self.assertEqual((report["schema"], report["version"]), ("brimlok-check", 2))
        self.assertEqual((report["verdict"], report["exitStatus"]), ("broken", 1))
        checks = json_checks(report)
        library = windows(STAND_IN)
        for key, finding in self.SEEDED.items():
            self.assertEqual(checks[key]["status"], "failed", key)
            self.assertTrue(any(finding in found["text"] for found in checks[key]["findings"]), checks[key])
            # Each finding carries the command line that makes its one call again.
            for found in checks[key]["findings"]:
                self.assertEqual(found["reproduce"],
                                 f"brimlok-check --section contract --only {key[0]} \"{library}\"")
                self.assertIn("reproduce: " + found["reproduce"], cases[key])
        failed = {key for key, check in checks.items() if check["status"] == "failed"}
        self.assertEqual(failed, set(self.SEEDED))
        entries = {entry["name"]: entry for entry in report["entryPoints"]}
        self.assertEqual([entry["name"] for entry in report["entryPoints"]], ENTRY_POINTS)
        self.assertEqual(entries["Brimlok_CreateSafeBox"]["verdict"], "ok-refusal")
        self.assertEqual(entries["Brimlok_CreateSafeBox"]["text"], "\"创建加密区失败：加密区目录不可写\"")
        self.assertEqual(entries["Brimlok_EncFile"]["outcome"], "crashed 0xC0000005")
        self.assertEqual(entries["Brimlok_EncFile"]["exceptionCode"], 0xC0000005)
        self.assertEqual(report["behaviour"], [])

    def test_one_broken_entry_point_is_singular(self):
        run = self.run_checker(["--contract-only", "--repeat", "0"], library=STAND_IN,
                               script="Brimlok_DecFile crash\n", junit=False, json_file=False)
        self.assertEqual(run.status, 1, run)
        self.assertIn("Result: 1 of 7 entry points breaks the contract.", run.output)


class CleanReference(Case):
    """The reference library keeps the contract and behaves: no failure in either report."""

    def test_no_failure_in_either_report(self):
        area = {"BRIMLOK_AREA_DIR": windows(os.path.join(self.folder, "area")),
                "BRIMLOK_JUNCTION_PATH": windows(os.path.join(self.folder, "link"))}
        run = self.run_checker(["--destructive"], library=REFERENCE, environment=area)
        self.assertEqual(run.status, 0, run)
        self.assertIn("Result: every check passed: the library keeps the contract.", run.output)
        for line in table_rows(run.output):
            self.assertLessEqual(width(line), 120, line)

        suite = run.junit().find("testsuite")
        self.assertEqual(suite.get("failures"), "0")
        self.assertEqual(suite.findall("testcase/failure"), [])
        cases = junit_cases(run.junit())
        self.assertIn(("behaviour", "decrypt-restores"), cases)
        self.assertIn(("Brimlok_DeleteSafebox", "call"), cases)

        report = run.json()
        self.assertEqual((report["verdict"], report["exitStatus"]), ("kept", 0))
        checks = json_checks(report)
        self.assertEqual([key for key, check in checks.items() if check["status"] == "failed"], [])
        self.assertEqual([check["status"] for check in report["behaviour"]], ["passed"] * 5)
        for entry in report["entryPoints"]:
            self.assertIsNotNone(entry["medianMs"], entry["name"])
        repeated = [entry["name"] for entry in report["entryPoints"] if entry["growthPerCall"]]
        self.assertEqual(repeated, ENTRY_POINTS[:-1], "the destructive call is never repeated")
        self.assertTrue(report["temporaryFolderRemoved"])
        self.assertEqual(report["leftBehind"], [], "the destructive run removes the area and the visitor folder")

    def test_a_default_run_says_what_it_left_behind(self):
        area = os.path.join(self.folder, "area")
        environment = {"BRIMLOK_AREA_DIR": windows(area),
                       "BRIMLOK_JUNCTION_PATH": windows(os.path.join(self.folder, "link"))}
        try:
            run = self.run_checker(["--repeat", "0", "--contract-only"], library=REFERENCE, environment=environment)
            self.assertEqual(run.status, 0, run)
            left = {item["path"]: item for item in run.json()["leftBehind"]}
            self.assertIn("C:\\TessavoWorkDir_Visit", left)
            self.assertIn(windows(area), left)
            self.assertIn("\nLeft on this machine:\n  C:\\TessavoWorkDir_Visit (the visitor directory", run.output)
            self.assertIn(windows(area) + " (the area, as Brimlok_GetRootPathList lists it)", run.output)
            self.assertRegex(run.output, r"The checker's own temporary folder .*brimlok-check-\d+-\d+-\d+ is removed\.")
        finally:
            if os.path.isdir(visitor_folder()):
                os.rmdir(visitor_folder())


class Behaviour(Case):
    """The stand-in encrypts nothing: its behaviour section fails, its contract holds."""

    def test_stand_in_fails_behaviour_and_keeps_the_contract(self):
        run = self.run_checker(["--repeat", "0"], library=STAND_IN, script="")
        self.assertEqual(run.status, 1, run)
        report = run.json()
        behaviour = {check["id"]: check for check in report["behaviour"]}
        self.assertEqual(behaviour["decrypt-plain-refused"]["status"], "failed")
        self.assertIn("Brimlok_DecFile reported success on a file that was never encrypted",
                      [found["text"] for found in behaviour["decrypt-plain-refused"]["findings"]])
        self.assertEqual(behaviour["encrypt-changes-file"]["status"], "failed")
        self.assertIn("Brimlok_EncFile reported success and left the file byte-identical",
                      [found["text"] for found in behaviour["encrypt-changes-file"]["findings"]])
        self.assertEqual(behaviour["encrypt-changes-file"]["findings"][0]["reproduce"],
                         f"brimlok-check --section behaviour \"{windows(STAND_IN)}\"")
        self.assertEqual(behaviour["decrypt-restores"]["status"], "skipped")
        # Nor does it make a round trip of any input; the contract it keeps.
        self.assertTrue(all(entry["verdict"] in ("ok", "skipped", "misbehaves") for entry in report["entryPoints"]))
        self.assertIn("Result: 2 of 3 behaviour checks fail; 2 entry points fail round trips of the input matrix.",
                      run.output)
        self.assertIn("\nBehaviour (", run.output)
        cases = junit_cases(run.junit())
        self.assertIn("never encrypted", cases[("behaviour", "decrypt-plain-refused")])

    def test_contract_only_leaves_the_section_out(self):
        run = self.run_checker(["--contract-only", "--repeat", "0"], library=STAND_IN, script="")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.json()["behaviour"], [])
        self.assertIn("Behaviour: not checked (--contract-only).", run.output)


class Leaks(Case):
    """Repeated calls find a leaking stand-in, and only the entry points that leak."""

    def test_repeat_finds_each_leak(self):
        script = ("Brimlok_CreateSafeBox leak handle\nBrimlok_GetRootPathList leak memory\n"
                  "Brimlok_CreateJunction leak gdi\nBrimlok_CreateVisitJunctionDirectory leak user\n")
        run = self.run_checker(["--contract-only", "--repeat", "6"], library=STAND_IN, script=script)
        self.assertEqual(run.status, 1, run)
        entries = {entry["name"]: entry for entry in run.json()["entryPoints"]}
        handles = entries["Brimlok_CreateSafeBox"]["growthPerCall"]["handles"]
        self.assertTrue(handles["steady"])
        self.assertAlmostEqual(handles["perCall"], 1.0, delta=0.01)
        memory = entries["Brimlok_GetRootPathList"]["growthPerCall"]["privateBytes"]
        self.assertTrue(memory["steady"])
        self.assertGreaterEqual(memory["perCall"], 60 * 1024)
        self.assertEqual(entries["Brimlok_GetRootPathList"]["growthPerCall"]["handles"]["steady"], False)
        for name, counter in (("Brimlok_CreateJunction", "gdiObjects"),
                              ("Brimlok_CreateVisitJunctionDirectory", "userObjects")):
            growth = entries[name]["growthPerCall"][counter]
            # Counted under Wine too, where GetGuiResources fails: by trying each handle value.
            self.assertIsNotNone(growth["perCall"], name)
            self.assertTrue(growth["steady"], name)
        for name in ("Brimlok_EncFile", "Brimlok_DecFile"):
            self.assertEqual(entries[name]["verdict"], "ok", name)
        self.assertEqual(entries["Brimlok_CreateSafeBox"]["verdict"], "leaks")
        self.assertIn("Brimlok_CreateSafeBox: leak: handles grow steadily: 1.0 per call over 6 calls", run.output)
        cases = junit_cases(run.junit())
        self.assertIn("handles grow steadily", cases[("Brimlok_CreateSafeBox", "leak")])
        self.assertIsNone(cases[("Brimlok_EncFile", "leak")])

    def test_repeat_zero_makes_no_leak_check(self):
        run = self.run_checker(["--contract-only", "--repeat", "0"], library=STAND_IN,
                               script="Brimlok_CreateSafeBox leak handle\n")
        self.assertEqual(run.status, 0, run)
        self.assertTrue(all(entry["growthPerCall"] is None for entry in run.json()["entryPoints"]))


class Verdicts(Case):
    """Exit statuses 0 to 3, one line for a module that is no Brimlok library, --help, --only, --full."""

    def broken_copy(self):
        """A 64-bit DLL header with nothing behind it: it passes the file check and fails to load."""
        with open(STAND_IN, "rb") as file:
            head = file.read(1024)
        path = os.path.join(self.folder, "Brimlok.dll")
        with open(path, "wb") as file:
            file.write(head)
        return path

    def test_exit_statuses(self):
        kept = self.run_checker(["--contract-only", "--repeat", "0"], library=STAND_IN, script="")
        self.assertEqual(kept.status, 0, kept)
        broken = self.run_checker(["--contract-only", "--repeat", "0"], library=STAND_IN,
                                  script="Brimlok_EncFile overrun 1\n")
        self.assertEqual(broken.status, 1, broken)
        usage = self.run_checker(["--fast"], library=STAND_IN, junit=False, json_file=False)
        self.assertEqual(usage.status, 2, usage)
        self.assertIn("unknown option \"--fast\"", usage.errors)
        unloadable = self.run_checker([], library=self.broken_copy())
        self.assertEqual(unloadable.status, 3, unloadable)
        self.assertIn("The library does not load: the library did not load: error 193", unloadable.output)
        self.assertEqual(unloadable.json()["verdict"], "not-loaded")
        self.assertIn("loads", unloadable.junit().find("testsuite/testcase").get("name"))
        self.assertIsNotNone(unloadable.junit().find("testsuite/testcase/failure"))

    def test_no_brimlok_library_gets_one_line(self):
        command_library = "C:\\windows\\system32\\version.dll"
        run = self.run_checker([command_library], junit=False)
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.output, "brimlok-check: " + command_library +
                         ": it exports none of the seven entry points: this is no Brimlok library.\n")
        self.assertEqual(run.json()["verdict"], "not-a-library")

    def test_help_lists_every_option_and_exit_status(self):
        run = self.run_checker(["--help"], junit=False, json_file=False)
        self.assertEqual(run.status, 0, run)
        for option in ("--destructive", "--contract-only", "--repeat <n>", "--timeout <seconds>", "--only <entry point>",
                       "--full", "--junit <file>", "--json <file>", "--help"):
            self.assertIn(option, run.output)
        for status in ("  0  ", "  1  ", "  2  ", "  3  the library does not load"):
            self.assertIn(status, run.output)
        for line in run.output.split("\n"):
            self.assertLessEqual(width(line), 80, line)

    def test_only_checks_the_entry_points_named(self):
        log = os.path.join(self.folder, "calls.log")
        run = self.run_checker(["--contract-only", "--repeat", "0", "--only",
                                "Brimlok_EncFile,Brimlok_GetRootPathList", "Brimlok_CreateSafeBox"],
                               library=STAND_IN, script="Brimlok_EncFile overrun 1\n",
                               environment={"BRIMLOK_STANDIN_LOG": windows(log)})
        self.assertEqual(run.status, 1, run)
        with open(log, encoding="utf-8") as file:
            called = [line.split("\t")[0] for line in file]
        # The console's start-up calls are made first in each process, as in the console; nothing else is called.
        self.assertEqual(set(called), {"Brimlok_CreateSafeBox", "Brimlok_CreateJunction", "Brimlok_EncFile",
                                       "Brimlok_GetRootPathList"})
        self.assertEqual(called[:4], ["Brimlok_CreateSafeBox", "Brimlok_CreateSafeBox", "Brimlok_CreateJunction",
                                      "Brimlok_EncFile"])
        report = run.json()
        selected = [entry["name"] for entry in report["entryPoints"] if entry["selected"]]
        self.assertEqual(selected, ["Brimlok_CreateSafeBox", "Brimlok_EncFile", "Brimlok_GetRootPathList"])
        self.assertIn("Result: 1 of 3 entry points checked breaks the contract.", run.output)
        wrong = self.run_checker(["--only", "Brimlok_Deletesafebox"], library=STAND_IN, junit=False, json_file=False)
        self.assertEqual(wrong.status, 2, wrong)
        self.assertIn("names are case-sensitive: \"Brimlok_DeleteSafebox\"", wrong.errors)

    def test_full_shows_texts_uncut(self):
        text = "加密区" + "很长的失败说明" * 12 + "末尾"
        script = f"Brimlok_CreateSafeBox fail {text}\n"
        cut = self.run_checker(["--contract-only", "--repeat", "0"], library=STAND_IN, script=script)
        self.assertNotIn(text, cut.output)
        self.assertIn("…\"", cut.output)
        full = self.run_checker(["--contract-only", "--repeat", "0", "--full"], library=STAND_IN, script=script)
        self.assertIn("\"" + text + "\"", full.output)
        self.assertEqual(cut.json()["entryPoints"][0]["text"], "\"" + text + "\"")

    def test_json_to_standard_output_replaces_the_table(self):
        run = self.run_checker(["--contract-only", "--repeat", "0", "--json", "-"], library=STAND_IN, script="",
                               junit=False, json_file=False)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(json.loads(run.output)["verdict"], "kept")


class Toy(Case):
    """The toy library of the tests' own: an input fault with its reproducer in both reports, a warning."""

    def run_toy(self, arguments, fault):
        return self.run_checker(arguments, library=TOY, environment={"BRIMLOK_TOY_FAULT": fault})

    def test_a_path_of_chinese_characters_names_its_input_and_reproducer(self):
        # Under this locale Wine makes file names outside ASCII, so the case is tried.
        run = self.run_toy(["--repeat", "0"], "cjk-refuse")
        self.assertEqual(run.status, 1, run)
        command = f"brimlok-check --section inputs --input cjk-path \"{windows(TOY)}\""
        checks = json_checks(run.json())
        findings = checks[("Brimlok_EncFile", "round-trip")]["findings"]
        self.assertEqual([found["text"] for found in findings],
                         ["input cjk-path (a file whose path holds Chinese characters): refused a plain file: "
                          "\"无法打开文件\""])
        self.assertEqual(findings[0]["reproduce"], command)
        failed = {key for key, check in checks.items() if check["status"] == "failed"}
        self.assertEqual(failed, {("Brimlok_EncFile", "round-trip")})
        self.assertIn("reproduce: " + command, junit_cases(run.junit())[("Brimlok_EncFile", "round-trip")])
        self.assertIn("      reproduce: " + command, run.output)

    def test_a_root_list_in_utf8_is_a_warning(self):
        run = self.run_toy(["--repeat", "0", "--contract-only"], "list-utf8")
        self.assertEqual(run.status, 0, run)
        check = json_checks(run.json())[("Brimlok_GetRootPathList", "root-path-list")]
        self.assertEqual(check["status"], "passed")
        self.assertTrue(any("looks like UTF-8" in warning and "code page is 1252" in warning
                            for warning in check["warnings"]), check)
        suite = run.junit().find("testsuite")
        outputs = [case.find("system-out").text for case in suite.findall("testcase")
                   if case.get("classname") == "Brimlok_GetRootPathList" and case.find("system-out") is not None]
        self.assertTrue(any("warning: root path list looks like UTF-8" in text for text in outputs), outputs)

    def test_the_reference_library_gets_the_same_verdicts_five_times(self):
        verdicts = []
        for _ in range(5):
            area = {"BRIMLOK_AREA_DIR": windows(os.path.join(self.folder, "area")),
                    "BRIMLOK_JUNCTION_PATH": windows(os.path.join(self.folder, "link"))}
            run = self.run_checker(["--destructive"], library=REFERENCE, environment=area)
            self.assertEqual(run.status, 0, run)
            verdicts.append(sorted((key, check["status"]) for key, check in json_checks(run.json()).items()))
        self.assertTrue(all(verdict == verdicts[0] for verdict in verdicts), verdicts)


if __name__ == "__main__":
    CHECKER, STAND_IN, REFERENCE, TOY = sys.argv[1:5]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[5:])
