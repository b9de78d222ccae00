#!/bin/sh
# Pictures for the README: runs the demo on a virtual X screen with Wine's
# X11 driver and writes docs/confirmation.png, docs/progress.png and
# docs/final.png, each the screen around what the user saw. As root on
# Debian 12; installs Xvfb when it is missing. A picture that the run did
# not produce (no progress window yet, say) is reported and left out.
set -eu
cd "$(dirname "$0")/.."
if ! command -v Xvfb >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends xvfb >/dev/null
fi
./scripts/build.sh win64 >/dev/null

# The first display number that no X server holds.
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
prefix="$PWD/build/screenshot-prefix"
shots="$PWD/build/screenshots"
cleanup() {
    KW_WINE_GRAPHICS=x11 sh tests/wine/prefix.sh cleanup "$prefix" >/dev/null 2>&1 || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.5
done
export DISPLAY=":$display" KW_WINE_GRAPHICS=x11
sh tests/wine/prefix.sh setup "$prefix" build/win64/bin/wine_keeper.exe >/dev/null
rm -rf "$shots"
mkdir -p "$shots" docs
sample="Z:$(echo "$PWD/samples/uninstall.dat" | tr / '\\')"
sh tests/wine/wine-exec.sh "$prefix" build/win64/bin/demo_runner.exe "$sample" \
    --screenshots "Z:$(echo "$shots" | tr / '\\')" >/dev/null

# BMP to PNG with nothing but Python's standard library.
python3 - "$shots" docs <<'PY'
import os, struct, sys, zlib

def bmp_to_png(source, target):
    data = open(source, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise ValueError("not a 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = y if height < 0 else height - 1 - y
        start = offset + row * stride
        bgr = data[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    open(target, "wb").write(png)

shots, docs = sys.argv[1], sys.argv[2]
for name in ("confirmation", "progress", "final"):
    source = os.path.join(shots, name + ".bmp")
    if os.path.exists(source):
        bmp_to_png(source, os.path.join(docs, name + ".png"))
        print("wrote %s/%s.png" % (docs, name))
    else:
        print("no %s picture: the run did not show it" % name)
PY
