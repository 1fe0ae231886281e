#!/usr/bin/env python3
"""Compares pairs of screenshots (8-bit RGB/RGBA PNG, as --shot writes them): for each pair, the
largest difference of one channel and the share of pixels with a channel more than TOL apart.

    bench/compare_pictures.py [--tol 2] OLD.png NEW.png [OLD2.png NEW2.png ...]
Exits 1 when a pair has more than 0.5 % of its pixels beyond the tolerance."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"{path}: unsupported PNG"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def compare(a_path, b_path, tol):
    wa, ha, ca, ra = read_png(a_path)
    wb, hb, cb, rb = read_png(b_path)
    assert (wa, ha) == (wb, hb), "sizes differ"
    worst, beyond = 0, 0
    for y in range(ha):
        la, lb = ra[y], rb[y]
        for x in range(wa):
            d = max(abs(la[x * ca + k] - lb[x * cb + k]) for k in range(3))
            worst = max(worst, d)
            beyond += d > tol
    return worst, beyond / (wa * ha)


def main(argv):
    tol = 2
    if argv[:1] == ["--tol"]:
        tol, argv = int(argv[1]), argv[2:]
    failed = False
    for a, b in zip(argv[0::2], argv[1::2]):
        worst, share = compare(a, b, tol)
        failed |= share > 0.005
        print(f"{b}: max {worst} levels, {100 * share:.3f} % of pixels beyond {tol}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
