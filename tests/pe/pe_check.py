#!/usr/bin/env python3
"""Checks the built Windows files without running them: machine type, the
exact export names of every Brimlok.dll, that nothing needs a DLL beside
it (every import is a system DLL), and that the release ZIP's programs are
stripped while the build keeps its symbols. Used for the 32-bit build, which
cannot run on our machines, and for the 64-bit one alike.

    pe_check.py BUILD_DIR i386|amd64
"""
import glob
import os
import struct
import sys
import unittest
import zipfile

MACHINES = {"i386": 0x014C, "amd64": 0x8664}
IMAGE_SCN_MEM_DISCARDABLE = 0x02000000
ENTRY_POINTS = {
    "Brimlok_CreateSafeBox", "Brimlok_CreateJunction", "Brimlok_EncFile", "Brimlok_DecFile",
    "Brimlok_CreateVisitJunctionDirectory", "Brimlok_DeleteSafebox", "Brimlok_GetRootPathList",
}
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll", "advapi32.dll",
    "msvcrt.dll", "bcrypt.dll", "crypt32.dll", "ntdll.dll", "comctl32.dll", "shlwapi.dll", "version.dll",
}


class PeFile:
    """The few parts of a PE image the checks need."""

    def __init__(self, path, data=None):
        if data is None:
            with open(path, "rb") as f:
                data = f.read()
        self.data = data
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: not a PE file")
        self.machine, sections, _, _, self.symbols, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", self.data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", self.data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", self.data, directories + 8 * i) for i in range(16)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<IIII", self.data, table + 40 * i + 8) for i in range(sections)]
        self.section_names = [self.data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("ascii", "replace")
                              for i in range(sections)]
        self.section_flags = [struct.unpack_from("<I", self.data, table + 40 * i + 36)[0] for i in range(sections)]

    def debug_sections(self):
        """Debug sections have long names, kept as "/offset" into the symbols' string table, and may be
        discarded; a 32-bit image's .eh_frame has a long name too, but it is needed at run time."""
        return [name for name, flags in zip(self.section_names, self.section_flags)
                if name.startswith("/") and flags & IMAGE_SCN_MEM_DISCARDABLE]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw
        raise ValueError(f"RVA {rva:#x} in no section")

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def exports(self):
        rva, size = self.directories[0]
        if size == 0:
            return set()
        directory = self.offset(rva)
        names = struct.unpack_from("<I", self.data, directory + 24)[0]
        table = struct.unpack_from("<I", self.data, directory + 32)[0]
        return {self.string(struct.unpack_from("<I", self.data, self.offset(table) + 4 * i)[0]) for i in range(names)}

    def imports(self):
        rva, size = self.directories[1]
        dlls = []
        at = self.offset(rva) if size else None
        while at is not None:
            name = struct.unpack_from("<I", self.data, at + 12)[0]
            if name == 0:
                break
            dlls.append(self.string(name))
            at += 20
        return dlls


class BuiltFiles(unittest.TestCase):
    build = None
    machine = None

    def load(self, relative):
        path = os.path.join(self.build, relative)
        self.assertTrue(os.path.isfile(path), f"not built: {relative}")
        pe = PeFile(path)
        self.assertEqual(pe.machine, MACHINES[self.machine], f"{relative}: machine {pe.machine:#x}")
        foreign = [dll for dll in pe.imports() if dll.lower() not in SYSTEM_DLLS and not dll.lower().startswith("api-ms-")]
        self.assertEqual(foreign, [], f"{relative} needs DLLs that are not the system's")
        return pe

    def test_console_is_a_windows_program_needing_no_dll_beside_it(self):
        pe = self.load("TessavoMFCDemo.exe")
        self.assertFalse(pe.characteristics & 0x2000, "the console is a DLL")

    def test_every_library_exports_exactly_the_seven_names(self):
        libraries = {
            "libraries/stand-in/Brimlok.dll": ENTRY_POINTS,
            "libraries/stand-in/missing-encfile/Brimlok.dll": ENTRY_POINTS - {"Brimlok_EncFile"},
            "libraries/reference/Brimlok.dll": ENTRY_POINTS,
        }
        for relative, expected in libraries.items():
            with self.subTest(library=relative):
                self.assertEqual(self.load(relative).exports(), expected)

    def test_checker_is_a_program_needing_no_dll_beside_it(self):
        pe = self.load("tools/brimlok-check/brimlok-check.exe")
        self.assertFalse(pe.characteristics & 0x2000, "the checker is a DLL")

    def test_release_zip_holds_stripped_programs_and_the_build_keeps_its_symbols(self):
        zips = glob.glob(os.path.join(self.build, "TessavoMFCDemo-*.zip"))
        self.assertEqual(len(zips), 1, "the build has no release ZIP")
        with zipfile.ZipFile(zips[0]) as archive:
            programs = [name for name in archive.namelist() if name.endswith((".exe", ".dll"))]
            self.assertEqual(len(programs), 3, programs)
            for name in programs:
                with self.subTest(program=name):
                    pe = PeFile(name, archive.read(name))
                    self.assertEqual(pe.machine, MACHINES[self.machine])
                    self.assertEqual(pe.symbols, 0, "symbol table left in")
                    self.assertEqual(pe.debug_sections(), [], "debug sections left in")
        built = self.load("TessavoMFCDemo.exe")
        self.assertGreater(built.symbols, 0, "the build's own console lost its symbols")
        self.assertNotEqual(built.debug_sections(), [], "the build's own console lost its debug sections")


if __name__ == "__main__":
    BuiltFiles.build, BuiltFiles.machine = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
