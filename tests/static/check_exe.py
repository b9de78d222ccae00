#!/usr/bin/env python3
"""Static checks of the shipped 32-bit uninstall.exe.

PE32 GUI program, subsystem and OS version 4.0, imports only from the system
DLLs and only functions listed in allowed-imports.txt (each of which Windows
95 and NT 4.0 have, or an exception with its reason), icon resource 1, and the
application manifest: asInvoker, Common Controls 6, supportedOS exactly
Vista, 7 and 8; the size budget: at most 80 KB with every module and the
relocations in (the room left is printed); the hardening that an elevated
program wants: a random base (DYNAMIC_BASE with its relocation table), data
that is never executed (NX_COMPAT), TERMINAL_SERVER_AWARE.

With a disassembler (OBJDUMP, i686-w64-mingw32-objdump), that every
instruction in the code, the runtime's pieces included, runs on a Pentium:
none of the Pentium Pro's (cmov, fcmov, fcomi, fucomi), no MMX or SSE
register, none of the later extensions; and that no frame is larger than
3,500 bytes (the exe goes without stack probes).

With the linker's map, also that none of the C++ library's heavy machinery
was linked: operator new, exception throwing, iostreams, locales.

Usage: check_exe.py EXE ALLOWED_IMPORTS [MAP [OBJDUMP]]   (prints each check, exits 1 on failure)
"""
import re
import struct
import subprocess
import sys

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
               "ole32.dll", "comctl32.dll", "msvcrt.dll"}
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
}

# The size budget of the stripped exe with every module and its relocations in.
SIZE_LIMIT = 80 * 1024

# IMAGE_DLLCHARACTERISTICS_* bits that the exe must carry.
REQUIRED_DLL_CHARACTERISTICS = [(0x0040, "DYNAMIC_BASE"), (0x0100, "NX_COMPAT"),
                                (0x8000, "TERMINAL_SERVER_AWARE")]
IMAGE_FILE_RELOCS_STRIPPED = 0x0001

# The largest stack frame, in bytes: without stack probes, a frame must not
# step over the guard page below the stack's committed part.
FRAME_LIMIT = 3500

# Instructions that the first Pentium (no MMX) lacks, by mnemonic as objdump
# spells them (AT&T syntax, with a size suffix where it adds one): the
# Pentium Pro's conditional moves, flag-setting x87 compares and multi-byte
# nops, the system-call and cache instructions of later processors, and the
# later integer extensions. MMX and SSE code is caught by its registers; the
# instructions of theirs that name none (state saves, fences, fisttp) are
# listed here.
LATER_MNEMONICS = re.compile(
    r"^(cmov[a-z]+|fcmov[a-z]+|fcomip?|fucomip?|rdpmc|sysenter|sysexit|syscall|sysret"
    r"|fxsave|fxrstor|ldmxcsr|stmxcsr|emms|femms|fisttp[sl]?l?|[lsm]fence|clflush|movnti"
    r"|prefetch[a-z0-9]*|popcnt|lzcnt|tzcnt|movbe|crc32[bwl]?|andn|bextr|blsi|blsmsk|blsr"
    r"|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|adcx|adox|rdrand|rdseed|xgetbv|xsave[a-z]*"
    r"|xrstor[a-z]*|cmpxchg16b|endbr32|endbr64|nop[wl])$")
# Registers of MMX (%mm0..7) and SSE/AVX (%xmm, %ymm, %zmm, mask %k).
LATER_REGISTER = re.compile(r"%(mm[0-7]|[xyz]mm[0-9]+|k[0-7])\b")

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


