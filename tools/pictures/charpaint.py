"""Character painter for brassfern's people pictures.

One parameterised painter draws every person of the game in the same flat,
outlined, softly shaded style: a `Look` describes a person (face shape, skin,
hair style and colour, clothes, accessories, prop) and the functions below
paint it as a bust portrait with one of four expressions, or as a small
big-headed walker for the town.  Everything is drawn with cairo; nothing is
random except patterns seeded from the character's key, so output is stable.

Coordinates: the head is drawn in "head units" around the head centre (face
half-width about 88, forehead at -105, chin near +110, y down).  The body of a
portrait is drawn in picture pixels around the neck base.
"""

import math
import random
import zlib
from dataclasses import dataclass, field

import cairo

# --- colours -----------------------------------------------------------------

INK = (0.16, 0.10, 0.12)          # darkest outline colour
TEAR_BLUE = (0.45, 0.72, 0.98)
SWEAT_BLUE = (0.62, 0.84, 1.00)
FEAR_TINT = (0.35, 0.40, 0.85)
BLUSH = (1.00, 0.45, 0.50)
WHITE = (1.0, 1.0, 1.0)
MOUTH_DARK = (0.45, 0.10, 0.14)
TONGUE = (0.95, 0.45, 0.50)


def rgb(hex_text):
    """'#rrggbb' -> (r, g, b) floats."""
    h = hex_text.lstrip('#')
    if len(h) == 3:
        h = ''.join(ch * 2 for ch in h)
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    """Linear blend of two colours, t = 0 gives a."""
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(3))


def darker(c, t=0.25):
    return mix(c, (0, 0, 0), t)


def lighter(c, t=0.25):
    return mix(c, (1, 1, 1), t)


def outline_of(c):
    """Outline colour that belongs to a fill: a deep, slightly warm shade of it."""
    return mix(darker(c, 0.55), INK, 0.45)


# --- the look of a person ----------------------------------------------------

FACES = {
    # half-width, jaw corner x, jaw corner y, chin y, chin half-width
    'oval':   (86, 64, 72, 112, 18),
    'round':  (90, 78, 70, 108, 30),
    'square': (90, 82, 82, 112, 42),
    'long':   (80, 64, 88, 124, 22),
    'chubby': (98, 94, 80, 114, 48),
    'slim':   (84, 58, 74, 108, 10),
    'aged':   (86, 72, 84, 116, 30),
}


@dataclass
class Look:
    """Everything the painter needs to know about one person."""
    key: str
    fem: bool = False
    face: str = 'oval'
    skin: str = '#f6d2b3'
    hair: str = 'side_part'
    hair_col: str = '#2a2220'
    eyes: str = 'm'              # m, f, narrow, round, tired, sly
    iris: str = '#4a3228'
    brows: str = 'normal'        # normal, thick, thin, worried, angry
    mouth: str = 'flat'          # resting mouth: flat, smile, smirk, grin, lips, pout, frown
    lips: str = '#d85a6a'
    clothes: str = 'suit'
    cloth: str = '#555a66'       # main clothes colour
    cloth2: str = '#f4f4f4'      # shirt / second colour
    tie: str = '#7a2c2c'
    pants: str = '#3a3d48'
    shoes: str = '#3b2a22'
    acc: tuple = ()              # accessory names, see draw_accessories
    hat: str = ''
    hat_col: str = '#ffffff'
    prop: str = ''
    age: int = 30                # wrinkles above 45
    blush: bool = False
    extra: dict = field(default_factory=dict)

    def c(self, name):
        return rgb(getattr(self, name))


# --- small drawing helpers -----------------------------------------------------

def paint(ctx, fill, lw, line=None, shade=True, keep=False):
    """Fill the current path with a soft top-left light and stroke its outline."""
    x0, y0, x1, y1 = ctx.fill_extents()
    if shade and x1 > x0:
        g = cairo.LinearGradient(x0, y0, x1 * 0.3 + x0 * 0.7, y1)
        g.add_color_stop_rgb(0, *lighter(fill, 0.12))
        g.add_color_stop_rgb(0.55, *fill)
        g.add_color_stop_rgb(1, *darker(fill, 0.10))
        ctx.set_source(g)
    else:
        ctx.set_source_rgb(*fill)
    ctx.fill_preserve()
    if lw > 0:
        ctx.set_source_rgb(*(line or outline_of(fill)))
        ctx.set_line_width(lw)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke_preserve()
    if not keep:
        ctx.new_path()


