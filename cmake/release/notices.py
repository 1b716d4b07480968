#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt for the release archive.

Every licence text is read from the sources the build used, so the notices follow their versions:
libjpeg-turbo's and libpng's from the source packages that tools/build-target-deps.sh unpacked,
zlib's, the mingw-w64 runtime's and the GCC runtime's from the copyright files of the Debian
packages whose static libraries the program links. Each section names, on its "Linked as:" line,
the archives and objects of the link that it covers; the release test matches those against the
program's link map.

usage: notices.py <version> <deps-dir> <output>
"""
import re
import subprocess
import sys
from pathlib import Path

ZLIB_COPYRIGHT = Path("/usr/share/doc/libz-mingw-w64-dev/copyright")
ZLIB_HEADER = Path("/usr/i686-w64-mingw32/include/zlib.h")
MINGW_COPYRIGHT = Path("/usr/share/doc/mingw-w64-i686-dev/copyright")
GCC_COPYRIGHT = Path("/usr/share/doc/gcc-mingw-w64-base/copyright")
FONT_COPYRIGHT = Path("/usr/share/doc/fonts-dejavu-core/copyright")

IJG_STATEMENT = "This software is based in part on the work of the Independent JPEG Group."


def read(path):
    return Path(path).read_text(encoding="utf-8", errors="replace").replace("\r\n", "\n")


def define(path, name):
    match = re.search(r'#define\s+%s\s+"([^"]+)"' % name, read(path))
    if not match:
        sys.exit("notices: %s not found in %s" % (name, path))
    return match.group(1)


def package_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True,
                          capture_output=True, text=True).stdout


def paragraphs(copyright_text):
    """The paragraphs of a machine-readable Debian copyright file, each a list of lines."""
    return [block.split("\n") for block in re.split(r"\n\s*\n", copyright_text.strip())]


def field(paragraph, name):
    """A field's first line and its continuation lines, or None."""
    for i, line in enumerate(paragraph):
        if line.startswith(name + ":"):
            end = i + 1
            while end < len(paragraph) and paragraph[end][:1] in (" ", "\t"):
                end += 1
            return paragraph[i:end]
    return None


def plain(lines):
    """Field lines as text: continuation lines lose their indent, " ." lines become blank."""
    out = []
    for line in lines:
        if line.strip() == ".":
            out.append("")
        elif line[:1] == " ":
            out.append(line[1:])
        else:
            out.append(line)
    return "\n".join(out)


def licence_names(paragraph):
    lines = field(paragraph, "License")
    first = lines[0].split(":", 1)[1].strip()
    return {name.strip() for name in re.split(r"\s+(?:and|or)\s+", first) if name.strip()}


def copyright_excerpt(path, covers):
    """The paragraphs of a Debian copyright file whose Files patterns pass `covers`, then the
    stand-alone licence paragraphs they name."""
    blocks = paragraphs(read(path))
    chosen, names = [], set()
    for block in blocks:
        files = field(block, "Files")
        if files and any(covers(pattern) for pattern in " ".join(files)[6:].split()):
            chosen.append(block)
            names |= licence_names(block)
    for block in blocks:
        if field(block, "Files") is None and field(block, "License") and \
                licence_names(block) & names and len(field(block, "License")) > 1:
            chosen.append(block)
    return "\n\n".join(plain(block) for block in chosen)


def gcc_exception(path):
    text = read(path)
    start = text.index("GCC RUNTIME LIBRARY EXCEPTION")
    last = text.index("2. No Weakening of GCC Copyleft.", start)
    end = text.index("\n\n\n", last)
    return text[start:end].strip()


def section(number, title, linked, source, body):
    rule = "-" * 78
    return "%s\n%d. %s\n%s\nLinked as: %s\nTaken from: %s\n\n%s\n" % (
        rule, number, title, rule, ", ".join(linked), source, body.strip())


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    version, deps, output = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    jpeg = deps / "src" / "libjpeg-turbo"
    png = deps / "src" / "libpng1.6"
    jpeg_version = re.search(r"set\(VERSION ([0-9.]+)\)", read(jpeg / "CMakeLists.txt")).group(1)
    png_version = define(deps / "install" / "include" / "png.h", "PNG_LIBPNG_VER_STRING")
    zlib_version = define(ZLIB_HEADER, "ZLIB_VERSION")
    mingw_version = package_version("mingw-w64-i686-dev")
    gcc_version = package_version("gcc-mingw-w64-i686-posix-runtime")

    sections = [
        ("libjpeg-turbo %s" % jpeg_version, ["libjpeg.a"],
         "the Debian source package libjpeg-turbo, files LICENSE.md and README.ijg",
         IJG_STATEMENT + "\n\n" + read(jpeg / "LICENSE.md").strip() + "\n\n" +
         "README.ijg\n==========\n\n" + read(jpeg / "README.ijg")),
        ("libpng %s" % png_version, ["libpng16.a"],
         "the Debian source package libpng1.6, file LICENSE", read(png / "LICENSE")),
        ("zlib %s" % zlib_version, ["libz.a"],
         "the Debian package libz-mingw-w64-dev, file %s" % ZLIB_COPYRIGHT,
         copyright_excerpt(ZLIB_COPYRIGHT, lambda p: p == "*")),
        ("mingw-w64 runtime %s (start-up code, C runtime helpers, winpthreads)" % mingw_version,
         ["crt2.o", "libmingw32.a", "libmingwex.a", "libmsvcrt.a", "libuuid.a",
          "libpthread.a"],
         "the Debian package mingw-w64-i686-dev, file %s (the runtime's and winpthreads' "
         "parts; the headers' are left out)" % MINGW_COPYRIGHT,
         copyright_excerpt(MINGW_COPYRIGHT, lambda p: p == "*" or p.startswith("mingw-w64-crt/")
                           or (p.startswith("mingw-w64-libraries/winpthreads/")
                               and "tests_pthread" not in p))),
        ("GCC runtime %s (libstdc++, libgcc)" % gcc_version,
         ["libstdc++.a", "libgcc.a", "libgcc_eh.a", "crtbegin.o", "crtend.o"],
         "the Debian package gcc-mingw-w64-base, file %s" % GCC_COPYRIGHT,
         "These libraries are under the GNU General Public License, version 3, with the GCC "
         "Runtime Library Exception, which lets a program compiled with GCC carry them under "
         "terms of its own choice:\n\n" + gcc_exception(GCC_COPYRIGHT)),
    ]

    out = ["Third-party notices for Quenbrel %s" % version, "=" * 78, "",
           "Quenbrel.scr contains the libraries below, linked in statically. Each section names",
           "the version built into this release, what of the link it covers, where its text was",
           "taken from, and the licence text itself.", "",
           IJG_STATEMENT, "", "Contents:"]
    out += ["  %d. %s" % (i + 1, s[0]) for i, s in enumerate(sections)]
    out += ["  %d. The font of the caption picture" % (len(sections) + 1), ""]
    for i, (title, linked, source, body) in enumerate(sections):
        out.append(section(i + 1, title, linked, source, body))
    out.append("-" * 78)
    out.append("%d. The font of the caption picture" % (len(sections) + 1))
    out.append("-" * 78)
    out.append("The caption picture carries rendered pixels of DejaVu Sans and DejaVu Sans Bold "
               "(Debian package\nfonts-dejavu-core %s), no font file. DejaVu fonts are under the "
               "Bitstream Vera Fonts licence\n(DejaVu's changes in the public domain); see %s."
               % (package_version("fonts-dejavu-core"), FONT_COPYRIGHT))
    text = "\n".join(out) + "\n"
    output.write_bytes(text.replace("\n", "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main()
