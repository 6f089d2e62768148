#!/usr/bin/env python3
"""xwd_to_png.py <in.xwd> <out.png> [x y width height]: a 24- or 32-bit
ZPixmap XWD screen dump (what Xvfb -fbdir keeps) as an RGB PNG, with nothing
beyond the standard library; with a rectangle, only that part of the screen
(a window)."""
import struct
import sys
import zlib


def main(source, target, area=None):
    data = open(source, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, _format, _depth, width, height = fields[:6]
    left = top = 0
    if area:
        left, top = max(0, min(area[0], width - 1)), max(0, min(area[1], height - 1))
        width, height = min(area[2], width - left), min(area[3], height - top)
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit("xwd_to_png: %d bits per pixel is not handled" % bits_per_pixel)
    step = bits_per_pixel // 8
    start = header_size + ncolors * 12
    rows = []
    for y in range(top, top + height):
        begin = start + y * bytes_per_line + left * step
        line = data[begin:begin + width * step]
        out = bytearray(width * 3)
        for x in range(width):
            p = line[x * step:x * step + step]
            b, g, r = (p[0], p[1], p[2]) if byte_order == 0 else (p[-1], p[-2], p[-3])
            out[x * 3:x * 3 + 3] = bytes((r, g, b))
        rows.append(b"\0" + bytes(out))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    open(target, "wb").write(png)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], [int(v) for v in sys.argv[3:7]] if len(sys.argv) >= 7 else None)