def stroke(ctx, col, lw, alpha=1.0):
    ctx.set_source_rgba(*col, alpha)
    ctx.set_line_width(lw)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def ellipse(ctx, x, y, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def poly(ctx, pts, close=True):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def smooth(ctx, pts, close=True):
    """Catmull-Rom style smooth curve through points."""
    n = len(pts)
    if close:
        seq = pts
    else:
        seq = [pts[0]] + pts + [pts[-1]]
    ctx.move_to(*pts[0])
    rng = range(n) if close else range(1, n)
    for i in rng:
        if close:
            p0, p1, p2, p3 = seq[i - 1], seq[i], seq[(i + 1) % n], seq[(i + 2) % n]
        else:
            p0, p1, p2, p3 = seq[i - 1], seq[i], seq[i + 1], seq[i + 2]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        ctx.curve_to(*c1, *c2, *p2)
    if close:
        ctx.close_path()


def drop(ctx, x, y, r, col, lw, alpha=1.0):
    """A water drop (tear or sweat) whose tip points up."""
    ctx.move_to(x, y - r * 2.2)
    ctx.curve_to(x + r * 0.4, y - r * 1.2, x + r, y - r * 0.5, x + r, y)
    ctx.arc(x, y, r, 0, math.pi)
    ctx.curve_to(x - r, y - r * 0.5, x - r * 0.4, y - r * 1.2, x, y - r * 2.2)
    ctx.close_path()
    ctx.push_group()
    paint(ctx, col, lw, line=darker(col, 0.45), shade=False)
    ellipse(ctx, x - r * 0.35, y - r * 0.2, r * 0.22, r * 0.35)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(alpha)


def seeded(key, salt=''):
    return random.Random(zlib.crc32((key + salt).encode()))


# --- the head -------------------------------------------------------------------

def face_path(ctx, look):
    w, jx, jy, cy, cw = FACES[look.face]
    k = 0.5523
    ctx.move_to(-w, 0)
    ctx.curve_to(-w, -105 * k * 1.9, -w * k, -108, 0, -108)
    ctx.curve_to(w * k, -108, w, -105 * k * 1.9, w, 0)
    ctx.curve_to(w, jy * 0.55, jx + (w - jx) * 0.35, jy - 8, jx, jy)
    ctx.curve_to(jx - 12, jy + (cy - jy) * 0.6, cw + 10, cy, 0, cy)
    ctx.curve_to(-cw - 10, cy, -jx + 12, jy + (cy - jy) * 0.6, -jx, jy)
    ctx.curve_to(-jx - (w - jx) * 0.35, jy - 8, -w, jy * 0.55, -w, 0)
    ctx.close_path()


def face_width(look):
    return FACES[look.face][0]


def draw_ears(ctx, look, lw):
    w = face_width(look)
    skin = look.c('skin')
    for s in (-1, 1):
        ellipse(ctx, s * (w - 4), 14, 15, 22)
        paint(ctx, skin, lw)
        ctx.move_to(s * (w + 2), 4)
        ctx.curve_to(s * (w + 8), 12, s * (w + 6), 24, s * (w - 2), 28)
        stroke(ctx, darker(skin, 0.3), lw * 0.6)


def draw_face(ctx, look, lw, expr, chibi=False):
    skin = look.c('skin')
    if expr == 'fear':
        skin = mix(skin, (0.85, 0.88, 0.95), 0.25)
    face_path(ctx, look)
    paint(ctx, skin, lw, line=outline_of(look.c('skin')))
    # soft cel shadow on the far cheek and under the hair line
    ctx.save()
    face_path(ctx, look)
    ctx.clip()
    w = face_width(look)
    ellipse(ctx, w * 1.15, 30, w * 0.55, 150)
    ctx.set_source_rgba(*darker(skin, 0.35), 0.18)
    ctx.fill()
    if ('stubble' in look.acc) and not chibi:
        ellipse(ctx, 0, 104, w * 0.9, 50)
        ctx.set_source_rgba(0.35, 0.40, 0.50, 0.10)
        ctx.fill()
        rng = seeded(look.key, 'stubble')
        for _ in range(70):
            x, y = rng.uniform(-w * 0.8, w * 0.8), rng.uniform(64, 118)
            if (x / (w * 0.9)) ** 2 + ((y - 104) / 50.0) ** 2 < 1:
                ctx.arc(x, y, 1.2, 0, 2 * math.pi)
                ctx.set_source_rgba(0.25, 0.25, 0.30, 0.45)
                ctx.fill()
    if 'blue_jaw' in look.acc and not chibi:
        ellipse(ctx, 0, 100, w * 0.9, 52)
        ctx.set_source_rgba(0.30, 0.45, 0.70, 0.22)
        ctx.fill()
    ctx.restore()
    if look.age >= 45:
        # nasolabial lines and under-eye creases
        col = darker(skin, 0.28)
        for s in (-1, 1):
            ctx.move_to(s * 30, 52)
            ctx.curve_to(s * 42, 66, s * 44, 78, s * 40, 88)
            stroke(ctx, col, lw * 0.5)
            ctx.move_to(s * 26, 32)
            ctx.curve_to(s * 36, 36, s * 46, 36, s * 54, 30)
            stroke(ctx, col, lw * 0.4)


def eye_positions(look):
    return [(-38, 10, -1), (38, 10, 1)]


def draw_brows(ctx, look, lw, expr, fx):
    col = darker(look.c('hair_col'), 0.2)
    if look.hair_col.lower() in ('#f0e6c8', '#e8d27a', '#fff3c4'):
        col = darker(look.c('hair_col'), 0.45)
    thick = {'thick': 1.9, 'thin': 0.8, 'normal': 1.25, 'worried': 1.2, 'angry': 1.8}[look.brows]
    if look.fem:
        thick *= 0.8
    base = look.brows
    for ex, ey, s in eye_positions(look):
        x = ex + fx
        y = ey - 30
        inner, outer = 0, 0          # vertical offsets of the inner and outer ends
        arch = -5
        if base == 'worried':
            inner, outer = -8, 4
        if base == 'angry':
            inner, outer = 8, -6
        if expr == 'happy':
            inner, outer, arch = inner - 6, outer - 2, -9
        elif expr == 'sad':
            inner, outer, arch = -14, 6, -2
        elif expr == 'fear':
            inner, outer, arch = -20, -2, -4
            y -= 6
        xi, xo = x - s * 17, x + s * 19
        ctx.move_to(xi, y + inner)
        if expr == 'fear':
            ctx.curve_to(xi + s * 8, y + inner - 6, xo - s * 10, y + outer + 6, xo, y + outer)
        else:
            ctx.curve_to(xi + s * 10, y + inner + arch, xo - s * 10, y + outer + arch, xo, y + outer)
        stroke(ctx, col, lw * 1.6 * thick)


def draw_eye_open(ctx, look, lw, x, y, s, scale=1.0, wide=False, lid=0.0, look_down=0.0, sparkle=True):
    """One open eye; lid = fraction of the eye covered from above."""
    fem = look.fem
    rx = (15 if fem else 13) * scale
    ry = (14 if fem else 10.5) * scale
    if look.eyes == 'round':
        rx, ry = 14 * scale, 13 * scale
    if look.eyes in ('narrow', 'sly') and not wide:
        ry *= 0.55
    if wide:
        rx *= 1.12
        ry *= 1.35
    ctx.save()
    ellipse(ctx, x, y, rx, ry)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill_preserve()
    ctx.clip()
    iris = look.c('iris')
    ir = (10.5 if fem else 7.5) * scale
    if wide:
        ir = 4.5 * scale
    ix, iy = x + s * 0.5, y + look_down * ry * 0.5 + (1 if fem else 0)
    if wide:
        ellipse(ctx, ix, iy, ir, ir)
        ctx.set_source_rgb(*darker(iris, 0.5))
        ctx.fill()
    else:
        g = cairo.LinearGradient(0, iy - ir, 0, iy + ir)
        g.add_color_stop_rgb(0, *darker(iris, 0.45))
        g.add_color_stop_rgb(1, *lighter(iris, 0.25))
        ellipse(ctx, ix, iy, ir, ir * 1.08)
        ctx.set_source(g)
        ctx.fill()
        ellipse(ctx, ix, iy, ir * 0.5, ir * 0.55)
        ctx.set_source_rgb(*INK)
        ctx.fill()
        if sparkle:
            ellipse(ctx, ix - ir * 0.35, iy - ir * 0.4, ir * 0.32, ir * 0.32)
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()
    if lid > 0:
        skin = look.c('skin')
        ctx.rectangle(x - rx - 2, y - ry - 2, 2 * rx + 4, (2 * ry + 2) * lid)
        ctx.set_source_rgb(*darker(skin, 0.08))
        ctx.fill()
    ctx.restore()
    # upper lid line
    top = y - ry + (2 * ry) * lid
    ctx.move_to(x - rx - 1, y + (-ry * 0.2 if lid == 0 else (top - y) + 2))
    ctx.curve_to(x - rx * 0.5, top - 2, x + rx * 0.5, top - 2, x + rx + 1, y + (-ry * 0.2 if lid == 0 else (top - y) + 2))
    stroke(ctx, INK, lw * (1.7 if fem else 1.3))
    if fem and not wide:
        # lash flick at the outer corner
        ctx.move_to(x + s * (rx + 1), y - ry * 0.2 + (2 * ry) * lid * 0.8)
        ctx.line_to(x + s * (rx + 7), y - ry * 0.55 + (2 * ry) * lid * 0.8)
        stroke(ctx, INK, lw * 1.2)
    # lower line
    ctx.move_to(x - rx * 0.6, y + ry * 0.95)
    ctx.curve_to(x - rx * 0.2, y + ry * 1.08, x + rx * 0.2, y + ry * 1.08, x + rx * 0.6, y + ry * 0.95)
    stroke(ctx, darker(look.c('skin'), 0.45), lw * 0.6)


def draw_eyes(ctx, look, lw, expr, fx, chibi=False):
    sc = 1.55 if chibi else 1.0
    for ex, ey, s in eye_positions(look):
        x = ex * (0.95 if chibi else 1.0) + fx
        y = ey + (4 if chibi else 0)
        if expr == 'happy':
            r = (14 if look.fem else 12) * sc
            ctx.move_to(x - r, y + 4)
            ctx.curve_to(x - r * 0.6, y - r * 0.9, x + r * 0.6, y - r * 0.9, x + r, y + 4)
            stroke(ctx, INK, lw * (1.9 if look.fem else 1.6))
            if look.fem:
                ctx.move_to(x + s * r, y + 3)
                ctx.line_to(x + s * (r + 6), y - 2)
                stroke(ctx, INK, lw * 1.2)
        elif expr == 'sad':
            draw_eye_open(ctx, look, lw, x, y + 2, s, sc, lid=0.38, look_down=0.7)
        elif expr == 'fear':
            draw_eye_open(ctx, look, lw, x, y - 2, s, sc, wide=True)
        else:
            if look.eyes == 'tired':
                draw_eye_open(ctx, look, lw, x, y, s, sc, lid=0.25)
            elif look.eyes == 'sly':
                draw_eye_open(ctx, look, lw, x, y, s, sc, lid=0.2)
            else:
                draw_eye_open(ctx, look, lw, x, y, s, sc)
        if look.eyes == 'tired' and expr != 'happy' and not chibi:
            ctx.move_to(x - 10, y + 18)
            ctx.curve_to(x - 4, y + 22, x + 4, y + 22, x + 10, y + 18)
            stroke(ctx, darker(look.c('skin'), 0.35), lw * 0.6)
        if 'eyeshadow' in look.acc and expr not in ('happy',) and not chibi:
            ellipse(ctx, x, y - 12, 18, 7)
            ctx.set_source_rgba(*rgb(look.extra.get('shadow_col', '#b06ab0')), 0.35)
            ctx.fill()


def draw_nose(ctx, look, lw, fx):
    col = darker(look.c('skin'), 0.32)
    big = look.extra.get('nose', 1.0)
    ctx.move_to(fx + 2, 30)
    ctx.curve_to(fx + 6 * big, 42, fx + 8 * big, 48, fx + 1, 50)
    stroke(ctx, col, lw * 0.8)


def mouth_shape_open(ctx, x, y, w, h):
    ctx.move_to(x - w, y)
    ctx.curve_to(x - w * 0.6, y - 2, x + w * 0.6, y - 2, x + w, y)
    ctx.curve_to(x + w * 0.8, y + h, x - w * 0.8, y + h, x - w, y)
    ctx.close_path()


def draw_mouth(ctx, look, lw, expr, fx, chibi=False):
    y = 76 if not chibi else 72
    x = fx
    lipcol = look.c('lips') if look.fem or 'lipstick' in look.acc else MOUTH_DARK
    if expr == 'happy':
        w, h = (26, 24) if not chibi else (22, 22)
        mouth_shape_open(ctx, x, y - 4, w, h)
        paint(ctx, MOUTH_DARK, lw, line=INK, shade=False, keep=True)
        ctx.save()
        ctx.clip()
        ellipse(ctx, x, y + h * 0.85, w * 0.6, h * 0.45)
        ctx.set_source_rgb(*TONGUE)
        ctx.fill()
        ctx.rectangle(x - w, y - 8, 2 * w, 8)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        ctx.restore()
        ctx.new_path()
    elif expr == 'sad':
        ctx.move_to(x - 16, y + 8)
        ctx.curve_to(x - 8, y - 4, x + 8, y - 4, x + 16, y + 8)
        stroke(ctx, INK, lw * 1.3)
        ctx.move_to(x - 6, y + 14)
        ctx.line_to(x + 6, y + 14)
        stroke(ctx, darker(look.c('skin'), 0.3), lw * 0.5)
    elif expr == 'fear':
        w, h = 20, 26
        ellipse(ctx, x, y + 4, w, h * 0.55)
        paint(ctx, MOUTH_DARK, lw, line=INK, shade=False, keep=True)
        ctx.save()
        ctx.clip()
        # clenched teeth: a white band with a zigzag between the rows
        ctx.rectangle(x - w, y - 4, 2 * w, 14)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        pts = [(x - w + i * (2 * w / 6), y + 3 + (3 if i % 2 else -3)) for i in range(7)]
        poly(ctx, pts, close=False)
        stroke(ctx, (0.55, 0.55, 0.6), lw * 0.6)
        ctx.restore()
        ctx.new_path()
    else:
        m = look.mouth
        if m == 'smile':
            ctx.move_to(x - 16, y - 2)
            ctx.curve_to(x - 8, y + 8, x + 8, y + 8, x + 16, y - 2)
            stroke(ctx, INK, lw * 1.2)
        elif m == 'grin':
            mouth_shape_open(ctx, x, y - 4, 22, 14)
            paint(ctx, WHITE, lw, line=INK, shade=False)
            ctx.move_to(x - 20, y + 1)
            ctx.line_to(x + 20, y + 1)
            stroke(ctx, (0.6, 0.6, 0.65), lw * 0.5)
            if look.extra.get('gold_tooth'):
                ctx.rectangle(x + 4, y - 4, 7, 5)
                ctx.set_source_rgb(*rgb('#e8b830'))
                ctx.fill()
        elif m == 'smirk':
            ctx.move_to(x - 14, y + 2)
            ctx.curve_to(x - 2, y + 6, x + 10, y + 2, x + 18, y - 6)
            stroke(ctx, INK, lw * 1.2)
        elif m == 'lips':
            ctx.move_to(x - 15, y)
            ctx.curve_to(x - 8, y - 7, x - 3, y - 5, x, y - 3)
            ctx.curve_to(x + 3, y - 5, x + 8, y - 7, x + 15, y)
            ctx.curve_to(x + 8, y + 9, x - 8, y + 9, x - 15, y)
            ctx.close_path()
            paint(ctx, lipcol, lw * 0.7)
            ctx.move_to(x - 13, y)
            ctx.line_to(x + 13, y)
            stroke(ctx, darker(lipcol, 0.4), lw * 0.6)
        elif m == 'pout':
            ellipse(ctx, x, y + 2, 8, 5)
            paint(ctx, mix(lipcol, look.c('skin'), 0.4), lw * 0.8)
        elif m == 'frown':
            ctx.move_to(x - 14, y + 5)
            ctx.curve_to(x - 6, y - 1, x + 6, y - 1, x + 14, y + 5)
            stroke(ctx, INK, lw * 1.2)
        else:
            ctx.move_to(x - 13, y + 1)
            ctx.curve_to(x - 5, y + 4, x + 5, y + 4, x + 13, y + 1)
            stroke(ctx, INK, lw * 1.2)
    if look.fem and expr in ('happy', 'fear') and look.mouth == 'lips':
        pass


def draw_expression_marks(ctx, look, lw, expr, fx, chibi=False):
    """Blush, tears, sweat and the gloom of fear, on top of the face."""
    w = face_width(look)
    if expr == 'happy' or look.blush or (look.fem and expr == 'normal'):
        a = 0.55 if expr == 'happy' else 0.3
        for s in (-1, 1):
            ellipse(ctx, s * 50 + fx, 42, 17, 9)
            ctx.set_source_rgba(*BLUSH, a)
            ctx.fill()
            if expr == 'happy' and not chibi:
                for k in range(3):
                    ctx.move_to(s * 50 + fx - 9 + k * 8, 38)
                    ctx.line_to(s * 50 + fx - 13 + k * 8, 46)
                    stroke(ctx, darker(BLUSH, 0.2), lw * 0.5, 0.7)
    if expr == 'sad':
        ctx.save()
        face_path(ctx, look)
        ctx.clip()
        g = cairo.LinearGradient(0, -110, 0, 20)
        g.add_color_stop_rgba(0, 0.35, 0.42, 0.65, 0.30)
        g.add_color_stop_rgba(1, 0.35, 0.42, 0.65, 0.0)
        ctx.rectangle(-120, -120, 240, 160)
        ctx.set_source(g)
        ctx.fill()
        ctx.restore()
        for ex, ey, s in eye_positions(look):
            x = ex + fx + s * 4
            ctx.move_to(x, ey + 14)
            ctx.curve_to(x + s * 2, ey + 30, x - s * 2, ey + 44, x + s * 1, ey + 56)
            stroke(ctx, TEAR_BLUE, lw * 2.2, 0.85)
            drop(ctx, x + s * 2, ey + 62, 6 if not chibi else 8, TEAR_BLUE, lw * 0.6)
    if expr == 'fear':
        ctx.save()
        face_path(ctx, look)
        ctx.clip()
        g = cairo.LinearGradient(0, -110, 0, 40)
        g.add_color_stop_rgba(0, *FEAR_TINT, 0.55)
        g.add_color_stop_rgba(1, *FEAR_TINT, 0.0)
        ctx.rectangle(-130, -130, 260, 180)
        ctx.set_source(g)
        ctx.fill()
        for i in range(-3, 4):
            x = i * 16 + fx
            ctx.move_to(x, -72 + abs(i) * 4)
            ctx.line_to(x, -30 + abs(i) * 2)
            stroke(ctx, (0.20, 0.22, 0.55), lw * 0.9, 0.6)
        ctx.restore()
        sw = 9 if not chibi else 13
        drop(ctx, w + 16, -30, sw, SWEAT_BLUE, lw * 0.7)
        drop(ctx, w + 6, 20, sw * 0.75, SWEAT_BLUE, lw * 0.7)
        drop(ctx, -w - 14, -10, sw * 0.85, SWEAT_BLUE, lw * 0.7)


# --- hair ---------------------------------------------------------------------------

def fringe_path(ctx, w, vol, tips, root, side_len, side_w, spikes=0, rng=None):
    """Front hair: a dome over the head with a jagged fringe along the forehead.

    tips: (x, y) points of the fringe from right to left; root: y of the notches.
    """
    top = -108 - vol
    ow = w + side_w
    ctx.move_to(-ow, side_len)
    if spikes:
        pts = []
        for i in range(spikes + 1):
            a = math.pi + math.pi * i / spikes
            r = 1.0 if i % 2 == 0 else 1.18
            pts.append((math.cos(a) * ow * r, math.sin(a) * (-top) * r * 0.95 - 8))
        ctx.line_to(-ow, -10)
        for p in pts:
            ctx.line_to(*p)
        ctx.line_to(ow, -10)
        ctx.line_to(ow, side_len)
    else:
        ctx.curve_to(-ow - 4, -60, -ow * 0.6, top, 0, top)
        ctx.curve_to(ow * 0.6, top, ow + 4, -60, ow, side_len)
    if side_len > 40:
        # long locks end in a point and follow the cheek on the inside
        ctx.curve_to(ow - 4, side_len + 6, w - 4, side_len - 10, w - 8, side_len - 24)
        ctx.curve_to(w - 6, side_len * 0.5, w - 12, 10, w - 16, -30)
    else:
        ctx.line_to(w - 12, side_len)
        ctx.curve_to(w - 8, side_len * 0.4, w - 10, -20, w - 16, -30)
    px = w - 16
    for tx, ty in tips:
        mx = (px + tx) / 2
        ctx.curve_to(mx + (px - tx) * 0.15, root, mx, root + (ty - root) * 0.3, tx, ty)
        px = tx
    if side_len > 40:
        ctx.curve_to(-w + 6, -40, -w + 10, -20, -w + 14, -10)
        ctx.curve_to(-w + 12, 10, -w + 6, side_len * 0.5, -w + 8, side_len - 24)
        ctx.curve_to(-w + 4, side_len - 10, -ow + 4, side_len + 6, -ow, side_len)
    else:
        ctx.curve_to(-w + 6, -40, -w + 10, -20, -w + 14, -10)
        ctx.curve_to(-w + 10, side_len * 0.4, -w + 12, side_len, -w + 12, side_len)
    ctx.close_path()


def hair_shine(ctx, col, w, vol, lw):
    ctx.move_to(-w * 0.55, -88 - vol * 0.6)
    ctx.curve_to(-w * 0.3, -100 - vol * 0.8, w * 0.1, -104 - vol * 0.8, w * 0.35, -96 - vol * 0.6)
    stroke(ctx, lighter(col, 0.45), lw * 2.2, 0.55)


def draw_hair_back(ctx, look, lw, chibi=False):
    col = look.c('hair_col')
    w = face_width(look)
    st = look.hair
    long_k = 0.6 if chibi else 1.0
    if st == 'long_wavy':
        n = 220 * long_k
        pts = [(-w - 10, -40), (-w - 34, 60), (-w - 50, n * 0.6), (-w - 30, n), (-w - 52, n + 30),
               (-40, n + 10), (0, n + 30), (40, n + 10), (w + 52, n + 30), (w + 30, n), (w + 50, n * 0.6),
               (w + 34, 60), (w + 10, -40), (0, -125)]
        smooth(ctx, pts)
        paint(ctx, col, lw)
    elif st in ('medium_straight', 'messy_long'):
        n = (170 if st == 'medium_straight' else 130) * long_k
        poly(ctx, [(-w - 14, -50), (-w - 22, n), (-w + 10, n - 10), (0, n + 6), (w - 10, n - 10),
                   (w + 22, n), (w + 14, -50)], close=True)
        ctx.new_path()
        ctx.move_to(-w - 14, -40)
        ctx.curve_to(-w - 26, 40, -w - 24, n - 30, -w - 22, n)
        if st == 'messy_long':
            # ragged ends
            k = 7
            for i in range(1, k + 1):
                x = -w - 22 + (2 * w + 44) * i / k
                ctx.line_to(x - (w + 22) / k, n - 34 + (i % 2) * 6)
                ctx.line_to(x, n + (8 if i % 2 else -4))
        ctx.line_to(w + 22, n)
        ctx.curve_to(w + 24, n - 30, w + 26, 40, w + 14, -40)
        ctx.curve_to(w, -130, -w, -130, -w - 14, -40)
        ctx.close_path()
        paint(ctx, col, lw)
    elif st == 'bob':
        ctx.move_to(-w - 18, -30)
        ctx.curve_to(-w - 26, 40, -w - 20, 90, -w + 4, 104)
        ctx.line_to(w - 4, 104)
        ctx.curve_to(w + 20, 90, w + 26, 40, w + 18, -30)
        ctx.curve_to(w, -130, -w, -130, -w - 18, -30)
        paint(ctx, col, lw)
    elif st == 'wavy_medium':
        n = 120 * long_k
        pts = [(-w - 10, -40), (-w - 30, 40), (-w - 20, n - 20), (-w - 44, n + 10), (-20, n),
               (20, n), (w + 44, n + 10), (w + 20, n - 20), (w + 30, 40), (w + 10, -40), (0, -125)]
        smooth(ctx, pts)
        paint(ctx, col, lw)
    elif st == 'curly_wig':
        rng = seeded(look.key, 'wig')
        blobs = []
        for i in range(16):
            a = math.pi * (0.95 + 1.1 * i / 15)
            blobs.append((math.cos(a) * (w + 30), math.sin(a) * 120 - 10, 34))
        for i in range(6):
            blobs.append(((-1 if i < 3 else 1) * (w + 24), 20 + (i % 3) * 38, 30))
        for bx, by, r in blobs:
            ellipse(ctx, bx, by, r + rng.uniform(-3, 3), r)
            paint(ctx, col, lw)
    elif st == 'ponytail':
        ctx.move_to(w * 0.4, -100)
        ctx.curve_to(w + 70, -80, w + 60, 60 * long_k, w + 30, 190 * long_k)
        ctx.curve_to(w + 10, 120 * long_k, w - 10, 0, w - 20, -60)
        ctx.close_path()
        paint(ctx, col, lw)
    elif st == 'bun':
        ellipse(ctx, w * 0.55, -98, 40, 36)
        paint(ctx, col, lw)
        ctx.move_to(w * 0.55 - 30, -100)
        ctx.curve_to(w * 0.55 - 10, -120, w * 0.55 + 20, -120, w * 0.55 + 30, -96)
        stroke(ctx, darker(col, 0.3), lw * 0.7)
    elif st == 'twintails':
        for s in (-1, 1):
            ctx.move_to(s * (w - 10), -70)
            ctx.curve_to(s * (w + 80), -70, s * (w + 70), 80 * long_k, s * (w + 50), 190 * long_k)
            ctx.curve_to(s * (w + 30), 130 * long_k, s * (w + 10), 40, s * (w - 5), -20)
            ctx.close_path()
            paint(ctx, col, lw)
    elif st == 'updo':
        ellipse(ctx, 0, -150, 78, 58)
        paint(ctx, col, lw)
        for s in (-1, 1):
            ctx.move_to(s * (w - 6), 0)
            ctx.curve_to(s * (w + 16), 40, s * (w - 4), 80, s * (w + 12), 120 * long_k)
            stroke(ctx, col, lw * 3.4)
    elif st == 'braids':
        pass
    else:
        # every short style: a thin cap behind the head for volume at the back
        ellipse(ctx, 0, -24, w + 8, 96)
        paint(ctx, col, lw)


def draw_hair_front(ctx, look, lw, chibi=False):
    col = look.c('hair_col')
    w = face_width(look)
    st = look.hair
    rng = seeded(look.key, 'hair')
    if st == 'side_part':
        fringe_path(ctx, w, 10, [(60, -58), (20, -62), (-20, -60), (-50, -52), (-74, -34)], -86, 6, 6)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 10, lw)
        ctx.move_to(30, -118)
        ctx.curve_to(20, -100, 14, -80, 12, -66)
        stroke(ctx, darker(col, 0.3), lw * 0.6)
    elif st == 'thinning':
        # combed-over strands on a shiny forehead, fuller at the sides
        for s in (-1, 1):
            ctx.move_to(s * (w + 6), 20)
            ctx.curve_to(s * (w + 10), -40, s * (w - 10), -80, s * (w - 40), -92)
            ctx.line_to(s * (w - 44), -80)
            ctx.curve_to(s * (w - 20), -60, s * (w - 14), -30, s * (w - 10), 10)
            ctx.close_path()
            paint(ctx, col, lw)
        for i in range(4):
            ctx.move_to(-w + 20, -74 - i * 9)
            ctx.curve_to(-20, -112 - i * 3, 30, -112 - i * 2, w - 30, -86 - i * 4)
            stroke(ctx, col, lw * 1.2)
    elif st == 'bald':
        for s in (-1, 1):
            ctx.move_to(s * (w + 4), 30)
            ctx.curve_to(s * (w + 12), -10, s * (w + 6), -40, s * (w - 20), -58)
            ctx.curve_to(s * (w - 14), -30, s * (w - 8), 0, s * (w - 6), 30)
            ctx.close_path()
            paint(ctx, col, lw)
        ctx.move_to(-30, -92)
        ctx.curve_to(-10, -98, 10, -98, 26, -90)
        stroke(ctx, lighter(look.c('skin'), 0.5), lw * 2.5, 0.8)
    elif st in ('short', 'spiky'):
        spk = 9 if st == 'spiky' else 0
        vol = 22 if st == 'spiky' else 10
        tips = [(62, -40), (34, -50), (6, -46), (-24, -52), (-52, -44), (-72, -30)]
        fringe_path(ctx, w, vol, tips, -78, 0, 6, spikes=spk)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, vol, lw)
    elif st == 'bowl':
        tips = [(66, -22), (40, -18), (14, -18), (-14, -18), (-40, -18), (-66, -22)]
        fringe_path(ctx, w, 16, tips, -30, 34, 10)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 16, lw)
    elif st in ('slick', 'grey_slick'):
        ctx.move_to(-w - 6, 0)
        ctx.curve_to(-w - 8, -80, -w * 0.6, -124, 0, -124)
        ctx.curve_to(w * 0.6, -124, w + 8, -80, w + 6, 0)
        ctx.line_to(w - 8, -4)
        ctx.curve_to(w - 10, -50, w - 30, -70, 20, -72)
        ctx.curve_to(8, -78, -8, -78, -20, -72)
        ctx.curve_to(-w + 30, -70, -w + 10, -50, -w + 8, -4)
        ctx.close_path()
        paint(ctx, col, lw)
        for i in range(5):
            x = -50 + i * 25
            ctx.move_to(x * 0.8, -78)
            ctx.curve_to(x, -100, x * 1.1, -112, x * 1.25, -118)
            stroke(ctx, lighter(col, 0.35), lw * 0.8, 0.8)
    elif st == 'buzz':
        ctx.move_to(-w - 2, -10)
        ctx.curve_to(-w - 4, -80, -w * 0.6, -114, 0, -114)
        ctx.curve_to(w * 0.6, -114, w + 4, -80, w + 2, -10)
        ctx.line_to(w - 6, -14)
        ctx.curve_to(w - 14, -50, 30, -68, 0, -66)
        ctx.curve_to(-30, -68, -w + 14, -50, -w + 6, -14)
        ctx.close_path()
        paint(ctx, col, lw)
        for _ in range(40):
            x = rng.uniform(-w * 0.8, w * 0.8)
            y = rng.uniform(-105, -75)
            ctx.arc(x, y, 1.3, 0, 2 * math.pi)
            ctx.set_source_rgba(*lighter(col, 0.3), 0.8)
            ctx.fill()
    elif st == 'pompadour':
        fringe_path(ctx, w, 4, [(40, -64), (-40, -64)], -70, 10, 6)
        paint(ctx, col, lw)
        # the forward roll
        ctx.move_to(-w + 10, -70)
        ctx.curve_to(-w + 4, -150, 30, -190, w + 30, -150)
        ctx.curve_to(w + 50, -140, w + 40, -110, w + 10, -106)
        ctx.curve_to(40, -100, -10, -82, -w + 10, -70)
        ctx.close_path()
        paint(ctx, col, lw)
        for i in range(3):
            ctx.move_to(-w + 30 + i * 10, -86 - i * 10)
            ctx.curve_to(-20, -150 + i * 12, 40, -160 + i * 10, w + 20, -138 + i * 8)
            stroke(ctx, lighter(col, 0.35), lw * 0.8, 0.8)
    elif st == 'messy_long':
        tips = [(70, 6), (44, -30), (14, 34), (-16, -8), (-46, 16), (-72, -12)]
        fringe_path(ctx, w, 18, tips, -70, 90, 10, spikes=7)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 14, lw)
    elif st == 'long_wavy':
        tips = [(54, -10), (20, -56), (-20, -50), (-56, -24), (-74, 10)]
        fringe_path(ctx, w, 16, tips, -80, 150 if not chibi else 70, 12)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 16, lw)
    elif st == 'medium_straight':
        tips = [(60, -28), (34, -26), (8, -26), (-18, -26), (-44, -26), (-66, -28)]
        fringe_path(ctx, w, 12, tips, -34, 130 if not chibi else 60, 10)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 12, lw)
        if look.extra.get('streak'):
            ctx.move_to(40, -100)
            ctx.curve_to(50, -60, 56, -20, 54, -28)
            stroke(ctx, rgb(look.extra['streak']), lw * 4)
            ctx.move_to(-w - 4, 0)
            ctx.curve_to(-w - 6, 40, -w - 4, 80, -w - 2, 120 if not chibi else 55)
            stroke(ctx, rgb(look.extra['streak']), lw * 4)
    elif st == 'bob':
        tips = [(64, -26), (32, -24), (0, -24), (-32, -24), (-64, -26)]
        fringe_path(ctx, w, 14, tips, -32, 70 if not chibi else 40, 14)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 14, lw)
    elif st in ('wavy_medium', 'updo', 'bun', 'ponytail'):
        tips = [(50, -56), (10, -70), (-30, -62), (-62, -40), (-76, -10)]
        side = {'wavy_medium': 70, 'updo': 20, 'bun': 10, 'ponytail': 30}[st]
        fringe_path(ctx, w, 12, tips, -86, side if not chibi else side * 0.5, 8)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 12, lw)
    elif st == 'braids':
        # centre parting, then two braids drawn over the shoulders by the body painter
        ctx.move_to(-w - 8, 40)
        ctx.curve_to(-w - 10, -80, -w * 0.6, -122, 0, -122)
        ctx.curve_to(w * 0.6, -122, w + 10, -80, w + 8, 40)
        ctx.line_to(w - 8, 40)
        ctx.curve_to(w - 4, -20, 40, -40, 2, -96)
        ctx.curve_to(-40, -40, -w + 4, -20, -w + 8, 40)
        ctx.close_path()
        paint(ctx, col, lw)
        tips = [(60, -36), (34, -30), (8, -30), (-18, -30), (-44, -30), (-66, -36)]
        fringe_path(ctx, w, 10, tips, -40, 20, 6)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 10, lw)
    elif st == 'twintails':
        tips = [(60, -30), (30, -22), (4, -30), (-26, -22), (-56, -30), (-72, -16)]
        fringe_path(ctx, w, 14, tips, -50, 60 if not chibi else 30, 8)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 14, lw)
    elif st == 'buns':
        for s in (-1, 1):
            ellipse(ctx, s * 58, -112, 36, 34)
            paint(ctx, col, lw)
        tips = [(60, -36), (30, -30), (4, -40), (-26, -30), (-56, -36), (-72, -20)]
        fringe_path(ctx, w, 10, tips, -54, 40 if not chibi else 20, 8)
        paint(ctx, col, lw)
        hair_shine(ctx, col, w, 10, lw)
        if look.extra.get('streak'):
            for s in (-1, 1):
                ellipse(ctx, s * 58, -112, 20, 18)
                ctx.set_source_rgba(*rgb(look.extra['streak']), 0.8)
                ctx.fill()
    elif st == 'perm':
        blobs = []
        for i in range(11):
            a = math.pi * (1.0 + i / 10)
            blobs.append((math.cos(a) * (w + 8), math.sin(a) * 112 - 4, 24))
        for i in range(5):
            blobs.append((-60 + i * 30, -80 + (i % 2) * 8, 22))
        for s in (-1, 1):
            blobs.append((s * (w + 6), 14, 20))
        for bx, by, r in blobs:
            ellipse(ctx, bx, by, r, r * 0.9)
            paint(ctx, col, lw)
            ctx.arc(bx - 3, by - 2, r * 0.45, math.pi * 1.1, math.pi * 1.8)
            stroke(ctx, lighter(col, 0.35), lw * 0.8)
    elif st == 'curly_wig':
        blobs = []
        for i in range(9):
            a = math.pi * (1.05 + 0.9 * i / 8)
            blobs.append((math.cos(a) * (w - 6), math.sin(a) * 96 - 30, 28))
        for bx, by, r in blobs:
            ellipse(ctx, bx, by, r, r * 0.92)
            paint(ctx, col, lw)
            ctx.arc(bx - 4, by - 3, r * 0.45, math.pi * 1.1, math.pi * 1.8)
            stroke(ctx, lighter(col, 0.35), lw * 0.9)
    elif st == 'wild':
        tips = [(70, -20), (46, -50), (26, -6), (0, -50), (-26, -10), (-50, -48), (-72, -16)]
        fringe_path(ctx, w, 30, tips, -74, 40, 16, spikes=11)
        paint(ctx, col, lw)
    elif st == 'hooded':
        pass


