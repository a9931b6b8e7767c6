#!/usr/bin/env python3
"""Builds the installer's .ico from its text picture (resources/installer_icon.txt).

Each picture becomes one 16-colour (4 bits per pixel) image with an AND mask
for the transparent pixels, as the icon format for such images lays them out:
ICONDIR, one ICONDIRENTRY per image, then per image a BITMAPINFOHEADER whose
height counts both masks, the 16-entry palette, the colour rows and the mask
rows, bottom row first, each row padded to 4 bytes.
"""
import struct
import sys

PALETTE = [  # (red, green, blue) in the standard order of the 16 colours
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
COLOURS = {'k': 0, 'r': 9, 'g': 2, 'n': 4, 'd': 8, 's': 7, 'G': 10,
           'y': 11, 'b': 12, 'c': 14, 'w': 15}
TRANSPARENT = '.'


def read_pictures(path):
    pictures = []
    with open(path, encoding='ascii') as source:
        for line in source:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            if line.startswith('size '):
                pictures.append((int(line.split()[1]), []))
                continue
            pictures[-1][1].append(line)
    for size, rows in pictures:
        if len(rows) != size or any(len(row) != size for row in rows):
            sys.exit(f'{path}: the {size}x{size} picture is not {size} rows of {size} pixels')
        for row in rows:
            for pixel in row:
                if pixel != TRANSPARENT and pixel not in COLOURS:
                    sys.exit(f'{path}: unknown colour {pixel!r}')
    return pictures


def padded(row):
    return row + b'\0' * (-len(row) % 4)


def image_bytes(size, rows):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    colour_rows = []
    mask_rows = []
    for row in reversed(rows):
        indices = [COLOURS.get(pixel, 0) for pixel in row]
        colour_rows.append(padded(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))))
        mask = bytearray((size + 7) // 8)
        for x, pixel in enumerate(row):
            if pixel == TRANSPARENT:
                mask[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(padded(bytes(mask)))
    return header + palette + b''.join(colour_rows) + b''.join(mask_rows)


def main():
    source, target = sys.argv[1], sys.argv[2]
    images = [(size, image_bytes(size, rows)) for size, rows in read_pictures(source)]
    offset = 6 + 16 * len(images)
    directory = struct.pack('<HHH', 0, 1, len(images))
    for size, data in images:
        directory += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(target, 'wb') as out:
        out.write(directory + b''.join(data for _, data in images))


if __name__ == '__main__':
    main()
