#!/usr/bin/env python3
"""Shows that check_exe.py catches each fault it is there for: it runs the
check on copies of the built exe, each with one fault written in (a header
bit cleared, the relocation table gone, a later processor's instruction or
an oversized frame in place of an instruction of the same length, the file
over the budget), and expects the check to fail naming it. The unchanged
exe must pass.

Usage: check_exe_faults.py EXE ALLOWED_IMPORTS MAP OBJDUMP
"""
import contextlib
import io
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_exe  # noqa: E402


def header_offsets(data):
    """File offsets of the file header's Characteristics, DllCharacteristics
    and the base relocation directory entry."""
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    opt = pe_offset + 24
    return pe_offset + 22, opt + 70, opt + 96 + 8 * 5


def clear_bits(offset_index, bits):
    def patch(data, _):
        offset = header_offsets(data)[offset_index]
        (value,) = struct.unpack_from("<H", data, offset)
        struct.pack_into("<H", data, offset, value & ~bits)
    return patch


def set_bits(offset_index, bits):
    def patch(data, _):
        offset = header_offsets(data)[offset_index]
        (value,) = struct.unpack_from("<H", data, offset)
        struct.pack_into("<H", data, offset, value | bits)
    return patch


def drop_relocation_directory(data, _):
    struct.pack_into("<II", data, header_offsets(data)[2], 0, 0)


def grow_to(size):
    def patch(data, _):
        data.extend(b"\0" * (size - len(data)))
    return patch


def instruction(code):
    """Writes the code over the first instruction of at least its length
    (the rest of that instruction becomes nops, so what follows decodes as
    before), and returns the address written."""
    def patch(data, code_map):
        for address, length, offset in code_map:
            if length >= len(code):
                data[offset:offset + length] = code + b"\x90" * (length - len(code))
                return address
        raise AssertionError("no instruction of %d bytes" % len(code))
    return patch


def code_map(objdump, exe, pe):
    """(address, length, file offset) of each instruction, from objdump."""
    image_base = struct.unpack_from("<I", pe.data, struct.unpack_from("<I", pe.data, 0x3C)[0] + 24 + 28)[0]
    listing = subprocess.run([objdump, "-d", exe], check=True, capture_output=True, text=True).stdout
    result = []
    for line in listing.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t(\S+)", line)
        if m and m.group(3) != "(bad)":
            address = int(m.group(1), 16)
            result.append((address, len(m.group(2).split()), pe.offset(address - image_base)))
    return result


# (what, patch, text the failure must contain, or None when the check must pass)
CASES = [
    ("DYNAMIC_BASE cleared", clear_bits(1, 0x0040), "FAIL DYNAMIC_BASE"),
    ("NX_COMPAT cleared", clear_bits(1, 0x0100), "FAIL NX_COMPAT"),
    ("TERMINAL_SERVER_AWARE cleared", clear_bits(1, 0x8000), "FAIL TERMINAL_SERVER_AWARE"),
    ("no base relocation directory", drop_relocation_directory, "FAIL base relocation table"),
    ("relocations marked stripped", set_bits(0, 0x0001), "FAIL base relocation table"),
    ("one byte over the budget", grow_to(check_exe.SIZE_LIMIT + 1), "1 over"),
    ("exactly at the budget", grow_to(check_exe.SIZE_LIMIT), None),
    ("cmove", instruction(b"\x0f\x44\xc1"), "cmove %ecx,%eax at 0x{:x}"),
    ("fcmovb", instruction(b"\xda\xc1"), "fcmovb %st(1),%st at 0x{:x}"),
    ("fcomip", instruction(b"\xdf\xf1"), "fcomip %st(1),%st at 0x{:x}"),
    ("fucomi", instruction(b"\xdb\xe9"), "fucomi %st(1),%st at 0x{:x}"),
    ("MMX register", instruction(b"\x0f\x6e\xc0"), "movd %eax,%mm0 at 0x{:x}"),
    ("SSE register", instruction(b"\x0f\x28\xc8"), "movaps %xmm0,%xmm1 at 0x{:x}"),
    ("x87 store of SSE3", instruction(b"\xdd\x08"), "fisttpll (%eax) at 0x{:x}"),
    ("multi-byte nop", instruction(b"\x0f\x1f\x00"), "nopl (%eax) at 0x{:x}"),
    ("frame of 3,501 bytes", instruction(b"\x81\xec\xad\x0d\x00\x00"), "3501 bytes at 0x{:x}"),
    ("frame of 3,500 bytes", instruction(b"\x81\xec\xac\x0d\x00\x00"), None),
    ("frame of a register's size", instruction(b"\x29\xc4"), "%eax bytes at 0x{:x}"),
]


def main(exe, allowed, map_path, objdump):
    original = open(exe, "rb").read()
    pe = check_exe.PE(original)
    instructions = code_map(objdump, exe, pe)
    wrong = []
    with tempfile.TemporaryDirectory() as folder:
        for what, patch, expected in [("unchanged", None, None)] + CASES:
            data = bytearray(original)
            address = patch(data, instructions) if patch else None
            path = os.path.join(folder, "uninstall.exe")
            with open(path, "wb") as f:
                f.write(data)
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                result = check_exe.main(path, allowed, map_path, objdump)
            text = out.getvalue()
            if expected is None:
                good = result == 0
            else:
                needle = expected.format(address) if address is not None else expected
                good = result == 1 and any(line.startswith("FAIL") and needle in line
                                           for line in text.splitlines())
            print(("ok   " if good else "FAIL ") + what + ("" if expected is None else ": " + (
                expected.format(address) if address is not None else expected)))
            if not good:
                wrong.append(what)
                for line in text.splitlines():
                    if not line.startswith("ok"):
                        print("       " + line)
    print("%d faults not caught as expected" % len(wrong) if wrong else "every fault caught")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