# --- hats ---------------------------------------------------------------------------

def draw_hat_back(ctx, look, lw):
    if look.hat == 'hood':
        w = face_width(look)
        col = look.c('hat_col')
        ctx.move_to(-w - 40, 140)
        ctx.curve_to(-w - 60, -60, -w * 0.7, -160, 0, -160)
        ctx.curve_to(w * 0.7, -160, w + 60, -60, w + 40, 140)
        ctx.close_path()
        paint(ctx, col, lw)


def draw_hat_front(ctx, look, lw):
    h = look.hat
    if not h:
        return
    col = look.c('hat_col')
    w = face_width(look)
    if h == 'hood':
        ctx.move_to(-w - 40, 140)
        ctx.curve_to(-w - 60, -60, -w * 0.7, -160, 0, -160)
        ctx.curve_to(w * 0.7, -160, w + 60, -60, w + 40, 140)
        ctx.line_to(w + 8, 140)
        ctx.curve_to(w + 16, 20, w + 10, -100, 0, -108)
        ctx.curve_to(-w - 10, -100, -w - 16, 20, -w - 8, 140)
        ctx.close_path()
        paint(ctx, col, lw)
        ctx.move_to(-w - 6, 100)
        ctx.curve_to(-w - 12, -60, w + 12, -60, w + 6, 100)
        stroke(ctx, darker(col, 0.35), lw * 0.8)
    elif h == 'towel':
        ctx.move_to(-w - 10, -44)
        ctx.curve_to(-w, -92, w, -92, w + 10, -44)
        ctx.curve_to(w + 6, -20, -w - 6, -20, -w - 10, -44)
        ctx.close_path()
        paint(ctx, col, lw)
        for i in range(4):
            y = -70 + i * 9
            ctx.move_to(-w + 4, y + 12)
            ctx.curve_to(-w * 0.5, y - 8, w * 0.5, y - 8, w - 4, y + 12)
            stroke(ctx, darker(col, 0.2), lw * 0.5)
        # knot at the side
        ellipse(ctx, w + 14, -50, 16, 12)
        paint(ctx, col, lw)
        poly(ctx, [(w + 22, -48), (w + 46, -30), (w + 36, -20), (w + 18, -40)])
        paint(ctx, col, lw)
    elif h in ('cap', 'cap_back'):
        ctx.move_to(-w - 8, -46)
        ctx.curve_to(-w - 10, -120, -w * 0.5, -150, 0, -150)
        ctx.curve_to(w * 0.5, -150, w + 10, -120, w + 8, -46)
        ctx.curve_to(w * 0.5, -60, -w * 0.5, -60, -w - 8, -46)
        ctx.close_path()
        paint(ctx, col, lw)
        if h == 'cap':
            ctx.move_to(-w - 6, -50)
            ctx.curve_to(-w * 0.4, -74, w * 0.6, -80, w + 50, -40)
            ctx.curve_to(w * 0.6, -30, -w * 0.4, -28, -w - 6, -50)
            ctx.close_path()
            paint(ctx, darker(col, 0.15), lw)
        else:
            ctx.rectangle(-22, -62, 44, 14)
            paint(ctx, darker(col, 0.2), lw)
            ellipse(ctx, -w - 2, -60, 18, 12)
            paint(ctx, darker(col, 0.15), lw)
        ellipse(ctx, 0, -148, 8, 5)
        paint(ctx, darker(col, 0.2), lw)
        if look.extra.get('cap_mark'):
            ellipse(ctx, 0, -104, 20, 16)
            paint(ctx, rgb(look.extra['cap_mark']), lw * 0.7)
    elif h == 'flat_cap':
        ctx.move_to(-w - 10, -50)
        ctx.curve_to(-w - 14, -116, -w * 0.3, -150, 20, -140)
        ctx.curve_to(w * 0.9, -130, w + 40, -90, w + 40, -62)
        ctx.curve_to(w * 0.5, -48, -w * 0.5, -44, -w - 10, -50)
        ctx.close_path()
        paint(ctx, col, lw)
        ctx.move_to(-w * 0.4, -62)
        ctx.curve_to(0, -80, w * 0.6, -80, w + 38, -64)
        stroke(ctx, darker(col, 0.35), lw * 0.8)
        # tweed flecks
        rng = seeded(look.key, 'tweed')
        for _ in range(50):
            ctx.arc(rng.uniform(-w, w), rng.uniform(-130, -60), 1.4, 0, 2 * math.pi)
            ctx.set_source_rgba(*lighter(col, 0.35), 0.8)
            ctx.fill()
    elif h == 'beret':
        ellipse(ctx, -14, -108, w + 26, 40, -0.18)
        paint(ctx, col, lw)
        ctx.move_to(-20, -146)
        ctx.line_to(-18, -160)
        stroke(ctx, darker(col, 0.3), lw * 1.6)
    elif h == 'visor':
        ctx.move_to(-w - 6, -54)
        ctx.curve_to(-w * 0.5, -78, w * 0.5, -78, w + 6, -54)
        ctx.line_to(w + 4, -40)
        ctx.curve_to(w * 0.5, -62, -w * 0.5, -62, -w - 4, -40)
        ctx.close_path()
        paint(ctx, col, lw)
        ctx.move_to(-w + 10, -48)
        ctx.curve_to(-w * 0.4, -74, w * 0.6, -78, w + 30, -30)
        ctx.curve_to(w * 0.5, -38, -w * 0.3, -34, -w + 10, -48)
        ctx.close_path()
        ctx.set_source_rgba(*lighter(col, 0.3), 0.85)
        ctx.fill_preserve()
        stroke(ctx, outline_of(col), lw)
    elif h == 'tiara':
        pts = [(-56, -104), (-40, -130), (-24, -112), (0, -146), (24, -112), (40, -130), (56, -104)]
        ctx.move_to(-60, -100)
        for p in pts:
            ctx.line_to(*p)
        ctx.line_to(60, -100)
        ctx.curve_to(20, -110, -20, -110, -60, -100)
        ctx.close_path()
        paint(ctx, rgb('#f1d27a'), lw * 0.8)
        for x, y, c in ((0, -126, '#e0457b'), (-40, -116, '#8fd3ff'), (40, -116, '#8fd3ff')):
            ellipse(ctx, x, y, 6, 7)
            paint(ctx, rgb(c), lw * 0.5)
    elif h == 'bow':
        bx, by = look.extra.get('bow_at', (54, -104))
        for s in (-1, 1):
            ctx.move_to(bx, by)
            ctx.curve_to(bx + s * 20, by - 34, bx + s * 50, by - 20, bx + s * 44, by)
            ctx.curve_to(bx + s * 50, by + 20, bx + s * 20, by + 30, bx, by)
            ctx.close_path()
            paint(ctx, col, lw)
        ellipse(ctx, bx, by, 10, 10)
        paint(ctx, darker(col, 0.1), lw)
    elif h == 'bandana':
        ctx.move_to(-w - 6, -42)
        ctx.curve_to(-w, -74, w, -74, w + 6, -42)
        ctx.line_to(w + 4, -26)
        ctx.curve_to(w, -56, -w, -56, -w - 4, -26)
        ctx.close_path()
        paint(ctx, col, lw)
        rng = seeded(look.key, 'bandana')
        for _ in range(10):
            ellipse(ctx, rng.uniform(-w + 10, w - 10), rng.uniform(-56, -44), 3, 3)
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()
    elif h == 'sunhat':
        ellipse(ctx, 0, -90, w + 70, 26)
        paint(ctx, col, lw)
        ctx.move_to(-w + 4, -92)
        ctx.curve_to(-w + 4, -170, w - 4, -170, w - 4, -92)
        ctx.close_path()
        paint(ctx, col, lw)
        ctx.rectangle(-w + 6, -112, 2 * w - 12, 16)
        paint(ctx, look.c('tie'), lw * 0.7)


