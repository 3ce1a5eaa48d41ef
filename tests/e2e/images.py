# SPDX-License-Identifier: GPL-3.0-or-later
"""Pictures for the end-to-end suite: window dumps (xwd), PNG in and out,
and the comparison of a window with the headless rendering of a moment.

Pictures are kept as (width, height, rgb) with rgb a bytes object of
width * height * 3 bytes, row-major."""
import struct
import zlib


class Picture:
    def __init__(self, width, height, rgb):
        if len(rgb) != width * height * 3:
            raise ValueError("picture of %dx%d with %d bytes" % (width, height, len(rgb)))
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x0, y0, w, h):
        rows = [self.rgb[((y0 + y) * self.width + x0) * 3:((y0 + y) * self.width + x0 + w) * 3]
                for y in range(h)]
        return Picture(w, h, b"".join(rows))


def paste(pic, part, x0, y0):
    """A copy of pic with the picture `part` over it at (x0, y0)."""
    rgb = bytearray(pic.rgb)
    n = part.width * 3
    for y in range(part.height):
        i = ((y0 + y) * pic.width + x0) * 3
        rgb[i:i + n] = part.rgb[y * n:(y + 1) * n]
    return Picture(pic.width, pic.height, rgb)


# --- xwd ------------------------------------------------------------------

def read_xwd(data):
    """A ZPixmap dump of a TrueColor window, as `xwd -silent` writes it."""
    if len(data) < 100:
        raise ValueError("xwd dump too short (%d bytes)" % len(data))
    h = struct.unpack(">25I", data[:100])
    (header_size, version, fmt, depth, width, height, _xoff, byte_order, _unit, _bit_order,
     _pad, bpp, bytes_per_line, visual_class, rmask, gmask, bmask, _bits_rgb, _cmap_entries,
     ncolors) = h[:20]
    if version != 7 or fmt != 2:
        raise ValueError("xwd dump: version %d format %d, want 7 and ZPixmap" % (version, fmt))
    if visual_class not in (4, 5) or bpp not in (24, 32):
        raise ValueError("xwd dump: visual class %d, %d bits a pixel" % (visual_class, bpp))
    start = header_size + ncolors * 12
    need = start + bytes_per_line * height
    if len(data) < need:
        raise ValueError("xwd dump cut short: %d of %d bytes" % (len(data), need))

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s
    rs, gs, bs = shift(rmask), shift(gmask), shift(bmask)
    step = bpp // 8
    out = bytearray(width * height * 3)
    unpack = "<I" if byte_order == 0 else ">I"
    o = 0
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if step == 4 and byte_order == 0 and (rmask, gmask, bmask) == (0xFF0000, 0xFF00, 0xFF):
            # The common case, BGRX in memory: reorder by slicing, fast.
            out[o:o + width * 3:3] = row[2::4]
            out[o + 1:o + width * 3:3] = row[1::4]
            out[o + 2:o + width * 3:3] = row[0::4]
            o += width * 3
            continue
        for x in range(width):
            if step == 4:
                v = struct.unpack_from(unpack, row, x * 4)[0]
            else:
                b = row[x * 3:x * 3 + 3]
                v = b[0] | b[1] << 8 | b[2] << 16 if byte_order == 0 else b[2] | b[1] << 8 | b[0] << 16
            out[o] = (v & rmask) >> rs
            out[o + 1] = (v & gmask) >> gs
            out[o + 2] = (v & bmask) >> bs
            o += 3
    return Picture(width, height, out)


# --- PNG ------------------------------------------------------------------

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """An 8-bit, non-interlaced PNG (palette, grey, RGB or RGBA).
    Returns (picture, indices, palette): indices and palette (a list of
    (r, g, b) of 0-255) only for a palette image, else None."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, idat, plte = 8, [], None
    width = height = ctype = None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, ctype, _c, _f, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0:
                raise ValueError("%s: depth %d interlace %d not read here" % (path, depth, interlace))
        elif kind == b"PLTE":
            plte = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif ft == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 255
        rows.append(bytes(line))
        prev = line
    flat = b"".join(rows)
    if ctype == 3:
        rgb = bytearray()
        for v in flat:
            rgb.extend(plte[v])
        return Picture(width, height, rgb), flat, plte
    if ctype == 2:
        return Picture(width, height, flat), None, None
    if ctype == 0:
        return Picture(width, height, bytes(v for v in flat for _ in range(3))), None, None
    out = bytearray()
    for i in range(0, len(flat), channels):
        out.extend(flat[i:i + 3] if channels == 4 else flat[i:i + 1] * 3)
    return Picture(width, height, out), None, None


def write_png(path, pic):
    """An RGB PNG, filter 0 on every row."""
    stride = pic.width * 3
    raw = b"".join(b"\0" + pic.rgb[y * stride:(y + 1) * stride] for y in range(pic.height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", pic.width, pic.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


# --- the window against the headless rendering ------------------------------

def unmagnify(pic, factor, width, height):
    """Undo a whole-factor nearest-neighbour magnification: one pixel for
    every factor x factor block. Returns the picture and the number of game
    rows whose blocks are not all of one colour (a magnification gone wrong,
    or a dump taken while the window was being drawn)."""
    k = factor
    stride = pic.width * 3
    out = bytearray(width * height * 3)
    mixed = 0
    for y in range(height):
        top = pic.rgb[y * k * stride:y * k * stride + width * k * 3]
        line = bytearray(width * 3)
        for ch in range(3):
            line[ch::3] = top[ch::k * 3]
        out[y * width * 3:(y + 1) * width * 3] = line
        ok = all(top[(i * 3 + ch)::k * 3] == top[ch::k * 3] for i in range(1, k) for ch in range(3))
        for r in range(1, k):
            if pic.rgb[(y * k + r) * stride:(y * k + r) * stride + width * k * 3] != top:
                ok = False
        if not ok:
            mixed += 1
    return Picture(width, height, out), mixed


def differences(a, b, mask=None):
    """Pixels where a and b differ, skipping those for which mask(x, y) is
    true. Returns a list of (x, y)."""
    if (a.width, a.height) != (b.width, b.height):
        raise ValueError("pictures of %dx%d and %dx%d" % (a.width, a.height, b.width, b.height))
    out = []
    w = a.width
    ra, rb = a.rgb, b.rgb
    for y in range(a.height):
        row_a, row_b = ra[y * w * 3:(y + 1) * w * 3], rb[y * w * 3:(y + 1) * w * 3]
        if row_a == row_b:
            continue
        for x in range(w):
            if row_a[x * 3:x * 3 + 3] != row_b[x * 3:x * 3 + 3] and not (mask and mask(x, y)):
                out.append((x, y))
    return out


def difference_picture(a, b, diffs, mask=None):
    """The window picture dimmed, differing pixels in full red, masked
    pixels in dark blue."""
    out = bytearray(x // 4 for x in a.rgb)
    if mask:
        for y in range(a.height):
            for x in range(a.width):
                if mask(x, y):
                    i = (y * a.width + x) * 3
                    out[i:i + 3] = b"\x00\x00\x60"
    for x, y in diffs:
        i = (y * a.width + x) * 3
        out[i:i + 3] = b"\xff\x00\x00"
    return Picture(a.width, a.height, out)
