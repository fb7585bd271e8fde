"""The six town backgrounds (640 x 1136), one composition per district:

  akihabara  the electric town by day: a wall of shop signs behind an
             elevated railway, a pedestrian street in front;
  ikebukuro  the station at sunset: its glass front, its exits and its
             crowds, the tall tower behind, a tiled plaza;
  shibuya    the scramble crossing at dusk, seen from above: stripes in every
             direction, big screens on the buildings around it;
  shinjuku   the neon entertainment street at night under its red gate;
  ginza      the department-store avenue at twilight, its corner clock tower;
  roppongi   the hills at night: a plaza deck, a railing, the towers and the
             lattice tower beyond.

Every sign is a generic word; no real brand's name or mark.  The walkers
start in screen rows 285..852 and wander in rows 341..795 (x 48..592): that
band is always ground (a street, a plaza, a crossing, a deck) with nothing
standing on it, the landmarks above it; rows 110..630 are what the district
icons and share banners crop.
"""

import math
import random

import cairo

import scenepaint as sp
import storycast as cast
from scenepaint import (CRIMSON, GOLD, GOLD_DARK, GOLD_LIGHT, INK, NAVY_DEEP, WHITE, alpha, hgrad, rgb,
                        rounded_rect, shade, text, vgrad)

W, H = 640, 1136
CX = W / 2.0


# --- shared pieces ---------------------------------------------------------------

def windows(ctx, x0, y0, x1, y1, rnd, lit, dark, lit_p, ww=10, wh=14, gx=8, gy=10):
    """A grid of windows over the rectangle, some lit."""
    y = y0 + gy
    while y + wh < y1:
        x = x0 + gx
        while x + ww < x1:
            ctx.rectangle(x, y, ww, wh)
            ctx.set_source_rgba(*(lit if rnd.random() < lit_p else dark))
            ctx.fill()
            x += ww + gx
        y += wh + gy


def block(ctx, x0, x1, top, base, body, rnd, lit, lit_p, night=True, ww=10, wh=14):
    """A building seen from the front, with its windows."""
    ctx.rectangle(x0, top, x1 - x0, base - top)
    ctx.set_source(vgrad(top, base, [(0, shade(body, 1.1)), (1, shade(body, 0.8))]))
    ctx.fill()
    windows(ctx, x0 + 2, top + 4, x1 - 2, base - 4, rnd, lit, shade(body, 0.55 if night else 0.78), lit_p, ww, wh)


def crowd(ctx, rnd, n, x0, x1, y0, y1, h0, h1, colours, rim=None):
    """Small people standing and walking between rows y0 (far, h0 tall) and y1
    (near, h1 tall), drawn far first."""
    people = sorted((rnd.uniform(y0, y1), rnd.uniform(x0, x1)) for _ in range(n))
    for (y, x) in people:
        t = (y - y0) / float(max(1, y1 - y0))
        hh = h0 + (h1 - h0) * t
        fem = rnd.random() < 0.45
        cast.figure(ctx, x, y, hh, rnd.choice(colours), rim=rim, fem=fem, hair="long" if fem else "short",
                    coat=rnd.random() < 0.5, pose=rnd.choice(("stand", "stand", "pockets")))


def ground(ctx, y0, stops):
    ctx.rectangle(0, y0, W, H - y0)
    ctx.set_source(vgrad(y0, H, stops))
    ctx.fill()


def tiles(ctx, y0, colour, vp_x=CX, vp_y=None, rows=14, cols=16):
    """Joints of a tiled floor in perspective from row y0 down."""
    vp_y = vp_y if vp_y is not None else y0 - 260
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(1.3)
    for i in range(-cols, cols + 1):
        x_at_y0 = vp_x + i * 40
        t = (y0 - vp_y)
        ctx.move_to(x_at_y0, y0)
        ctx.line_to(vp_x + (x_at_y0 - vp_x) * (H - vp_y) / t, H)
    ctx.stroke()
    for k in range(1, rows):
        y = y0 + (H - y0) * (k / float(rows)) ** 1.6
        ctx.move_to(0, y)
        ctx.line_to(W, y)
    ctx.stroke()