# --- accessories on the face ---------------------------------------------------------

def draw_face_accessories(ctx, look, lw, expr, fx, chibi=False):
    acc = look.acc
    w = face_width(look)
    ex = [(-38 + fx, 10), (38 + fx, 10)]
    if 'mustache' in acc:
        col = look.c('hair_col')
        ctx.move_to(fx, 56)
        ctx.curve_to(fx - 14, 50, fx - 34, 56, fx - 38, 70)
        ctx.curve_to(fx - 24, 62, fx - 10, 64, fx, 62)
        ctx.curve_to(fx + 10, 64, fx + 24, 62, fx + 38, 70)
        ctx.curve_to(fx + 34, 56, fx + 14, 50, fx, 56)
        ctx.close_path()
        paint(ctx, col, lw * 0.8)
    if 'thin_mustache' in acc:
        col = look.c('hair_col')
        ctx.move_to(fx - 26, 64)
        ctx.curve_to(fx - 14, 56, fx - 4, 58, fx, 60)
        ctx.curve_to(fx + 4, 58, fx + 14, 56, fx + 26, 64)
        stroke(ctx, col, lw * 1.3)
    if 'goatee' in acc:
        col = look.c('hair_col')
        ctx.move_to(fx - 14, 96)
        ctx.curve_to(fx - 12, 120, fx + 12, 120, fx + 14, 96)
        ctx.curve_to(fx + 6, 104, fx - 6, 104, fx - 14, 96)
        ctx.close_path()
        paint(ctx, col, lw * 0.8)
    if 'beard' in acc:
        col = look.c('hair_col')
        ctx.save()
        face_path(ctx, look)
        ctx.clip()
        ctx.move_to(-w, 40)
        ctx.curve_to(-w + 20, 90, -40, 96, fx - 20, 92)
        ctx.curve_to(fx - 10, 86, fx + 10, 86, fx + 20, 92)
        ctx.curve_to(40, 96, w - 20, 90, w, 40)
        ctx.line_to(w, 140)
        ctx.line_to(-w, 140)
        ctx.close_path()
        ctx.set_source_rgba(*col, 0.85)
        ctx.fill()
        ctx.restore()
    if 'mole' in acc:
        mx, my = look.extra.get('mole_at', (28, 94))
        ellipse(ctx, mx + fx, my, 2.6, 2.6)
        ctx.set_source_rgb(*INK)
        ctx.fill()
    if 'scar' in acc:
        sx = look.extra.get('scar_x', 40)
        ctx.move_to(sx + fx - 8, -20)
        ctx.line_to(sx + fx + 10, 40)
        stroke(ctx, rgb('#b5555a'), lw * 1.1)
        for t in (0.25, 0.5, 0.75):
            x = sx + fx - 8 + 18 * t
            y = -20 + 60 * t
            ctx.move_to(x - 6, y + 2)
            ctx.line_to(x + 6, y - 2)
            stroke(ctx, rgb('#b5555a'), lw * 0.7)
    if 'bandage' in acc:
        ctx.save()
        ctx.translate(-50 + fx, 44)
        ctx.rotate(-0.5)
        ctx.rectangle(-16, -6, 32, 12)
        paint(ctx, rgb('#f4dcc0'), lw * 0.6)
        ctx.restore()
    if 'earring_gold' in acc or 'earring_pearl' in acc or 'earring_big' in acc:
        col = rgb('#f2f0ea') if 'earring_pearl' in acc else rgb('#e8b830')
        r = 12 if 'earring_big' in acc else 6
        for s in (-1, 1):
            if 'earring_big' in acc:
                ctx.arc(s * (w - 2), 48, r, 0, 2 * math.pi)
                stroke(ctx, col, lw * 1.4)
            else:
                ellipse(ctx, s * (w - 4), 42, r, r)
                paint(ctx, col, lw * 0.6)
    if 'piercing' in acc:
        ctx.arc(-(w - 6), 30, 6, 0, 2 * math.pi)
        stroke(ctx, rgb('#cfd6dd'), lw * 1.0)
        ctx.arc(-(w - 2), 12, 3, 0, 2 * math.pi)
        stroke(ctx, rgb('#cfd6dd'), lw * 0.8)
    if 'pen_ear' in acc:
        ctx.save()
        ctx.translate(w - 2, -10)
        ctx.rotate(0.9)
        ctx.rectangle(-40, -4, 80, 8)
        paint(ctx, rgb('#d33a3a'), lw * 0.7)
        ctx.restore()
    if 'brush_ear' in acc:
        ctx.save()
        ctx.translate(w - 4, -12)
        ctx.rotate(0.8)
        ctx.rectangle(-46, -3, 76, 6)
        paint(ctx, rgb('#c58a4a'), lw * 0.7)
        ellipse(ctx, 36, 0, 10, 5)
        paint(ctx, rgb('#3b7fd6'), lw * 0.7)
        ctx.restore()
    glass = None
    for g in ('glasses_round', 'glasses_square', 'glasses_thin', 'glasses_thick'):
        if g in acc:
            glass = g
    if glass:
        frame = rgb(look.extra.get('glasses_col', '#2b2b33'))
        gl = {'glasses_round': 1.4, 'glasses_square': 1.3, 'glasses_thin': 0.8, 'glasses_thick': 2.4}[glass]
        for x, y in ex:
            if glass == 'glasses_round':
                ellipse(ctx, x, y + 2, 24, 22)
            elif glass == 'glasses_thin':
                ctx.rectangle(x - 24, y - 10, 48, 26)
            else:
                ctx.rectangle(x - 25, y - 15, 50, 32)
            ctx.set_source_rgba(0.85, 0.92, 1.0, 0.25)
            ctx.fill_preserve()
            stroke(ctx, frame, lw * gl)
            ctx.move_to(x - 12, y - 6)
            ctx.line_to(x - 4, y - 12)
            stroke(ctx, WHITE, lw * 0.9, 0.7)
        ctx.move_to(ex[0][0] + 24, ex[0][1] + 2)
        ctx.curve_to(ex[0][0] + 30, ex[0][1] - 4, ex[1][0] - 30, ex[1][1] - 4, ex[1][0] - 24, ex[1][1] + 2)
        stroke(ctx, frame, lw * gl * 0.8)
        for s in (-1, 1):
            ctx.move_to(s * 62 + fx, 6)
            ctx.line_to(s * (w - 2), 2)
            stroke(ctx, frame, lw * gl * 0.8)
    if 'monocle' in acc:
        x, y = ex[1]
        ctx.arc(x, y + 2, 24, 0, 2 * math.pi)
        ctx.set_source_rgba(0.85, 0.92, 1.0, 0.3)
        ctx.fill_preserve()
        stroke(ctx, rgb('#d8a93a'), lw * 1.4)
        ctx.move_to(x + 10, y + 24)
        ctx.curve_to(x + 20, y + 70, x + 40, y + 100, x + 30, y + 140)
        stroke(ctx, rgb('#d8a93a'), lw * 0.7)
    if 'sunglasses' in acc and expr != 'fear':
        col = rgb(look.extra.get('shades_col', '#1d1f26'))
        for x, y in ex:
            ctx.move_to(x - 28, y - 10)
            ctx.line_to(x + 28, y - 10)
            ctx.curve_to(x + 28, y + 14, x + 16, y + 20, x, y + 20)
            ctx.curve_to(x - 16, y + 20, x - 28, y + 14, x - 28, y - 10)
            ctx.close_path()
            g = cairo.LinearGradient(0, y - 10, 0, y + 20)
            g.add_color_stop_rgb(0, *lighter(col, 0.15))
            g.add_color_stop_rgb(1, *col)
            ctx.set_source(g)
            ctx.fill_preserve()
            stroke(ctx, INK, lw)
            ctx.move_to(x - 18, y - 4)
            ctx.line_to(x - 6, y - 4)
            stroke(ctx, WHITE, lw * 1.2, 0.55)
        ctx.move_to(ex[0][0] + 28, ex[0][1] - 8)
        ctx.line_to(ex[1][0] - 28, ex[1][1] - 8)
        stroke(ctx, INK, lw * 1.6)
    if 'heart_glasses' in acc:
        col = rgb('#ff5fa8')
        for x, y in ex:
            ctx.move_to(x, y + 20)
            ctx.curve_to(x - 30, y, x - 26, y - 24, x, y - 10)
            ctx.curve_to(x + 26, y - 24, x + 30, y, x, y + 20)
            ctx.close_path()
            ctx.set_source_rgba(*col, 0.45)
            ctx.fill_preserve()
            stroke(ctx, darker(col, 0.2), lw * 1.5)
        ctx.move_to(ex[0][0] + 22, ex[0][1] - 6)
        ctx.line_to(ex[1][0] - 22, ex[1][1] - 6)
        stroke(ctx, darker(col, 0.2), lw * 1.4)
    if 'shades_on_head' in acc:
        col = rgb(look.extra.get('shades_col', '#3a2f3a'))
        for s in (-1, 1):
            ellipse(ctx, s * 34, -84, 26, 14)
            paint(ctx, col, lw)
        ctx.move_to(-8, -86)
        ctx.line_to(8, -86)
        stroke(ctx, INK, lw * 1.4)
    if 'mask' in acc and not chibi:
        col = rgb('#e9eef2')
        ctx.move_to(-w + 10, 36)
        ctx.curve_to(-30, 30, 30, 30, w - 10, 36)
        ctx.curve_to(w - 14, 100, 30, 118, 0, 118)
        ctx.curve_to(-30, 118, -w + 14, 100, -w + 10, 36)
        ctx.close_path()
        paint(ctx, col, lw)


# --- the body -----------------------------------------------------------------------

def torso_path(ctx, cx, ny, bottom, half=170, neck=48, drop_=38):
    if bottom - ny > 320:
        # a half-length figure: shoulders, a waist, then the hips
        wy = ny + 300
        ctx.move_to(cx - neck, ny - 6)
        ctx.curve_to(cx - neck - 40, ny + 10, cx - half + 30, ny + drop_ - 18, cx - half + 10, ny + drop_ + 14)
        ctx.curve_to(cx - half, ny + 120, cx - half * 0.62, wy - 60, cx - half * 0.62, wy)
        ctx.curve_to(cx - half * 0.62, wy + 40, cx - half * 0.78, bottom - 60, cx - half * 0.8, bottom + 10)
        ctx.line_to(cx + half * 0.8, bottom + 10)
        ctx.curve_to(cx + half * 0.78, bottom - 60, cx + half * 0.62, wy + 40, cx + half * 0.62, wy)
        ctx.curve_to(cx + half * 0.62, wy - 60, cx + half, ny + 120, cx + half - 10, ny + drop_ + 14)
        ctx.curve_to(cx + half - 30, ny + drop_ - 18, cx + neck + 40, ny + 10, cx + neck, ny - 6)
        ctx.close_path()
        return
    ctx.move_to(cx - neck, ny - 6)
    ctx.curve_to(cx - neck - 40, ny + 10, cx - half + 20, ny + drop_ - 18, cx - half, ny + drop_ + 14)
    ctx.curve_to(cx - half - 14, ny + 80, cx - half - 16, bottom - 40, cx - half - 12, bottom + 10)
    ctx.line_to(cx + half + 12, bottom + 10)
    ctx.curve_to(cx + half + 16, bottom - 40, cx + half + 14, ny + 80, cx + half, ny + drop_ + 14)
    ctx.curve_to(cx + half - 20, ny + drop_ - 18, cx + neck + 40, ny + 10, cx + neck, ny - 6)
    ctx.close_path()


