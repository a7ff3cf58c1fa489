#!/usr/bin/env python3
"""Reads an X window dump (xwd's output of a TrueColor window) for the tests
that drive the program on a display: the colour of pixels, and the dump as
a PNG for the test log.

  xwd_image.py DUMP pixel X Y      prints "R G B" of the pixel
  xwd_image.py DUMP png OUT        writes the dump as a PNG
  xwd_image.py DUMP find X Y0 Y1 R G B [TOLERANCE]
                                   prints the first y in Y0..Y1 at column X
                                   whose colour is within the tolerance of
                                   R G B (each channel), or -1
  xwd_image.py DUMP block X0 Y0 X1 Y1 R G B [TOLERANCE]
                                   prints "x y" of the first 3 by 3 block of
                                   that colour inside the rectangle, or -1
                                   (a filled shape, not a line of text)
  xwd_image.py DUMP digest X0 Y0 X1 Y1
                                   prints a digest of the pixels inside the
                                   rectangle (to tell when a part of a
                                   window has changed)
"""
import struct
import sys
import zlib

HEADER_FIELDS = 25


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">%dI" % HEADER_FIELDS, data[: 4 * HEADER_FIELDS])
    header_size, _, _, _, width, height, _, byte_order = fields[:8]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    start = header_size + 12 * ncolors
    if bits_per_pixel not in (24, 32):
        raise SystemExit("xwd_image.py: %d bits per pixel are not read" % bits_per_pixel)
    return {
        "data": data[start:],
        "width": width,
        "height": height,
        "bpp": bits_per_pixel // 8,
        "bpl": bytes_per_line,
        "little": byte_order == 0,
        "masks": (red_mask, green_mask, blue_mask),
    }


def shift_of(mask):
    s = 0
    while mask and not mask & 1:
        mask >>= 1
        s += 1
    return s


def pixel(image, x, y):
    o = y * image["bpl"] + x * image["bpp"]
    raw = image["data"][o : o + image["bpp"]]
    value = int.from_bytes(raw, "little" if image["little"] else "big")
    return tuple((value & m) >> shift_of(m) for m in image["masks"])


def close(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def rgb_row(image, y):
    """One row as R G B bytes: sliced at once in the usual layouts."""
    o, n = y * image["bpl"], image["bpp"]
    if n in (3, 4) and image["little"] and image["masks"] == (0xFF0000, 0xFF00, 0xFF):
        raw = image["data"][o : o + n * image["width"]]
        row = bytearray(3 * image["width"])
        row[0::3], row[1::3], row[2::3] = raw[2::n], raw[1::n], raw[0::n]
        return bytes(row)
    return b"".join(bytes(pixel(image, x, y)) for x in range(image["width"]))


def png(image, out):
    rows = [b"\x00" + rgb_row(image, y) for y in range(image["height"])]

    def chunk(kind, body):
        c = kind + body
        return struct.pack(">I", len(body)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", image["width"], image["height"], 8, 2, 0, 0, 0)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows))) +
                chunk(b"IEND", b""))


def main(argv):
    image = read(argv[1])
    what = argv[2]
    if what == "pixel":
        print("%d %d %d" % pixel(image, int(argv[3]), int(argv[4])))
    elif what == "png":
        png(image, argv[3])
    elif what == "find":
        x, y0, y1 = int(argv[3]), int(argv[4]), int(argv[5])
        want = tuple(int(v) for v in argv[6:9])
        tolerance = int(argv[9]) if len(argv) > 9 else 2
        for y in range(max(0, y0), min(y1, image["height"] - 1) + 1):
            if close(pixel(image, x, y), want, tolerance):
                print(y)
                return 0
        print(-1)
    elif what == "block":
        x0, y0, x1, y1 = (int(v) for v in argv[3:7])
        want = tuple(int(v) for v in argv[7:10])
        tolerance = int(argv[10]) if len(argv) > 10 else 2
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(x1, image["width"] - 3), min(y1, image["height"] - 3)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if all(close(pixel(image, x + i, y + j), want, tolerance) for i in range(3) for j in range(3)):
                    print("%d %d" % (x, y))
                    return 0
        print(-1)
    elif what == "digest":
        x0, y0, x1, y1 = (int(v) for v in argv[3:7])
        x1, y1 = min(x1, image["width"] - 1), min(y1, image["height"] - 1)
        seen = zlib.crc32(b"")
        for y in range(max(0, y0), y1 + 1):
            o = y * image["bpl"]
            seen = zlib.crc32(image["data"][o + max(0, x0) * image["bpp"] : o + (x1 + 1) * image["bpp"]], seen)
        print("%08x" % seen)
    else:
        raise SystemExit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
