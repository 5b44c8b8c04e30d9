#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the pictures the window carries: the program icon at 16, 32 and 64 pixels and the
123 x 33 strip that invites a click to choose the foreground colour. Writes PNG files beside
this script; run it again after changing a drawing. Needs only the Python standard library.

Also draws the icon for the desktop's icon theme: at 48, 128 and 256 pixels as well, and as a
scalable SVG, into packaging/icons of the repository."""

import colorsys
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); 8-bit RGBA, no interlace."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type None
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


# A small QR-like symbol: 11 x 11 modules with three finder corners and a few data modules.
SYMBOL = [
    "11111010111",
    "10001001001",
    "10101011001",
    "10001000111",
    "11111010100",
    "00000001011",
    "11111011010",
    "10001000101",
    "10101011110",
    "10001001010",
    "11111010011",
]

NAVY = (0x00, 0x00, 0x80, 255)
DARK = (0x00, 0x00, 0x40, 255)
WHITE = (255, 255, 255, 255)
CYAN = (0x00, 0xFF, 0xFF, 255)


def icon_pixel(size):
    modules = len(SYMBOL)
    border = max(1, size // 16)  # cyan rim
    margin = max(1, size // 10)  # white quiet zone inside the rim
    inner = size - 2 * (border + margin)

    def pixel(x, y):
        if x < border or y < border or x >= size - border or y >= size - border:
            return CYAN
        ix, iy = x - border - margin, y - border - margin
        if ix < 0 or iy < 0 or ix >= inner or iy >= inner:
            return WHITE
        mx, my = ix * modules // inner, iy * modules // inner
        return DARK if SYMBOL[my][mx] == "1" else WHITE

    return pixel


def icon_svg():
    """The icon on a 64-unit grid: the rim 4 units, the quiet zone 6, each module 4 (44 / 11),
    the same proportions as the 64-pixel picture."""
    modules = len(SYMBOL)
    rim, margin, cell = 4, 6, 4
    origin = rim + margin
    dark = []
    for y, row in enumerate(SYMBOL):
        x = 0
        while x < modules:
            if row[x] == "1":
                run = x
                while run < modules and row[run] == "1":
                    run += 1
                dark.append(f"M{origin + x * cell} {origin + y * cell}h{(run - x) * cell}v{cell}"
                            f"h-{(run - x) * cell}z")
                x = run
            else:
                x += 1

    def hex_colour(colour):
        return "#%02x%02x%02x" % colour[:3]

    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64" shape-rendering="crispEdges">\n'
        f'  <rect width="64" height="64" fill="{hex_colour(CYAN)}"/>\n'
        f'  <rect x="{rim}" y="{rim}" width="{64 - 2 * rim}" height="{64 - 2 * rim}"'
        f' fill="{hex_colour(WHITE)}"/>\n'
        f'  <path fill="{hex_colour(DARK)}" d="{"".join(dark)}"/>\n'
        "</svg>\n"
    )


def colour_strip_pixel(width, height):
    def pixel(x, y):
        # A one-pixel grey frame around a spectrum: hue across, light at the top to dark below.
        if x == 0 or y == 0 or x == width - 1 or y == height - 1:
            return (0x80, 0x80, 0x80, 255)
        hue = (x - 1) / (width - 2)
        t = (y - 1) / (height - 3)
        lightness = 0.85 - 0.6 * t
        r, g, b = colorsys.hls_to_rgb(hue, lightness, 1.0)
        return (round(r * 255), round(g * 255), round(b * 255), 255)

    return pixel


def main():
    icons = os.path.join(HERE, "icons")
    os.makedirs(icons, exist_ok=True)
    for size in (16, 32, 64):
        write_png(os.path.join(icons, f"pelorim-{size}.png"), size, size, icon_pixel(size))
    write_png(os.path.join(HERE, "colour-choice.png"), 123, 33, colour_strip_pixel(123, 33))

    theme = os.path.join(HERE, os.pardir, os.pardir, os.pardir, "packaging", "icons")
    os.makedirs(theme, exist_ok=True)
    write_png(os.path.join(theme, "pelorim-48.png"), 48, 48, icon_pixel(48))
    # The large ones are the 64-pixel drawing enlarged, so that every module stays square and
    # they match the SVG drawn at their size.
    for size in (128, 256):
        small = icon_pixel(64)
        factor = size // 64
        write_png(os.path.join(theme, f"pelorim-{size}.png"), size, size,
                  lambda x, y: small(x // factor, y // factor))
    with open(os.path.join(theme, "pelorim.svg"), "w", encoding="utf-8") as out:
        out.write(icon_svg())


if __name__ == "__main__":
    main()