def pattern_fill(ctx, look, kind, x0, y0, x1, y1):
    """Print a fabric pattern over the current clip."""
    rng = seeded(look.key, kind)
    c2 = look.c('cloth2')
    if kind == 'plaid':
        for x in range(int(x0), int(x1), 36):
            ctx.rectangle(x, y0, 12, y1 - y0)
        ctx.set_source_rgba(*c2, 0.45)
        ctx.fill()
        for y in range(int(y0), int(y1), 36):
            ctx.rectangle(x0, y, x1 - x0, 12)
        ctx.set_source_rgba(*c2, 0.45)
        ctx.fill()
        for x in range(int(x0) + 24, int(x1), 36):
            ctx.move_to(x, y0)
            ctx.line_to(x, y1)
        stroke(ctx, darker(look.c('cloth'), 0.4), 2, 0.5)
    elif kind == 'leopard':
        for _ in range(70):
            x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
            r = rng.uniform(6, 11)
            ellipse(ctx, x, y, r, r * 0.8, rng.uniform(0, 3))
            ctx.set_source_rgba(*darker(look.c('cloth'), 0.35), 0.9)
            ctx.fill()
            ctx.arc(x, y, r * 1.15, rng.uniform(0, 3), rng.uniform(3.5, 6))
            stroke(ctx, INK, 3, 0.85)
    elif kind == 'floral':
        for _ in range(18):
            x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
            for k in range(5):
                a = k * 2 * math.pi / 5
                ellipse(ctx, x + math.cos(a) * 11, y + math.sin(a) * 11, 9, 9)
            ctx.set_source_rgba(*c2, 0.95)
            ctx.fill()
            ellipse(ctx, x, y, 5, 5)
            ctx.set_source_rgb(*rgb('#ffd84a'))
            ctx.fill()
        for _ in range(10):
            x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
            ellipse(ctx, x, y, 16, 6, rng.uniform(0, 3))
            ctx.set_source_rgba(*rgb('#3f9a54'), 0.9)
            ctx.fill()
    elif kind == 'pinstripe':
        for x in range(int(x0), int(x1), 16):
            ctx.move_to(x, y0)
            ctx.line_to(x, y1)
        stroke(ctx, lighter(look.c('cloth'), 0.4), 1.5, 0.6)
    elif kind == 'sequins':
        for _ in range(160):
            x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
            ctx.arc(x, y, rng.uniform(1.5, 3.2), 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, rng.uniform(0.3, 0.8))
            ctx.fill()
    elif kind == 'stars':
        for _ in range(14):
            x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
            star(ctx, x, y, 9, 4)
            ctx.set_source_rgba(*rgb('#f5d76e'), 0.9)
            ctx.fill()
    elif kind == 'paint':
        for _ in range(16):
            x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
            ellipse(ctx, x, y, rng.uniform(5, 12), rng.uniform(4, 9), rng.uniform(0, 3))
            ctx.set_source_rgba(*rng.choice([rgb('#e84a4a'), rgb('#3b7fd6'), rgb('#f2c230'), rgb('#48b36a')]), 0.9)
            ctx.fill()
    elif kind == 'colorful':
        cols = [rgb('#ff7ab8'), rgb('#7ad7ff'), rgb('#ffe066'), rgb('#9b8cff'), rgb('#7dffb0')]
        for i, x in enumerate(range(int(x0), int(x1), 40)):
            ctx.rectangle(x, y0, 40, y1 - y0)
            ctx.set_source_rgba(*cols[i % len(cols)], 0.55)
            ctx.fill()
        for _ in range(20):
            x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
            ctx.arc(x, y, 5, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 0.8)
            ctx.fill()


def star(ctx, x, y, r1, r2, n=5):
    for i in range(2 * n):
        a = -math.pi / 2 + i * math.pi / n
        r = r1 if i % 2 == 0 else r2
        (ctx.move_to if i == 0 else ctx.line_to)(x + math.cos(a) * r, y + math.sin(a) * r)
    ctx.close_path()