class PE:
    def __init__(self, data):
        self.data = data
        (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, opt_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", data, pe_offset + 4)
        opt = pe_offset + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        (self.os_major, self.os_minor, _, _, self.sub_major, self.sub_minor) = struct.unpack_from(
            "<HHHHHH", data, opt + 40)
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, opt + 68)
        dirs = opt + (96 if self.magic == 0x10B else 112)
        self.dirs = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(16)]
        self.sections = []
        table = opt + opt_size
        for i in range(sections):
            name, vsize, va, rawsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((va, max(vsize, rawsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return rva - va + raw
        raise ValueError("RVA %x outside the sections" % rva)

    def cstring(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b"\0", o)].decode("ascii")

    def imports(self):
        rva, size = self.dirs[1]
        result = []
        o = self.offset(rva)
        while True:
            lookup, _, _, name, thunk = struct.unpack_from("<IIIII", self.data, o)
            if name == 0:
                break
            dll = self.cstring(name).lower()
            t = self.offset(lookup or thunk)
            while True:
                (entry,) = struct.unpack_from("<I", self.data, t)
                if entry == 0:
                    break
                if entry & 0x80000000:
                    result.append((dll, "#%d" % (entry & 0xFFFF)))
                else:
                    result.append((dll, self.cstring(entry + 2)))
                t += 4
            o += 20
        return result

    def resources(self):
        """Yields (type, name, bytes) of every resource."""
        rva, _ = self.dirs[2]
        if not rva:
            return
        base = self.offset(rva)

        def entries(at):
            _, _, _, _, named, ids = struct.unpack_from("<IIHHHH", self.data, base + at)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, base + at + 16 + 8 * i)
                yield ident, target

        for rtype, t1 in entries(0):
            for rname, t2 in entries(t1 & 0x7FFFFFFF):
                for _, t3 in entries(t2 & 0x7FFFFFFF):
                    data_rva, size, _, _ = struct.unpack_from("<IIII", self.data, base + (t3 & 0x7FFFFFFF))
                    o = self.offset(data_rva)
                    yield rtype, rname, self.data[o:o + size]


def disassemble(objdump, exe):
    """Yields (address, mnemonic, operands) of every instruction in the exe's
    code sections, as objdump decodes them."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", exe], check=True,
                             capture_output=True, text=True).stdout
    for line in listing.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t(.*)$", line)
        if not m:
            continue
        parts = m.group(2).split(None, 1)
        if not parts:
            continue
        # Prefixes (rep, lock, segment overrides) stand before the mnemonic.
        while len(parts) == 2 and parts[0] in ("rep", "repz", "repe", "repnz", "repne", "lock",
                                               "data16", "addr16", "cs", "ds", "es", "fs", "gs",
                                               "ss", "notrack", "bnd"):
            parts = parts[1].split(None, 1)
        yield int(m.group(1), 16), parts[0], parts[1].strip() if len(parts) == 2 else ""


def later_instructions(instructions):
    """Returns "mnemonic at address" for each instruction that a Pentium lacks."""
    found = []
    for address, mnemonic, operands in instructions:
        if LATER_MNEMONICS.match(mnemonic) or LATER_REGISTER.search(operands):
            found.append("%s %s at 0x%x" % (mnemonic, operands, address) if operands
                         else "%s at 0x%x" % (mnemonic, address))
    return found


def oversized_frames(instructions, limit=FRAME_LIMIT):
    """Returns "N bytes at address" for each stack allocation above the limit,
    and each one by a register's amount, whose size the code does not show."""
    found = []
    for address, mnemonic, operands in instructions:
        m = re.match(r"\$(0x[0-9a-f]+|-?[0-9]+),%[er]sp$", operands)
        if mnemonic in ("sub", "subl", "subq", "add", "addl", "addq") and m:
            value = int(m.group(1), 0)
            if value >= 1 << 31:
                value -= 1 << 32  # objdump prints a sign-extended immediate unsigned
            size = value if mnemonic.startswith("sub") else -value
            if size > limit:
                found.append("%d bytes at 0x%x" % (size, address))
        elif mnemonic in ("sub", "subl", "subq") and re.match(r"%[er][a-z0-9]+,%[er]sp$", operands):
            found.append("%s bytes at 0x%x" % (operands.split(",")[0], address))
    return found


# What would mean the runtime grew, as the map names it (demangled): (what, text).
HEAVY = [("operator new", "operator new"), ("exception throwing", "__cxa_throw"),
         ("iostreams", "std::ios_base"), ("locales", "std::locale"),
         ("member of libstdc++", "libstdc++.a("), ("member of libsupc++", "libsupc++.a(")]


def main(exe, allowed_path, map_path=None, objdump=None):
    failures.clear()
    data = open(exe, "rb").read()
    pe = PE(data)
    check(pe.machine == 0x14C and pe.magic == 0x10B, "PE32 for i386")
    room = SIZE_LIMIT - len(data)
    check(room >= 0, "%d bytes, at most %d (%s)" % (
        len(data), SIZE_LIMIT, "%d bytes of room left" % room if room >= 0 else "%d over" % -room))
    for bit, name in REQUIRED_DLL_CHARACTERISTICS:
        check(pe.dll_characteristics & bit, "%s (DllCharacteristics 0x%04x)" % (name, pe.dll_characteristics))
    reloc_rva, reloc_size = pe.dirs[5]
    check(reloc_rva != 0 and reloc_size != 0 and not pe.characteristics & IMAGE_FILE_RELOCS_STRIPPED,
          "base relocation table present (%d bytes), relocations not stripped" % reloc_size)
    check(pe.subsystem == 2, "GUI subsystem (no console window)")
    check((pe.sub_major, pe.sub_minor) == (4, 0), "subsystem version 4.0 (is %d.%d)" % (pe.sub_major, pe.sub_minor))
    check((pe.os_major, pe.os_minor) == (4, 0), "OS version 4.0 (is %d.%d)" % (pe.os_major, pe.os_minor))

    allowed = set()
    for line in open(allowed_path):
        line = line.split("#", 1)[0].strip()
        if line:
            dll, function = line.split()
            allowed.add((dll.lower(), function))
    imports = pe.imports()
    dlls = sorted({dll for dll, _ in imports})
    check(set(dlls) <= SYSTEM_DLLS, "imports only system DLLs: " + ", ".join(dlls))
    unknown = [f"{d} {f}" for d, f in imports if (d, f) not in allowed]
    check(not unknown, "every import is in the list of imports that Windows 95 and NT 4.0 have"
          + ("" if not unknown else ": not listed: " + ", ".join(unknown)))

    resources = list(pe.resources())
    check(any(t == 14 and n == 1 for t, n, _ in resources), "icon resource 1")
    manifests = [d for t, _, d in resources if t == 24]
    check(len(manifests) == 1, "one application manifest")
    manifest = manifests[0].decode("utf-8", "replace") if manifests else ""
    check(re.search(r'requestedExecutionLevel\s+level="asInvoker"', manifest) is not None,
          "manifest requests asInvoker")
    check(re.search(r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"', manifest) is not None,
          "manifest depends on Common Controls 6")
    ids = {m.lower() for m in re.findall(r'supportedOS\s+Id="([^"]+)"', manifest)}
    count = len(re.findall(r"supportedOS", manifest))
    check(ids == SUPPORTED_OS and count == 3, "supportedOS exactly Vista, 7 and 8")
    if map_path:
        linked = open(map_path, errors="replace").read()
        for what, fragment in HEAVY:
            check(fragment not in linked, "no %s linked" % what)
    if objdump:
        instructions = list(disassemble(objdump, exe))
        check(len(instructions) > 1000, "%d instructions disassembled" % len(instructions))
        later = later_instructions(instructions)
        check(not later, "only instructions of the Pentium" + ("" if not later else ": "
              + "; ".join(later[:20]) + (" and %d more" % (len(later) - 20) if len(later) > 20 else "")))
        frames = oversized_frames(instructions)
        check(not frames, "no stack frame above %d bytes" % FRAME_LIMIT + ("" if not frames else ": "
              + "; ".join(frames)))
    print("%d checks failed" % len(failures) if failures else "all static checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
