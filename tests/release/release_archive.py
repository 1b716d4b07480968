#!/usr/bin/env python3
"""Makes the release archive with CPack as the release command does, then checks it as a user
would receive it: its name and checksum file, its list of files, the program byte for byte the
build's, the user's README, and a notice for every library the link map shows in the program.
Leaves the archive unpacked for the test that runs the unpacked program.

usage: release_archive.py <cpack> <cpack-config> <work-dir> <version> <program> <link-map>
                          <deps-dir>
"""
import hashlib
import re
import shutil
import subprocess
import sys
import unittest
import zipfile
from pathlib import Path

ARGS = {}

# Archives whose members are only import stubs made by dlltool (a head, a tail and one stub per
# function: libkernel32h.o, libkernel32s00135.o, libkernel32t.o) tie the program to a system DLL
# and carry no code of a library.
IMPORT_STUB = re.compile(r"^\w+?(h|t|s\d{5})\.o$")
# The program's own code is in the project's libquenbrel_*.a archives and its .obj and .res files;
# every other archive member and object file in the link is someone else's code.
ARCHIVE_MEMBER = re.compile(r"^\s*(\S+\.a)\((.+?)\)")
LOADED_OBJECT = re.compile(r"^LOAD (\S+\.o)$")


def linked_third_party(link_map):
    """The file names of the archives and objects of others that give the program code, read
    from the linker's map."""
    members = {}
    objects = set()
    for line in Path(link_map).read_text(errors="replace").splitlines():
        match = ARCHIVE_MEMBER.match(line)
        if match and not Path(match.group(1)).name.startswith("libquenbrel_"):
            members.setdefault(Path(match.group(1)).name, set()).add(match.group(2))
        match = LOADED_OBJECT.match(line)
        if match:
            objects.add(Path(match.group(1)).name)
    code = {name for name, parts in members.items()
            if any(not IMPORT_STUB.match(part) for part in parts)}
    return code | objects


def notice_sections(notices):
    """Each section's "Linked as:" names mapped to the section's text."""
    sections = {}
    for block in re.split(r"\n-{78}\n\d+\. ", notices):
        match = re.search(r"^Linked as: (.+)$", block, re.M)
        if match:
            for name in match.group(1).split(", "):
                sections[name] = block
    return sections


class ReleaseArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        work = Path(ARGS["work"])
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
        made = subprocess.run([ARGS["cpack"], "--config", ARGS["config"], "-B", str(work)],
                              capture_output=True, text=True)
        if made.returncode != 0:
            raise AssertionError("cpack failed:\n" + made.stdout + made.stderr)
        cls.name = "Quenbrel-" + ARGS["version"]
        cls.archive = work / (cls.name + ".zip")
        cls.unpacked = work / "unpacked"
        with zipfile.ZipFile(cls.archive) as archive:
            cls.entries = sorted(info.filename for info in archive.infolist()
                                 if not info.is_dir())
            archive.extractall(cls.unpacked)
        cls.folder = cls.unpacked / cls.name
        cls.notices = (cls.folder / "THIRD-PARTY-NOTICES.txt").read_bytes().decode("utf-8")
        cls.readme = (cls.folder / "README.txt").read_bytes().decode("utf-8")

    def test_archive_is_named_by_the_version_and_has_its_checksum_beside_it(self):
        digest = hashlib.sha256(self.archive.read_bytes()).hexdigest()
        checksum = self.archive.with_name(self.archive.name + ".sha256").read_text().split()
        self.assertEqual(checksum, [digest, self.archive.name])

    def test_holds_exactly_the_program_and_two_texts_in_one_folder(self):
        self.assertEqual(self.entries, [self.name + "/" + f for f in
                                        ["Quenbrel.scr", "README.txt",
                                         "THIRD-PARTY-NOTICES.txt"]])

    def test_program_is_the_build_s_byte_for_byte(self):
        digest = lambda path: hashlib.sha256(Path(path).read_bytes()).hexdigest()
        self.assertEqual(digest(self.folder / "Quenbrel.scr"), digest(ARGS["program"]))

    def test_texts_are_windows_text_files(self):
        for text in (self.readme, self.notices):
            self.assertNotIn("\n", text.replace("\r\n", ""))
            self.assertIn("\r\n", text)

    def test_readme_tells_a_windows_user_the_essentials(self):
        readme = self.readme.replace("\r\n", "\n")
        for words in ["Quenbrel " + ARGS["version"], "Install", "C:\\Windows\\System32",
                      "C:\\Windows\\SysWOW64", "HKEY_CURRENT_USER\\Software\\Tavimora\\Quenbrel",
                      'reg delete "HKCU\\Software\\Tavimora\\Quenbrel" /f', "Delete Quenbrel.scr",
                      "Direct3D 8.1 runtime", "pixel shader 1.4", "/s", "/p", "/t", "/c", "/a",
                      self.name + ".zip.sha256", "THIRD-PARTY-NOTICES.txt"]:
            self.assertIn(words, readme)

    def test_every_library_linked_into_the_program_has_its_notice(self):
        linked = linked_third_party(ARGS["map"])
        # The map is the program's: a stale or empty one would prove nothing.
        self.assertIn("libjpeg.a", linked)
        self.assertIn("libpng16.a", linked)
        self.assertIn("libz.a", linked)
        sections = notice_sections(self.notices.replace("\r\n", "\n"))
        self.assertEqual(sorted(linked - set(sections)), [], "linked without a notice")

    def test_notices_carry_the_texts_of_the_sources_the_build_used(self):
        notices = self.notices.replace("\r\n", "\n")
        sections = notice_sections(notices)
        deps = Path(ARGS["deps"]) / "src"
        for archive, source in [("libjpeg.a", deps / "libjpeg-turbo" / "LICENSE.md"),
                                ("libjpeg.a", deps / "libjpeg-turbo" / "README.ijg"),
                                ("libpng16.a", deps / "libpng1.6" / "LICENSE")]:
            self.assertTrue(source.read_text(errors="replace").strip() in sections[archive],
                            "the text of %s is not in the notices" % source)
        self.assertIn("This software is based in part on the work of the Independent JPEG Group.",
                      notices.split("\n1. ")[0])
        for archive, words in [("libz.a", "Permission is granted to anyone to use this software"),
                               ("libz.a", "Jean-loup Gailly and Mark Adler"),
                               ("libpthread.a", "ZPL-2.1"),
                               ("libpthread.a", "mingw-w64-libraries/winpthreads/*"),
                               ("crt2.o", "mingw-w64-crt/crt/*"),
                               ("libstdc++.a", "GCC RUNTIME LIBRARY EXCEPTION")]:
            self.assertIn(words, sections[archive])
        self.assertRegex(notices, r"DejaVu Sans.*\n?.*Bitstream Vera Fonts licence")


def main():
    keys = ["cpack", "config", "work", "version", "program", "map", "deps"]
    if len(sys.argv) != len(keys) + 1:
        sys.exit(__doc__)
    ARGS.update(zip(keys, sys.argv[1:]))
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