def sign_board(ctx, x, y, w, h, caption, body, fg=WHITE, glow_c=None, size=None, vertical=False, frame=WHITE):
    """A lit shop sign: a board with its caption, optionally glowing."""
    if glow_c:
        sp.glow(ctx, W, H, lambda m: (rounded_rect(m, x - 4, y - 4, w + 8, h + 8, 6), m.fill()), glow_c, 14)
    rounded_rect(ctx, x, y, w, h, 5)
    ctx.set_source(vgrad(y, y + h, [(0, shade(body, 1.2)), (1, shade(body, 0.85))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*frame)
    ctx.set_line_width(2.5)
    ctx.stroke()
    if vertical:
        n = len(caption)
        s = size or min(w * 0.72, (h - 12) / (n * 1.05))
        for i, ch in enumerate(caption):
            text(ctx, ch, x + w / 2, y + 6 + s * 0.55 + i * s * 1.05, int(s), fill=fg, stroke=shade(body, 0.4),
                 stroke_w=2)
    else:
        text(ctx, caption, x + w / 2, y + h / 2, size or int(h * 0.55), fill=fg, stroke=shade(body, 0.4), stroke_w=3,
             max_w=w - 12)


def lamp(ctx, x, y_base, height, night, style="modern"):
    ctx.rectangle(x - 2.5, y_base - height, 5, height)
    ctx.set_source_rgba(0.1, 0.1, 0.12, 1)
    ctx.fill()
    top = y_base - height
    if style == "classic":
        for dx in (-16, 16):
            ctx.move_to(x, top + 14)
            ctx.curve_to(x + dx * 0.5, top, x + dx, top + 4, x + dx, top + 14)
            ctx.set_source_rgba(0.1, 0.1, 0.12, 1)
            ctx.set_line_width(3)
            ctx.stroke()
            if night:
                sp.glow(ctx, W, H, lambda m, dx=dx: (m.arc(x + dx, top + 22, 16, 0, 2 * math.pi), m.fill()),
                        alpha(rgb("ffd88a"), 0.7), 12)
            rounded_rect(ctx, x + dx - 7, top + 14, 14, 18, 5)
            ctx.set_source_rgba(*(rgb("fff1c4") if night else rgb("e8e8dc")))
            ctx.fill()
    else:
        if night:
            sp.glow(ctx, W, H, lambda m: (m.arc(x, top, 20, 0, 2 * math.pi), m.fill()), alpha(rgb("ffd88a"), 0.6), 14)
        ctx.arc(x, top, 6, 0, 2 * math.pi)
        ctx.set_source_rgba(*(rgb("fff1c4") if night else rgb("d8d8d0")))
        ctx.fill()


def finish(ctx, seed, night):
    sp.grit(ctx, W, H, seed, 0.09)
    sp.vignette(ctx, W, H, 0.5 if night else 0.32)


# --- 秋葉原: the electric town ---------------------------------------------------

def paint_akihabara(ctx, w, h):
    rnd = random.Random(101)
    ctx.set_source(vgrad(0, 420, [(0, rgb("6fb0ec")), (1, rgb("d8eeff"))]))
    ctx.paint()
    for i in range(4):
        cx, cy = rnd.uniform(0, W), rnd.uniform(120, 200)
        for j in range(5):
            ctx.arc(cx + j * 22 - 44, cy + math.sin(j) * 6, 20 + (j % 2) * 8, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.75)
        ctx.fill()
    # a wall of shop buildings facing the street, every one covered in signs
    xs = [0, 118, 226, 330, 420, 528, 640]
    tops = [140, 190, 160, 210, 150, 180]
    bodies = [rgb("d8d2c4"), rgb("c0c8d0"), rgb("e0d6c0"), rgb("b8c0c8"), rgb("d4cbb8"), rgb("c8ccd4")]
    for i in range(6):
        block(ctx, xs[i], xs[i + 1] - 2, tops[i], 420, bodies[i], rnd, alpha(rgb("fff6d0"), 0.9), 0.3, night=False)
    signs = [(10, 150, 100, 60, "電気街", rgb("ff3f7f")), (126, 200, 92, 50, "ゲーム", rgb("2fa8ff")),
             (234, 170, 88, 52, "アニメ", rgb("ffc21f")), (338, 220, 74, 46, "家電", rgb("3fcf5f")),
             (428, 160, 92, 56, "パソコン", rgb("8a4fff")), (536, 190, 96, 52, "カード", rgb("ff7a2a")),
             (20, 226, 80, 40, "中古", rgb("ff5f5f")), (440, 232, 70, 40, "無線", rgb("2fc8c0"))]
    for (x, y, bw, bh, t, c) in signs:
        sign_board(ctx, x, y, bw, bh, t, c)
    for (x, y, t, c) in ((108, 150, "メイド喫茶", rgb("ff6fb0")), (322, 168, "フィギュア", rgb("ffb020")),
                         (520, 150, "ホビー", rgb("3f8fff"))):
        sign_board(ctx, x - 13, y, 26, 150, t, c, vertical=True)
    # the elevated railway across the view, a green-and-yellow train on it
    ctx.rectangle(0, 300, W, 30)
    ctx.set_source(vgrad(300, 330, [(0, rgb("8a8f96")), (1, rgb("5a5f66"))]))
    ctx.fill()
    for x in range(20, W, 120):
        ctx.rectangle(x, 330, 22, 90)
        ctx.set_source(hgrad(x, x + 22, [(0, rgb("7a7f86")), (1, rgb("4a4f56"))]))
        ctx.fill()
    for k in range(3):
        x0 = 40 + k * 190
        rounded_rect(ctx, x0, 258, 180, 44, 8)
        ctx.set_source(vgrad(258, 302, [(0, rgb("e8ece4")), (1, rgb("b8c0b8"))]))
        ctx.fill()
        ctx.rectangle(x0, 290, 180, 6)
        ctx.set_source_rgba(*rgb("f0d020"))
        ctx.fill()
        ctx.rectangle(x0, 284, 180, 6)
        ctx.set_source_rgba(*rgb("40a040"))
        ctx.fill()
        for j in range(6):
            rounded_rect(ctx, x0 + 10 + j * 28, 264, 20, 16, 3)
            ctx.set_source_rgba(*rgb("3a4a5a"))
            ctx.fill()
    text(ctx, "秋葉原", CX, 344, 22, fill=WHITE, stroke=NAVY_DEEP, stroke_w=3)
    # shop fronts at street level, shoppers along them
    for i in range(6):
        ctx.rectangle(xs[i] + 6, 360, xs[i + 1] - xs[i] - 14, 60)
        ctx.set_source(vgrad(360, 420, [(0, rgb("fff2c0")), (1, rgb("f0c880"))]))
        ctx.fill()
    crowd(ctx, rnd, 22, 10, 630, 392, 420, 40, 46, [rgb("3a4a6a"), rgb("5a3a4a"), rgb("2a2a2a"), rgb("4a5a3a")])
    # the pedestrian street: warm asphalt, painted lane lines, a crossing near the bottom
    ground(ctx, 420, [(0, rgb("9a948a")), (1, rgb("5a5650"))])
    ctx.rectangle(0, 420, W, 16)
    ctx.set_source_rgba(*rgb("c8c0b0"))
    ctx.fill()
    for sgn in (-1, 1):
        ctx.move_to(CX + sgn * 250, 436)
        ctx.line_to(CX + sgn * 520, H)
        ctx.set_source_rgba(1, 1, 1, 0.55)
        ctx.set_line_width(5)
        ctx.stroke()
    for i in range(9):
        t0, t1 = i / 9.0, (i + 0.5) / 9.0
        y0, y1 = 436 + (H - 436) * t0 ** 1.3, 436 + (H - 436) * t1 ** 1.3
        sp.polygon(ctx, [(CX - 3 - 6 * t0, y0), (CX + 3 + 6 * t0, y0), (CX + 3 + 6 * t1, y1), (CX - 3 - 6 * t1, y1)])
        ctx.set_source_rgba(*alpha(rgb("f2e6b0"), 0.7))
        ctx.fill()
    text(ctx, "歩行者天国", CX - 150, 560, 26, fill=alpha(WHITE, 0.45))
    text(ctx, "歩行者天国", CX + 150, 700, 30, fill=alpha(WHITE, 0.45))
    ctx.save()
    ctx.translate(CX + 120, 640)
    ctx.scale(1, 0.32)
    ctx.arc(0, 0, 36, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(0, 0, 0, 0.3)
    ctx.fill()
    for i in range(-10, 11):
        sp.polygon(ctx, [(CX + i * 52 - 16, 860), (CX + i * 52 + 16, 860), (CX + i * 60 + 19, 905),
                         (CX + i * 60 - 19, 905)])
        ctx.set_source_rgba(1, 1, 1, 0.5)
        ctx.fill()
    finish(ctx, 102, False)


# --- 池袋: the station and its crowds --------------------------------------------

def paint_ikebukuro(ctx, w, h):
    rnd = random.Random(202)
    ctx.set_source(vgrad(0, 420, [(0, rgb("2a2350")), (0.6, rgb("c25a4a")), (1, rgb("f4a04a"))]))
    ctx.paint()
    # the tall tower behind the station, and the city
    sp.skyline(ctx, -10, 300, W + 10, rnd, (40, 120), rgb("3a2c40"), alpha(rgb("ffcf7a"), 0.8), 0.3)
    x0, x1, top = 420, 500, 110
    ctx.rectangle(x0, top, x1 - x0, 200)
    ctx.set_source(hgrad(x0, x1, [(0, rgb("4a4060")), (1, rgb("262038"))]))
    ctx.fill()
    windows(ctx, x0, top, x1, 300, rnd, alpha(rgb("ffd27a"), 0.85), rgb("2a2438"), 0.45, 5, 5, 4, 4)
    sp.glow(ctx, W, H, lambda m: (m.arc(x0 + 40, top - 6, 6, 0, 2 * math.pi), m.fill()), alpha(rgb("ff4040"), 1), 6)
    # the station building: a long glass front under a deep roof
    ctx.rectangle(0, 200, W, 220)
    ctx.set_source(vgrad(200, 420, [(0, rgb("6a5a58")), (1, rgb("4a3c3c"))]))
    ctx.fill()
    ctx.rectangle(0, 200, W, 28)
    ctx.set_source(vgrad(200, 228, [(0, rgb("8a7a70")), (1, rgb("5a4a48"))]))
    ctx.fill()
    rounded_rect(ctx, 170, 232, 300, 56, 6)
    ctx.set_source(vgrad(232, 288, [(0, rgb("2a6ab8")), (1, rgb("164a8a"))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.set_line_width(2.5)
    ctx.stroke()
    text(ctx, "池袋駅", CX, 260, 36, fill=WHITE)
    for (x, t, c) in ((60, "東口", rgb("e8a020")), (520, "西口", rgb("2a9a5a"))):
        rounded_rect(ctx, x, 240, 70, 40, 5)
        ctx.set_source_rgba(*c)
        ctx.fill()
        text(ctx, t, x + 35, 260, 24, fill=WHITE)
    # the glass front with the lit concourse behind it, and its exits
    ctx.rectangle(20, 300, W - 40, 120)
    ctx.set_source(vgrad(300, 420, [(0, rgb("ffe6b0")), (1, rgb("f0b870"))]))
    ctx.fill()
    for x in range(20, W - 19, 50):
        ctx.rectangle(x - 2, 300, 4, 120)
        ctx.set_source_rgba(*rgb("4a3c3c"))
        ctx.fill()
    for (x, label) in ((90, "改札"), (320, "JR"), (550, "地下鉄")):
        rounded_rect(ctx, x - 40, 306, 80, 22, 4)
        ctx.set_source_rgba(*rgb("1e3a6a"))
        ctx.fill()
        text(ctx, label, x, 317, 14, fill=WHITE)
    # the crowd pouring out of the station
    crowd(ctx, rnd, 60, 10, 630, 360, 432, 34, 58,
          [rgb("2a2a34"), rgb("4a3a4a"), rgb("3a4a5a"), rgb("5a4a3a"), rgb("6a3a3a"), rgb("2a3a2a")],
          rim=alpha(rgb("ffd8a0"), 0.7))
    # the tiled station plaza, a bus shelter at one side
    ground(ctx, 430, [(0, rgb("b8a898")), (1, rgb("5a4e48"))])
    tiles(ctx, 430, (0.3, 0.22, 0.2, 0.25))
    ctx.rectangle(0, 426, W, 8)
    ctx.set_source_rgba(*rgb("8a7a70"))
    ctx.fill()
    ctx.save()
    ctx.translate(CX, 640)
    ctx.scale(1, 0.3)
    for r in (250, 180, 110):
        ctx.arc(0, 0, r, 0, 2 * math.pi)
        ctx.set_source_rgba(0.95, 0.88, 0.75, 0.16)
        ctx.set_line_width(14)
        ctx.stroke()
    ctx.restore()
    for x in (0, 520):
        rounded_rect(ctx, x, 434, 120, 22, 6)
        ctx.set_source_rgba(*rgb("3a5a30"))
        ctx.fill()
        for k in range(8):
            ctx.arc(x + 10 + k * 14, 436, 6, 0, 2 * math.pi)
            ctx.set_source_rgba(*(rgb("ff8aa0") if k % 2 else rgb("ffe07a")))
            ctx.fill()
    finish(ctx, 203, True)


# --- 渋谷: the scramble crossing ---------------------------------------------------

def paint_shibuya(ctx, w, h):
    rnd = random.Random(303)
    ctx.set_source(vgrad(0, 360, [(0, rgb("1a2050")), (0.7, rgb("8a4a8a")), (1, rgb("f08a6a"))]))
    ctx.paint()
    # the buildings around the crossing, big screens on their faces
    sp.skyline(ctx, -10, 300, W + 10, rnd, (60, 160), rgb("2a2848"), alpha(rgb("ffe6a0"), 0.9), 0.35)
    for (x0, x1, top, body) in ((0, 150, 150, rgb("48405a")), (150, 260, 210, rgb("3a3850")),
                                (380, 500, 190, rgb("504660")), (500, 640, 130, rgb("40384e"))):
        block(ctx, x0, x1 - 2, top, 360, body, rnd, alpha(rgb("ffe6a0"), 0.9), 0.45)
    # a round silver tower in the middle distance
    cx, top = 320, 170
    ctx.rectangle(cx - 46, top, 92, 190)
    ctx.set_source(hgrad(cx - 46, cx + 46, [(0, rgb("6b6f7d")), (0.5, rgb("e0e4ee")), (1, rgb("5b5f6d"))]))
    ctx.fill()
    ctx.save()
    ctx.translate(cx, top)
    ctx.scale(1, 0.25)
    ctx.arc(0, 0, 46, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*rgb("c8ccd6"))
    ctx.fill()
    for y in range(top + 16, 360, 14):
        ctx.rectangle(cx - 44, y, 88, 3)
        ctx.set_source_rgba(0.2, 0.22, 0.3, 0.35)
        ctx.fill()
    # big screens
    for (x, y, sw, sh_, stops, cap) in (
            (14, 170, 128, 82, [rgb("ff5fa8"), rgb("ffcf5f"), rgb("5fd0ff")], "NEW!"),
            (512, 150, 116, 96, [rgb("5fffb0"), rgb("5f8fff"), rgb("c05fff")], "LIVE"),
            (160, 224, 90, 56, [rgb("ffd05f"), rgb("ff6f5f"), rgb("ff5fc0")], "SALE")):
        sp.glow(ctx, W, H, lambda m, x=x, y=y, sw=sw, sh_=sh_: (m.rectangle(x, y, sw, sh_), m.fill()),
                alpha(stops[1], 0.6), 16)
        rounded_rect(ctx, x - 4, y - 4, sw + 8, sh_ + 8, 4)
        ctx.set_source_rgba(*rgb("141414"))
        ctx.fill()
        ctx.rectangle(x, y, sw, sh_)
        ctx.set_source(hgrad(x, x + sw, [(0, stops[0]), (0.5, stops[1]), (1, stops[2])]))
        ctx.fill()
        text(ctx, cap, x + sw / 2, y + sh_ / 2, int(sh_ * 0.42), fill=WHITE, stroke=INK, stroke_w=3)
    text(ctx, "渋谷", 200, 330, 30, fill=WHITE, stroke=NAVY_DEEP, stroke_w=3)
    # the crowd waiting at the kerbs across the crossing
    crowd(ctx, rnd, 46, 10, 630, 352, 380, 26, 36, [rgb("1a1a22"), rgb("3a2a3a"), rgb("2a3a4a"), rgb("4a3a2a")],
          rim=alpha(rgb("ffb8a0"), 0.6))
    # the crossing seen from above: kerbs, then stripes running every way
    ground(ctx, 378, [(0, rgb("5a585e")), (1, rgb("242328"))])
    ctx.rectangle(0, 374, W, 8)
    ctx.set_source_rgba(*rgb("9a96a0"))
    ctx.fill()

    def stripes(x0, y0, x1, y1, n, width):
        dx, dy = x1 - x0, y1 - y0
        L = math.hypot(dx, dy)
        nx, ny = -dy / L * width / 2, dx / L * width / 2
        for k in range(n):
            t0, t1 = (k + 0.15) / n, (k + 0.6) / n
            p0 = (x0 + dx * t0, y0 + dy * t0)
            p1 = (x0 + dx * t1, y0 + dy * t1)
            sp.polygon(ctx, [(p0[0] + nx, p0[1] + ny), (p1[0] + nx, p1[1] + ny), (p1[0] - nx, p1[1] - ny),
                             (p0[0] - nx, p0[1] - ny)])
            ctx.set_source_rgba(1, 1, 1, 0.6)
            ctx.fill()
    stripes(0, 420, W, 420, 22, 44)
    stripes(0, 900, W, 900, 18, 64)
    stripes(40, 430, 40, 890, 14, 60)
    stripes(600, 430, 600, 890, 14, 60)
    stripes(90, 470, 550, 850, 16, 56)
    stripes(550, 470, 90, 850, 16, 56)
    finish(ctx, 304, True)


# --- 新宿: the neon entertainment street -----------------------------------------

def paint_shinjuku(ctx, w, h):
    rnd = random.Random(404)
    vp = (320.0, 420.0)
    ctx.set_source(vgrad(0, 440, [(0, rgb("050818")), (1, rgb("301a48"))]))
    ctx.paint()
    # the skyscrapers over the street
    for (x, bw, top) in ((150, 60, 120), (230, 50, 170), (380, 70, 110), (470, 44, 190)):
        ctx.rectangle(x, top, bw, 330 - top)
        ctx.set_source(hgrad(x, x + bw, [(0, rgb("2a2e48")), (1, rgb("15182a"))]))
        ctx.fill()
        for y in range(top + 8, 330, 9):
            ctx.rectangle(x + 4, y, bw - 8, 2)
            ctx.set_source_rgba(*alpha(rgb("9fb8ff"), 0.25))
            ctx.fill()
        sp.glow(ctx, W, H, lambda m, x=x, bw=bw, top=top: (m.arc(x + bw / 2, top, 4, 0, 2 * math.pi), m.fill()),
                alpha(rgb("ff3030"), 1), 5)
    # the wet street running into the distance
    sp.polygon(ctx, [(0, H), (0, 700), vp, (W, 700), (W, H)])
    ctx.set_source(vgrad(vp[1], H, [(0, rgb("3a2a3a")), (1, rgb("140c14"))]))
    ctx.fill()
    # close-packed buildings on both sides, every floor with its own sign
    neon = [rgb("ff2a4a"), rgb("ff4fb0"), rgb("b040ff"), rgb("ffd23f"), rgb("2fd0ff"), rgb("ff7a2a")]
    words_l = ["居酒屋", "焼肉", "カラオケ", "バー", "ゲーセン"]
    words_r = ["スナック", "ホスト", "金融", "ラーメン", "麻雀"]
    for side in (-1, 1):
        edge = 0 if side < 0 else W
        inner = 210 if side < 0 else W - 210
        sp.polygon(ctx, [(edge, 0), (inner, 250), (inner, 440), (edge, 700)])
        ctx.set_source(hgrad(min(edge, inner), max(edge, inner), [(0, rgb("1a1222")), (1, rgb("2a1e34"))]))
        ctx.fill()
        for k in range(6):
            t = k / 6.0
            x = edge + (inner - edge) * (0.08 + 0.8 * t)
            hgt = 210 * (1 - 0.6 * t)
            y = 440 - (440 - 250) * 0 - hgt - 40 * (1 - t) - 80
            bw = 40 * (1 - 0.55 * t)
            word = (words_l if side < 0 else words_r)[k % 5]
            c = neon[(k * 2 + (0 if side < 0 else 1)) % len(neon)]
            sign_board(ctx, x - bw / 2, y, bw, hgt, word, c, vertical=True, glow_c=alpha(c, 0.85), frame=shade(c, 1.5))
        # floors of lit windows, receding
        for f in range(9):
            v = f / 9.0
            for c in range(7):
                u0, u1 = c / 7.0 + 0.02, (c + 0.7) / 7.0
                pts = []
                for (u, vv) in ((u0, v + 0.03), (u1, v + 0.03), (u1, v + 0.08), (u0, v + 0.08)):
                    x_ = edge + (inner - edge) * u
                    top_ = 0 + (250 - 0) * u
                    bot_ = 700 + (440 - 700) * u
                    pts.append((x_, top_ + (bot_ - top_) * vv))
                sp.polygon(ctx, pts)
                ctx.set_source_rgba(*(alpha(rgb("ffc8e0"), 0.75) if rnd.random() < 0.45 else rgb("140c1a")))
                ctx.fill()
        # lit shop fronts at street level
        sp.polygon(ctx, [(edge, 600), (inner, 410), (inner, 440), (edge, 700)])
        ctx.set_source(hgrad(min(edge, inner), max(edge, inner), [(0, alpha(rgb("ffb0d0"), 0.8)),
                                                                  (1, alpha(rgb("ffd0a0"), 0.7))]))
        ctx.fill()
    # the red gate across the street
    y = 260
    for x in (206, 434):
        ctx.rectangle(x - 7, y, 14, 180)
        ctx.set_source_rgba(*rgb("3a0a0a"))
        ctx.fill()
    sp.glow(ctx, W, H, lambda m: (rounded_rect(m, 180, y - 40, 280, 60, 10), m.fill()), alpha(rgb("ff2a3a"), 0.85), 18)
    rounded_rect(ctx, 180, y - 40, 280, 60, 10)
    ctx.set_source(vgrad(y - 40, y + 20, [(0, rgb("e8283a")), (1, rgb("8a0a18"))]))
    ctx.fill()
    text(ctx, "新宿一番街", CX, y - 10, 36, fill=rgb("fff2b0"), stroke=rgb("3a0008"),
         stroke_w=3, glow_colour=alpha(rgb("ffd27a"), 0.7), glow_r=6)
    # neon pools on the wet road and the night crowd under the gate
    for (x, c) in ((60, neon[0]), (140, neon[2]), (500, neon[1]), (580, neon[3]), (320, rgb("ff2a3a"))):
        sp.glow(ctx, W, H, lambda m, x=x: (m.rectangle(x - 18, 460, 36, 420), m.fill()), alpha(c, 0.22), 20)
    crowd(ctx, rnd, 26, 220, 420, 430, 460, 30, 40, [rgb("0a0810"), rgb("1a0c1a"), rgb("101018")],
          rim=alpha(rgb("ff80c0"), 0.7))
    for i in range(7):
        t0, t1 = (i + 0.2) / 7.0, (i + 0.55) / 7.0
        y0 = vp[1] + (H - vp[1]) * t0 ** 2
        y1 = vp[1] + (H - vp[1]) * t1 ** 2
        hw0, hw1 = 2 + 10 * t0 ** 2, 2 + 10 * t1 ** 2
        sp.polygon(ctx, [(CX - hw0, y0), (CX + hw0, y0), (CX + hw1, y1), (CX - hw1, y1)])
        ctx.set_source_rgba(*alpha(rgb("ff9ad0"), 0.35))
        ctx.fill()
    finish(ctx, 405, True)


# --- 銀座: the department-store avenue --------------------------------------------

def paint_ginza(ctx, w, h):
    rnd = random.Random(505)
    ctx.set_source(vgrad(0, 440, [(0, rgb("1a2444")), (0.7, rgb("5a6a9a")), (1, rgb("d8b48a"))]))
    ctx.paint()
    sp.skyline(ctx, -10, 330, W + 10, rnd, (40, 110), rgb("4a4a5a"), alpha(rgb("ffe8b0"), 0.8), 0.3)
    # the corner department store with its clock tower, in the middle
    bx0, bx1, btop = 170, 470, 250
    ctx.rectangle(bx0, btop, bx1 - bx0, 190)
    ctx.set_source(hgrad(bx0, bx1, [(0, rgb("8d846f")), (0.5, rgb("e0d6c0")), (1, rgb("8d846f"))]))
    ctx.fill()
    for r in range(3):
        for c in range(9):
            x = bx0 + 14 + c * 32
            y = btop + 16 + r * 44
            rounded_rect(ctx, x, y, 18, 30, 9)
            ctx.set_source_rgba(*alpha(rgb("ffe6a8"), 0.9))
            ctx.fill()
    ctx.rectangle(bx0 - 6, btop - 8, bx1 - bx0 + 12, 10)
    ctx.set_source_rgba(*rgb("bdb39c"))
    ctx.fill()
    tx = CX
    ctx.rectangle(tx - 44, btop - 100, 88, 100)
    ctx.set_source(hgrad(tx - 44, tx + 44, [(0, rgb("a69c88")), (0.5, rgb("d8cfb8")), (1, rgb("a69c88"))]))
    ctx.fill()
    ctx.arc(tx, btop - 56, 32, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb("f6f0e0"))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(btop - 90, btop - 20))
    ctx.set_line_width(4)
    ctx.stroke()
    for k in range(12):
        a = k * math.pi / 6
        ctx.move_to(tx + math.cos(a) * 26, btop - 56 + math.sin(a) * 26)
        ctx.line_to(tx + math.cos(a) * 30, btop - 56 + math.sin(a) * 30)
    ctx.set_source_rgba(*INK)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.move_to(tx, btop - 56)
    ctx.line_to(tx, btop - 78)
    ctx.move_to(tx, btop - 56)
    ctx.line_to(tx + 16, btop - 50)
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.save()
    ctx.translate(tx, btop - 100)
    ctx.scale(1, 0.55)
    ctx.arc(0, 0, 48, math.pi, 0)
    ctx.restore()
    ctx.set_source(vgrad(btop - 130, btop - 100, [(0, rgb("8fb8a0")), (1, rgb("5d7f6a"))]))
    ctx.fill()
    ctx.rectangle(tx - 2, btop - 160, 4, 34)
    ctx.set_source(sp.gold_gradient(btop - 160, btop - 126))
    ctx.fill()
    # elegant shops down both sides of the avenue: arched windows, awnings
    for side in (-1, 1):
        for k in range(2):
            x0 = 0 if side < 0 else 470 + k * 0
            x0 = (k * 85) if side < 0 else (470 + k * 85)
            x1 = x0 + 85
            top = 170 + k * 40 if side < 0 else 210 - k * 40
            block(ctx, x0, x1 - 2, top, 440, rgb("b9ad96") if k == 0 else rgb("a09480"), rnd,
                  alpha(rgb("ffe8b0"), 0.9), 0.55, ww=12, wh=18)
            ctx.rectangle(x0 + 6, 380, x1 - x0 - 14, 60)
            ctx.set_source(vgrad(380, 440, [(0, rgb("fff4d8")), (1, rgb("f0d090"))]))
            ctx.fill()
            sp.polygon(ctx, [(x0 + 2, 370), (x1 - 4, 370), (x1, 388), (x0 - 2, 388)])
            ctx.set_source_rgba(*(rgb("1e3a2e") if k == 0 else rgb("5a1a2a")))
            ctx.fill()
    sign_board(ctx, 20, 300, 130, 40, "高級寿司", rgb("1e1e1e"), fg=GOLD_LIGHT, frame=GOLD)
    sign_board(ctx, 490, 300, 130, 40, "宝飾店", rgb("1e1e1e"), fg=GOLD_LIGHT, frame=GOLD)
    text(ctx, "銀座", CX, btop + 170, 26, fill=GOLD_LIGHT, stroke=INK, stroke_w=2)
    crowd(ctx, rnd, 28, 20, 620, 420, 446, 34, 44, [rgb("2a2a34"), rgb("4a3a3a"), rgb("3a3a4a"), rgb("5a4a3a")],
          rim=alpha(rgb("ffe0b0"), 0.6))
    # the wide avenue, closed to cars: pale paving in a herringbone
    ground(ctx, 444, [(0, rgb("bab2a4")), (1, rgb("5a544c"))])
    tiles(ctx, 444, (0.35, 0.3, 0.25, 0.22), rows=16, cols=20)
    for x in (160, 480):
        lamp(ctx, x, 444, 120, True, style="classic")
    finish(ctx, 506, True)


# --- 六本木: the hills and towers at night ----------------------------------------

def paint_roppongi(ctx, w, h):
    rnd = random.Random(606)
    ctx.set_source(vgrad(0, 440, [(0, rgb("0a0620")), (1, rgb("4a1a60"))]))
    ctx.paint()
    for i in range(40):
        ctx.arc(rnd.uniform(0, W), rnd.uniform(110, 260), rnd.uniform(0.5, 1.2), 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, rnd.uniform(0.2, 0.6))
        ctx.fill()
    # the night panorama below the hill
    sp.skyline(ctx, -10, 400, W + 10, rnd, (30, 120), rgb("1a1030"), alpha(rgb("ffd8a0"), 0.8), 0.35, win=(3, 3),
               step=(6, 7))
    # the lattice tower far off on the left, the hill's tall tower on the right
    lattice_tower(ctx, W, H, 150, 400, 250)
    hx0, hx1, htop = 400, 560, 110
    sp.polygon(ctx, [(hx0, 400), (hx0 + 12, htop + 30), (hx0 + 40, htop), (hx1 - 40, htop), (hx1 - 12, htop + 30),
                     (hx1, 400)])
    ctx.set_source(hgrad(hx0, hx1, [(0, rgb("3a3060")), (0.45, rgb("5a4a8a")), (1, rgb("1a1530"))]))
    ctx.fill()
    for x in range(hx0 + 16, hx1 - 12, 12):
        ctx.rectangle(x, htop + 34, 3, 400 - htop - 40)
        ctx.set_source_rgba(*alpha(rgb("c9a0ff"), 0.3))
        ctx.fill()
    for y in range(htop + 40, 400, 16):
        ctx.rectangle(hx0 + 14, y, hx1 - hx0 - 28, 2)
        ctx.set_source_rgba(*alpha(rgb("ffe0a0"), 0.25))
        ctx.fill()
    sp.glow(ctx, W, H, lambda m: (m.rectangle(hx0 + 40, htop - 4, hx1 - hx0 - 80, 8), m.fill()),
            alpha(rgb("e0c0ff"), 0.9), 10)
    sp.glow(ctx, W, H, lambda m: (m.arc(CX + 160, htop - 10, 4, 0, 2 * math.pi), m.fill()), alpha(rgb("ff3030"), 1), 5)
    # the glass railing at the edge of the hill's plaza, couples leaning on it
    crowd(ctx, rnd, 14, 30, 610, 420, 440, 44, 50, [rgb("0a0814"), rgb("140a1a"), rgb("0e0c18")],
          rim=alpha(rgb("d0a0ff"), 0.8))
    ctx.rectangle(0, 392, W, 52)
    ctx.set_source_rgba(*alpha(rgb("a0c0ff"), 0.12))
    ctx.fill()
    ctx.rectangle(0, 390, W, 5)
    ctx.set_source(hgrad(0, W, [(0, rgb("8a8aa0")), (0.5, rgb("e0e0f0")), (1, rgb("8a8aa0"))]))
    ctx.fill()
    for x in range(10, W, 70):
        ctx.rectangle(x, 392, 4, 52)
        ctx.set_source_rgba(*rgb("6a6a80"))
        ctx.fill()
    # the plaza deck: long wooden boards, warm uplights along planters
    ground(ctx, 444, [(0, rgb("5a4038")), (1, rgb("1a1016"))])
    for i in range(-12, 13):
        ctx.move_to(CX + i * 36, 444)
        ctx.line_to(CX + i * 150, H)
        ctx.set_source_rgba(0, 0, 0, 0.3)
        ctx.set_line_width(1.5)
        ctx.stroke()
    for (x, y, r) in ((120, 560, 120), (520, 640, 140), (300, 800, 170)):
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(1, 0.3)
        ctx.arc(0, 0, r, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(rgrad_pool(x, y, r))
        ctx.fill()
    sign_board(ctx, 34, 300, 96, 44, "六本木", rgb("1a1a1a"), fg=GOLD_LIGHT, frame=GOLD)
    finish(ctx, 607, True)


def rgrad_pool(x, y, r):
    """A warm pool of light lying on the ground around (x, y)."""
    g = cairo.RadialGradient(x, y, 0, x, y, r)
    g.add_color_stop_rgba(0, 1.0, 0.8, 0.55, 0.35)
    g.add_color_stop_rgba(1, 1.0, 0.8, 0.55, 0.0)
    return g


def lattice_tower(ctx, w, h, x, base, height):
    """A red-and-white lattice broadcast tower, lit, with two decks."""
    top = base - height
    half = height * 0.16
    for sgn in (-1, 1):
        ctx.move_to(x + sgn * half, base)
        ctx.curve_to(x + sgn * half * 0.45, base - height * 0.35, x + sgn * 8, top + height * 0.3, x + sgn * 2, top)
        ctx.set_source_rgba(*rgb("ff6a3a"))
        ctx.set_line_width(3)
        ctx.stroke()
    for k in range(12):
        t = k / 12.0
        y0 = base - height * t
        hw = half * (1 - t) ** 1.6 + 3
        ctx.move_to(x - hw, y0)
        ctx.line_to(x + hw * 0.9, y0 - height / 12.0)
        ctx.move_to(x + hw, y0)
        ctx.line_to(x - hw * 0.9, y0 - height / 12.0)
        ctx.set_source_rgba(*alpha(rgb("ff8a5a") if k % 2 else rgb("f4e8e0"), 0.75))
        ctx.set_line_width(1.4)
        ctx.stroke()
    for (t, dw) in ((0.36, 0.55), (0.66, 0.3)):
        y0 = base - height * t
        hw = half * (1 - t) ** 1.6 + 10 * dw + 6
        rounded_rect(ctx, x - hw, y0 - 8, 2 * hw, 12, 3)
        ctx.set_source_rgba(*rgb("ffe0a0"))
        ctx.fill()
    sp.glow(ctx, w, h, lambda m: (m.rectangle(x - half, top, 2 * half, height), m.fill()), alpha(rgb("ff7a3a"), 0.35),
            26)
    ctx.arc(x, top - 2, 3, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.3, 0.3, 1)
    ctx.fill()


PAINTERS = {
    "akihabara_bg.png": paint_akihabara,
    "ikebukuro_bg.png": paint_ikebukuro,
    "shibuya_bg.png": paint_shibuya,
    "sinzyuku_bg.png": paint_shinjuku,
    "ginza_bg.png": paint_ginza,
    "roppongi_bg.png": paint_roppongi,
}