def draw_body(ctx, look, lw, cx, ny, bottom, chibi=False):
    """Neck, shoulders and clothes of a bust portrait; ny = neck base y."""
    skin = look.c('skin')
    c1 = look.c('cloth')
    c2 = look.c('cloth2')
    kind = look.clothes
    # neck
    ctx.rectangle(cx - 30, ny - 70, 60, 80)
    paint(ctx, skin, lw, line=outline_of(skin), shade=False)
    ctx.move_to(cx - 30, ny - 70)
    ctx.curve_to(cx - 10, ny - 40, cx + 10, ny - 40, cx + 30, ny - 70)
    ctx.line_to(cx + 30, ny - 40)
    ctx.curve_to(cx + 10, ny - 20, cx - 10, ny - 20, cx - 30, ny - 40)
    ctx.close_path()
    ctx.set_source_rgba(*darker(skin, 0.35), 0.45)
    ctx.fill()

    def torso(fill, pattern=None):
        torso_path(ctx, cx, ny, bottom)
        paint(ctx, fill, lw, keep=True)
        if pattern:
            ctx.save()
            ctx.clip()
            pattern_fill(ctx, look, pattern, cx - 200, ny - 20, cx + 200, bottom + 20)
            ctx.restore()
        ctx.new_path()
        # a soft fold shadow down the far side
        ctx.save()
        torso_path(ctx, cx, ny, bottom)
        ctx.clip()
        ellipse(ctx, cx + 190, bottom, 70, 200)
        ctx.set_source_rgba(0, 0, 0, 0.10)
        ctx.fill()
        ctx.restore()

    def v_shirt(depth=110, col=None, width=44):
        poly(ctx, [(cx - width, ny - 8), (cx, ny + depth), (cx + width, ny - 8)])
        paint(ctx, col or c2, lw)

    def lapels(col, depth=120):
        for s in (-1, 1):
            poly(ctx, [(cx + s * 46, ny - 10), (cx + s * 6, ny + depth), (cx + s * 40, ny + depth - 30),
                       (cx + s * 60, ny + 40), (cx + s * 80, ny + 30), (cx + s * 70, ny + 6)])
            paint(ctx, darker(col, 0.12), lw)

    def collar(col):
        for s in (-1, 1):
            poly(ctx, [(cx + s * 32, ny - 14), (cx + s * 4, ny + 18), (cx + s * 40, ny + 26), (cx + s * 50, ny - 4)])
            paint(ctx, col, lw)

    def tie(col, loose=False):
        ox = 8 if loose else 0
        poly(ctx, [(cx - 12 + ox, ny + 8 + ox), (cx + 12 + ox, ny + 8 + ox), (cx + 8 + ox, ny + 26 + ox), (cx - 8 + ox, ny + 26 + ox)])
        paint(ctx, col, lw)
        poly(ctx, [(cx - 8 + ox, ny + 26 + ox), (cx + 8 + ox, ny + 26 + ox), (cx + 16 + ox, ny + 130), (cx + ox, ny + 150), (cx - 14 + ox, ny + 130)])
        paint(ctx, col, lw)
        if look.extra.get('tie_stripes'):
            for k in range(4):
                y = ny + 40 + k * 24
                ctx.move_to(cx - 10 + ox, y)
                ctx.line_to(cx + 12 + ox, y + 10)
                stroke(ctx, lighter(col, 0.4), lw)

    if kind == 'suit':
        torso(c1, look.extra.get('pattern'))
        v_shirt(120)
        collar(c2)
        if look.extra.get('no_tie'):
            pass
        else:
            tie(look.c('tie'), loose=look.extra.get('loose_tie', False))
        lapels(c1)
        for k in range(2):
            ellipse(ctx, cx + 18, ny + 150 + k * 40, 5, 5)
            paint(ctx, darker(c1, 0.3), lw * 0.5)
        if look.extra.get('pocket_square'):
            poly(ctx, [(cx + 90, ny + 90), (cx + 130, ny + 86), (cx + 124, ny + 76), (cx + 110, ny + 70), (cx + 100, ny + 80)])
            paint(ctx, rgb(look.extra['pocket_square']), lw * 0.7)
            ctx.move_to(cx + 84, ny + 92)
            ctx.line_to(cx + 136, ny + 88)
            stroke(ctx, darker(c1, 0.3), lw)
        if look.extra.get('badge'):
            ellipse(ctx, cx - 96, ny + 70, 8, 8)
            paint(ctx, rgb(look.extra['badge']), lw * 0.6)
    elif kind == 'dark_suit':
        # suit with a dark shirt, open collar or dark tie
        torso(c1, look.extra.get('pattern'))
        v_shirt(120, c2)
        collar(c2)
        if not look.extra.get('no_tie'):
            tie(look.c('tie'))
        lapels(c1)
    elif kind == 'open_shirt':
        torso(c1, look.extra.get('pattern'))
        v_shirt(90, skin, 40)
        collar(lighter(c1, 0.1) if not look.extra.get('pattern') else c1)
        ctx.move_to(cx, ny + 90)
        ctx.line_to(cx, bottom)
        stroke(ctx, darker(c1, 0.3), lw)
        for k in range(3):
            ellipse(ctx, cx + 8, ny + 120 + k * 40, 4, 4)
            paint(ctx, c2 if look.extra.get('pattern') else WHITE, lw * 0.4)
    elif kind in ('dress', 'dress_strap'):
        torso(skin)
        ctx.save()
        torso_path(ctx, cx, ny, bottom)
        ctx.clip()
        top = ny + 96
        ctx.move_to(cx - 220, top + 6)
        ctx.curve_to(cx - 120, top - 20, cx - 60, top - 14, cx - 30, top + 8)
        ctx.curve_to(cx - 14, top + 18, cx + 14, top + 18, cx + 30, top + 8)
        ctx.curve_to(cx + 60, top - 14, cx + 120, top - 20, cx + 220, top + 6)
        ctx.line_to(cx + 220, bottom + 30)
        ctx.line_to(cx - 220, bottom + 30)
        ctx.close_path()
        paint(ctx, c1, lw, keep=True)
        if look.extra.get('pattern'):
            ctx.save()
            ctx.clip()
            pattern_fill(ctx, look, look.extra['pattern'], cx - 220, top - 30, cx + 220, bottom + 20)
            ctx.restore()
        ctx.new_path()
        # cleavage hint
        ctx.move_to(cx, top + 16)
        ctx.line_to(cx, top + 40)
        stroke(ctx, darker(skin, 0.3), lw * 0.6)
        ctx.restore()
        if kind == 'dress_strap':
            for s in (-1, 1):
                ctx.move_to(cx + s * 70, ny + 86)
                ctx.line_to(cx + s * 56, ny - 2)
                stroke(ctx, darker(c1, 0.1), lw * 2.5)
        # collarbones
        for s in (-1, 1):
            ctx.move_to(cx + s * 22, ny + 18)
            ctx.curve_to(cx + s * 50, ny + 24, cx + s * 80, ny + 20, cx + s * 100, ny + 24)
            stroke(ctx, darker(skin, 0.22), lw * 0.6)
    elif kind in ('tshirt', 'tank', 'jersey', 'band_tee'):
        torso(c1, look.extra.get('pattern'))
        if kind == 'tank':
            ctx.save()
            torso_path(ctx, cx, ny, bottom)
            ctx.clip()
            for s in (-1, 1):
                ctx.move_to(cx + s * 80, ny)
                ctx.curve_to(cx + s * 90, ny + 60, cx + s * 140, ny + 110, cx + s * 230, ny + 120)
                ctx.line_to(cx + s * 230, ny - 20)
                ctx.close_path()
                paint(ctx, skin, lw)
            ctx.restore()
        ctx.move_to(cx - 46, ny - 8)
        ctx.curve_to(cx - 30, ny + 36, cx + 30, ny + 36, cx + 46, ny - 8)
        ctx.close_path()
        paint(ctx, skin, lw)
        ctx.move_to(cx - 50, ny - 6)
        ctx.curve_to(cx - 30, ny + 44, cx + 30, ny + 44, cx + 50, ny - 6)
        stroke(ctx, c2, lw * 2.6)
        if kind == 'jersey':
            ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
            ctx.set_font_size(84)
            txt = look.extra.get('number', '23')
            ext = ctx.text_extents(txt)
            ctx.move_to(cx - ext.width / 2 - ext.x_bearing, ny + 150)
            ctx.text_path(txt)
            paint(ctx, c2, lw)
        if kind == 'band_tee':
            star(ctx, cx, ny + 120, 52, 22)
            paint(ctx, rgb(look.extra.get('print', '#d8344a')), lw)
            ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
            ctx.set_font_size(26)
            txt = look.extra.get('print_text', 'ROCK')
            ext = ctx.text_extents(txt)
            ctx.move_to(cx - ext.width / 2 - ext.x_bearing, ny + 200)
            ctx.text_path(txt)
            paint(ctx, c2, lw * 0.5)
        if look.extra.get('ufo'):
            ellipse(ctx, cx, ny + 130, 60, 18)
            paint(ctx, rgb('#a9b6c4'), lw)
            ellipse(ctx, cx, ny + 114, 26, 18)
            paint(ctx, rgb('#8fe3a7'), lw)
    elif kind == 'hoodie':
        torso(c1)
        ctx.move_to(cx - 70, ny - 10)
        ctx.curve_to(cx - 60, ny + 60, cx + 60, ny + 60, cx + 70, ny - 10)
        stroke(ctx, darker(c1, 0.3), lw * 1.2)
        for s in (-1, 1):
            ctx.move_to(cx + s * 24, ny + 36)
            ctx.line_to(cx + s * 28, ny + 130)
            stroke(ctx, c2, lw * 1.6)
            ellipse(ctx, cx + s * 28, ny + 134, 5, 7)
            paint(ctx, c2, lw * 0.6)
        ctx.rectangle(cx - 80, ny + 170, 160, 80)
        paint(ctx, darker(c1, 0.08), lw)
    elif kind == 'turtleneck':
        torso(c1)
        ctx.rectangle(cx - 38, ny - 40, 76, 60)
        paint(ctx, c1, lw)
        for k in range(3):
            ctx.move_to(cx - 36, ny - 26 + k * 14)
            ctx.line_to(cx + 36, ny - 26 + k * 14)
            stroke(ctx, darker(c1, 0.3), lw * 0.5)
        if look.extra.get('blazer'):
            bl = rgb(look.extra['blazer'])
            ctx.save()
            torso_path(ctx, cx, ny, bottom)
            ctx.clip()
            for s in (-1, 1):
                poly(ctx, [(cx + s * 46, ny - 6), (cx + s * 40, ny + 60), (cx + s * 60, bottom + 20), (cx + s * 240, bottom + 20), (cx + s * 240, ny - 20)])
                paint(ctx, bl, lw)
            ctx.restore()
            lapels(bl, 150)
    elif kind == 'cardigan':
        torso(c1)
        v_shirt(130, c2, 46)
        collar(lighter(c2, 0.2))
        for k in range(3):
            ellipse(ctx, cx + 14, ny + 150 + k * 36, 6, 6)
            paint(ctx, lighter(c1, 0.3), lw * 0.6)
        if look.extra.get('ribbon'):
            for s in (-1, 1):
                poly(ctx, [(cx, ny + 26), (cx + s * 26, ny + 12), (cx + s * 26, ny + 40)])
                paint(ctx, rgb(look.extra['ribbon']), lw * 0.8)
    elif kind == 'blouse':
        torso(c1)
        ctx.move_to(cx - 60, ny - 6)
        ctx.curve_to(cx - 40, ny + 50, cx + 40, ny + 50, cx + 60, ny - 6)
        ctx.close_path()
        paint(ctx, skin, lw)
        collar(lighter(c1, 0.15))
        if look.extra.get('jacket'):
            jc = rgb(look.extra['jacket'])
            ctx.save()
            torso_path(ctx, cx, ny, bottom)
            ctx.clip()
            for s in (-1, 1):
                poly(ctx, [(cx + s * 70, ny - 6), (cx + s * 60, ny + 90), (cx + s * 70, bottom + 20), (cx + s * 240, bottom + 20), (cx + s * 240, ny - 20)])
                paint(ctx, jc, lw)
            ctx.restore()
    elif kind == 'kimono':
        torso(c1)
        for s in (-1, 1):
            poly(ctx, [(cx + s * 44, ny - 10), (cx - s * 30, ny + 130), (cx - s * 40, ny + 130), (cx + s * 30, ny - 10)], close=True)
        ctx.new_path()
        # white under-collar then the crossed dark collar
        ctx.move_to(cx - 46, ny - 10)
        ctx.line_to(cx + 20, ny + 130)
        ctx.line_to(cx + 46, ny - 10)
        ctx.close_path()
        paint(ctx, c2, lw)
        ctx.move_to(cx + 46, ny - 10)
        ctx.line_to(cx - 28, ny + 150)
        ctx.line_to(cx - 70, ny + 150)
        ctx.line_to(cx + 20, ny - 14)
        ctx.close_path()
        paint(ctx, darker(c1, 0.15), lw)
        ctx.move_to(cx - 46, ny - 10)
        ctx.line_to(cx + 24, ny + 120)
        stroke(ctx, darker(c1, 0.4), lw)
        if look.extra.get('obi'):
            ctx.save()
            torso_path(ctx, cx, ny, bottom)
            ctx.clip()
            ctx.rectangle(cx - 240, bottom - 40, 480, 60)
            paint(ctx, rgb(look.extra['obi']), lw)
            ctx.restore()
        if look.extra.get('crest'):
            for s in (-1, 1):
                ctx.arc(cx + s * 110, ny + 70, 14, 0, 2 * math.pi)
                paint(ctx, WHITE, lw * 0.6)
                ctx.arc(cx + s * 110, ny + 70, 7, 0, 2 * math.pi)
                stroke(ctx, c1, lw * 0.8)
    elif kind == 'cloak':
        torso(c1, 'stars')
        ctx.move_to(cx - 60, ny - 10)
        ctx.line_to(cx, bottom + 10)
        ctx.line_to(cx + 60, ny - 10)
        ctx.close_path()
        paint(ctx, c2, lw)
        ctx.arc(cx, ny + 60, 22, 0, 2 * math.pi)
        stroke(ctx, rgb('#e8c85a'), lw * 1.2)
        star(ctx, cx, ny + 62, 20, 8)
        stroke(ctx, rgb('#e8c85a'), lw * 0.9)
        ctx.move_to(cx - 40, ny - 6)
        ctx.curve_to(cx - 20, ny + 30, cx + 20, ny + 30, cx + 40, ny - 6)
        stroke(ctx, rgb('#e8c85a'), lw * 0.8)
    elif kind == 'smock':
        torso(c1, 'paint')
        ctx.move_to(cx - 46, ny - 8)
        ctx.curve_to(cx - 30, ny + 36, cx + 30, ny + 36, cx + 46, ny - 8)
        ctx.close_path()
        paint(ctx, skin, lw)
        # scarf knotted at the neck
        sc = look.c('tie')
        ctx.move_to(cx - 56, ny - 4)
        ctx.curve_to(cx - 20, ny + 30, cx + 20, ny + 30, cx + 56, ny - 4)
        stroke(ctx, sc, lw * 5)
        poly(ctx, [(cx + 10, ny + 20), (cx + 40, ny + 110), (cx + 14, ny + 120), (cx - 4, ny + 30)])
        paint(ctx, sc, lw)
    elif kind == 'long_coat':
        torso(c1)
        ctx.rectangle(cx - 60, ny - 4, 120, 200)
        paint(ctx, c2, lw)
        for k in range(4):
            ctx.move_to(cx - 58, ny + 20 + k * 28)
            ctx.line_to(cx + 58, ny + 20 + k * 28)
            stroke(ctx, darker(c2, 0.15), lw * 0.5)
        lapels(c1, 200)
        ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(30)
        for k, ch in enumerate(look.extra.get('kanji', '')):
            ctx.move_to(cx - 136, ny + 84 + k * 34)
            ctx.text_path(ch)
            paint(ctx, rgb('#c9a43a'), lw * 0.4)
    elif kind == 'apron':
        torso(c1)
        ctx.move_to(cx - 46, ny - 8)
        ctx.curve_to(cx - 30, ny + 36, cx + 30, ny + 36, cx + 46, ny - 8)
        ctx.close_path()
        paint(ctx, skin, lw)
        ctx.rectangle(cx - 110, ny + 90, 220, bottom - ny)
        paint(ctx, c2, lw)
        for s in (-1, 1):
            ctx.move_to(cx + s * 100, ny + 92)
            ctx.line_to(cx + s * 70, ny + 10)
            stroke(ctx, c2, lw * 3)
        ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(48)
        txt = look.extra.get('apron_text', '')
        if txt:
            ext = ctx.text_extents(txt)
            ctx.move_to(cx - ext.width / 2 - ext.x_bearing, ny + 170)
            ctx.text_path(txt)
            paint(ctx, WHITE, lw * 0.3)
    elif kind == 'frill':
        torso(c1)
        ctx.rectangle(cx - 70, ny + 40, 140, bottom - ny)
        paint(ctx, c2, lw)
        for k in range(5):
            y = ny + 60 + k * 30
            for x in range(-60, 61, 20):
                ctx.arc(cx + x, y, 10, 0, math.pi)
            stroke(ctx, darker(c2, 0.15), lw * 0.6)
        ctx.move_to(cx - 46, ny - 8)
        ctx.curve_to(cx - 30, ny + 36, cx + 30, ny + 36, cx + 46, ny - 8)
        ctx.close_path()
        paint(ctx, skin, lw)
        for s in (-1, 1):
            poly(ctx, [(cx, ny + 40), (cx + s * 40, ny + 14), (cx + s * 40, ny + 66)])
            paint(ctx, look.c('tie'), lw)
        ellipse(ctx, cx, ny + 40, 12, 12)
        paint(ctx, look.c('tie'), lw)
    elif kind == 'leather':
        torso(c1)
        v_shirt(140, c2, 50)
        for s in (-1, 1):
            poly(ctx, [(cx + s * 50, ny - 10), (cx + s * 10, ny + 150), (cx + s * 60, ny + 120), (cx + s * 110, ny + 30), (cx + s * 90, ny)])
            paint(ctx, lighter(c1, 0.12), lw)
        ctx.move_to(cx + 12, ny + 150)
        ctx.line_to(cx + 14, bottom)
        stroke(ctx, rgb('#c9cdd2'), lw * 1.2)
        for s in (-1, 1):
            ellipse(ctx, cx + s * 120, ny + 60, 5, 5)
            paint(ctx, rgb('#c9cdd2'), lw * 0.5)
    elif kind == 'worker':
        torso(c1)
        v_shirt(100, c2, 42)
        collar(darker(c1, 0.08))
        ctx.move_to(cx, ny + 100)
        ctx.line_to(cx, bottom)
        stroke(ctx, darker(c1, 0.35), lw)
        for s in (-1, 1):
            ctx.rectangle(cx + s * 90 - 30, ny + 90, 60, 50)
            paint(ctx, darker(c1, 0.06), lw)
    elif kind == 'fur_suit':
        torso(c1)
        v_shirt(120, c2)
        collar(c2)
        tie(look.c('tie'))
        lapels(c1)
        rng = seeded(look.key, 'fur')
        fur = rgb(look.extra.get('fur', '#e9e2d6'))
        ctx.save()
        torso_path(ctx, cx, ny, bottom)
        ctx.clip()
        for s in (-1, 1):
            # a stole from the shoulder over the collar and down the front
            path = [(s * 190, 70), (s * 130, 24), (s * 70, 4), (s * 52, 60), (s * 48, 140), (s * 46, 240)]
            for (x0, y0), (x1, y1) in zip(path, path[1:]):
                for k in range(5):
                    t = k / 5
                    x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
                    ellipse(ctx, cx + x + rng.uniform(-6, 6), ny + y + rng.uniform(-6, 6), 32, 26, rng.uniform(0, 3))
                    paint(ctx, mix(fur, darker(fur, 0.2), rng.random()), lw * 0.45, line=darker(fur, 0.35))
        ctx.restore()
    else:
        torso(c1)

    # necklaces and things worn on the chest
    acc = look.acc
    if 'pearls' in acc:
        for i in range(17):
            a = math.pi * (0.15 + 0.7 * i / 16)
            ellipse(ctx, cx + math.cos(a) * 58, ny - 10 + math.sin(a) * 60, 7, 7)
            paint(ctx, rgb('#f5f2ea'), lw * 0.5)
    if 'gold_chain' in acc:
        ctx.move_to(cx - 50, ny - 4)
        ctx.curve_to(cx - 40, ny + 90, cx + 40, ny + 90, cx + 50, ny - 4)
        stroke(ctx, rgb('#e0b43a'), lw * 2.4)
        ctx.move_to(cx - 50, ny - 4)
        ctx.curve_to(cx - 40, ny + 90, cx + 40, ny + 90, cx + 50, ny - 4)
        ctx.set_dash([4, 6])
        stroke(ctx, rgb('#8a6512'), lw * 1.0)
        ctx.set_dash([])
    if 'diamond_necklace' in acc:
        ctx.move_to(cx - 56, ny - 4)
        ctx.curve_to(cx - 40, ny + 60, cx + 40, ny + 60, cx + 56, ny - 4)
        stroke(ctx, rgb('#dfe8f0'), lw * 1.2)
        poly(ctx, [(cx, ny + 50), (cx + 14, ny + 64), (cx, ny + 84), (cx - 14, ny + 64)])
        paint(ctx, rgb('#bfe7ff'), lw * 0.7)
    if 'choker' in acc:
        ctx.rectangle(cx - 31, ny - 44, 62, 12)
        paint(ctx, rgb(look.extra.get('choker_col', '#1c1c22')), lw * 0.6)
    if 'headphones_neck' in acc:
        ctx.move_to(cx - 60, ny - 10)
        ctx.curve_to(cx - 50, ny + 50, cx + 50, ny + 50, cx + 60, ny - 10)
        stroke(ctx, rgb('#2a2a30'), lw * 3.6)
        for s in (-1, 1):
            ellipse(ctx, cx + s * 62, ny - 2, 22, 26)
            paint(ctx, rgb(look.extra.get('phones_col', '#ff3c6e')), lw)
    if 'towel_neck' in acc:
        tc = rgb(look.extra.get('towel_col', '#1c1c22'))
        for s in (-1, 1):
            poly(ctx, [(cx + s * 40, ny - 16), (cx + s * 70, ny - 6), (cx + s * 56, bottom + 10), (cx + s * 20, bottom + 10)])
            paint(ctx, tc, lw)
            ctx.move_to(cx + s * 50, ny + 150)
            ctx.line_to(cx + s * 24, ny + 150)
            stroke(ctx, rgb(look.extra.get('towel_print', '#e23a5a')), lw * 2.4)
    if 'lanyard' in acc:
        ctx.move_to(cx - 40, ny - 6)
        ctx.line_to(cx - 10, ny + 150)
        ctx.move_to(cx + 40, ny - 6)
        ctx.line_to(cx + 10, ny + 150)
        stroke(ctx, rgb('#3a7bd5'), lw * 1.8)
        ctx.rectangle(cx - 34, ny + 148, 68, 84)
        paint(ctx, WHITE, lw)
        ctx.rectangle(cx - 24, ny + 160, 24, 28)
        ctx.set_source_rgb(*rgb('#a8b8cc'))
        ctx.fill()
        for k in range(3):
            ctx.move_to(cx + 6, ny + 166 + k * 10)
            ctx.line_to(cx + 26, ny + 166 + k * 10)
        ctx.move_to(cx - 24, ny + 206)
        ctx.line_to(cx + 24, ny + 206)
        stroke(ctx, rgb('#8a94a0'), lw * 0.8)
    if 'boa' in acc:
        rng = seeded(look.key, 'boa')
        bc = rgb(look.extra.get('boa_col', '#ff6fb4'))
        for i in range(26):
            t = i / 25
            x = cx + (-170 + 340 * t)
            y = ny + 30 + 40 * math.sin(t * math.pi) - 10 + rng.uniform(-6, 6)
            ellipse(ctx, x, y, 26, 20, rng.uniform(0, 3))
            paint(ctx, bc, lw * 0.5)
    if 'braids' == look.hair:
        col = look.c('hair_col')
        for s in (-1, 1):
            x = cx + s * 76
            for k in range(6):
                ellipse(ctx, x + s * (k * 2), ny - 50 + k * 30, 16, 18)
                paint(ctx, col, lw)
            ctx.rectangle(x + s * 12 - 8, ny + 124, 16, 10)
            paint(ctx, rgb(look.extra.get('band_col', '#6a6a8a')), lw * 0.6)


# --- props held in front of the body ------------------------------------------------------

def hand(ctx, look, lw, x, y, r=22, angle=0.0):
    """A simple rounded hand."""
    r *= 1.3
    ellipse(ctx, x, y, r, r * 0.85, angle)
    paint(ctx, look.c('skin'), lw)
    for k in range(3):
        ctx.move_to(x - r * 0.5 + k * r * 0.4, y - r * 0.7)
        ctx.line_to(x - r * 0.5 + k * r * 0.4, y - r * 0.2)
        stroke(ctx, darker(look.c('skin'), 0.3), lw * 0.5)


def sleeve_arm(ctx, look, lw, x0, y0, x1, y1, width=48):
    """An arm in its sleeve from the bottom edge up to a hand position."""
    col = look.c('cloth')
    if look.clothes in ('dress', 'dress_strap', 'tank'):
        col = look.c('skin')
    ctx.move_to(x0 - width / 2, y0)
    ctx.line_to(x1 - width * 0.4, y1 + 10)
    ctx.line_to(x1 + width * 0.4, y1 + 10)
    ctx.line_to(x0 + width / 2, y0)
    ctx.close_path()
    paint(ctx, col, lw)


