#!/usr/bin/env python3
"""Reads what a release check needs out of a Windows executable, on its own
rather than through the toolchain that wrote it: the PE header's time stamp
and DllCharacteristics, and the version resource's fixed versions and strings.

  peinfo.py FILE.exe

Prints one "name: value" line each, for a script to compare:
  TimeDateStamp: 0
  DllCharacteristics: DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT
  FileVersion (fixed): 1.0.0.0
  StringFileInfo 040904B0 CompanyName: The tihedus project
"""

import struct
import sys

DLL_CHARACTERISTICS = {0x0020: "HIGH_ENTROPY_VA", 0x0040: "DYNAMIC_BASE", 0x0080: "FORCE_INTEGRITY",
                       0x0100: "NX_COMPAT", 0x0200: "NO_ISOLATION", 0x0400: "NO_SEH", 0x0800: "NO_BIND",
                       0x1000: "APPCONTAINER", 0x2000: "WDM_DRIVER", 0x4000: "GUARD_CF",
                       0x8000: "TERMINAL_SERVER_AWARE"}
RT_VERSION = 16


class PE:
    def __init__(self, data: bytes):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = pe + 4
        _, sections, self.time_stamp, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, coff)
        optional = coff + 20
        magic = struct.unpack_from("<H", data, optional)[0]
        self.dll_characteristics = struct.unpack_from("<H", data, optional + 70)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        for i in range(sections):
            header = optional + optional_size + 40 * i
            virtual_size, rva, raw_size, raw = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA %#x lies in no section" % rva)

    def resource(self, type_id):
        """The bytes of the first resource of a type (any name, any language)."""
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)

        for name, target in entries(0):
            if name == type_id:
                node = target
                while node & 0x80000000:  # a subdirectory: name, then language
                    node = next(entries(node & 0x7FFFFFFF))[1]
                rva, size = struct.unpack_from("<II", self.data, base + node)
                start = self.offset(rva)
                return self.data[start:start + size]
        return None


def version_nodes(data, at=0):
    """One VS_VERSIONINFO node: (key, value bytes, wType, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + value_bytes]
    pos = (pos + value_bytes + 3) & ~3
    children = []
    while pos < end:
        child = version_nodes(data, pos)
        children.append(child[:4])
        pos = (pos + child[4] + 3) & ~3
    return key, value, kind, children, length


def main():
    with open(sys.argv[1], "rb") as f:
        pe = PE(f.read())
    print("TimeDateStamp: %d" % pe.time_stamp)
    print("DllCharacteristics: " + " ".join(
        name for bit, name in sorted(DLL_CHARACTERISTICS.items(), key=lambda item: item[1])
        if pe.dll_characteristics & bit))
    info = pe.resource(RT_VERSION)
    if info is None:
        print("VersionInfo: none")
        return 0
    key, fixed, _, children, _ = version_nodes(info)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        print("VersionInfo: malformed")
        return 1
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    for name, ms, ls in [("FileVersion", file_ms, file_ls), ("ProductVersion", product_ms, product_ls)]:
        print("%s (fixed): %d.%d.%d.%d" % (name, ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
    for block, _, _, tables in children:
        if block != "StringFileInfo":
            continue
        for table, _, _, strings in tables:
            for name, value, _, _ in strings:
                print("StringFileInfo %s %s: %s" % (table, name, value.decode("utf-16-le").rstrip("\0")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
