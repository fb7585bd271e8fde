#!/usr/bin/env python3
"""desktop_icon.py - draws the game's desktop icon: a brass coin with a yen
sign on a dark green tile, the same drawing as a scalable SVG and as PNGs.

    desktop_icon.py OUT.svg
    desktop_icon.py OUT.png SIZE

Drawn with Debian's python3-cairo in a 256-unit square that is scaled to the
asked size, so every size is the same picture (small sizes get a thicker
outline of their own: a 1-pixel line would vanish at 16 px).
"""
import math
import sys

import cairo

UNITS = 256.0  # the drawing's own square
TILE = (0.11, 0.23, 0.16)  # dark green of the tile
TILE_EDGE = (0.05, 0.12, 0.08)
BRASS_LIGHT = (0.98, 0.86, 0.47)
BRASS_DARK = (0.70, 0.49, 0.13)
INK = (0.27, 0.16, 0.03)  # the yen sign and the coin's rim


def rounded_square(cr, x, y, side, radius):
    cr.new_sub_path()
    cr.arc(x + side - radius, y + radius, radius, -math.pi / 2, 0)
    cr.arc(x + side - radius, y + side - radius, radius, 0, math.pi / 2)
    cr.arc(x + radius, y + side - radius, radius, math.pi / 2, math.pi)
    cr.arc(x + radius, y + radius, radius, math.pi, 3 * math.pi / 2)
    cr.close_path()


def draw(cr, pixels):
    """Draws the icon into the UNITS square; `pixels` is the output size."""
    line_boost = max(1.0, 32.0 / pixels)  # thicker strokes where pixels are few
    # The tile.
    rounded_square(cr, 8, 8, 240, 44)
    cr.set_source_rgb(*TILE)
    cr.fill_preserve()
    cr.set_source_rgb(*TILE_EDGE)
    cr.set_line_width(6 * line_boost)
    cr.stroke()
    # The coin, lit from the top left.
    gradient = cairo.RadialGradient(100, 96, 10, 128, 128, 100)
    gradient.add_color_stop_rgb(0, *BRASS_LIGHT)
    gradient.add_color_stop_rgb(1, *BRASS_DARK)
    cr.arc(128, 128, 92, 0, 2 * math.pi)
    cr.set_source(gradient)
    cr.fill_preserve()
    cr.set_source_rgb(*INK)
    cr.set_line_width(7 * line_boost)
    cr.stroke()
    cr.arc(128, 128, 76, 0, 2 * math.pi)
    cr.set_line_width(3 * line_boost)
    cr.stroke()
    # The yen sign: a V on a stem, two bars.
    cr.set_line_width(16 * min(line_boost, 1.5))
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.move_to(92, 74)
    cr.line_to(128, 128)
    cr.line_to(164, 74)
    cr.move_to(128, 128)
    cr.line_to(128, 186)
    cr.move_to(98, 138)
    cr.line_to(158, 138)
    cr.move_to(98, 164)
    cr.line_to(158, 164)
    cr.stroke()


def main(argv):
    if len(argv) == 2 and argv[1].endswith(".svg"):
        surface = cairo.SVGSurface(argv[1], UNITS, UNITS)
        draw(cairo.Context(surface), UNITS)
        surface.finish()
        return 0
    if len(argv) == 3 and argv[1].endswith(".png"):
        size = int(argv[2])
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
        cr = cairo.Context(surface)
        cr.scale(size / UNITS, size / UNITS)
        draw(cr, size)
        surface.write_to_png(argv[1])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