def draw_prop(ctx, look, lw, cx, ny, bottom, W):
    p = look.prop
    if not p:
        return
    if p == 'guitar':
        # guitar neck over the shoulder
        ctx.save()
        ctx.translate(cx + 110, ny + 70)
        ctx.rotate(0.5)
        ctx.rectangle(-14, -190, 28, 230)
        paint(ctx, rgb('#6b4426'), lw)
        for k in range(6):
            ctx.move_to(-14, -170 + k * 34)
            ctx.line_to(14, -170 + k * 34)
        stroke(ctx, rgb('#d8d0c0'), lw * 0.5)
        ctx.rectangle(-20, -232, 40, 46)
        paint(ctx, rgb('#2a2a2a'), lw)
        for k in range(3):
            for s in (-1, 1):
                ellipse(ctx, s * 26, -222 + k * 14, 5, 4)
                paint(ctx, rgb('#cfd6dd'), lw * 0.5)
        for k in range(4):
            ctx.move_to(-9 + k * 6, -186)
            ctx.line_to(-9 + k * 6, 40)
        stroke(ctx, rgb('#e8e8e8'), lw * 0.35)
        ctx.restore()
        ctx.move_to(cx - 120, ny + 20)
        ctx.line_to(cx + 160, bottom)
        stroke(ctx, rgb('#1a1a1e'), lw * 5)
    elif p == 'microphone':
        sleeve_arm(ctx, look, lw, cx + 110, bottom + 10, cx + 90, bottom - 80)
        ctx.save()
        ctx.translate(cx + 90, bottom - 110)
        ctx.rotate(-0.35)
        poly(ctx, [(-10, 0), (10, 0), (6, 80), (-6, 80)])
        paint(ctx, rgb('#ff78b4'), lw)
        ellipse(ctx, 0, -10, 22, 22)
        paint(ctx, rgb('#d9dde2'), lw)
        for k in range(-1, 2):
            ctx.move_to(-18, -10 + k * 9)
            ctx.line_to(18, -10 + k * 9)
        stroke(ctx, rgb('#9aa2ab'), lw * 0.5)
        ctx.restore()
        hand(ctx, look, lw, cx + 94, bottom - 74, 20)
        star(ctx, cx + 150, bottom - 170, 18, 8)
        paint(ctx, rgb('#ffe066'), lw * 0.6)
    elif p == 'crystal_ball':
        ellipse(ctx, cx - 110, bottom - 20, 62, 20)
        paint(ctx, rgb('#6b4a2a'), lw)
        ctx.arc(cx - 110, bottom - 84, 58, 0, 2 * math.pi)
        g = cairo.RadialGradient(cx - 130, bottom - 110, 5, cx - 110, bottom - 84, 60)
        g.add_color_stop_rgb(0, *rgb('#f3e9ff'))
        g.add_color_stop_rgb(0.5, *rgb('#9a7cf0'))
        g.add_color_stop_rgb(1, *rgb('#4a2f9a'))
        ctx.set_source(g)
        ctx.fill_preserve()
        stroke(ctx, rgb('#2c1a5a'), lw)
        for hx, hy in ((-170, -70), (-50, -70)):
            hand(ctx, look, lw, cx + hx, bottom + hy, 20)
    elif p == 'newspaper':
        sleeve_arm(ctx, look, lw, cx - 120, bottom + 10, cx - 110, bottom - 70)
        ctx.save()
        ctx.translate(cx - 110, bottom - 110)
        ctx.rotate(-0.18)
        ctx.rectangle(-70, -60, 140, 110)
        paint(ctx, rgb('#f1ede2'), lw)
        ctx.rectangle(-60, -50, 120, 22)
        ctx.set_source_rgb(*rgb('#d23c3c'))
        ctx.fill()
        for k in range(5):
            ctx.move_to(-60, -18 + k * 12)
            ctx.line_to(60 - (k % 2) * 20, -18 + k * 12)
        stroke(ctx, rgb('#777'), lw * 0.8)
        ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(18)
        ctx.move_to(-54, -32)
        ctx.set_source_rgb(1, 1, 1)
        ctx.show_text('競馬')
        ctx.restore()
        hand(ctx, look, lw, cx - 110, bottom - 62, 20)
    elif p == 'tickets':
        sleeve_arm(ctx, look, lw, cx + 120, bottom + 10, cx + 110, bottom - 70)
        for k in range(5):
            ctx.save()
            ctx.translate(cx + 110, bottom - 80)
            ctx.rotate(-0.6 + k * 0.28)
            ctx.rectangle(-14, -100, 28, 80)
            paint(ctx, rgb(['#ffd34d', '#7fd0ff', '#ff8fa3', '#a6e07a', '#ffffff'][k]), lw * 0.8)
            ctx.move_to(-10, -80)
            ctx.line_to(10, -80)
            stroke(ctx, rgb('#666'), lw * 0.5)
            ctx.restore()
        hand(ctx, look, lw, cx + 110, bottom - 66, 20)
    elif p == 'palette':
        ctx.save()
        ctx.translate(cx - 110, bottom - 60)
        ctx.rotate(-0.2)
        ellipse(ctx, 0, 0, 80, 52)
        paint(ctx, rgb('#d9a86a'), lw)
        ellipse(ctx, 40, 16, 14, 10)
        ctx.set_operator(cairo.OPERATOR_CLEAR)
        ctx.fill()
        ctx.set_operator(cairo.OPERATOR_OVER)
        for k, c in enumerate(('#e84a4a', '#3b7fd6', '#f2c230', '#48b36a', '#ffffff')):
            a = math.pi * (1.0 + k * 0.22)
            ellipse(ctx, math.cos(a) * 50, math.sin(a) * 30, 11, 9)
            paint(ctx, rgb(c), lw * 0.5)
        ctx.restore()
    elif p == 'gem':
        sleeve_arm(ctx, look, lw, cx + 110, bottom + 10, cx + 100, bottom - 70)
        hand(ctx, look, lw, cx + 100, bottom - 62, 22)
        x, y = cx + 100, bottom - 120
        poly(ctx, [(x - 28, y - 10), (x - 14, y - 28), (x + 14, y - 28), (x + 28, y - 10), (x, y + 26)])
        g = cairo.LinearGradient(x - 28, y - 28, x + 28, y + 26)
        g.add_color_stop_rgb(0, *rgb('#e8fbff'))
        g.add_color_stop_rgb(1, *rgb('#58b8e8'))
        ctx.set_source(g)
        ctx.fill_preserve()
        stroke(ctx, rgb('#23607e'), lw)
        poly(ctx, [(x - 28, y - 10), (x + 28, y - 10)], close=False)
        poly(ctx, [(x - 10, y - 10), (x, y + 26), (x + 10, y - 10)], close=False)
        stroke(ctx, rgb('#23607e'), lw * 0.6)
        star(ctx, x + 30, y - 34, 10, 3, 4)
        paint(ctx, WHITE, lw * 0.3)
    elif p == 'house_flyer':
        sleeve_arm(ctx, look, lw, cx - 120, bottom + 10, cx - 110, bottom - 70)
        ctx.save()
        ctx.translate(cx - 110, bottom - 130)
        ctx.rotate(0.12)
        ctx.rectangle(-56, -70, 112, 130)
        paint(ctx, WHITE, lw)
        poly(ctx, [(-34, -10), (0, -44), (34, -10), (34, 30), (-34, 30)])
        paint(ctx, rgb('#f29a3a'), lw * 0.7)
        ctx.rectangle(-8, 8, 16, 22)
        paint(ctx, rgb('#7a4a2a'), lw * 0.5)
        ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(18)
        ctx.move_to(-46, 52)
        ctx.set_source_rgb(*rgb('#d02a2a'))
        ctx.show_text('格安物件')
        ctx.restore()
        hand(ctx, look, lw, cx - 110, bottom - 62, 20)
    elif p == 'cash':
        sleeve_arm(ctx, look, lw, cx + 120, bottom + 10, cx + 110, bottom - 70)
        for k in range(4):
            ctx.save()
            ctx.translate(cx + 112, bottom - 110)
            ctx.rotate(-0.5 + k * 0.22)
            ctx.rectangle(-22, -70, 44, 90)
            paint(ctx, rgb('#cfe3c0'), lw * 0.7)
            ellipse(ctx, 0, -26, 10, 14)
            stroke(ctx, rgb('#7d9a6a'), lw * 0.6)
            ctx.restore()
        hand(ctx, look, lw, cx + 110, bottom - 64, 22)
        # gold watch
        ctx.rectangle(cx + 86, bottom - 40, 48, 14)
        paint(ctx, rgb('#e0b43a'), lw * 0.7)
    elif p == 'phone':
        sleeve_arm(ctx, look, lw, cx + 120, bottom + 10, cx + 110, bottom - 90)
        ctx.save()
        ctx.translate(cx + 110, bottom - 130)
        ctx.rotate(0.15)
        ctx.rectangle(-24, -44, 48, 88)
        paint(ctx, rgb(look.extra.get('phone_col', '#ffb6d5')), lw)
        ctx.rectangle(-18, -36, 36, 66)
        ctx.set_source_rgb(*rgb('#3b4660'))
        ctx.fill()
        ctx.restore()
        hand(ctx, look, lw, cx + 104, bottom - 84, 22)
    elif p == 'pachinko_balls':
        ctx.rectangle(cx - 180, bottom - 70, 120, 70)
        paint(ctx, rgb('#d9dde2'), lw)
        for k in range(14):
            x = cx - 168 + (k % 7) * 16
            y = bottom - 80 - (k // 7) * 12
            ctx.arc(x, y, 9, 0, 2 * math.pi)
            g = cairo.RadialGradient(x - 3, y - 3, 1, x, y, 9)
            g.add_color_stop_rgb(0, 1, 1, 1)
            g.add_color_stop_rgb(1, *rgb('#8a929c'))
            ctx.set_source(g)
            ctx.fill_preserve()
            stroke(ctx, rgb('#4a4f56'), lw * 0.5)
    elif p == 'penlight':
        for s, c in ((-1, '#ff3c6e'), (1, '#52d6ff')):
            x = cx + s * 130
            sleeve_arm(ctx, look, lw, x, bottom + 10, x, bottom - 60)
            ctx.save()
            ctx.translate(x, bottom - 80)
            ctx.rotate(s * 0.25)
            ctx.rectangle(-8, -110, 16, 100)
            g = cairo.LinearGradient(-8, 0, 8, 0)
            g.add_color_stop_rgb(0, *rgb(c))
            g.add_color_stop_rgb(0.5, *lighter(rgb(c), 0.6))
            g.add_color_stop_rgb(1, *rgb(c))
            ctx.set_source(g)
            ctx.fill_preserve()
            stroke(ctx, darker(rgb(c), 0.4), lw * 0.7)
            ctx.restore()
            hand(ctx, look, lw, x, bottom - 62, 20)
    elif p == 'shopping_bag':
        ctx.rectangle(cx - 190, bottom - 120, 100, 120)
        paint(ctx, rgb(look.extra.get('bag_col', '#f3e0c0')), lw)
        ctx.arc(cx - 140, bottom - 120, 26, math.pi, 0)
        stroke(ctx, rgb('#6a4a3a'), lw * 1.2)
        ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(22)
        txt = look.extra.get('bag_text', 'Ginza')
        ext = ctx.text_extents(txt)
        ctx.move_to(cx - 140 - ext.width / 2 - ext.x_bearing, bottom - 56)
        ctx.set_source_rgb(*rgb(look.extra.get('bag_ink', '#6a4a3a')))
        ctx.show_text(txt)
    elif p in ('clipboard', 'tablet', 'glass'):
        sleeve = look.c('cloth') if look.clothes != 'dress' else look.c('skin')
        for s in (-1, 1):
            pts = [(cx + s * 150, ny + 60), (cx + s * 150, ny + 250), (cx + s * 40, ny + 300)]
            poly(ctx, pts, close=False)
            stroke(ctx, outline_of(sleeve), 52 + lw * 2)
            poly(ctx, pts, close=False)
            stroke(ctx, sleeve, 52)
        if p == 'clipboard':
            ctx.save()
            ctx.translate(cx - 10, ny + 250)
            ctx.rotate(-0.12)
            ctx.rectangle(-70, -90, 140, 180)
            paint(ctx, rgb('#b8895a'), lw)
            ctx.rectangle(-58, -72, 116, 154)
            paint(ctx, WHITE, lw * 0.6)
            ctx.rectangle(-26, -100, 52, 22)
            paint(ctx, rgb('#c8ccd2'), lw * 0.7)
            for k in range(6):
                ctx.move_to(-44, -46 + k * 20)
                ctx.line_to(44 - (k % 3) * 14, -46 + k * 20)
            stroke(ctx, rgb('#9aa4b0'), lw * 0.7)
            ctx.restore()
        elif p == 'tablet':
            ctx.save()
            ctx.translate(cx - 10, ny + 250)
            ctx.rotate(-0.12)
            ctx.rectangle(-66, -92, 132, 176)
            paint(ctx, rgb('#2a2c34'), lw)
            ctx.rectangle(-56, -80, 112, 150)
            g = cairo.LinearGradient(-56, -80, 56, 70)
            g.add_color_stop_rgb(0, *rgb('#8fd0ff'))
            g.add_color_stop_rgb(1, *rgb('#3a6ad0'))
            ctx.set_source(g)
            ctx.fill()
            for k, hgt in enumerate((40, 70, 55, 100)):
                ctx.rectangle(-40 + k * 22, 50 - hgt, 14, hgt)
            ctx.set_source_rgba(1, 1, 1, 0.85)
            ctx.fill()
            ctx.restore()
        else:
            x, y = cx + 30, ny + 230
            ctx.move_to(x - 22, y - 60)
            ctx.line_to(x + 22, y - 60)
            ctx.curve_to(x + 22, y - 10, x + 8, y, x, y)
            ctx.curve_to(x - 8, y, x - 22, y - 10, x - 22, y - 60)
            ctx.close_path()
            ctx.set_source_rgba(0.9, 0.95, 1.0, 0.5)
            ctx.fill_preserve()
            stroke(ctx, rgb('#8a94a0'), lw * 0.8)
            ctx.rectangle(x - 18, y - 40, 36, 30)
            ctx.set_source_rgba(*rgb('#f5d070'), 0.9)
            ctx.fill()
            ctx.move_to(x, y)
            ctx.line_to(x, y + 60)
            stroke(ctx, rgb('#c8d0d8'), lw * 1.6)
            ellipse(ctx, x, y + 62, 22, 6)
            paint(ctx, rgb('#dfe6ee'), lw * 0.6)
        for s in (-1, 1):
            hand(ctx, look, lw, cx + s * 46, ny + 300, 24)
    elif p == 'pouch':
        sleeve_arm(ctx, look, lw, cx - 120, bottom + 10, cx - 110, bottom - 60)
        ctx.rectangle(cx - 140, bottom - 100, 60, 44)
        paint(ctx, rgb('#e9eef2'), lw)
        ctx.rectangle(cx - 140, bottom - 100, 60, 10)
        paint(ctx, rgb('#d23c3c'), lw * 0.6)
        hand(ctx, look, lw, cx - 110, bottom - 54, 20)
    elif p == 'book':
        sleeve_arm(ctx, look, lw, cx - 120, bottom + 10, cx - 110, bottom - 70)
        ctx.save()
        ctx.translate(cx - 110, bottom - 120)
        ctx.rotate(-0.15)
        ctx.rectangle(-50, -64, 100, 120)
        paint(ctx, rgb('#2e5aa8'), lw)
        ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(16)
        ctx.move_to(-40, -30)
        ctx.set_source_rgb(1, 1, 1)
        ctx.show_text('GLOBAL')
        ctx.move_to(-40, -10)
        ctx.show_text('LEADER')
        ctx.restore()
        hand(ctx, look, lw, cx - 110, bottom - 62, 20)


def draw_face_front_props(ctx, look, lw, expr, fx):
    """Props held at the mouth (cigarette, cigar) drawn in head units."""
    if look.prop == 'cigar' and expr in ('normal',):
        ctx.save()
        ctx.translate(fx + 18, 80)
        ctx.rotate(0.25)
        ctx.rectangle(0, -6, 60, 12)
        paint(ctx, rgb('#7a4a26'), lw)
        ctx.rectangle(54, -6, 8, 12)
        paint(ctx, rgb('#f08a3a'), lw * 0.6)
        ctx.restore()
        for k in range(3):
            ctx.move_to(fx + 84 + k * 6, 80 - k * 20)
            ctx.curve_to(fx + 96 + k * 6, 70 - k * 20, fx + 76 + k * 6, 60 - k * 20, fx + 88 + k * 6, 50 - k * 20)
            stroke(ctx, (0.85, 0.85, 0.9), lw * 1.2, 0.6)
    if look.prop == 'cigarette' and expr == 'normal':
        ctx.save()
        ctx.translate(fx + 14, 80)
        ctx.rotate(0.3)
        ctx.rectangle(0, -3, 40, 6)
        paint(ctx, WHITE, lw * 0.6)
        ctx.rectangle(36, -3, 6, 6)
        paint(ctx, rgb('#f08a3a'), lw * 0.4)
        ctx.restore()


# --- whole pictures ---------------------------------------------------------------------

def draw_head(ctx, look, lw, expr, fx=0.0, chibi=False):
    """Whole head in head units, from back hair to the hat."""
    draw_hat_back(ctx, look, lw)
    if look.hat != 'hood':
        draw_hair_back(ctx, look, lw, chibi)
    draw_ears(ctx, look, lw)
    draw_face(ctx, look, lw, expr, chibi)
    draw_brows(ctx, look, lw, expr, fx)
    draw_eyes(ctx, look, lw, expr, fx, chibi)
    if not chibi:
        draw_nose(ctx, look, lw, fx)
    if 'mask' not in look.acc or chibi:
        draw_mouth(ctx, look, lw, expr, fx, chibi)
    draw_expression_marks(ctx, look, lw, expr, fx, chibi)
    draw_face_accessories(ctx, look, lw, expr, fx, chibi)
    if look.hat != 'hood':
        draw_hair_front(ctx, look, lw, chibi)
    draw_hat_front(ctx, look, lw)
    if 'shades_on_head' in look.acc:
        draw_face_accessories(ctx, Look(key=look.key, acc=('shades_on_head',), extra=look.extra), lw, expr, fx)
    if not chibi:
        draw_face_front_props(ctx, look, lw, expr, fx)


def portrait(look, expr, width, height, head_scale=1.0, head_y=None, body_bottom=None):
    """A bust portrait on a transparent surface; returns the cairo surface."""
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    cx = width / 2
    hs = head_scale
    hy = head_y if head_y is not None else 215 * hs
    ny = hy + 135 * hs
    bottom = body_bottom if body_bottom is not None else height
    lw = 3.6
    # body in a frame scaled like the head around the neck base
    ctx.save()
    ctx.translate(cx, ny)
    ctx.scale(hs, hs)
    if look.hair == 'long_wavy' or look.hair in ('medium_straight', 'wavy_medium', 'twintails', 'updo', 'curly_wig', 'ponytail', 'messy_long'):
        # long hair falls behind the shoulders: paint the back hair first
        ctx.save()
        ctx.translate(0, -135)
        draw_hair_back(ctx, look, lw / 1.0)
        ctx.restore()
    draw_body(ctx, look, lw, 0, 0, (bottom - ny) / hs)
    draw_prop(ctx, look, lw, 0, 0, (bottom - ny) / hs, width / hs)
    ctx.restore()
    ctx.save()
    ctx.translate(cx, hy)
    ctx.scale(hs, hs)
    draw_head(ctx, look, lw, expr)
    ctx.restore()
    surf.flush()
    return surf


# --- the small town walker ------------------------------------------------------------------

def head_extents(look, fx, chibi_mode):
    """Ink box (x0, y0, x1, y1) of the head drawing in head units."""
    rec = cairo.RecordingSurface(cairo.CONTENT_COLOR_ALPHA, None)
    ctx = cairo.Context(rec)
    draw_head(ctx, look, 4.0, 'normal', fx=fx, chibi=chibi_mode)
    x, y, w, h = rec.ink_extents()
    return x, y, x + w, y + h


CHIBI_HEAD_SCALE = 0.29         # head units -> pixels on a walker
CHIBI_FEATURE_TURN = 20         # head units the face moves toward the walking direction


def chibi(look, facing, step, width, height):
    """A big-headed walker facing 'left' or 'right'; step 0 or 1 is the leg pose."""
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    cx = width / 2
    s = -1 if facing == 'left' else 1
    fx = s * CHIBI_FEATURE_TURN
    lw_px = 1.5
    c1 = look.c('cloth')
    pants = look.c('pants')
    shoes = look.c('shoes')
    skin = look.c('skin')
    skirt = look.fem and look.clothes in ('dress', 'dress_strap', 'frill', 'kimono', 'blouse', 'cardigan')
    foot = height - 4
    hip = height - 22
    body_top = hip - 24
    chin = body_top + 3
    # the head is scaled down only when tall hair or a hat would leave the frame
    x0, y0, x1, y1 = head_extents(look, fx, True)
    hs = CHIBI_HEAD_SCALE
    head_y = chin - FACES[look.face][3] * hs
    if head_y + y0 * hs < 1:
        hs = (chin - 1) / (FACES[look.face][3] - y0)
    half = max(-x0, x1)
    if half * hs > cx - 1:
        hs = (cx - 1) / half
    head_y = chin - FACES[look.face][3] * hs
    lw = lw_px / hs

    # legs: step 0 puts the leading leg forward, step 1 the other one
    stride = 8
    for k in (0, 1):
        # the leg on the walking side steps out, the other one stays planted
        lead = (k == 0) == (s < 0)
        dx = s * stride if lead else -s * 3
        lift = 3 if lead else 0
        lx = cx + (-5 if k == 0 else 5)
        leg_col = pants if not skirt else skin
        ctx.move_to(lx, hip - 4)
        ctx.line_to(lx + dx, foot - 3 - lift)
        stroke(ctx, outline_of(leg_col), 10)
        ctx.move_to(lx, hip - 4)
        ctx.line_to(lx + dx, foot - 3 - lift)
        stroke(ctx, leg_col, 7)
        ellipse(ctx, lx + dx + s * 3, foot - 1 - lift, 6.5, 3.6)
        paint(ctx, shoes, lw_px)
    # arms swing against the legs; the far arm is drawn first
    arm_col = c1 if look.clothes not in ('dress', 'dress_strap', 'tank') else skin
    for k in ((1, 0) if s > 0 else (0, 1)):
        ax = cx + (-17 if k == 0 else 17)
        lead = (k == 0) == (s < 0)
        dx = -s * 5 if lead else s * 6
        ctx.move_to(ax, body_top + 5)
        ctx.line_to(ax + dx, body_top + 20)
        stroke(ctx, outline_of(arm_col), 8.5)
        ctx.move_to(ax, body_top + 5)
        ctx.line_to(ax + dx, body_top + 20)
        stroke(ctx, arm_col, 5.5)
        ellipse(ctx, ax + dx, body_top + 22, 3.6, 3.6)
        paint(ctx, skin, lw_px)
    # torso
    if skirt:
        ctx.move_to(cx - 13, body_top)
        ctx.line_to(cx + 13, body_top)
        ctx.line_to(cx + 21, hip + 3)
        ctx.line_to(cx - 21, hip + 3)
        ctx.close_path()
    else:
        ctx.move_to(cx - 14, body_top)
        ctx.curve_to(cx - 18, body_top + 8, cx - 17, hip - 4, cx - 15, hip)
        ctx.line_to(cx + 15, hip)
        ctx.curve_to(cx + 17, hip - 4, cx + 18, body_top + 8, cx + 14, body_top)
        ctx.close_path()
    paint(ctx, c1, lw_px, keep=True)
    pat = look.extra.get('pattern') or {'cloak': 'stars', 'smock': 'paint'}.get(look.clothes)
    if pat:
        ctx.save()
        ctx.clip()
        ctx.translate(cx, body_top)
        ctx.scale(0.35, 0.35)
        pattern_fill(ctx, look, pat, -80, 0, 80, 140)
        ctx.restore()
    ctx.new_path()
    if look.clothes in ('suit', 'dark_suit', 'fur_suit', 'long_coat'):
        poly(ctx, [(cx - 6, body_top), (cx, body_top + 12), (cx + 6, body_top)])
        paint(ctx, look.c('cloth2'), lw_px * 0.7)
        if not look.extra.get('no_tie') and look.clothes != 'long_coat':
            ctx.move_to(cx, body_top + 2)
            ctx.line_to(cx, body_top + 13)
            stroke(ctx, look.c('tie'), 2.6)
    elif look.clothes in ('apron', 'frill'):
        ctx.rectangle(cx - 10, body_top + 7, 20, hip - body_top - 6)
        paint(ctx, look.c('cloth2'), lw_px * 0.7)
    elif look.clothes == 'hoodie':
        ctx.rectangle(cx - 9, hip - 11, 18, 8)
        paint(ctx, darker(c1, 0.1), lw_px * 0.6)
    if 'boa' in look.acc:
        ctx.move_to(cx - 16, body_top + 3)
        ctx.curve_to(cx - 6, body_top + 10, cx + 6, body_top + 10, cx + 16, body_top + 3)
        stroke(ctx, rgb(look.extra.get('boa_col', '#ff6fb4')), 6)
    if 'gold_chain' in look.acc or 'pearls' in look.acc:
        ctx.move_to(cx - 7, body_top + 1)
        ctx.curve_to(cx - 5, body_top + 9, cx + 5, body_top + 9, cx + 7, body_top + 1)
        stroke(ctx, rgb('#e0b43a') if 'gold_chain' in look.acc else rgb('#f5f2ea'), 1.6)
    if look.prop == 'guitar':
        ctx.save()
        ctx.translate(cx - s * 6, body_top + 12)
        ctx.rotate(s * 0.8)
        ctx.rectangle(-2.5, -26, 5, 34)
        paint(ctx, rgb('#6b4426'), 1.0)
        ctx.restore()
    # head, features turned toward the walking direction
    ctx.save()
    ctx.translate(cx, head_y)
    ctx.scale(hs, hs)
    draw_head(ctx, look, lw, 'normal', fx=fx, chibi=True)
    ctx.restore()
    surf.flush()
    return surf


# --- album photo --------------------------------------------------------------------------

def photo_frame(width, height, bg_top, bg_bottom, content, dark=False, tilt=0.0, mark=''):
    """A white-bordered photo with tape; content is a surface laid into the picture window."""
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surf)
    m = 10                      # room for the drop shadow
    fw, fh = width - 2 * m, height - 2 * m
    border = 11
    bottom_band = 34
    ctx.translate(width / 2, height / 2)
    ctx.rotate(tilt)
    ctx.translate(-fw / 2, -fh / 2)
    # shadow
    ctx.rectangle(4, 6, fw, fh)
    ctx.set_source_rgba(0, 0, 0, 0.28)
    ctx.fill()
    ctx.rectangle(0, 0, fw, fh)
    ctx.set_source_rgb(*(rgb('#f7f3ea') if not dark else rgb('#d8d4cc')))
    ctx.fill_preserve()
    ctx.set_source_rgb(*rgb('#b9b0a0'))
    ctx.set_line_width(1.5)
    ctx.stroke()
    wx, wy, ww, wh = border, border, fw - 2 * border, fh - border - bottom_band
    g = cairo.LinearGradient(0, wy, 0, wy + wh)
    g.add_color_stop_rgb(0, *bg_top)
    g.add_color_stop_rgb(1, *bg_bottom)
    ctx.rectangle(wx, wy, ww, wh)
    ctx.set_source(g)
    ctx.fill()
    # light rays behind the sitter
    ctx.save()
    ctx.rectangle(wx, wy, ww, wh)
    ctx.clip()
    for k in range(10):
        a = k * math.pi / 5
        ctx.move_to(wx + ww / 2, wy + wh * 0.45)
        ctx.line_to(wx + ww / 2 + math.cos(a) * 300, wy + wh * 0.45 + math.sin(a) * 300)
        ctx.line_to(wx + ww / 2 + math.cos(a + 0.3) * 300, wy + wh * 0.45 + math.sin(a + 0.3) * 300)
        ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.10 if not dark else 0.04)
    ctx.fill()
    cw = content.get_width()
    sc = ww / cw * 1.0
    ctx.translate(wx + (ww - cw * sc) / 2, wy + 8)
    ctx.scale(sc, sc)
    ctx.set_source_surface(content, 0, 0)
    ctx.paint()
    ctx.restore()
    if mark:
        # a question mark over the unknown sitter
        ctx.select_font_face('Noto Sans CJK JP', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(wh * 0.42)
        ext = ctx.text_extents(mark)
        ctx.move_to(wx + ww / 2 - ext.width / 2 - ext.x_bearing, wy + wh * 0.52 - ext.height / 2 - ext.y_bearing)
        ctx.text_path(mark)
        ctx.set_source_rgba(0.85, 0.83, 0.90, 0.9)
        ctx.fill_preserve()
        ctx.set_source_rgb(0.10, 0.09, 0.12)
        ctx.set_line_width(2.5)
        ctx.stroke()
    ctx.rectangle(wx, wy, ww, wh)
    ctx.set_source_rgb(*rgb('#9a907e'))
    ctx.set_line_width(1.2)
    ctx.stroke()
    # tape strip
    ctx.save()
    ctx.translate(fw / 2, 2)
    ctx.rotate(-0.08)
    ctx.rectangle(-34, -10, 68, 22)
    ctx.set_source_rgba(0.96, 0.92, 0.70, 0.85)
    ctx.fill()
    ctx.restore()
    surf.flush()
    return surf


def silhouette(surf, col=(0.13, 0.11, 0.16)):
    """The same picture with every visible pixel filled with one dark colour."""
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, surf.get_width(), surf.get_height())
    ctx = cairo.Context(out)
    ctx.set_source_rgb(*col)
    ctx.mask_surface(surf, 0, 0)
    out.flush()
    return out
