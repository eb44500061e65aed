#!/usr/bin/env python3
# scripts/ci-version.sh run on small trees of a CMakeLists.txt and a
# CHANGELOG.md: a matching pair passes, and each way the two can part (a bump
# without its entry, an entry without the bump, entries out of order, a stray
# heading, a second or a lower "Unreleased", a project line missing or twice)
# fails, naming what is wrong.
import os
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "ci-version.sh")


def Project(version):
    return f"cmake_minimum_required(VERSION 3.16)\nproject(Umbracast VERSION {version} LANGUAGES C CXX)\n"


def Changelog(*headings):
    return "# Changelog\n\nText above the entries.\n\n" + "".join(f"## {h}\n\n- a change\n\n" for h in headings)


# (what, CMakeLists.txt, CHANGELOG.md or None for none, exit status, a piece of the verdict)
CASES = [
    ("the version is the newest entry", Project("1.2.0"), Changelog("Unreleased", "1.2.0 — 2027-01-01", "1.1.0"),
     0, "version 1.2.0, as the newest entry"),
    ("a patch version is no other version", Project("1.2.10"), Changelog("1.2.10", "1.2.9"), 0, "version 1.2.10"),
    ("a bump without its entry", Project("1.3.0"), Changelog("Unreleased", "1.2.0"), 1,
     "says version 1.3.0, the newest entry of CHANGELOG.md is 1.2.0"),
    ("an entry without the bump", Project("1.2.0"), Changelog("1.3.0", "1.2.0"), 1,
     "says version 1.2.0, the newest entry of CHANGELOG.md is 1.3.0"),
    ("an entry that only starts like the version", Project("1.2.0"), Changelog("1.2.01", "1.1.0"), 1,
     "says version 1.2.0, the newest entry of CHANGELOG.md is 1.2.01"),
    ("an older entry above a newer one", Project("1.1.0"), Changelog("1.1.0", "1.2.0"), 1,
     "1.2.0 stands above or beside 1.1.0"),
    ("one version twice", Project("1.2.0"), Changelog("1.2.0", "1.2.0"), 1, "stands above or beside"),
    ("Unreleased below an entry", Project("1.2.0"), Changelog("1.2.0", "Unreleased", "1.1.0"), 1,
     "Unreleased entry is not the topmost"),
    ("a heading that is no entry", Project("1.2.0"), Changelog("Unreleased", "Notes", "1.2.0"), 1,
     "\"## Notes\" is neither a version nor Unreleased"),
    ("no numbered entry", Project("1.2.0"), Changelog("Unreleased"), 1, "no numbered entry"),
    ("no entries at all", Project("1.2.0"), "# Changelog\n", 1, "has no entries"),
    ("no CHANGELOG.md", Project("1.2.0"), None, 1, "no CHANGELOG.md"),
    ("no project version", "project(Umbracast LANGUAGES CXX)\n", Changelog("1.2.0"), 1,
     "no project(Umbracast VERSION"),
    ("two project versions", Project("1.2.0") + Project("1.2.0"), Changelog("1.2.0"), 1, "more than one project"),
]


class VersionCheckTest(unittest.TestCase):
    def test_each_way_the_version_and_the_entries_part(self):
        for what, cmake_lists, changelog, status, verdict in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tree:
                with open(os.path.join(tree, "CMakeLists.txt"), "w", encoding="utf-8") as file:
                    file.write(cmake_lists)
                if changelog is not None:
                    with open(os.path.join(tree, "CHANGELOG.md"), "w", encoding="utf-8") as file:
                        file.write(changelog)
                result = subprocess.run(["bash", SCRIPT, tree], capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, status, f"stdout: {result.stdout}stderr: {result.stderr}")
                self.assertIn(verdict, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
