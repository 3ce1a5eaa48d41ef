#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes assets/gfx/fant.gfx, the big font's shade masks, from fontb.gfx:
each mask marks the pixels next to a letter pixel (the eight neighbours,
within the glyph's own 8 x 8 cell) that are not letter pixels themselves.
Run it again after changing fontb.gfx:  tools/assetc/font_shade.py assets/gfx
"""
import sys

def frames(path):
    legend, out, lines = {}, [], open(path).read().split('\n')
    i = 0
    while i < len(lines):
        words = lines[i].split()
        i += 1
        if not words or words[0].startswith('//'):
            continue
        if words[0] == 'key':
            legend[words[1]] = int(words[2], 0)
        elif words[0] == 'frame':
            label = ' '.join(words[1:])
            rows = [[legend[c] for c in lines[i + r].rstrip()] for r in range(8)]
            i += 8
            out.append((label, rows))
    return out

def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else 'assets/gfx'
    text = ['// SPDX-License-Identifier: CC-BY-SA-4.0',
            '// The big font\'s shade masks: o marks a pixel that FontPrint2 lightens,',
            '// a one-pixel halo around each glyph of fontb.gfx.',
            '// Written by tools/assetc/font_shade.py from fontb.gfx; edit that, then rerun.',
            'size 8 8', 'key . 0', 'key o 1', '']
    for label, rows in frames(folder + '/fontb.gfx'):
        text.append('frame ' + label)
        for y in range(8):
            line = ''
            for x in range(8):
                near = any(rows[y + dy][x + dx]
                           for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                           if 0 <= y + dy < 8 and 0 <= x + dx < 8)
                line += 'o' if near and not rows[y][x] else '.'
            text.append(line)
    open(folder + '/fant.gfx', 'w').write('\n'.join(text) + '\n')

main()
