#!/usr/bin/python3
"""Generates every non-character picture of brassfern: backgrounds, buttons,
HUD parts, pop-ups, story art, territory pictures, album pages, settings and
how-to pages.

    /usr/bin/python3 tools/pictures/scenes.py --out DIR [--only NAME ...] [--jobs N]

The list of work is tools/pictures/scenes.manifest (name, size, group,
content); every entry has a painter below and the generator refuses to run
when the two disagree.  Sizes follow the layouts of the screens that show the
pictures (positions in points, 1 point = 1 pixel, screen 640 x 1136 with the
origin at the centre); the comments at each painter say which layout fixed it.
"""

import argparse
import math
import multiprocessing
import os
import random
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenepaint as sp  # noqa: E402
import storycast as cast  # noqa: E402
import towns  # noqa: E402
import charpaint as cp  # noqa: E402
import characters as chars  # noqa: E402
from scenepaint import (AMBER, BLACK, CHARCOAL, CHARCOAL_LIGHT, CREAM, CREAM_DARK, CRIMSON,  # noqa: E402
                        CRIMSON_DARK, GOLD, GOLD_DARK, GOLD_LIGHT, INK, NAVY, NAVY_DEEP,
                        NAVY_LIGHT, VIOLET, WHITE, WINE, WOOD, WOOD_DARK, alpha, hgrad, mix,
                        rgb, rgrad, rounded_rect, shade, text, vgrad)

HERE = os.path.dirname(os.path.abspath(__file__))
MANIFEST = os.path.join(HERE, "scenes.manifest")

SCREEN_W, SCREEN_H = 640, 1136
SCREEN_H_TALL = 1386  # the tallest screen laid out (19.5:9)
CX, CY = SCREEN_W / 2.0, SCREEN_H / 2.0

PAINTERS = {}


def picture(*names):
    """Registers a painter(ctx, w, h, name) for the given file names."""
    def reg(fn):
        for n in names:
            PAINTERS[n] = fn
        return fn
    return reg


def seed_of(name):
    """A stable seed per picture name (Python's hash() is salted per process)."""
    v = 2166136261
    for ch in name.encode("utf-8"):
        v = ((v ^ ch) * 16777619) & 0xFFFFFFFF
    return v


def pt(x, y):
    """Screen point (origin at the centre, y up) -> pixel of a 640 x 1136 picture."""
    return CX + x, CY - y


# =============================================================================
# misc
# =============================================================================

@picture("none.png")
def paint_none(ctx, w, h, name):
    # Plain white: the code tints it (black veils, grey backgrounds) and scales it.
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.paint()


def night_backdrop(ctx, w, h, seed):
    ctx.set_source(vgrad(0, h, [(0, rgb("1c2440")), (0.55, NAVY), (1, NAVY_DEEP)]))
    ctx.paint()
    rnd = random.Random(seed)
    # faint skyline at the bottom
    x = 0
    while x < w:
        bw = rnd.randint(30, 80)
        bh = rnd.randint(int(h * 0.08), int(h * 0.25))
        ctx.rectangle(x, h - bh, bw - 2, bh)
        ctx.set_source_rgba(0.05, 0.07, 0.12, 1)
        ctx.fill()
        for wy in range(int(h - bh + 8), h - 6, 14):
            for wx in range(x + 5, x + bw - 8, 10):
                if rnd.random() < 0.25:
                    ctx.rectangle(wx, wy, 4, 6)
                    ctx.set_source_rgba(*alpha(AMBER, 0.5))
                    ctx.fill()
        x += bw


@picture("splash.png")
def paint_splash(ctx, w, h, name):
    night_backdrop(ctx, w, h, 7)
    sp.glow(ctx, w, h, lambda m: (m.arc(w / 2, h * 0.40, 150, 0, 2 * math.pi), m.fill()), alpha(GOLD, 0.35), 60)
    ctx.arc(w / 2, h * 0.40, 128, 0, 2 * math.pi)
    ctx.set_source(rgrad(w / 2, h * 0.38, 10, 130, [(0, NAVY_LIGHT), (1, NAVY_DEEP)]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(h * 0.40 - 128, h * 0.40 + 128))
    ctx.set_line_width(6)
    ctx.stroke()
    sp.fern(ctx, w / 2 - 10, h * 0.40 + 95, 190, angle=-95, colour=sp.gold_gradient(h * 0.3, h * 0.5), width=5)
    sp.gold_text(ctx, "ブラスファーン", w / 2, h * 0.58, 66, stroke_w=5)
    text(ctx, "〜 brassfern 〜", w / 2, h * 0.635, 30, fill=CREAM, stroke=NAVY_DEEP, stroke_w=3)
    text(ctx, "裏路地金融 成り上がり物語", w / 2, h * 0.69, 26, fill=alpha(GOLD_LIGHT, 0.9), path=sp.FONT_BOLD)
    sp.grit(ctx, w, h, 11, 0.10)
    sp.vignette(ctx, w, h, 0.6)


@picture("effect.png")
def paint_effect(ctx, w, h, name):
    ctx.set_source(rgrad(w / 2, h / 2, 0, w / 2, [(0, (1, 1, 1, 1)), (0.35, (1, 1, 1, 0.8)), (1, (1, 1, 1, 0))]))
    ctx.paint()


# =============================================================================
# buttons
# =============================================================================

CAPTIONED = {
    # name: (caption, style, caption size)
    "loan": ("貸す", "gold", 52),
    "gohome": ("帰らせる", "charcoal", 44),
    "close": ("閉じる", "navy", 40),
    "back_city": ("街に戻る", "navy", 42),
    "button_cancel": ("キャンセル", "charcoal", 36),
    "getmoney": ("シェアして軍資金GET", "gold", 34),
    "invest": ("投資", "gold", 30),
    "return": ("回収", "green", 30),
    "charactor_list": ("顧客名簿", "navy", 26),
    "town_list": ("シマ一覧", "navy", 26),
    "back_office": ("事務所へ", "navy", 44),
}


def _variant(name):
    base = name[:-4]
    pressed = base.endswith("_tap")
    if pressed:
        base = base[:-4]
    return base, pressed


@picture(*[n + s for n in CAPTIONED for s in (".png", "_tap.png")])
def paint_captioned(ctx, w, h, name):
    # Sizes: loan / gohome at (-150, 0) / (150, 0) in one menu -> 270 wide each;
    # close 240 x 96 (also shown at 0.7 in list footers 120 high); back_city at
    # (0, -340); invest / return at (140, -45) / (245, -45) on a 600-wide row.
    base, pressed = _variant(name)
    cap, style, size = CAPTIONED[base]
    box = sp.button_body(ctx, 0, 0, w, h, style, pressed)
    sp.button_caption(ctx, box, cap, style, size, pressed)


@picture("return_disable.png")
def paint_return_disable(ctx, w, h, name):
    box = sp.button_body(ctx, 0, 0, w, h, "grey", True)
    sp.button_caption(ctx, box, "回収", "grey", 30, True)


@picture("collect.png", "collect_tap.png", "threaten.png", "threaten_tap.png")
def paint_choice(ctx, w, h, name):
    # Items at (155, 0) and (-155, -2); the code writes the amount centred at
    # y = 70..80 from the item's bottom (pink / gold text, rotated 4 degrees,
    # scaled down to x 20..260), so the button holds a dark window from 44 to
    # 110 points above its bottom and its caption below it.
    base, pressed = _variant(name)
    style = "gold" if base == "collect" else "crimson"
    cap = "回収する" if base == "collect" else "脅す"
    bx, by, bw, bh = sp.button_body(ctx, 0, 0, w, h, style, pressed)
    window_top, window_h = by + 40, 66
    rounded_rect(ctx, bx + 14, window_top, bw - 28, window_h, 12)
    ctx.set_source(vgrad(window_top, window_top + window_h, [(0, alpha(NAVY_DEEP, 0.95)), (1, alpha(NAVY, 0.95))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*alpha(GOLD, 0.8))
    ctx.set_line_width(2)
    ctx.stroke()
    caption_top = window_top + window_h
    sp.button_caption(ctx, (bx, caption_top, bw, by + bh - caption_top), cap, style, 30, pressed)


@picture("button_positive.png", "button_positive_tap.png", "button_negative.png", "button_negative_tap.png",
         "buy_map.png", "buy_map_tap.png")
def paint_plain_button(ctx, w, h, name):
    # Caption-less buttons: the code centres its own label (pink on wine for the
    # positive one, grey on charcoal for the negative one, two white lines on buy_map).
    base, pressed = _variant(name)
    style = {"button_positive": "wine", "button_negative": "charcoal", "buy_map": "crimson"}[base]
    box = sp.button_body(ctx, 0, 0, w, h, style, pressed, radius=22 if base != "buy_map" else 26)
    if base == "buy_map":
        bx, by, bw, bh = box
        # brass corner ornaments and a thin inner line keep the face from looking empty
        rounded_rect(ctx, bx + 8, by + 8, bw - 16, bh - 16, 18)
        ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.55))
        ctx.set_line_width(2)
        ctx.stroke()
        for sx in (bx + 26, bx + bw - 26):
            sp.star_path(ctx, sx, by + bh / 2, 9, 4)
            ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.8))
            ctx.fill()


@picture("button_watch.png", "button_watch_tap.png")
def paint_watch(ctx, w, h, name):
    base, pressed = _variant(name)
    box = sp.button_body(ctx, 0, 0, w, h, "crimson", pressed)
    bx, by, bw, bh = box
    cx, cy = bx + 40, by + bh / 2
    ctx.arc(cx, cy, 22, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.fill()
    sp.polygon(ctx, [(cx - 7, cy - 11), (cx - 7, cy + 11), (cx + 12, cy)])
    ctx.set_source_rgba(*CRIMSON)
    ctx.fill()
    text(ctx, "動画を見る", bx + bw / 2 + 22, cy, 36, fill=rgb("fff3e0"), stroke=rgb("3a0509"), stroke_w=3,
         max_w=bw - 90)


@picture("review.png", "review_tap.png")
def paint_review(ctx, w, h, name):
    base, pressed = _variant(name)
    box = sp.button_body(ctx, 0, 0, w, h, "navy", pressed)
    bx, by, bw, bh = box
    sp.star_path(ctx, bx + 44, by + bh / 2, 22, 9)
    ctx.set_source(sp.gold_gradient(by + bh / 2 - 22, by + bh / 2 + 22))
    ctx.fill()
    text(ctx, "レビューを書く", bx + bw / 2 + 20, by + bh / 2, 38, fill=rgb("fff6e2"), stroke=NAVY_DEEP,
         stroke_w=3)


@picture("setting_button.png", "setting_button_tap.png")
def paint_setting_button(ctx, w, h, name):
    # The code writes a black size-36 label at (50, h/2), so the face is cream.
    base, pressed = _variant(name)
    off = sp.SHADOW if pressed else 0
    if not pressed:
        rounded_rect(ctx, 2, sp.SHADOW, w - 4, h - sp.SHADOW, 18)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.fill()
    fh = h - sp.SHADOW
    k = 0.86 if pressed else 1.0
    rounded_rect(ctx, 1, off + 1, w - 2, fh - 2, 18)
    ctx.set_source(vgrad(off, off + fh, [(0, shade(rgb("fdf8ea"), k)), (1, shade(rgb("e2d4b0"), k))]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(off, off + fh))
    ctx.set_line_width(3)
    ctx.stroke()
    rounded_rect(ctx, 12, off + 12, 14, fh - 24, 5)
    ctx.set_source_rgba(*GOLD)
    ctx.fill()
    ax, ay = w - 40, off + fh / 2
    sp.polygon(ctx, [(ax - 8, ay - 14), (ax + 10, ay), (ax - 8, ay + 14)])
    ctx.set_source_rgba(*GOLD_DARK)
    ctx.fill()


@picture("button_dictionary.png", "button_dictionary_tap.png")
def paint_dictionary(ctx, w, h, name):
    # Shown at scale 1.5 at (240, 430) on the loan screen: a 64 px round icon.
    base, pressed = _variant(name)
    off = 3 if pressed else 0
    if not pressed:
        ctx.arc(w / 2, h / 2 + 3, w / 2 - 3, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.fill()
    k = 0.75 if pressed else 1.0
    cx, cy, r = w / 2, h / 2 - 1 + off, w / 2 - 4
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(vgrad(cy - r, cy + r, [(0, shade(rgb("3b4d78"), k)), (1, shade(rgb("141b2d"), k))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*shade(GOLD, k))
    ctx.set_line_width(2.5)
    ctx.stroke()
    # ledger book
    rounded_rect(ctx, cx - 15, cy - 16, 22, 28, 3)
    ctx.set_source_rgba(*shade(CREAM, k))
    ctx.fill()
    ctx.rectangle(cx - 15, cy - 16, 5, 28)
    ctx.set_source_rgba(*shade(CRIMSON, k))
    ctx.fill()
    for i in range(4):
        ctx.rectangle(cx - 7, cy - 10 + i * 5, 11, 1.6)
        ctx.set_source_rgba(0.3, 0.3, 0.3, 1)
        ctx.fill()
    # magnifier
    ctx.arc(cx + 7, cy + 5, 8, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill_preserve()
    ctx.set_source_rgba(*shade(GOLD_LIGHT, k))
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.move_to(cx + 13, cy + 11)
    ctx.line_to(cx + 19, cy + 17)
    ctx.set_line_width(4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


@picture("arrow_left.png", "arrow_left_tap.png", "arrow_right.png", "arrow_right_tap.png")
def paint_arrow(ctx, w, h, name):
    # Album arrows at (-290, 0) and (290, 0), over the page edges.
    base, pressed = _variant(name)
    right = base == "arrow_right"
    k = 0.7 if pressed else 1.0
    ctx.save()
    if not right:
        ctx.translate(w, 0)
        ctx.scale(-1, 1)
    off = 3 if pressed else 0
    pts = [(14, 12 + off), (w - 10, h / 2 + off), (14, h - 12 + off), (26, h / 2 + off)]
    if not pressed:
        ctx.save()
        ctx.translate(0, 4)
        sp.polygon(ctx, pts)
        ctx.set_source_rgba(0, 0, 0, 0.5)
        ctx.fill()
        ctx.restore()
    sp.polygon(ctx, pts)
    ctx.set_source(vgrad(0, h, [(0, shade(GOLD_LIGHT, k)), (0.5, shade(GOLD, k)), (1, shade(GOLD_DARK, k))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*NAVY_DEEP)
    ctx.set_line_width(3)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    ctx.restore()


# =============================================================================
# HUD
# =============================================================================

@picture("head_bg.png")
def paint_head_bg(ctx, w, h, name):
    # At (0, 510): covers y 452..568 (pixel rows 0..116).  The money label
    # (dark grey, right-aligned at x 290, y 486) needs a light field; the target
    # row (y 537, light grey text) and 軍資金 (white, x -85) stay on navy.
    # The territory badge sits on the left third (town_ui_bg at -235).
    ctx.set_source(vgrad(0, h, [(0, rgb("222c48")), (1, NAVY_DEEP)]))
    ctx.rectangle(0, 0, w, h - 6)
    ctx.fill()
    sp.grit(ctx, w, h, 5, 0.12)
    # brass bottom edge
    ctx.set_source(sp.gold_gradient(h - 8, h))
    ctx.rectangle(0, h - 8, w, 5)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.rectangle(0, h - 3, w, 3)
    ctx.fill()
    # money field: pixel y of the label = 568 - 486 = 82
    fx, fy, fw, fh = 170, 62, 462, 40
    rounded_rect(ctx, fx, fy, fw, fh, 10)
    ctx.set_source(vgrad(fy, fy + fh, [(0, rgb("fffaf0")), (1, rgb("e9dcbc"))]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(fy, fy + fh))
    ctx.set_line_width(2.5)
    ctx.stroke()
    # thin line under the target row (pixel y 31)
    ctx.set_source_rgba(*alpha(GOLD, 0.5))
    ctx.rectangle(175, 50, 455, 1.5)
    ctx.fill()
    # caption plate of 軍資金 on the left part of the field
    rounded_rect(ctx, 178, 66, 110, 32, 8)
    ctx.set_source_rgba(*NAVY)
    ctx.fill()


@picture("town_ui_bg.png")
def paint_town_ui_bg(ctx, w, h, name):
    # At (-235, 510): behind "現在のシマ" (size 21 at y 535, tilted) and the
    # territory name (size 36 at y 500, tilted -6 degrees), both white.
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(math.radians(-4))
    rounded_rect(ctx, -w / 2 + 6, -h / 2 + 6, w - 12, h - 12, 12)
    ctx.set_source(vgrad(-h / 2, h / 2, [(0, rgb("c2283a")), (1, CRIMSON_DARK)]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(-h / 2, h / 2))
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.rectangle(-w / 2 + 14, -h / 2 + 36, w - 28, 1.5)
    ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.6))
    ctx.fill()
    ctx.restore()


@picture("footer_bg.png")
def paint_footer_bg(ctx, w, h, name):
    # Lower edge 100 points above the screen's bottom (y -468), so it spans
    # -468..-248; buttons at y -320 / -406 (x +-170) and the big go-town button.
    ctx.set_source(vgrad(0, h, [(0, alpha(NAVY, 0.96)), (1, NAVY_DEEP)]))
    rounded_rect(ctx, -20, 10, w + 40, h + 20, 28)
    ctx.fill()
    sp.grit(ctx, w, h, 9, 0.12)
    ctx.set_source(sp.gold_gradient(8, 16))
    ctx.set_line_width(4)
    rounded_rect(ctx, -20, 12, w + 40, h + 20, 28)
    ctx.stroke()
    # The office and the town put different buttons on it, so the panel stays
    # plain apart from a brass inner line and corner stars.
    ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.25))
    ctx.set_line_width(1)
    rounded_rect(ctx, -10, 24, w + 20, h, 22)
    ctx.stroke()
    for x in (40, w - 40):
        sp.star_path(ctx, x, 40, 8, 3.5, n=4)
        ctx.set_source_rgba(*alpha(GOLD, 0.8))
        ctx.fill()


@picture("money_bg.png")
def paint_money_bg(ctx, w, h, name):
    # At (0, 530) on the visit screens: "軍資金" (black, size 34) at x -240 and
    # the black amount at x 100.
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 16)
    ctx.set_source(vgrad(0, h, [(0, rgb("fffaf0")), (1, rgb("e6d7b1"))]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.set_line_width(4)
    ctx.stroke()
    ctx.rectangle(150, 12, 2, h - 24)
    ctx.set_source_rgba(*alpha(GOLD_DARK, 0.7))
    ctx.fill()


@picture("go_town.png", "go_town_tap.png")
def paint_go_town(ctx, w, h, name):
    # At (0, -370); the HUD writes territory name + "へ" (size 50, light) at
    # (2, -345), i.e. 25 points above the centre: the upper half stays plain,
    # the lower part carries a small street-sign mark.
    base, pressed = _variant(name)
    off = sp.SHADOW if pressed else 0
    cx, r = w / 2, w / 2 - 4
    cy = (h - sp.SHADOW) / 2
    if not pressed:
        ctx.arc(cx, cy + sp.SHADOW, r, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.5)
        ctx.fill()
    cy += off
    k = 0.75 if pressed else 1.0
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(sp.gold_gradient(cy - r, cy + r))
    ctx.fill()
    ctx.arc(cx, cy, r - 7, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy - r * 0.4, 10, r * 1.2, [(0, shade(rgb("d8404f"), k)), (1, shade(CRIMSON_DARK, k))]))
    ctx.fill()
    ctx.arc(cx, cy, r - 14, 0, 2 * math.pi)
    ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.45))
    ctx.set_line_width(1.5)
    ctx.stroke()
    # gloss
    ctx.save()
    ctx.arc(cx, cy, r - 8, 0, 2 * math.pi)
    ctx.clip()
    ctx.arc(cx, cy - r * 0.9, r * 0.95, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.10 if pressed else 0.22)
    ctx.fill()
    ctx.restore()
    # walking-arrow street sign in the lower part
    sy = cy + 52
    rounded_rect(ctx, cx - 44, sy - 16, 88, 32, 6)
    ctx.set_source_rgba(*shade(CREAM, k))
    ctx.fill()
    sp.polygon(ctx, [(cx - 30, sy - 5), (cx + 14, sy - 5), (cx + 14, sy - 11), (cx + 30, sy),
                     (cx + 14, sy + 11), (cx + 14, sy + 5), (cx - 30, sy + 5)])
    ctx.set_source_rgba(*shade(CRIMSON, k))
    ctx.fill()


HUD_SMALL = {
    "publicity": ("宣伝", "wine", "megaphone"),
    "setting": ("設定", "charcoal", "gear"),
}


def megaphone(ctx, x, y, s, colour):
    sp.polygon(ctx, [(x - s, y - s * 0.35), (x + s * 0.6, y - s), (x + s * 0.6, y + s), (x - s, y + s * 0.35)])
    ctx.set_source_rgba(*colour)
    ctx.fill()
    ctx.rectangle(x - s * 1.3, y - s * 0.35, s * 0.35, s * 0.7)
    ctx.fill()
    for i in range(1, 3):
        ctx.arc(x + s * 0.8, y, s * 0.45 * i, -0.6, 0.6)
        ctx.set_line_width(2)
        ctx.stroke()


def gear(ctx, x, y, s, colour):
    ctx.save()
    ctx.translate(x, y)
    for i in range(8):
        ctx.save()
        ctx.rotate(i * math.pi / 4)
        ctx.rectangle(-s * 0.2, -s, s * 0.4, s * 0.5)
        ctx.restore()
    ctx.set_source_rgba(*colour)
    ctx.fill()
    ctx.arc(0, 0, s * 0.72, 0, 2 * math.pi)
    ctx.fill()
    ctx.arc(0, 0, s * 0.3, 0, 2 * math.pi)
    ctx.set_source_rgba(*NAVY_DEEP)
    ctx.fill()
    ctx.restore()


@picture("publicity.png", "publicity_tap.png", "setting.png", "setting_tap.png")
def paint_hud_icon_button(ctx, w, h, name):
    # 136 x 82 at (+-170, -320 / -406); the publicity badge sits at (105, 82).
    base, pressed = _variant(name)
    cap, style, icon = HUD_SMALL[base]
    box = sp.button_body(ctx, 0, 0, w, h, style, pressed)
    bx, by, bw, bh = box
    ic = shade(GOLD_LIGHT, 0.8 if pressed else 1)
    if icon == "megaphone":
        megaphone(ctx, bx + 30, by + bh / 2, 13, ic)
    else:
        gear(ctx, bx + 28, by + bh / 2, 15, ic)
    text(ctx, cap, bx + bw / 2 + 18, by + bh / 2, 30, fill=rgb("fff6e2"), stroke=NAVY_DEEP, stroke_w=3)


@picture("town_list2.png", "town_list2_tap.png", "boost.png", "boost_tap.png")
def paint_town_side(ctx, w, h, name):
    # 150 x 130 at (-215, -390) and (215, -390); the list badge at (25, 110).
    base, pressed = _variant(name)
    style = "navy" if base == "town_list2" else "gold"
    box = sp.button_body(ctx, 0, 0, w, h, style, pressed)
    bx, by, bw, bh = box
    k = 0.8 if pressed else 1.0
    if base == "town_list2":
        # folded map
        mx, my = bx + bw / 2, by + 38
        pts = [(mx - 36, my - 16), (mx - 12, my - 22), (mx + 12, my - 16), (mx + 36, my - 22),
               (mx + 36, my + 16), (mx + 12, my + 22), (mx - 12, my + 16), (mx - 36, my + 22)]
        sp.polygon(ctx, pts)
        ctx.set_source_rgba(*shade(CREAM, k))
        ctx.fill()
        for x in (mx - 12, mx + 12):
            ctx.move_to(x, my - 20)
            ctx.line_to(x, my + 20)
        ctx.set_source_rgba(*alpha(GOLD_DARK, 0.8))
        ctx.set_line_width(1.5)
        ctx.stroke()
        ctx.arc(mx + 2, my - 2, 6, 0, 2 * math.pi)
        ctx.set_source_rgba(*CRIMSON)
        ctx.fill()
        sp.button_caption(ctx, (bx, by + bh * 0.48, bw, bh * 0.5), "シマ一覧", style, 30, pressed)
    else:
        lx, ly = bx + bw / 2, by + 36
        sp.polygon(ctx, [(lx + 6, ly - 26), (lx - 16, ly + 4), (lx - 2, ly + 4), (lx - 8, ly + 26),
                         (lx + 16, ly - 6), (lx + 2, ly - 6)])
        ctx.set_source_rgba(*shade(rgb("fff6c8"), k))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb("6b4a17"))
        ctx.set_line_width(2)
        ctx.stroke()
        sp.button_caption(ctx, (bx, by + bh * 0.48, bw, bh * 0.5), "一斉回収", style, 30, pressed)


@picture("button_ad_movie.png", "button_ad_movie_tap.png")
def paint_ad_movie(ctx, w, h, name):
    # Round pulsing button at (230, -200) above the footer.
    base, pressed = _variant(name)
    off = 4 if pressed else 0
    cx, cy, r = w / 2, h / 2 - 3 + off, w / 2 - 6
    if not pressed:
        ctx.arc(cx, cy + 5, r, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.fill()
    k = 0.75 if pressed else 1.0
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(sp.gold_gradient(cy - r, cy + r))
    ctx.fill()
    ctx.arc(cx, cy, r - 6, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy - 20, 5, r, [(0, shade(rgb("e04858"), k)), (1, shade(CRIMSON_DARK, k))]))
    ctx.fill()
    sp.polygon(ctx, [(cx - 14, cy - 34), (cx - 14, cy - 2), (cx + 16, cy - 18)])
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.fill()
    text(ctx, "動画", cx, cy + 22, 28, fill=rgb("fff6e2"), stroke=CRIMSON_DARK, stroke_w=3)


@picture("badge.png")
def paint_badge(ctx, w, h, name):
    ctx.arc(w / 2, h / 2, w / 2 - 2, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    ctx.arc(w / 2, h / 2, w / 2 - 5, 0, 2 * math.pi)
    ctx.set_source(rgrad(w / 2, h / 3, 2, w / 2, [(0, rgb("ff5a5a")), (1, rgb("c01020"))]))
    ctx.fill()
    text(ctx, "!", w / 2, h / 2, 30, fill=WHITE)


# =============================================================================
# office
# =============================================================================
# The PC button is 353 x 200 at (0, 35): pixel rect x 143..497, y 433..633; the
# PC text (size 4, up to 19 lines) starts top-left at (-125, 65) = pixel
# (195, 503).  Knocks show at y 250..320 (pixel 248..318): at x -225 (pixel 95)
# for offices 0 and 1, in the middle for office 2.

MON_X0, MON_Y0, MON_X1, MON_Y1 = 172, 466, 488, 630   # monitor bezel
SCR_X0, SCR_Y0, SCR_X1, SCR_Y1 = 186, 480, 474, 616   # its screen (text starts at 195, 503)
FLOOR_Y = 660


def _desk(ctx, top_c, front_c, y=648, x0=40, x1=600, legs=True):
    sp.polygon(ctx, [(x0 + 20, y), (x1 - 20, y), (x1, y + 34), (x0, y + 34)])
    ctx.set_source(vgrad(y, y + 34, [(0, shade(top_c, 1.15)), (1, top_c)]))
    ctx.fill()
    ctx.rectangle(x0, y + 34, x1 - x0, 300)
    ctx.set_source(vgrad(y + 34, y + 334, [(0, front_c), (1, shade(front_c, 0.55))]))
    ctx.fill()
    ctx.rectangle(x0, y + 34, x1 - x0, 4)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    # drawers on both pedestals and a modesty panel in the middle
    for (dx0, dx1) in ((x0 + 16, x0 + 170), (x1 - 170, x1 - 16)):
        for k in range(3):
            dy = y + 50 + k * 62
            rounded_rect(ctx, dx0, dy, dx1 - dx0, 54, 4)
            ctx.set_source_rgba(0, 0, 0, 0.22)
            ctx.set_line_width(2)
            ctx.stroke()
            rounded_rect(ctx, (dx0 + dx1) / 2 - 18, dy + 22, 36, 8, 3)
            ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.6))
            ctx.fill()
    ctx.rectangle(x0 + 186, y + 50, x1 - x0 - 372, 180)
    ctx.set_source_rgba(0, 0, 0, 0.18)
    ctx.fill()


def _monitor(ctx, crt=False, frame=CHARCOAL, glow_c=rgb("9fe3c0")):
    if crt:
        # a boxy beige CRT
        rounded_rect(ctx, MON_X0 - 8, MON_Y0 - 10, MON_X1 - MON_X0 + 16, MON_Y1 - MON_Y0 + 22, 14)
        ctx.set_source(vgrad(MON_Y0, MON_Y1, [(0, rgb("d8cfb6")), (1, rgb("a79c80"))]))
        ctx.fill()
        sp.polygon(ctx, [(MON_X0 + 30, MON_Y1 + 10), (MON_X1 - 30, MON_Y1 + 10), (MON_X1 - 60, 652), (MON_X0 + 60, 652)])
        ctx.set_source_rgba(*rgb("8d836a"))
        ctx.fill()
    else:
        rounded_rect(ctx, MON_X0, MON_Y0, MON_X1 - MON_X0, MON_Y1 - MON_Y0, 8)
        ctx.set_source(vgrad(MON_Y0, MON_Y1, [(0, shade(frame, 1.3)), (1, frame)]))
        ctx.fill()
        ctx.rectangle(CX - 16, MON_Y1, 32, 18)
        ctx.set_source_rgba(*shade(frame, 0.8))
        ctx.fill()
        rounded_rect(ctx, CX - 60, MON_Y1 + 14, 120, 8, 4)
        ctx.fill()
    # screen: light so that the black size-4 text reads
    rounded_rect(ctx, SCR_X0, SCR_Y0, SCR_X1 - SCR_X0, SCR_Y1 - SCR_Y0, 10 if crt else 3)
    ctx.set_source(vgrad(SCR_Y0, SCR_Y1, [(0, shade(glow_c, 1.25)), (1, glow_c)]))
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, SCR_X0, SCR_Y0, SCR_X1 - SCR_X0, SCR_Y1 - SCR_Y0, 10 if crt else 3)
    ctx.clip()
    # title bar of the mailer window
    ctx.rectangle(SCR_X0, SCR_Y0, SCR_X1 - SCR_X0, 16)
    ctx.set_source_rgba(*alpha(NAVY, 0.85))
    ctx.fill()
    text(ctx, "宣伝メール", SCR_X0 + 40, SCR_Y0 + 8, 11, fill=WHITE, path=sp.FONT_BOLD)
    for i in range(3):
        ctx.arc(SCR_X1 - 10 - i * 11, SCR_Y0 + 8, 3.5, 0, 2 * math.pi)
        ctx.set_source_rgba(*(GOLD, WHITE, CRIMSON)[i])
        ctx.fill()
    # scanline sheen
    ctx.set_source(vgrad(SCR_Y0, SCR_Y1, [(0, (1, 1, 1, 0.25)), (0.4, (1, 1, 1, 0)), (1, (0, 0, 0, 0.08))]))
    ctx.paint()
    ctx.restore()
    # keyboard
    sp.polygon(ctx, [(CX - 120, 654), (CX + 120, 654), (CX + 132, 676), (CX - 132, 676)])
    ctx.set_source_rgba(*shade(frame if not crt else rgb("c9bfa3"), 1.1))
    ctx.fill()
    for r_ in range(3):
        for c in range(14):
            x = CX - 112 + c * 16 + r_ * 2
            ctx.rectangle(x, 657 + r_ * 6, 12, 4)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    ctx.fill()


def _door(ctx, x0, y0, x1, y1, wood, frame, knob=GOLD, window=False, label=None):
    ctx.rectangle(x0 - 10, y0 - 10, x1 - x0 + 20, y1 - y0 + 10)
    ctx.set_source_rgba(*frame)
    ctx.fill()
    ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
    ctx.set_source(hgrad(x0, x1, [(0, shade(wood, 1.1)), (1, shade(wood, 0.8))]))
    ctx.fill()
    # panels
    pw = x1 - x0
    for (py0, py1) in ((y0 + 20, y0 + (y1 - y0) * 0.45), (y0 + (y1 - y0) * 0.52, y1 - 24)):
        ctx.rectangle(x0 + 14, py0, pw - 28, py1 - py0)
        ctx.set_source_rgba(0, 0, 0, 0.18)
        ctx.set_line_width(3)
        ctx.stroke()
    if window:
        ctx.rectangle(x0 + 18, y0 + 26, pw - 36, (y1 - y0) * 0.3)
        ctx.set_source(vgrad(y0, y0 + 120, [(0, rgb("e8e4d2")), (1, rgb("b9b4a0"))]))
        ctx.fill()
        if label:
            text(ctx, label, (x0 + x1) / 2, y0 + 26 + (y1 - y0) * 0.15, 16, fill=INK, path=sp.FONT_BOLD,
                 max_w=pw - 44)
    ctx.arc(x1 - 18, (y0 + y1) / 2 + 20, 7, 0, 2 * math.pi)
    ctx.set_source_rgba(*knob)
    ctx.fill()


def _bulb(ctx, w, h, x, y, warm=AMBER):
    ctx.move_to(x, 0)
    ctx.line_to(x, y - 12)
    ctx.set_source_rgba(0.1, 0.1, 0.1, 1)
    ctx.set_line_width(2)
    ctx.stroke()
    sp.glow(ctx, w, h, lambda m: (m.arc(x, y, 60, 0, 2 * math.pi), m.fill()), alpha(warm, 0.45), 50)
    ctx.arc(x, y, 13, 0, 2 * math.pi)
    ctx.set_source(rgrad(x, y, 1, 14, [(0, rgb("fffbe6")), (1, rgb("ffd27a"))]))
    ctx.fill()


@picture("bg_office_0.png")
def paint_office_0(ctx, w, h, name):
    rnd = random.Random(3)
    # stained plaster wall
    ctx.set_source(vgrad(0, FLOOR_Y, [(0, rgb("3f4438")), (0.6, rgb("5a5c4a")), (1, rgb("4a4a3c"))]))
    ctx.rectangle(0, 0, w, FLOOR_Y)
    ctx.fill()
    for i in range(14):
        x, y, r = rnd.uniform(0, w), rnd.uniform(120, 620), rnd.uniform(30, 110)
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.set_source(rgrad(x, y, 0, r, [(0, (0.2, 0.18, 0.1, 0.22)), (1, (0.2, 0.18, 0.1, 0))]))
        ctx.fill()
    # cracks
    ctx.set_line_width(1.2)
    for i in range(5):
        x, y = rnd.uniform(200, 620), rnd.uniform(140, 420)
        ctx.move_to(x, y)
        for j in range(6):
            x += rnd.uniform(-18, 18)
            y += rnd.uniform(8, 22)
            ctx.line_to(x, y)
        ctx.set_source_rgba(0.1, 0.1, 0.08, 0.6)
        ctx.stroke()
    # skirting and worn linoleum floor
    ctx.rectangle(0, FLOOR_Y - 14, w, 14)
    ctx.set_source_rgba(*rgb("2b2a22"))
    ctx.fill()
    ctx.rectangle(0, FLOOR_Y, w, h - FLOOR_Y)
    ctx.set_source(vgrad(FLOOR_Y, h, [(0, rgb("5e5140")), (1, rgb("2b241b"))]))
    ctx.fill()
    for i in range(12):
        y = FLOOR_Y + (i + 1) ** 1.6 * 6
        ctx.rectangle(0, y, w, 1.5)
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.fill()
    # barred window on the right with a neon glow from outside
    wx0, wy0, wx1, wy1 = 420, 180, 600, 380
    ctx.rectangle(wx0 - 8, wy0 - 8, wx1 - wx0 + 16, wy1 - wy0 + 16)
    ctx.set_source_rgba(*rgb("2a2a24"))
    ctx.fill()
    ctx.rectangle(wx0, wy0, wx1 - wx0, wy1 - wy0)
    ctx.set_source(vgrad(wy0, wy1, [(0, rgb("1d1b3a")), (1, rgb("6a2d5a"))]))
    ctx.fill()
    text(ctx, "スナック", 510, 300, 34, fill=alpha(rgb("ff6fb5"), 0.9), glow_colour=alpha(rgb("ff4fa0"), 0.9), glow_r=8)
    for i in range(6):
        ctx.rectangle(wx0 + 10 + i * 30, wy0, 5, wy1 - wy0)
    ctx.set_source_rgba(*rgb("1a1a16"))
    ctx.fill()
    # torn calendar and a notice
    ctx.rectangle(262, 200, 92, 120)
    ctx.set_source_rgba(*rgb("e6dfc8"))
    ctx.fill()
    ctx.rectangle(262, 200, 92, 26)
    ctx.set_source_rgba(*CRIMSON)
    ctx.fill()
    text(ctx, "12", 308, 276, 46, fill=INK)
    ctx.save()
    ctx.translate(230, 350)
    ctx.rotate(-0.08)
    ctx.rectangle(0, 0, 70, 50)
    ctx.set_source_rgba(*rgb("d9d0b0"))
    ctx.fill()
    text(ctx, "金貸します", 35, 25, 12, fill=INK, path=sp.FONT_BOLD)
    ctx.restore()
    # door on the left (knocks at pixel x 70..120, y 248..318)
    _door(ctx, 26, 200, 168, FLOOR_Y, rgb("6b5a43"), rgb("2e2a22"), knob=rgb("b9a26a"), window=True, label="ブラスファーン")
    # cardboard boxes
    for (bx, by, bw, bh) in ((470, 560, 110, 90), (500, 500, 80, 62)):
        ctx.rectangle(bx, by, bw, bh)
        ctx.set_source(vgrad(by, by + bh, [(0, rgb("b88d58")), (1, rgb("8a6638"))]))
        ctx.fill()
        ctx.rectangle(bx + bw / 2 - 6, by, 12, bh)
        ctx.set_source_rgba(*rgb("d8c29a"))
        ctx.fill()
    # steel desk and CRT
    _desk(ctx, rgb("7d8078"), rgb("5d6058"))
    _monitor(ctx, crt=True, glow_c=rgb("b8e6c7"))
    # mug and papers
    ctx.rectangle(520, 626, 22, 26)
    ctx.set_source_rgba(*rgb("e9e2d0"))
    ctx.fill()
    ctx.save()
    ctx.translate(70, 640)
    ctx.rotate(-0.1)
    ctx.rectangle(0, 0, 70, 14)
    ctx.set_source_rgba(*rgb("efe9d6"))
    ctx.fill()
    ctx.restore()
    _bulb(ctx, w, h, 330, 150)
    sp.grit(ctx, w, h, 13, 0.16)
    sp.vignette(ctx, w, h, 0.65)


@picture("bg_office_1.png")
def paint_office_1(ctx, w, h, name):
    # warm wood panelling
    ctx.set_source(vgrad(0, FLOOR_Y, [(0, rgb("5a3a24")), (1, rgb("7a5234"))]))
    ctx.rectangle(0, 0, w, FLOOR_Y)
    ctx.fill()
    for x in range(0, w, 64):
        ctx.rectangle(x, 0, 2, FLOOR_Y)
        ctx.set_source_rgba(0, 0, 0, 0.18)
        ctx.fill()
    ctx.rectangle(0, 420, w, 8)
    ctx.set_source_rgba(*rgb("3a2416"))
    ctx.fill()
    # carpet
    ctx.rectangle(0, FLOOR_Y, w, h - FLOOR_Y)
    ctx.set_source(vgrad(FLOOR_Y, h, [(0, rgb("6e2a2a")), (1, rgb("321112"))]))
    ctx.fill()
    # window with blinds and an evening city
    wx0, wy0, wx1, wy1 = 380, 150, 610, 400
    ctx.rectangle(wx0 - 10, wy0 - 10, wx1 - wx0 + 20, wy1 - wy0 + 20)
    ctx.set_source_rgba(*rgb("2e1c10"))
    ctx.fill()
    ctx.rectangle(wx0, wy0, wx1 - wx0, wy1 - wy0)
    ctx.set_source(vgrad(wy0, wy1, [(0, rgb("f2a65a")), (1, rgb("7a3b5a"))]))
    ctx.fill()
    rnd = random.Random(21)
    x = wx0
    while x < wx1:
        bw, bh = rnd.randint(18, 40), rnd.randint(40, 160)
        ctx.rectangle(x, wy1 - bh, bw - 2, bh)
        ctx.set_source_rgba(*rgb("3a2438"))
        ctx.fill()
        x += bw
    for y in range(wy0, wy1, 12):
        ctx.rectangle(wx0, y, wx1 - wx0, 6)
        ctx.set_source_rgba(*alpha(rgb("e9dcc0"), 0.55))
        ctx.fill()
    # bookshelf with ledgers
    ctx.rectangle(200, 200, 150, 220)
    ctx.set_source_rgba(*WOOD_DARK)
    ctx.fill()
    cols = [CRIMSON, NAVY_LIGHT, rgb("3f6b4a"), GOLD_DARK, rgb("5b3f72")]
    for shelf in range(3):
        sy = 210 + shelf * 70
        ctx.rectangle(200, sy + 62, 150, 6)
        ctx.set_source_rgba(*WOOD)
        ctx.fill()
        x = 208
        while x < 340:
            bw = rnd.randint(10, 18)
            bh = rnd.randint(40, 58)
            ctx.rectangle(x, sy + 62 - bh, bw - 2, bh)
            ctx.set_source_rgba(*cols[rnd.randrange(len(cols))])
            ctx.fill()
            x += bw
    # framed calligraphy
    ctx.rectangle(250, 460 - 0, 0, 0)
    # door on the left
    _door(ctx, 24, 190, 170, FLOOR_Y, rgb("8a5a34"), rgb("3a2414"), window=True, label="ブラスファーン金融")
    # plant
    ctx.rectangle(560, 580, 44, 70)
    ctx.set_source_rgba(*rgb("7a4a2a"))
    ctx.fill()
    for i in range(9):
        a = -math.pi / 2 + (i - 4) * 0.32
        ctx.save()
        ctx.translate(582, 585)
        ctx.rotate(a + math.pi / 2)
        ctx.scale(1, 3.2)
        ctx.arc(0, -12, 9, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*rgb("3d7a44"))
        ctx.fill()
    _desk(ctx, rgb("8a5a34"), rgb("5e3a20"))
    _monitor(ctx, frame=rgb("2a2c33"), glow_c=rgb("d8ecf6"))
    # desk lamp
    sp.glow(ctx, w, h, lambda m: (m.arc(95, 600, 70, 0, 2 * math.pi), m.fill()), alpha(AMBER, 0.35), 40)
    sp.polygon(ctx, [(70, 590), (120, 590), (108, 565), (82, 565)])
    ctx.set_source_rgba(*rgb("2d5a3c"))
    ctx.fill()
    ctx.rectangle(93, 590, 4, 56)
    ctx.set_source_rgba(*GOLD)
    ctx.fill()
    # ceiling light
    sp.glow(ctx, w, h, lambda m: (m.rectangle(220, 110, 200, 30), m.fill()), alpha(rgb("ffe6b0"), 0.5), 40)
    sp.grit(ctx, w, h, 17, 0.10)
    sp.vignette(ctx, w, h, 0.55)


def cigar_in_tray(ctx, w, h, x, y, s):
    """A lit cigar resting in an ashtray at (x, y), its smoke rising; s scales it."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(1, 0.35)
    ctx.arc(0, 0, 50 * s, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*rgb("2a2a30"))
    ctx.fill()
    ex, ey = x + 40 * s, y - 15 * s
    ctx.move_to(x - 25 * s, y - 5 * s)
    ctx.line_to(ex, ey)
    ctx.set_source_rgba(*rgb("5a3a22"))
    ctx.set_line_width(9 * s)
    ctx.stroke()
    sp.glow(ctx, w, h, lambda m: (m.arc(ex + 2 * s, ey, 7 * s, 0, 2 * math.pi), m.fill()), alpha(rgb("ff8a2a"), 1),
            10 * s)
    ctx.move_to(ex + 2 * s, ey - 5 * s)
    ctx.curve_to(ex + 30 * s, ey - 75 * s, ex - 20 * s, ey - 135 * s, ex + 30 * s, ey - 215 * s)
    ctx.set_source_rgba(0.8, 0.8, 0.8, 0.25)
    ctx.set_line_width(6 * s)
    ctx.stroke()


def chandelier(ctx, w, h, x, y):
    """A crystal chandelier hanging from the ceiling at (x, y)."""
    ctx.move_to(x, 0)
    ctx.line_to(x, y)
    ctx.set_source(sp.gold_gradient(0, y))
    ctx.set_line_width(3)
    ctx.stroke()
    sp.glow(ctx, w, h, lambda m: (m.arc(x, y + 20, 70, 0, 2 * math.pi), m.fill()), alpha(rgb("fff0c8"), 0.6), 40)
    for (r, dy, n) in ((80, 10, 9), (55, 30, 7), (30, 48, 5)):
        ctx.save()
        ctx.translate(x, y + dy)
        ctx.scale(1, 0.25)
        ctx.arc(0, 0, r, 0, math.pi)
        ctx.restore()
        ctx.set_source(sp.gold_gradient(y + dy - 4, y + dy + 20))
        ctx.set_line_width(3)
        ctx.stroke()
        for k in range(n):
            a = math.pi * k / (n - 1)
            px, py = x + math.cos(a) * r, y + dy + math.sin(a) * r * 0.25
            ctx.move_to(px, py)
            ctx.line_to(px, py + 16)
            ctx.set_source_rgba(1, 1, 1, 0.6)
            ctx.set_line_width(1)
            ctx.stroke()
            sp.star_path(ctx, px, py + 18, 4, 1.5, n=4)
            ctx.set_source_rgba(1, 0.98, 0.9, 0.95)
            ctx.fill()


@picture("bg_office_2.png")
def paint_office_2(ctx, w, h, name):
    rnd = random.Random(33)
    # glass wall: night sky, skyline
    ctx.set_source(vgrad(0, FLOOR_Y, [(0, rgb("0a0f24")), (0.7, rgb("1e2a55")), (1, rgb("46386a"))]))
    ctx.rectangle(0, 0, w, FLOOR_Y)
    ctx.fill()
    for i in range(60):
        ctx.arc(rnd.uniform(0, w), rnd.uniform(120, 300), rnd.uniform(0.5, 1.3), 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, rnd.uniform(0.3, 0.8))
        ctx.fill()
    sp.skyline(ctx, 0, FLOOR_Y - 40, w, rnd, (120, 300), rgb("111733"), alpha(rgb("ffd27a"), 0.8), 0.3)
    # a lit lattice tower with its two decks, and the moon over the bay
    ctx.arc(110, 200, 34, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb("f6efd6"))
    ctx.fill()
    sp.glow(ctx, w, h, lambda m: (m.arc(110, 200, 40, 0, 2 * math.pi), m.fill()), alpha(rgb("f6efd6"), 0.35), 30)
    towns.lattice_tower(ctx, w, h, 545, FLOOR_Y - 40, 250)
    # window mullions
    for x in range(0, w + 1, 160):
        ctx.rectangle(x - 5, 0, 10, FLOOR_Y)
        ctx.set_source(hgrad(x - 5, x + 5, [(0, rgb("2a2f3a")), (0.5, rgb("8d94a3")), (1, rgb("2a2f3a"))]))
        ctx.fill()
    ctx.rectangle(0, 140, w, 6)
    ctx.set_source_rgba(*rgb("5a606d"))
    ctx.fill()
    # reflections
    for i in range(4):
        sp.polygon(ctx, [(40 + i * 160, 0), (90 + i * 160, 0), (30 + i * 160, FLOOR_Y), (-20 + i * 160, FLOOR_Y)])
        ctx.set_source_rgba(1, 1, 1, 0.035)
        ctx.fill()
    # central double door in a dark marble wall section (knocks at pixel y 248..318)
    ctx.rectangle(196, 150, 248, FLOOR_Y - 150)
    ctx.set_source(vgrad(150, FLOOR_Y, [(0, rgb("2b2522")), (1, rgb("16120f"))]))
    ctx.fill()
    ctx.rectangle(196, 150, 248, 6)
    ctx.set_source(sp.gold_gradient(150, 156))
    ctx.fill()
    for (x0, x1) in ((222, 318), (322, 418)):
        ctx.rectangle(x0, 190, x1 - x0, FLOOR_Y - 190)
        ctx.set_source(hgrad(x0, x1, [(0, rgb("4a2c1a")), (0.5, rgb("6e4226")), (1, rgb("4a2c1a"))]))
        ctx.fill()
        ctx.rectangle(x0 + 12, 210, x1 - x0 - 24, 180)
        ctx.set_source_rgba(*alpha(GOLD, 0.5))
        ctx.set_line_width(2)
        ctx.stroke()
    for x in (308, 332):
        ctx.rectangle(x - 3, 380, 6, 70)
        ctx.set_source(sp.gold_gradient(380, 450))
        ctx.fill()
    sp.gold_text(ctx, "社長室", 320, 172, 22, stroke_w=2)
    # carved brass inlays on the door leaves, a crest over them, sconces beside
    for (x0, x1) in ((222, 318), (322, 418)):
        cx_ = (x0 + x1) / 2
        sp.fern(ctx, cx_, 300, 70, angle=-90, colour=alpha(GOLD_LIGHT, 0.7), width=2, leaflets=8)
        ctx.rectangle(x0 + 12, 420, x1 - x0 - 24, FLOOR_Y - 450)
        ctx.set_source_rgba(*alpha(GOLD, 0.45))
        ctx.set_line_width(2)
        ctx.stroke()
        for k in range(3):
            ctx.arc(cx_, 470 + k * 50, 6, 0, 2 * math.pi)
            ctx.set_source(sp.gold_gradient(464 + k * 50, 476 + k * 50))
            ctx.fill()
    for sx in (180, 460):
        sp.glow(ctx, w, h, lambda m, sx=sx: (m.arc(sx, 300, 26, 0, 2 * math.pi), m.fill()), alpha(rgb("ffd890"), 0.8),
                26)
        rounded_rect(ctx, sx - 6, 300, 12, 40, 4)
        ctx.set_source(sp.gold_gradient(300, 340))
        ctx.fill()
        sp.polygon(ctx, [(sx - 16, 300), (sx + 16, 300), (sx + 10, 276), (sx - 10, 276)])
        ctx.set_source_rgba(*rgb("fff0cc"))
        ctx.fill()
    # a chandelier in the middle of the ceiling
    chandelier(ctx, w, h, 320, 70)
    # marble floor
    ctx.rectangle(0, FLOOR_Y, w, h - FLOOR_Y)
    ctx.set_source(vgrad(FLOOR_Y, h, [(0, rgb("cfc8bb")), (1, rgb("6d675c"))]))
    ctx.fill()
    for i in range(-6, 7):
        ctx.move_to(CX + i * 30, FLOOR_Y)
        ctx.line_to(CX + i * 200, h)
    for i in range(8):
        y = FLOOR_Y + (i + 1) ** 1.7 * 8
        ctx.move_to(0, y)
        ctx.line_to(w, y)
    ctx.set_source_rgba(0.3, 0.28, 0.25, 0.35)
    ctx.set_line_width(1.2)
    ctx.stroke()
    # a red carpet with a gold border runs from the door to the desk
    sp.polygon(ctx, [(262, FLOOR_Y), (378, FLOOR_Y), (430, h), (210, h)])
    ctx.set_source(vgrad(FLOOR_Y, h, [(0, rgb("8a1a24")), (1, rgb("4a0a10"))]))
    ctx.fill()
    for sgn in (-1, 1):
        ctx.move_to(320 + sgn * 52, FLOOR_Y)
        ctx.line_to(320 + sgn * 100, h)
        ctx.set_source(sp.gold_gradient(FLOOR_Y, h))
        ctx.set_line_width(4)
        ctx.stroke()
    # executive desk (dark wood with brass edge) and a slim monitor
    _desk(ctx, rgb("3a2418"), rgb("24150d"))
    ctx.rectangle(40, 682, 560, 3)
    ctx.set_source(sp.gold_gradient(682, 685))
    ctx.fill()
    # the desk's front: carved panels with brass inlay and the firm's crest
    for (dx0, dx1) in ((56, 210), (430, 584)):
        for k in range(3):
            dy = 698 + k * 62
            rounded_rect(ctx, dx0 + 6, dy + 6, dx1 - dx0 - 12, 42, 3)
            ctx.set_source_rgba(*alpha(GOLD, 0.35))
            ctx.set_line_width(1.2)
            ctx.stroke()
    rounded_rect(ctx, 250, 720, 140, 140, 14)
    ctx.set_source(vgrad(720, 860, [(0, rgb("4a2e1e")), (1, rgb("24150d"))]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(720, 860))
    ctx.set_line_width(3)
    ctx.stroke()
    sp.fern(ctx, 320, 850, 110, angle=-90, colour=GOLD, width=3, leaflets=10)
    _monitor(ctx, frame=rgb("1c1d22"), glow_c=rgb("e6eef8"))
    # a second screen with the markets, beside the PC
    rounded_rect(ctx, 44, 512, 118, 92, 6)
    ctx.set_source_rgba(*rgb("1c1d22"))
    ctx.fill()
    ctx.rectangle(50, 518, 106, 80)
    ctx.set_source(vgrad(518, 598, [(0, rgb("0e1a2e")), (1, rgb("081018"))]))
    ctx.fill()
    rnd2 = random.Random(71)
    y_ = 580
    for k in range(12):
        up = rnd2.random() < 0.68
        y1_ = y_ - rnd2.uniform(2, 9) * (1 if up else -1)
        ctx.rectangle(54 + k * 8.5, min(y_, y1_), 5, abs(y1_ - y_) + 1)
        ctx.set_source_rgba(*(rgb("4ad07a") if up else rgb("e05a5a")))
        ctx.fill()
        y_ = y1_
    ctx.rectangle(98, 604, 10, 30)
    ctx.set_source_rgba(*rgb("2a2b30"))
    ctx.fill()
    # gold bars, a crystal decanter and glass, a cigar smoking in its tray
    for k, (bx, by) in enumerate(((500, 636), (528, 636), (514, 624))):
        sp.polygon(ctx, [(bx, by + 12), (bx + 26, by + 12), (bx + 22, by), (bx + 4, by)])
        ctx.set_source(vgrad(by, by + 12, [(0, GOLD_LIGHT), (1, GOLD_DARK)]))
        ctx.fill()
    sp.polygon(ctx, [(574, 646), (598, 646), (600, 620), (592, 604), (592, 592), (580, 592), (580, 604), (572, 620)])
    ctx.set_source_rgba(*alpha(rgb("c8e0f0"), 0.55))
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.set_line_width(1.5)
    ctx.stroke()
    ctx.rectangle(575, 628, 22, 16)
    ctx.set_source_rgba(*alpha(rgb("b06a20"), 0.8))
    ctx.fill()
    cigar_in_tray(ctx, w, h, 470, 646, 0.45)
    sp.grit(ctx, w, h, 19, 0.08)
    sp.vignette(ctx, w, h, 0.5)


@picture("mail_send.png")
def paint_mail(ctx, w, h, name):
    # At (0, 30) over the PC while a visitor is announced.
    for i in range(3):
        ctx.move_to(8, 60 + i * 22)
        ctx.line_to(40 - i * 6, 60 + i * 22)
        ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.8))
        ctx.set_line_width(4)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    ctx.save()
    ctx.translate(130, 82)
    ctx.rotate(-0.12)
    ex, ey, ew, eh = -80, -52, 160, 104
    rounded_rect(ctx, ex + 4, ey + 6, ew, eh, 8)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.fill()
    rounded_rect(ctx, ex, ey, ew, eh, 8)
    ctx.set_source(vgrad(ey, ey + eh, [(0, rgb("fffaf0")), (1, rgb("e7dcc0"))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*GOLD_DARK)
    ctx.set_line_width(2.5)
    ctx.stroke()
    sp.polygon(ctx, [(ex + 2, ey + 2), (0, ey + 62), (ex + ew - 2, ey + 2)])
    ctx.set_source_rgba(*rgb("efe4c8"))
    ctx.fill_preserve()
    ctx.set_source_rgba(*GOLD_DARK)
    ctx.stroke()
    ctx.arc(0, ey + 58, 18, 0, 2 * math.pi)
    ctx.set_source_rgba(*CRIMSON)
    ctx.fill()
    text(ctx, "¥", 0, ey + 58, 22, fill=GOLD_LIGHT)
    ctx.restore()


# =============================================================================
# town
# =============================================================================
# Walkers wander over x -272..271, y -227..226 (pixel y 341..795) and are placed
# within y -284..283: the street and pavement fill the picture from about
# pixel y 400 down; the buildings rise above it.  Header (0..116) and footer
# (816..1136) cover the ends.

@picture(*towns.PAINTERS)
def paint_town(ctx, w, h, name):
    # Each district's own composition (tools/pictures/towns.py).
    towns.PAINTERS[name](ctx, w, h)


@picture("progress_black.png")
def paint_progress_black(ctx, w, h, name):
    # Clock of a walker, centred on the top-right corner of its frame.
    ctx.arc(w / 2, h / 2, w / 2 - 1, 0, 2 * math.pi)
    ctx.set_source_rgba(*WHITE)
    ctx.fill()
    ctx.arc(w / 2, h / 2, w / 2 - 4, 0, 2 * math.pi)
    ctx.set_source(rgrad(w / 2, h / 2, 2, w / 2, [(0, rgb("3a3e4a")), (1, rgb("15171d"))]))
    ctx.fill()
    for i in range(12):
        a = i * math.pi / 6
        ctx.move_to(w / 2 + math.cos(a) * (w / 2 - 7), h / 2 + math.sin(a) * (w / 2 - 7))
        ctx.line_to(w / 2 + math.cos(a) * (w / 2 - 11), h / 2 + math.sin(a) * (w / 2 - 11))
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.set_line_width(2)
    ctx.stroke()


@picture("progress_pink.png")
def paint_progress_pink(ctx, w, h, name):
    ctx.arc(w / 2, h / 2, w / 2 - 5, 0, 2 * math.pi)
    ctx.set_source(rgrad(w / 2, h / 2, 2, w / 2, [(0, rgb("ff9ccf")), (1, rgb("e0307f"))]))
    ctx.fill()


@picture("money.png")
def paint_money_icon(ctx, w, h, name):
    sp.glow(ctx, w, h, lambda m: (m.arc(w / 2, h / 2, w / 2 - 8, 0, 2 * math.pi), m.fill()), alpha(GOLD_LIGHT, 0.8), 4)
    sp.coin(ctx, w / 2, h / 2, w / 2 - 6)


@picture("due_mark.png")
def paint_due_mark(ctx, w, h, name):
    # On the street under a due debtor's feet (the town puts it 54 points below
    # the walker's centre, under the character batch): a gold spotlight pool
    # with a bright rim, squashed to lie on the ground.
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.scale(1.0, h / float(w))
    r = w / 2 - 2
    ctx.arc(0, 0, r, 0, 2 * math.pi)
    ctx.set_source(rgrad(0, 0, 0, r, [(0, alpha(GOLD_LIGHT, 0.85)), (0.55, alpha(GOLD, 0.55)), (1, alpha(GOLD, 0))]))
    ctx.fill()
    ctx.arc(0, 0, r * 0.78, 0, 2 * math.pi)
    ctx.set_source_rgba(*alpha(rgb("fff2c0"), 0.95))
    ctx.set_line_width(5)
    ctx.stroke()
    ctx.restore()


@picture("money_00.png", "money_01.png")
def paint_coin_frame(ctx, w, h, name):
    sp.coin(ctx, w / 2, h / 2, w / 2 - 3, edge=name == "money_01.png")


# =============================================================================
# pop-ups and text frames
# =============================================================================

@picture("popup_bg.png")
def paint_popup_bg(ctx, w, h, name):
    # Window of the purchase / share / review pop-ups: title at (-100, 200),
    # icon at (-180, 100), buttons at y -50 / -150 (purchase) or -130 / -220
    # (share, review): 580 x 600 keeps all of them inside with a margin.
    rounded_rect(ctx, 6, 10, w - 8, h - 10, 28)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.fill()
    sp.panel(ctx, 0, 0, w - 6, h - 8, r=28, rim_w=6)
    sp.paper(ctx, 18, 18, w - 42, h - 44, r=18)
    ctx.set_source_rgba(*alpha(GOLD_DARK, 0.5))
    rounded_rect(ctx, 26, 26, w - 58, h - 60, 14)
    ctx.set_line_width(1.5)
    ctx.stroke()
    for (x, y) in ((40, 40), (w - 46, 40), (40, h - 54), (w - 46, h - 54)):
        sp.star_path(ctx, x, y, 8, 3.5, n=4)
        ctx.set_source_rgba(*GOLD)
        ctx.fill()
    sp.grit(ctx, w, h, 31, 0.05)


@picture("territory_popup_bg.png")
def paint_territory_popup_bg(ctx, w, h, name):
    # Inner sheet over popup_bg, the same for every pop-up that uses it: the
    # picture at (0, 150) (500 x 200), the pop-up's own ribbon under it, black
    # text from y 15 down, buttons at -130 / -220.  Faint ledger rules behind
    # the text and a brass corner ornament; no caption of its own.
    sp.paper(ctx, 10, 10, w - 20, h - 20, r=16)
    ctx.set_source(sp.gold_gradient(10, h - 10))
    rounded_rect(ctx, 10, 10, w - 20, h - 20, 16)
    ctx.set_line_width(3)
    ctx.stroke()
    rounded_rect(ctx, 20, 20, w - 40, h - 40, 10)
    ctx.set_source_rgba(*alpha(GOLD_DARK, 0.35))
    ctx.set_line_width(1.2)
    ctx.stroke()
    for (cx, cy, sx, sy) in ((20, 20, 1, 1), (w - 20, 20, -1, 1), (20, h - 20, 1, -1), (w - 20, h - 20, -1, -1)):
        ctx.move_to(cx, cy + sy * 34)
        ctx.line_to(cx, cy)
        ctx.line_to(cx + sx * 34, cy)
        ctx.set_source_rgba(*alpha(GOLD_DARK, 0.7))
        ctx.set_line_width(3)
        ctx.stroke()
        ctx.arc(cx + sx * 8, cy + sy * 8, 3, 0, 2 * math.pi)
        ctx.fill()
    for i in range(4):
        y = h / 2 - 15 + 40 + i * 28
        ctx.rectangle(50, y, w - 100, 1)
        ctx.set_source_rgba(*alpha(rgb("c8b48a"), 0.3))
        ctx.fill()
    sp.grit(ctx, w, h, 37, 0.04)


POPUP_RIBBONS = {
    # shown by the pop-up that follows a new territory (the share offer)
    "ribbon_expansion.png": ("祝　シマ拡大", CRIMSON),
    # shown by the review request
    "ribbon_review.png": ("ご感想をお聞かせください", NAVY_LIGHT),
}


@picture(*POPUP_RIBBONS)
def paint_popup_ribbon(ctx, w, h, name):
    # Lies on territory_popup_bg at (0, 28), between the picture and the text.
    caption, body = POPUP_RIBBONS[name]
    y0, y1 = 2, h - 2
    sp.polygon(ctx, [(4, y0), (w - 4, y0), (w - 22, h / 2), (w - 4, y1), (4, y1), (22, h / 2)])
    ctx.set_source(vgrad(y0, y1, [(0, shade(body, 1.3)), (1, shade(body, 0.6))]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(y0, y1))
    ctx.set_line_width(2)
    ctx.stroke()
    text(ctx, caption, w / 2, h / 2, 20, fill=GOLD_LIGHT, max_w=w - 70)


@picture("notice_card.png")
def paint_notice_card(ctx, w, h, name):
    # The launch notice about the save: a cream card in the pop-ups' brass-rimmed
    # navy frame; the icon sits at (0, 205), the text around (0, 40), the
    # 続ける button at (0, -205).
    sp.raised_panel(ctx, 4, 4, w - 8, h - 12, 26, vgrad(4, h, [(0, NAVY_LIGHT), (1, NAVY_DEEP)]), rim_w=5,
                    shadow=(2, 6, 0.5))
    sp.paper(ctx, 22, 22, w - 44, h - 48, r=16)
    rounded_rect(ctx, 22, 22, w - 44, h - 48, 16)
    ctx.set_source(sp.gold_gradient(22, h - 26))
    ctx.set_line_width(2.5)
    ctx.stroke()
    # a navy cap behind the icon and a rule under the text
    ctx.save()
    rounded_rect(ctx, 22, 22, w - 44, h - 48, 16)
    ctx.clip()
    ctx.rectangle(22, 22, w - 44, 82)
    ctx.set_source(vgrad(22, 104, [(0, NAVY_LIGHT), (1, NAVY)]))
    ctx.fill()
    ctx.rectangle(22, 102, w - 44, 3)
    ctx.set_source(sp.gold_gradient(100, 106))
    ctx.fill()
    ctx.restore()
    ctx.rectangle(70, h / 2 + 140, w - 140, 1.5)
    ctx.set_source_rgba(*alpha(GOLD_DARK, 0.5))
    ctx.fill()
    sp.grit(ctx, w, h, 43, 0.04)


@picture("notice_restored.png", "notice_damaged.png", "notice_unsaved.png", "notice_locked.png")
def paint_notice_icon(ctx, w, h, name):
    # The kind of news on the notice card: on a brass medallion, a save
    # brought back from its backup (a file with a turning arrow), damaged or
    # lost progress (a warning sign), a save that cannot be written (a
    # crossed-out file), a save in use by another copy (a padlock).
    cx, cy, r = w / 2, h / 2, w / 2 - 6
    ctx.arc(cx, cy + 3, r, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx - r * 0.3, cy - r * 0.3, 2, r * 1.3, [(0, GOLD_LIGHT), (0.6, GOLD), (1, GOLD_DARK)]))
    ctx.fill()
    ctx.arc(cx, cy, r - 8, 0, 2 * math.pi)
    face = {"notice_restored.png": rgb("2f6f5a"), "notice_damaged.png": CRIMSON, "notice_unsaved.png": rgb("5a4a7a"),
            "notice_locked.png": NAVY_LIGHT}[name]
    ctx.set_source(vgrad(cy - r, cy + r, [(0, shade(face, 1.3)), (1, shade(face, 0.7))]))
    ctx.fill()
    ink = rgb("fff6e2")

    def file_shape(x, y, fw, fh):
        sp.polygon(ctx, [(x, y), (x + fw * 0.68, y), (x + fw, y + fh * 0.26), (x + fw, y + fh), (x, y + fh)])
        ctx.set_source_rgba(*ink)
        ctx.fill()
        for i in range(3):
            ctx.rectangle(x + fw * 0.18, y + fh * (0.42 + i * 0.17), fw * 0.64, fh * 0.07)
            ctx.set_source_rgba(*alpha(face, 0.8))
            ctx.fill()
    if name == "notice_restored.png":
        file_shape(cx - 20, cy - 26, 40, 52)
        ctx.arc(cx, cy, 36, math.radians(200), math.radians(500))
        ctx.set_source_rgba(*ink)
        ctx.set_line_width(6)
        ctx.stroke()
        a = math.radians(500)
        tx, ty = cx + 36 * math.cos(a), cy + 36 * math.sin(a)
        sp.polygon(ctx, [(tx - 12, ty - 4), (tx + 8, ty - 12), (tx + 4, ty + 10)])
        ctx.fill()
    elif name == "notice_damaged.png":
        sp.polygon(ctx, [(cx, cy - 34), (cx + 36, cy + 28), (cx - 36, cy + 28)])
        ctx.set_source_rgba(*ink)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(8)
        ctx.stroke_preserve()
        ctx.fill()
        rounded_rect(ctx, cx - 4.5, cy - 16, 9, 28, 4)
        ctx.set_source_rgba(*face)
        ctx.fill()
        ctx.arc(cx, cy + 20, 5, 0, 2 * math.pi)
        ctx.fill()
    elif name == "notice_unsaved.png":
        file_shape(cx - 22, cy - 28, 44, 56)
        ctx.move_to(cx - 34, cy + 34)
        ctx.line_to(cx + 34, cy - 34)
        ctx.set_source_rgba(*face)
        ctx.set_line_width(13)
        ctx.stroke()
        ctx.move_to(cx - 34, cy + 34)
        ctx.line_to(cx + 34, cy - 34)
        ctx.set_source_rgba(*rgb("ff6a6a"))
        ctx.set_line_width(7)
        ctx.stroke()
    else:
        sp.padlock(ctx, cx, cy + 4, 24, body=ink, dark=shade(face, 0.6))


@picture("loan_event_text_bg.png")
def paint_text_bg(ctx, w, h, name):
    # The text window: label box (w - 70) wide from x = 35, starting 4 points
    # below the top edge; 5 lines of size 30 at line height 31 fit in 210; the
    # next mark sits at (w/2 - 60, -h/2 + 60) from the window centre.
    rounded_rect(ctx, 2, 4, w - 4, h - 4, 12)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    rounded_rect(ctx, 0, 0, w - 2, h - 4, 12)
    ctx.set_source(vgrad(0, h, [(0, rgb("fffaf0")), (1, rgb("eee2c6"))]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.set_line_width(4)
    ctx.stroke()
    rounded_rect(ctx, 8, 8, w - 18, h - 20, 8)
    ctx.set_source_rgba(*alpha(GOLD_DARK, 0.45))
    ctx.set_line_width(1.2)
    ctx.stroke()
    # faint ledger rules under the lines of text (line height 31, first line top 4)
    for i in range(1, 6):
        y = 6 + i * 31 + 2
        ctx.rectangle(30, y, w - 64, 1)
        ctx.set_source_rgba(*alpha(rgb("c8b48a"), 0.35))
        ctx.fill()
    sp.grit(ctx, w, h, 41, 0.04)


@picture("message_next.png", "message_next_tap.png")
def paint_next(ctx, w, h, name):
    pressed = "tap" in name
    off = 4 if pressed else 0
    pts = [(6, 4 + off), (w - 6, 4 + off), (w / 2, h - 4)]
    sp.polygon(ctx, pts)
    k = 0.7 if pressed else 1.0
    ctx.set_source(vgrad(0, h, [(0, shade(GOLD_LIGHT, k)), (1, shade(GOLD_DARK, k))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*NAVY_DEEP)
    ctx.set_line_width(2)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def ribbon(ctx, w, h, caption, body=CRIMSON, size=None, rotate=-4):
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(math.radians(rotate))
    hw, hh = w / 2 - 8, h / 2 - 10
    sp.polygon(ctx, [(-hw, -hh), (hw, -hh), (hw - 14, 0), (hw, hh), (-hw, hh), (-hw + 14, 0)])
    ctx.set_source(vgrad(-hh, hh, [(0, shade(body, 1.35)), (1, shade(body, 0.7))]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(-hh, hh))
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.restore()
    text(ctx, caption, w / 2, h / 2, size or int(h * 0.5), fill=rgb("fff6e2"), stroke=shade(body, 0.35), stroke_w=3,
         rotate=rotate, max_w=w - 50)


@picture("newcomer.png")
def paint_newcomer(ctx, w, h, name):
    # At (-220, 360) on the loan screen, shown once per customer type.
    ribbon(ctx, w, h, "初来店!", CRIMSON, 34)


@picture("new.png")
def paint_new(ctx, w, h, name):
    ribbon(ctx, w, h, "NEW", CRIMSON, 24, rotate=-6)


@picture("now_map.png")
def paint_now_map(ctx, w, h, name):
    # Child of the current territory's icon at (icon width / 2, 25).
    ribbon(ctx, w, h, "現在地", CRIMSON, 22, rotate=0)


@picture("refuse_bg.png")
def paint_refuse_bg(ctx, w, h, name):
    # Banner strip slid in at y 0 behind the seven letters and at y 300 behind
    # "脅し成功！" (size 52); also the invisible tap catcher of list headers.
    ctx.rectangle(0, 14, w, h - 28)
    ctx.set_source(vgrad(14, h - 14, [(0, rgb("d0283a")), (0.5, CRIMSON), (1, CRIMSON_DARK)]))
    ctx.fill()
    for y in (14, h - 20):
        ctx.rectangle(0, y, w, 6)
        ctx.set_source(sp.gold_gradient(y, y + 6))
        ctx.fill()
    ctx.save()
    ctx.rectangle(0, 20, w, h - 40)
    ctx.clip()
    for i in range(-4, 30):
        x = i * 40
        sp.polygon(ctx, [(x, 20), (x + 18, 20), (x - 30, h - 20), (x - 48, h - 20)])
        ctx.set_source_rgba(0, 0, 0, 0.12)
        ctx.fill()
    ctx.restore()
    sp.grit(ctx, w, h, 43, 0.10)


@picture(*["text_chance%d.png" % i for i in range(7)])
def paint_chance_letter(ctx, w, h, name):
    # Seven letters 42 points apart at y 0 on refuse_bg, popping in one by one.
    i = int(name[len("text_chance"):-4])
    ch = "取立チャンス！"[i]
    size = 56 if ch not in "ャ" else 46
    text(ctx, ch, w / 2 + 2, h / 2 + 4, size, fill=(0, 0, 0, 0.6), stroke=(0, 0, 0, 0.6), stroke_w=6)
    text(ctx, ch, w / 2, h / 2, size, fill=lambda iw, ih: vgrad(0, ih, [(0, rgb("fff6c8")), (0.5, GOLD_LIGHT),
                                                                     (0.52, GOLD), (1, rgb("ffe9a0"))]),
         stroke=NAVY_DEEP, stroke_w=5)


@picture("threaten_event_name_bg.png")
def paint_threaten_band(ctx, w, h, name):
    # At (0, 30), opacity 192: band behind the pulse wave (y 10) and the
    # "￥... 貸出中" line (y -15, size 36).
    ctx.set_source(vgrad(0, h, [(0, (0, 0, 0, 0)), (0.2, alpha(NAVY_DEEP, 0.9)), (0.8, alpha(NAVY_DEEP, 0.9)),
                                (1, (0, 0, 0, 0))]))
    ctx.paint()
    for y in (h * 0.2, h * 0.8):
        ctx.rectangle(0, y - 1, w, 2)
        ctx.set_source(hgrad(0, w, [(0, alpha(GOLD, 0)), (0.5, GOLD), (1, alpha(GOLD, 0))]))
        ctx.fill()
    # grid of a monitor trace
    for x in range(0, w, 32):
        ctx.rectangle(x, h * 0.2, 1, h * 0.6)
        ctx.set_source_rgba(0.3, 0.8, 0.5, 0.12)
        ctx.fill()


def sunburst(ctx, cx, cy, r, n, c1, c2):
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, r, a0, a1)
        ctx.close_path()
        ctx.set_source_rgba(*(c1 if i % 2 == 0 else c2))
        ctx.fill()


@picture("success_bg.png")
def paint_success_bg(ctx, w, h, name):
    # Slides to (0, 0) behind the amount (size 72, gold, at y 30) and
    # "取り立てました" (size 52, white, at y -40).
    ctx.save()
    rounded_rect(ctx, 10, 10, w - 20, h - 20, 30)
    ctx.clip()
    ctx.set_source(rgrad(w / 2, h / 2, 10, w * 0.7, [(0, rgb("3a2a10")), (1, NAVY_DEEP)]))
    ctx.paint()
    sunburst(ctx, w / 2, h / 2, w, 28, alpha(GOLD, 0.22), (0, 0, 0, 0))
    ctx.restore()
    rounded_rect(ctx, 12, 12, w - 24, h - 24, 28)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.set_line_width(6)
    ctx.stroke()
    rng = random.Random(5)
    for i in range(16):
        x, y = rng.uniform(40, w - 40), rng.choice([rng.uniform(40, 120), rng.uniform(h - 120, h - 40)])
        sp.coin(ctx, x, y, rng.uniform(10, 18), edge=rng.random() < 0.3)


@picture("success_text.png")
def paint_success_text(ctx, w, h, name):
    sp.glow(ctx, w, h, lambda m: (rounded_rect(m, 40, 30, w - 80, h - 60, 30), m.fill()), alpha(GOLD, 0.6), 18)
    sp.gold_text(ctx, "回収成功!!", w / 2, h / 2, 88, stroke_w=7, stroke=rgb("3a0a0a"))


def splash_shape(ctx, cx, cy, r, spikes, rnd, jag=0.25):
    pts = []
    for i in range(spikes * 2):
        a = 2 * math.pi * i / (spikes * 2)
        rr = r * (1.0 if i % 2 == 0 else (1 - jag * rnd.uniform(0.6, 1.4)))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    sp.polygon(ctx, pts)


@picture("escape_violet_bg.png")
def paint_escape_violet(ctx, w, h, name):
    rnd = random.Random(61)
    splash_shape(ctx, w / 2, h / 2, w / 2 - 4, 22, rnd, 0.22)
    ctx.set_source(rgrad(w / 2, h / 2, 20, w / 2, [(0, rgb("c27ae8")), (0.7, VIOLET), (1, rgb("3a1050"))]))
    ctx.fill()


@picture("escape_black_bg.png")
def paint_escape_black(ctx, w, h, name):
    # Also the clipping stencil (alpha > 0) of the fleeing debtor's picture.
    rnd = random.Random(62)
    splash_shape(ctx, w / 2, h / 2, min(w, h) / 2 - 4, 16, rnd, 0.14)
    ctx.set_source(rgrad(w / 2, h / 2, 10, w / 2, [(0, rgb("2a1a38")), (1, rgb("0a0610"))]))
    ctx.fill()


@picture("escape_text.png")
def paint_escape_text(ctx, w, h, name):
    text(ctx, "逃げられた…", w / 2 + 4, h / 2 + 5, 84, fill=(0, 0, 0, 0.6), stroke=(0, 0, 0, 0.6), stroke_w=8)
    text(ctx, "逃げられた…", w / 2, h / 2, 84, fill=lambda iw, ih: vgrad(0, ih, [(0, rgb("f2d0ff")), (1, rgb("b060e0"))]),
         stroke=rgb("1a0626"), stroke_w=7, rotate=-3)


# territory views used by the share banners, map icons and cards
TOWN_OF = {"akihabara": "akihabara_bg.png", "ikebukuro": "ikebukuro_bg.png", "shibuya": "shibuya_bg.png",
           "shinjuku": "sinzyuku_bg.png", "ginza": "ginza_bg.png", "roppongi": "roppongi_bg.png"}
TOWN_NAME = {"akihabara": "秋葉原", "ikebukuro": "池袋", "shibuya": "渋谷", "shinjuku": "新宿",
             "ginza": "銀座", "roppongi": "六本木"}


def town_view(ctx, key, x, y, w, h, crop=(0, 110, 640, 520)):
    tname = TOWN_OF[key]
    sp.sub_paint(ctx, lambda c, ww, hh: paint_town(c, ww, hh, tname), SCREEN_W, SCREEN_H, x, y, w, h, crop)


@picture(*["share_%s.png" % k for k in TOWN_OF])
def paint_share(ctx, w, h, name):
    # At (0, 150) on territory_popup_bg: 500 x 200.
    key = name[len("share_"):-4]
    rounded_rect(ctx, 0, 0, w, h, 14)
    ctx.save()
    ctx.clip()
    town_view(ctx, key, 0, 0, w, h, (0, 120, 640, 256))
    ctx.set_source(vgrad(0, h, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.55))]))
    ctx.paint()
    # Dark band behind the name and caption (keeps the town's signs out of them).
    rounded_rect(ctx, w * 0.18, h * 0.22, w * 0.64, h * 0.74, 18)
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.fill()
    ctx.restore()
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 13)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.set_line_width(4)
    ctx.stroke()
    sp.gold_text(ctx, TOWN_NAME[key], w / 2, h * 0.55, 70, stroke_w=6)
    text(ctx, "シマ拡大!", w / 2, h * 0.84, 30, fill=WHITE, stroke=CRIMSON_DARK, stroke_w=4)


@picture("img_review.png")
def paint_img_review(ctx, w, h, name):
    rounded_rect(ctx, 0, 0, w, h, 14)
    ctx.set_source(vgrad(0, h, [(0, NAVY_LIGHT), (1, NAVY_DEEP)]))
    ctx.fill()
    sunburst(ctx, w / 2, h * 1.2, w, 30, alpha(GOLD, 0.12), (0, 0, 0, 0))
    for i in range(5):
        x = w / 2 + (i - 2) * 70
        sp.star_path(ctx, x, 80, 30, 13)
        ctx.set_source(sp.gold_gradient(50, 110))
        ctx.fill_preserve()
        ctx.set_source_rgba(*NAVY_DEEP)
        ctx.set_line_width(2)
        ctx.stroke()
    sp.gold_text(ctx, "ご意見お待ちしています", w / 2, 155, 34, stroke_w=4)
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 13)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.set_line_width(4)
    ctx.stroke()


def title_card(ctx, w, h, headline, key=None):
    if key:
        town_view(ctx, key, 0, 0, w, h, (0, 100, 640, 336))
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.paint()
        # Dark plate behind the text block so the town's own signs do not
        # read as part of the headline.
        rounded_rect(ctx, 190, h * 0.24, w - 220, h * 0.70, 24)
        ctx.set_source_rgba(0, 0, 0, 0.8)
        ctx.fill()
    else:
        night_backdrop(ctx, w, h, 71)
    ctx.set_source(vgrad(h * 0.45, h, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.7))]))
    ctx.paint()
    sp.fern(ctx, 110, h - 60, 210, angle=-80, colour=alpha(GOLD, 0.85), width=4)
    sp.gold_text(ctx, headline, w / 2 + 60, h * 0.42, 64, stroke_w=6, max_w=w - 220)
    sp.gold_text(ctx, "ブラスファーン", w / 2 + 60, h * 0.70, 52, stroke_w=5)
    text(ctx, "〜brassfern〜  弱い奴らに金を貸して成り上がれ！", w / 2 + 60, h * 0.86, 24, fill=CREAM, stroke=NAVY_DEEP,
         stroke_w=3, max_w=w - 200)
    ctx.rectangle(6, 6, w - 12, h - 12)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.set_line_width(6)
    ctx.stroke()


@picture(*["zor_twitter_%s.jpg" % k for k in ("app", "ikebukuro", "shibuya", "shinjuku", "ginza", "roppongi")])
def paint_zor(ctx, w, h, name):
    key = name[len("zor_twitter_"):-4]
    if key == "app":
        title_card(ctx, w, h, "裏路地金融")
    else:
        title_card(ctx, w, h, TOWN_NAME[key] + "を制圧！", key)


# =============================================================================
# territory list
# =============================================================================

@picture("map_base.png")
def paint_map_base(ctx, w, h, name):
    # One row: 600 wide (the list's scroll view starts at x -300), 176 high:
    # the locked veil is none.png scaled (1, 0.155) = 176 points.  Icon at
    # (-210, 0), black title at (-130, 85), return label at (-115, 18), buttons
    # at (140, -45) and (245, -45).
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h, [(0, rgb("fbf5e4")), (1, rgb("e8dbb8"))]))
    ctx.fill()
    ctx.rectangle(0, 0, 8, h)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.fill()
    ctx.rectangle(w - 8, 0, 8, h)
    ctx.fill()
    # icon well
    rounded_rect(ctx, 300 - 210 - 80, h / 2 - 80, 160, 160, 14)
    ctx.set_source_rgba(*alpha(NAVY, 0.15))
    ctx.fill()
    # dotted rule under the title
    for x in range(172, 580, 10):
        ctx.rectangle(x, 88 - 0, 5, 1.5)
        ctx.set_source_rgba(*alpha(GOLD_DARK, 0.5))
        ctx.fill()
    sp.grit(ctx, w, h, 53, 0.04)


@picture("list_border.png")
def paint_list_border(ctx, w, h, name):
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.fill()
    ctx.rectangle(0, h / 2 - 0.75, w, 1.5)
    ctx.set_source_rgba(*GOLD_DARK)
    ctx.fill()


def icon_frame(ctx, w, h, inner):
    rounded_rect(ctx, 4, 6, w - 8, h - 8, 18)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    rounded_rect(ctx, 2, 2, w - 8, h - 8, 18)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, 8, 8, w - 20, h - 20, 13)
    ctx.clip()
    inner(8, 8, w - 20, h - 20)
    ctx.restore()


@picture(*["map_icon_%s.png" % k for k in TOWN_OF])
def paint_map_icon(ctx, w, h, name):
    key = name[len("map_icon_"):-4]

    def inner(x, y, iw, ih):
        town_view(ctx, key, x, y, iw, ih, (60, 110, 520, 520))
        # The name on a band along the top: the 現在地 ribbon of the current
        # territory lies across the icon's lower part (25 points up).
        ctx.rectangle(x, y, iw, 36)
        ctx.set_source_rgba(*alpha(NAVY_DEEP, 0.8))
        ctx.fill()
        sp.gold_text(ctx, TOWN_NAME[key], x + iw / 2, y + 18, 24, stroke_w=3)
    icon_frame(ctx, w, h, inner)


@picture("map_icon_lock.png")
def paint_map_icon_lock(ctx, w, h, name):
    def inner(x, y, iw, ih):
        ctx.rectangle(x, y, iw, ih)
        ctx.set_source(rgrad(x + iw / 2, y + ih / 2, 5, iw, [(0, NAVY_LIGHT), (1, NAVY_DEEP)]))
        ctx.fill()
        sp.padlock(ctx, x + iw / 2, y + ih / 2 - 8, 30)
        text(ctx, "？？？", x + iw / 2, y + ih - 18, 20, fill=alpha(GOLD_LIGHT, 0.8))
    icon_frame(ctx, w, h, inner)


@picture("triangle.png")
def paint_triangle(ctx, w, h, name):
    sp.polygon(ctx, [(4, 4), (w - 4, 4), (w / 2, h - 3)])
    ctx.set_source(vgrad(0, h, [(0, rgb("ffb347")), (1, rgb("e0701a"))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb("7a3a0a"))
    ctx.set_line_width(2)
    ctx.stroke()


def bar_frame(ctx, w, h, bottom_edge):
    """Header / footer bar of the modal lists: navy with a brass edge on the
    side facing the list."""
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h, [(0, rgb("222c48")), (1, NAVY_DEEP)]))
    ctx.fill()
    sp.grit(ctx, w, h, 57 + bottom_edge, 0.12)
    y = h - 8 if bottom_edge else 2
    ctx.rectangle(0, y, w, 6)
    ctx.set_source(sp.gold_gradient(y, y + 6))
    ctx.fill()
    ctx.rectangle(0, h - 2 if not bottom_edge else 0, w, 2)
    ctx.set_source_rgba(*alpha(GOLD_DARK, 0.8))
    ctx.fill()


@picture("list_header.png")
def paint_list_header(ctx, w, h, name):
    # "シマ一覧" (size 32) at centre + (0, 20); 軍資金 and the money (white,
    # size 30) at centre + (-200, -30) / (100, -30).
    bar_frame(ctx, w, h, True)
    y = h / 2 + 30
    rounded_rect(ctx, 40, y - 20, w - 80, 40, 12)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill_preserve()
    ctx.set_source_rgba(*alpha(GOLD, 0.7))
    ctx.set_line_width(1.5)
    ctx.stroke()
    for x in (120, w - 120):
        sp.star_path(ctx, x + (-60 if x < w / 2 else 60), h / 2 - 20, 7, 3)
        ctx.set_source_rgba(*GOLD)
        ctx.fill()


@picture("list_footer.png")
def paint_list_footer(ctx, w, h, name):
    # Carries the close button (scale 0.7) at its centre.
    bar_frame(ctx, w, h, False)


@picture("list_header_setting.png")
def paint_list_header_setting(ctx, w, h, name):
    # Title "設定" (white, size 32) at the centre.
    bar_frame(ctx, w, h, True)
    gear(ctx, w / 2 - 70, h / 2, 16, alpha(GOLD, 0.9))
    gear(ctx, w / 2 + 70, h / 2, 16, alpha(GOLD, 0.9))


# =============================================================================
# story
# =============================================================================
# Shown full screen at colour (100, 100, 100) under rolling white text, so the
# pictures are bright and contrasty: they come out at about 40 % brightness.

def rain(ctx, w, h, seed, n=260, a=0.35):
    rnd = random.Random(seed)
    ctx.set_line_width(1.2)
    for i in range(n):
        x, y = rnd.uniform(0, w + 100), rnd.uniform(0, h)
        l = rnd.uniform(20, 50)
        ctx.move_to(x, y)
        ctx.line_to(x - l * 0.25, y + l)
        ctx.set_source_rgba(0.8, 0.85, 1, rnd.uniform(0.1, a))
        ctx.stroke()


def tower_lights(ctx, w, h, rnd, base, heights, body, lit):
    sp.skyline(ctx, -20, base, w + 20, rnd, heights, body, lit, 0.4, win=(4, 6), step=(9, 12))


@picture("story_op_00.png")
def paint_story_op_00(ctx, w, h, name):
    # The hero, grown up, alone in a rainy alley, facing the lit towers.
    rnd = random.Random(1)
    ctx.set_source(vgrad(0, h, [(0, rgb("1a2a5a")), (0.5, rgb("4a5a9a")), (1, rgb("2a2040"))]))
    ctx.paint()
    tower_lights(ctx, w, h, rnd, 700, (250, 560), rgb("1a2240"), alpha(rgb("ffe6a0"), 0.9))
    sp.glow(ctx, w, h, lambda m: (m.rectangle(0, 560, w, 140), m.fill()), alpha(rgb("ffb060"), 0.5), 60)
    # alley walls
    sp.polygon(ctx, [(0, 0), (170, 250), (170, 900), (0, h)])
    ctx.set_source(hgrad(0, 170, [(0, rgb("0e0e14")), (1, rgb("2a2a38"))]))
    ctx.fill()
    sp.polygon(ctx, [(w, 0), (470, 250), (470, 900), (w, h)])
    ctx.set_source(hgrad(470, w, [(0, rgb("2a2a38")), (1, rgb("0e0e14"))]))
    ctx.fill()
    sp.polygon(ctx, [(0, h), (170, 900), (470, 900), (w, h)])
    ctx.set_source(vgrad(900, h, [(0, rgb("3a3a50")), (1, rgb("0a0a10"))]))
    ctx.fill()
    # puddle reflection, with the figure's dark reflection in it
    ctx.save()
    ctx.translate(320, 1040)
    ctx.scale(1, 0.18)
    ctx.arc(0, 0, 210, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*alpha(rgb("ffcf80"), 0.35))
    ctx.fill()
    ctx.save()
    ctx.translate(0, 1010)
    ctx.scale(1, -0.35)
    ctx.translate(0, -1010)
    cast.figure(ctx, 320, 1010, 430, (0.02, 0.02, 0.04, 0.45), pose="pockets")
    ctx.restore()
    sp.hanging_sign(ctx, w, h, 120, 320, 30, "質屋", rgb("c8283a"), WHITE, alpha(rgb("ff4050"), 0.8))
    # the hero from behind: long coat, hands in its pockets, lit by the city
    sp.glow(ctx, w, h, lambda m: cast.figure_path(m, 320, 1010, 430, pose="pockets"), alpha(rgb("ffc880"), 0.35),
            18)
    cast.figure(ctx, 320, 1010, 430, (0.03, 0.03, 0.05, 1), rim=alpha(rgb("ffd8a0"), 0.9), rim_side="right",
                pose="pockets")
    cast.figure_details(ctx, 320, 1010, 430, alpha(rgb("3a3c4e"), 0.9))
    rain(ctx, w, h, 2)
    sp.grit(ctx, w, h, 3, 0.12)
    sp.vignette(ctx, w, h, 0.6)


@picture("story_op_01.png")
def paint_story_op_01(ctx, w, h, name):
    # The man who ruined them: a smiling grey-haired lender in a high-backed
    # chair before a red penthouse window, half his face in shadow.
    ctx.set_source(vgrad(0, h, [(0, rgb("3a0a10")), (0.6, rgb("8a1a20")), (1, rgb("1a0406"))]))
    ctx.paint()
    rnd = random.Random(4)
    ctx.rectangle(40, 160, w - 80, 600)
    ctx.set_source(vgrad(160, 760, [(0, rgb("1a1030")), (1, rgb("6a2a30"))]))
    ctx.fill()
    sp.skyline(ctx, 40, 760, w - 40, rnd, (80, 300), rgb("120a18"), alpha(rgb("ff9a6a"), 0.9), 0.35)
    for x in (40, 213, 386, w - 40):
        ctx.rectangle(x - 4, 160, 8, 600)
        ctx.set_source_rgba(*rgb("0a0406"))
        ctx.fill()
    # the chair's high back
    rounded_rect(ctx, 110, 300, 420, 900, 120)
    ctx.set_source(vgrad(300, 1100, [(0, rgb("2a0a0e")), (1, rgb("0a0204"))]))
    ctx.fill()
    for i in range(4):
        for j in range(3):
            ctx.arc(180 + j * 140, 380 + i * 120, 5, 0, 2 * math.pi)
            ctx.set_source_rgba(*alpha(GOLD_DARK, 0.6))
            ctx.fill()
    face = cast.toned(cast.bust(cast.ENEMY, "normal", 440, 560), (1.0, 0.62, 0.55), (0.42, 0.12, 0.12),
                      light_side="right", dark=0.7)
    cast.rim_lit(ctx, face, 320 - 286, 330, 1.3, alpha(rgb("ff5a4a"), 0.9), side="right", width=5)
    # a shadow over his brow (nobody knew his face) and the red glint of his eyes
    eye_y = 330 + 1.3 * (215 + 10)
    ctx.save()
    ctx.translate(320 - 286, 330)
    ctx.scale(1.3, 1.3)
    ctx.set_source(vgrad(0, 260, [(0, (0.06, 0, 0, 0.9)), (0.72, (0.06, 0, 0, 0.72)), (1, (0.06, 0, 0, 0))]))
    ctx.mask_surface(face, 0, 0)
    ctx.restore()
    for ex in (320 - 1.3 * 38, 320 + 1.3 * 38):
        sp.glow(ctx, w, h, lambda m, ex=ex: (m.arc(ex, eye_y, 7, 0, 2 * math.pi), m.fill()), alpha(rgb("ff2020"), 1), 7)
        ctx.arc(ex, eye_y, 3.5, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 0.55, 0.45, 1)
        ctx.fill()
    # the desk in front, a contract with a red seal, the cigar in an ashtray
    sp.polygon(ctx, [(0, 930), (w, 930), (w, h), (0, h)])
    ctx.set_source(vgrad(930, h, [(0, rgb("3a1a12")), (1, rgb("0a0403"))]))
    ctx.fill()
    ctx.rectangle(0, 926, w, 8)
    ctx.set_source_rgba(*alpha(GOLD, 0.6))
    ctx.fill()
    ctx.save()
    ctx.translate(250, 1010)
    ctx.rotate(-0.1)
    ctx.rectangle(-110, -50, 220, 130)
    ctx.set_source_rgba(*rgb("e8dcc0"))
    ctx.fill()
    for i in range(6):
        ctx.rectangle(-95, -35 + i * 16, 150 if i < 5 else 80, 3)
        ctx.set_source_rgba(0.3, 0.25, 0.2, 0.6)
        ctx.fill()
    text(ctx, "契約書", -30, -42, 18, fill=rgb("3a2a1a"))
    ctx.arc(70, 55, 16, 0, 2 * math.pi)
    ctx.set_source_rgba(*alpha(rgb("d0202a"), 0.85))
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.restore()
    cigar_in_tray(ctx, w, h, 470, 990, 1.0)
    sp.grit(ctx, w, h, 5, 0.12)
    sp.vignette(ctx, w, h, 0.7)


@picture("story_op_02.png")
def paint_story_op_02(ctx, w, h, name):
    # The father's ruin: under a bare bulb, at the table with the contract and
    # the lender's envelope, he weeps with his fist clenched.
    ctx.set_source(vgrad(0, h, [(0, rgb("1a140e")), (1, rgb("0a0806"))]))
    ctx.paint()
    # the back wall of the little factory office: a calendar and a shelf of tools
    ctx.rectangle(60, 420, 130, 170)
    ctx.set_source_rgba(*alpha(rgb("d8d0b8"), 0.25))
    ctx.fill()
    text(ctx, "工場", 125, 450, 26, fill=alpha(rgb("2a2018"), 0.6))
    for i in range(3):
        ctx.rectangle(450, 380 + i * 110, 160, 8)
        ctx.set_source_rgba(*alpha(rgb("5a4630"), 0.6))
        ctx.fill()
    _bulb(ctx, w, h, 320, 200, warm=rgb("ffb050"))
    sp.glow(ctx, w, h, lambda m: (sp.polygon(m, [(320, 200), (-80, 1136), (720, 1136)]), m.fill()),
            alpha(rgb("ffc070"), 0.22), 40)
    face = cast.toned(cast.bust(cast.FATHER, "sad", 440, 560), (1.0, 0.86, 0.66), (0.45, 0.32, 0.22))
    cast.lay(ctx, face, 320 - 264, 300, 1.2)
    # table
    sp.polygon(ctx, [(20, 820), (620, 820), (640, 1136), (0, 1136)])
    ctx.set_source(vgrad(820, h, [(0, rgb("6a4424")), (1, rgb("2a180c"))]))
    ctx.fill()
    ctx.rectangle(20, 816, 600, 8)
    ctx.set_source_rgba(*rgb("8a5a30"))
    ctx.fill()
    # the contract with its red seal
    ctx.save()
    ctx.translate(200, 930)
    ctx.rotate(0.06)
    ctx.rectangle(-120, -70, 240, 170)
    ctx.set_source_rgba(*rgb("eee4cc"))
    ctx.fill()
    text(ctx, "借用書", 0, -45, 24, fill=rgb("2a2018"))
    for i in range(5):
        ctx.rectangle(-100, -15 + i * 18, 200 if i < 4 else 110, 3)
        ctx.set_source_rgba(0.3, 0.25, 0.2, 0.55)
        ctx.fill()
    ctx.arc(75, 75, 18, 0, 2 * math.pi)
    ctx.set_source_rgba(*alpha(rgb("d0202a"), 0.9))
    ctx.fill()
    ctx.restore()
    # the lender's envelope of money, pushed across by a hand in a dark sleeve
    ctx.save()
    ctx.translate(470, 900)
    ctx.rotate(-0.12)
    ctx.rectangle(-100, -40, 200, 90)
    ctx.set_source_rgba(*rgb("d8c8a0"))
    ctx.fill()
    for i in range(4):
        ctx.rectangle(-86 + i * 3, -62 + i * 3, 150, 30)
        ctx.set_source_rgba(*rgb("c8d8b8"))
        ctx.fill_preserve()
        ctx.set_source_rgba(0.3, 0.4, 0.3, 0.6)
        ctx.set_line_width(1)
        ctx.stroke()
    ctx.restore()
    sp.polygon(ctx, [(w, 930), (560, 950), (560, 1010), (w, 1010)])
    ctx.set_source_rgba(*rgb("121018"))
    ctx.fill()
    ctx.rectangle(548, 944, 16, 70)
    ctx.set_source_rgba(*rgb("e8e4dc"))
    ctx.fill()
    ctx.save()
    ctx.translate(520, 975)
    ctx.scale(1.4, 1)
    ctx.arc(0, 0, 26, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(rgrad(520, 965, 2, 40, [(0, rgb("f0d0b0")), (1, rgb("a8785a"))]))
    ctx.fill()
    # the father's clenched fist on the table
    fist(ctx, 330, 1060, 1.25)
    sp.grit(ctx, w, h, 7, 0.14)
    sp.vignette(ctx, w, h, 0.7)


def fist(ctx, x, y, s):
    """A clenched right fist seen from the front, knuckles up, with its sleeve."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(s, s)
    rounded_rect(ctx, -40, 20, 80, 120, 10)
    ctx.set_source_rgba(*rgb("4a5a4a"))
    ctx.fill()
    rounded_rect(ctx, -52, -50, 104, 86, 30)
    ctx.set_source(vgrad(-50, 40, [(0, rgb("f0c8a0")), (1, rgb("b07e5a"))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb("6a4030"))
    ctx.set_line_width(2.5)
    ctx.stroke()
    for i in range(4):
        rounded_rect(ctx, -50 + i * 25, -62, 25, 40, 11)
        ctx.set_source(vgrad(-62, -22, [(0, rgb("f6d2b0")), (1, rgb("d8a47e"))]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb("6a4030"))
        ctx.stroke()
    # the thumb folded over the fingers
    ctx.move_to(-50, -6)
    ctx.curve_to(-30, -22, 0, -24, 22, -18)
    ctx.curve_to(30, -16, 30, -4, 20, -2)
    ctx.curve_to(-4, 0, -30, 4, -50, 14)
    ctx.close_path()
    ctx.set_source_rgba(*rgb("e8b890"))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb("6a4030"))
    ctx.stroke()
    ctx.restore()


@picture("story_00.png")
def paint_story_00(ctx, w, h, name):
    # The shabby room where the firm starts, and the secretary who came to it:
    # she smiles at the hero (seen from behind, in his long coat).
    paint_office_0(ctx, w, h, name)
    ctx.set_source_rgba(*alpha(rgb("ff9a40"), 0.12))
    ctx.paint()
    rain(ctx, w, h, 8, 60, 0.15)
    ctx.set_source(vgrad(560, h, [(0, (0, 0, 0, 0)), (1, (0.05, 0.03, 0.02, 0.6))]))
    ctx.rectangle(0, 560, w, h - 560)
    ctx.fill()
    her = cast.toned(cast.bust(cast.SECRETARY, "happy", 440, 560), (1.0, 0.93, 0.82), (0.75, 0.6, 0.5))
    cast.rim_lit(ctx, her, 250, 560, 1.0, alpha(rgb("ffd8a0"), 0.8), side="left", width=4)
    # the cloth she wiped the old desk with
    ctx.save()
    ctx.translate(380, 1090)
    ctx.rotate(0.2)
    rounded_rect(ctx, -50, -24, 100, 48, 14)
    ctx.set_source_rgba(*rgb("e8e0c8"))
    ctx.fill()
    ctx.restore()
    cast.figure(ctx, 120, 1250, 760, (0.05, 0.04, 0.03, 1), rim=alpha(rgb("ffc070"), 0.8), rim_side="right",
                pose="stand")
    cast.figure_details(ctx, 120, 1250, 760, alpha(rgb("2a2420"), 0.9))


@picture("story_01.png")
def paint_story_01(ctx, w, h, name):
    paint_office_1(ctx, w, h, name)
    rnd = random.Random(9)
    # stacks of notes and a climbing gold chart
    for i in range(6):
        x = 90 + i * 85
        for j in range(2 + i):
            ctx.rectangle(x, 880 - j * 24, 70, 20)
            ctx.set_source_rgba(*rgb("c8d8b0"))
            ctx.fill_preserve()
            ctx.set_source_rgba(0.2, 0.3, 0.2, 0.8)
            ctx.set_line_width(1.5)
            ctx.stroke()
            ctx.rectangle(x + 28, 880 - j * 24, 14, 20)
            ctx.set_source_rgba(*rgb("a08850"))
            ctx.fill()
    pts = [(60, 780), (160, 740), (240, 700), (330, 620), (420, 560), (520, 420), (600, 330)]
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.set_source_rgba(*GOLD_LIGHT)
    ctx.set_line_width(10)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    sp.polygon(ctx, [(600, 300), (630, 350), (575, 345)])
    ctx.set_source_rgba(*GOLD_LIGHT)
    ctx.fill()


@picture("story_02.png")
def paint_story_02(ctx, w, h, name):
    # The unseen enemy: a man in a hat and coat behind frosted glass.
    ctx.set_source(vgrad(0, h, [(0, rgb("203040")), (1, rgb("0a1018"))]))
    ctx.paint()
    ctx.rectangle(120, 180, 400, 820)
    ctx.set_source_rgba(*rgb("3a2a1a"))
    ctx.fill()
    ctx.rectangle(150, 220, 340, 560)
    ctx.set_source(vgrad(220, 780, [(0, rgb("b8c8d0")), (1, rgb("7a8a98"))]))
    ctx.fill()
    ctx.save()
    ctx.rectangle(150, 220, 340, 560)
    ctx.clip()

    def watcher(m):
        cast.figure_path(m, 320, 1500, 1250, pose="stand")
        # the brim and crown of a hat
        m.save()
        m.translate(320, 1500 - 1250 + 40)
        m.scale(1.0, 0.22)
        m.arc(0, 0, 110, 0, 2 * math.pi)
        m.restore()
        m.fill()
        rounded_rect(m, 250, 1500 - 1250 - 40, 140, 80, 30)
        m.fill()
    sp.glow(ctx, w, h, watcher, (0.05, 0.05, 0.1, 0.85), 12)
    for ex in (300, 340):
        sp.glow(ctx, w, h, lambda m, ex=ex: (m.arc(ex, 335, 5, 0, 2 * math.pi), m.fill()), alpha(rgb("ff2a2a"), 1), 5)
    ctx.restore()
    # the door's brass handle and lettering
    ctx.arc(470, 830, 14, 0, 2 * math.pi)
    ctx.set_source(sp.gold_gradient(816, 844))
    ctx.fill()
    text(ctx, "？", 320, 260, 60, fill=alpha(WHITE, 0.4))
    sp.grit(ctx, w, h, 10, 0.12)
    sp.vignette(ctx, w, h, 0.7)


@picture("story_03.png")
def paint_story_03(ctx, w, h, name):
    # Standing firm in the rain: the hero, fists clenched, before a line of
    # yakuza with folded arms and dark glasses.
    ctx.set_source(vgrad(0, h, [(0, rgb("2a3040")), (1, rgb("10121a"))]))
    ctx.paint()
    rnd = random.Random(12)
    tower_lights(ctx, w, h, rnd, 620, (150, 400), rgb("161a26"), alpha(rgb("ffd27a"), 0.6))
    ctx.rectangle(0, 620, w, h - 620)
    ctx.set_source(vgrad(620, h, [(0, rgb("3a3e4a")), (1, rgb("0a0a0e"))]))
    ctx.fill()
    for (x, hh, pose, stout) in ((80, 300, "crossed", False), (200, 320, "fists", True), (440, 320, "crossed", True),
                                 (560, 300, "fists", False)):
        cast.figure(ctx, x, 930, hh, (0.0, 0.0, 0.0, 0.92), rim=alpha(rgb("8a9ab8"), 0.6),
                    rim_side="left" if x > 320 else "right", pose=pose, coat=False, stout=stout, facing="front")
        cast.figure_details(ctx, x, 930, hh, alpha(rgb("3a3e4a"), 0.9), coat=False, facing="front")
        u = hh / 7.5
        ctx.rectangle(x - 0.3 * u, 930 - hh + 0.42 * u, 0.6 * u, 0.12 * u)
        ctx.set_source_rgba(0.7, 0.75, 0.85, 0.8)
        ctx.fill()
    sp.glow(ctx, w, h, lambda m: cast.figure_path(m, 320, 1100, 560, pose="fists"), alpha(rgb("ffd27a"), 0.45), 16)
    cast.figure(ctx, 320, 1100, 560, (0.01, 0.01, 0.02, 1), rim=alpha(rgb("ffd27a"), 0.85), rim_side="right",
                pose="fists")
    cast.figure_details(ctx, 320, 1100, 560, alpha(rgb("2a2e3a"), 0.9))
    rain(ctx, w, h, 13, 400, 0.45)
    sp.grit(ctx, w, h, 14, 0.12)
    sp.vignette(ctx, w, h, 0.6)


@picture("story_04.png")
def paint_story_04(ctx, w, h, name):
    ctx.set_source(vgrad(0, h, [(0, rgb("2a0a30")), (1, rgb("0a0410"))]))
    ctx.paint()
    sp.glow(ctx, w, h, lambda m: (m.arc(320, 500, 230, 0, 2 * math.pi), m.fill()), alpha(rgb("ffb040"), 0.5), 90)
    # chandelier
    for i in range(9):
        a = i * math.pi / 8
        x = 320 + math.cos(a) * 150
        y = 170 + math.sin(a) * 40
        ctx.arc(x, y, 6, 0, 2 * math.pi)
        ctx.set_source_rgba(*GOLD_LIGHT)
        ctx.fill()
    # champagne tower
    for row in range(5):
        n = 5 - row
        for i in range(n):
            x = 320 + (i - (n - 1) / 2.0) * 70
            y = 840 - row * 80
            sp.polygon(ctx, [(x - 28, y - 60), (x + 28, y - 60), (x + 6, y - 16), (x + 6, y), (x + 18, y + 8),
                             (x - 18, y + 8), (x - 6, y), (x - 6, y - 16)])
            ctx.set_source_rgba(*alpha(rgb("ffe08a"), 0.85))
            ctx.fill_preserve()
            ctx.set_source_rgba(1, 1, 1, 0.6)
            ctx.set_line_width(1.5)
            ctx.stroke()
    # the guests: a stout gentleman, men in dinner jackets, women in gowns
    guests = ((70, 300, dict(fem=True, hair="long")), (160, 270, dict(coat=False)),
              (490, 280, dict(fem=True, hair="ponytail")), (585, 310, dict(coat=False, stout=True)))
    for (x, hh, kw) in guests:
        cast.figure(ctx, x, 1010, hh, (0.02, 0.0, 0.03, 1), rim=alpha(rgb("ffc060"), 0.8),
                    rim_side="right" if x < 320 else "left", facing="front", **kw)
    sp.glow(ctx, w, h, lambda m: (m.arc(548, 800, 5, 0, 2 * math.pi), m.fill()), alpha(rgb("ff8a2a"), 1), 8)
    ctx.rectangle(0, 960, w, h - 960)
    ctx.set_source(vgrad(960, h, [(0, rgb("3a0a2a")), (1, rgb("0a0208"))]))
    ctx.fill()
    rng = random.Random(15)
    for i in range(30):
        sp.star_path(ctx, rng.uniform(0, w), rng.uniform(150, 900), rng.uniform(3, 7), 1.5, n=4)
        ctx.set_source_rgba(1, 0.95, 0.7, rng.uniform(0.4, 0.9))
        ctx.fill()
    sp.grit(ctx, w, h, 16, 0.1)
    sp.vignette(ctx, w, h, 0.6)


@picture("story_05.png")
def paint_story_05(ctx, w, h, name):
    paint_office_2(ctx, w, h, name)
    ctx.set_source_rgba(0, 0, 0.05, 0.3)
    ctx.paint()
    # a file with a photo on the desk, under a pool of lamp light
    sp.glow(ctx, w, h, lambda m: (m.arc(320, 760, 150, 0, 2 * math.pi), m.fill()), alpha(rgb("ffd890"), 0.35), 50)
    ctx.save()
    ctx.translate(320, 780)
    ctx.rotate(0.06)
    ctx.rectangle(-150, -80, 300, 190)
    ctx.set_source_rgba(*rgb("c8a060"))
    ctx.fill()
    ctx.rectangle(-120, -60, 120, 150)
    ctx.set_source_rgba(*rgb("e8e0d0"))
    ctx.fill()
    # the photo in the threat's envelope: the secretary, taken from afar
    ctx.save()
    ctx.rectangle(-114, -54, 108, 138)
    ctx.clip()
    ctx.rectangle(-114, -54, 108, 138)
    ctx.set_source_rgba(*rgb("8a8478"))
    ctx.fill()
    her = cast.toned(cast.bust(cast.SECRETARY, "normal", 440, 560), (0.85, 0.8, 0.72), (0.55, 0.5, 0.45))
    cast.lay(ctx, her, -122, -52, 0.28)
    ctx.restore()
    ctx.rectangle(-120, -60, 120, 150)
    ctx.set_source_rgba(*CRIMSON)
    ctx.set_line_width(3)
    ctx.stroke()
    text(ctx, "極秘", 70, -30, 36, fill=CRIMSON, stroke=(1, 1, 1, 0.6), stroke_w=2)
    ctx.restore()


@picture("story_ed_00.png")
def paint_story_ed_00(ctx, w, h, name):
    ctx.set_source(vgrad(0, h, [(0, rgb("2a1a06")), (1, rgb("0a0602"))]))
    ctx.paint()
    sunburst(ctx, 320, 520, 900, 36, alpha(GOLD_LIGHT, 0.22), (0, 0, 0, 0))
    sp.glow(ctx, w, h, lambda m: (m.arc(320, 520, 200, 0, 2 * math.pi), m.fill()), alpha(GOLD_LIGHT, 0.6), 80)
    rng = random.Random(17)
    for row in range(9):
        for i in range(12 - row):
            x = 70 + i * 46 + row * 23
            y = 1000 - row * 34
            ctx.rectangle(x, y, 44, 30)
            ctx.set_source(vgrad(y, y + 30, [(0, GOLD_LIGHT), (1, GOLD_DARK)]))
            ctx.fill_preserve()
            ctx.set_source_rgba(*alpha(rgb("5a3a08"), 0.8))
            ctx.set_line_width(1)
            ctx.stroke()
    for i in range(40):
        sp.coin(ctx, rng.uniform(20, w - 20), rng.uniform(150, 640), rng.uniform(10, 20), edge=rng.random() < 0.4)
    sp.gold_text(ctx, "¥1,000,000,000", 320, 420, 64, stroke_w=5)
    sp.grit(ctx, w, h, 18, 0.1)
    sp.vignette(ctx, w, h, 0.6)


@picture("story_ed_01.png")
def paint_story_ed_01(ctx, w, h, name):
    # The truth, on a rooftop under the moon: the man who ruined them, beaten,
    # before the hero; the proof of his frauds blows away in the wind.
    ctx.set_source(vgrad(0, h, [(0, rgb("0a0a20")), (0.6, rgb("2a2a5a")), (1, rgb("0a0a14"))]))
    ctx.paint()
    ctx.arc(470, 200, 80, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb("f6f0d8"))
    ctx.fill()
    sp.glow(ctx, w, h, lambda m: (m.arc(470, 200, 90, 0, 2 * math.pi), m.fill()), alpha(rgb("f6f0d8"), 0.4), 40)
    rnd = random.Random(19)
    tower_lights(ctx, w, h, rnd, 800, (100, 360), rgb("10122a"), alpha(rgb("ffd27a"), 0.7))
    ctx.rectangle(0, 800, w, h - 800)
    ctx.set_source(vgrad(800, h, [(0, rgb("2a2a34")), (1, rgb("050508"))]))
    ctx.fill()
    ctx.rectangle(0, 790, w, 14)
    ctx.set_source_rgba(*rgb("4a4a58"))
    ctx.fill()
    him = cast.toned(cast.bust(cast.ENEMY, "sad", 440, 560), (0.78, 0.82, 1.0), (0.25, 0.26, 0.4),
                     light_side="right", dark=0.45)
    cast.rim_lit(ctx, him, 250, 470, 0.95, alpha(rgb("e8f0ff"), 0.8), side="right", width=4)
    ctx.rectangle(0, 930, w, h - 930)
    ctx.set_source(vgrad(930, h, [(0, (0.03, 0.03, 0.05, 0.0)), (0.3, (0.03, 0.03, 0.05, 0.9)), (1, (0, 0, 0, 1))]))
    ctx.fill()
    rng = random.Random(23)
    for i in range(9):
        ctx.save()
        ctx.translate(rng.choice((rng.uniform(20, 230), rng.uniform(560, 630))), rng.uniform(260, 760))
        ctx.rotate(rng.uniform(-0.8, 0.8))
        ctx.rectangle(-22, -28, 44, 56)
        ctx.set_source_rgba(0.92, 0.92, 0.98, rng.uniform(0.5, 0.85))
        ctx.fill()
        ctx.restore()
    cast.figure(ctx, 130, 1240, 760, (0.01, 0.01, 0.03, 1), rim=alpha(rgb("c8d4ff"), 0.8), rim_side="right",
                pose="stand")
    cast.figure_details(ctx, 130, 1240, 760, alpha(rgb("22263a"), 0.9))
    sp.grit(ctx, w, h, 20, 0.12)
    sp.vignette(ctx, w, h, 0.6)


@picture("story_ed_02.png")
def paint_story_ed_02(ctx, w, h, name):
    # Dawn over Tokyo: brother and sister side by side, and the old photo of
    # the two of them as children in front of their father's factory.
    ctx.set_source(vgrad(0, h, [(0, rgb("3a4a8a")), (0.45, rgb("f2a06a")), (0.62, rgb("ffd890")), (1, rgb("2a1a20"))]))
    ctx.paint()
    sp.glow(ctx, w, h, lambda m: (m.arc(320, 680, 110, 0, 2 * math.pi), m.fill()), alpha(rgb("fff0c0"), 0.9), 60)
    ctx.arc(320, 690, 80, math.pi, 0)
    ctx.set_source_rgba(*rgb("fff6d8"))
    ctx.fill()
    rnd = random.Random(21)
    sp.skyline(ctx, -20, 720, w + 20, rnd, (60, 260), rgb("3a2030"), alpha(rgb("ffe0a0"), 0.4), 0.2)
    ctx.rectangle(0, 720, w, h - 720)
    ctx.set_source(vgrad(720, h, [(0, rgb("3a2028")), (1, rgb("0a0608"))]))
    ctx.fill()
    ctx.rectangle(0, 716, w, 10)
    ctx.set_source_rgba(*rgb("5a3a40"))
    ctx.fill()
    cast.figure(ctx, 250, 1000, 420, (0.05, 0.03, 0.04, 1), rim=alpha(rgb("ffe0a0"), 0.9), rim_side="right",
                pose="stand")
    cast.figure(ctx, 360, 1000, 370, (0.05, 0.03, 0.04, 1), rim=alpha(rgb("ffe0a0"), 0.9), rim_side="left",
                pose="stand", fem=True, hair="long")
    for i in range(5):
        ctx.move_to(540 + i * 14, 300 + i * 8)
        ctx.rel_curve_to(6, -6, 12, -6, 18, 0)
        ctx.rel_curve_to(6, -6, 12, -6, 18, 0)
        ctx.set_source_rgba(0.1, 0.08, 0.1, 0.7)
        ctx.set_line_width(2)
        ctx.stroke()
    old_photo(ctx, 170, 1000, -0.09)
    sp.grit(ctx, w, h, 22, 0.08)
    sp.vignette(ctx, w, h, 0.45)


def old_photo(ctx, cx, cy, tilt):
    """The old sepia photo: a boy and his little sister before the factory."""
    pw, ph = 270, 210
    surf, c = sp.new_surface(pw, ph)
    c.rectangle(0, 0, pw, ph)
    c.set_source_rgba(*rgb("f2ead8"))
    c.fill()
    c.rectangle(10, 10, pw - 20, ph - 36)
    c.set_source(vgrad(10, ph - 26, [(0, rgb("d8c8a8")), (1, rgb("a89070"))]))
    c.fill()
    # the factory: a saw-tooth roof and its sign
    sp.polygon(c, [(14, 110), (14, 60), (60, 30), (60, 60), (106, 30), (106, 60), (152, 30), (152, 60),
                   (198, 30), (198, 60), (256, 60), (256, 110)])
    c.set_source_rgba(*rgb("8a7458"))
    c.fill()
    c.rectangle(80, 70, 110, 22)
    c.set_source_rgba(*rgb("e8dcc0"))
    c.fill()
    text(c, "町工場", 135, 81, 15, fill=rgb("5a4630"))
    boy = cast.bust(cast.BOY, "happy", 440, 560)
    girl = cast.bust(cast.GIRL, "happy", 440, 560)
    cast.lay(c, boy, 40, 60, 0.24)
    cast.lay(c, girl, 128, 76, 0.21)
    c.rectangle(10, 10, pw - 20, ph - 36)
    c.set_source_rgba(0.55, 0.4, 0.2, 0.28)
    c.fill()
    img = sp.surface_to_pil(surf)
    grey = img.convert("L")
    from PIL import ImageOps
    sep = ImageOps.colorize(grey, (60, 40, 20), (250, 235, 205)).convert("RGBA")
    sep.putalpha(img.getchannel("A"))
    surf = sp.pil_to_surface(sep)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(tilt)
    ctx.rectangle(-pw / 2 + 6, -ph / 2 + 8, pw, ph)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    ctx.set_source_surface(surf, -pw / 2, -ph / 2)
    ctx.paint()
    ctx.restore()


# Row of the story picture where a chapter's page starts (520 rows shown):
# lower where the people's faces are lower.
STORY_LIST_CROP_TOP = {"story_00.png": 500}
STORY_LIST = ["story_op_00", "story_00", "story_01", "story_02", "story_03", "story_04", "story_05", "story_ed_00"]


@picture(*["img_story_%d.png" % (i + 1) for i in range(8)])
def paint_img_story(ctx, w, h, name):
    # Pages of the chapter list: the page view is centred at (0, 150) above the
    # title at (0, -120); 520 x 420 spans y -60..360.
    i = int(name[len("img_story_"):-4]) - 1
    src = STORY_LIST[i] + ".png"
    rounded_rect(ctx, 0, 0, w, h, 16)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, 8, 8, w - 16, h - 16, 11)
    ctx.clip()
    sp.sub_paint(ctx, lambda c, ww, hh: PAINTERS[src](c, ww, hh, src), SCREEN_W, SCREEN_H, 8, 8, w - 16, h - 16,
                 (0, STORY_LIST_CROP_TOP.get(src, 300), 640, 520))
    ctx.set_source(vgrad(h - 90, h, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.75))]))
    ctx.paint()
    ctx.restore()
    sp.gold_text(ctx, "Story-%02d" % i, w - 100, h - 34, 30, stroke_w=3)


@picture("story_list_bg.png")
def paint_story_list_bg(ctx, w, h, name):
    # Behind the chapter list: a wine-dark room of memories.  The chapter page
    # (520 x 420, centred at (0, 150)) lies in a leather mount with brass photo
    # corners; the two-line title at (0, -120) on a navy plaque; the buttons at
    # (0, -230) and (0, -320) on the plain lower part; film strips at the edges.
    # Drawn for the tallest screen (19.5:9, 1386 points): the design's
    # 640 x 1136 lies in the middle, 125 points down, and shorter screens
    # show the middle of it.
    ctx.translate(0, (h - SCREEN_H) / 2.0)
    h = SCREEN_H
    ctx.set_source(vgrad(-125, h + 125, [(0, rgb("1c0c18")), (0.45, rgb("2a1020")), (1, rgb("0c0a14"))]))
    ctx.paint()
    rnd = random.Random(31)
    # a faint damask of small fern marks
    for row in range(17):
        for col in range(7):
            x = col * 100 + (50 if row % 2 else 0)
            y = -110 + row * 84
            sp.fern(ctx, x, y, 28, angle=-90, colour=alpha(GOLD, 0.06), width=1.5, leaflets=6)
    # the lamp light over the page
    sp.glow(ctx, w, h, lambda m: (m.arc(320, 420, 250, 0, 2 * math.pi), m.fill()), alpha(rgb("ffc880"), 0.22), 90)
    # the night city, far below
    sp.skyline(ctx, -20, h, w + 20, rnd, (60, 220), rgb("140c18"), alpha(rgb("ffd27a"), 0.35), 0.25)
    ctx.rectangle(0, 900, w, h + 125 - 900)
    ctx.set_source(vgrad(900, h, [(0, (0.05, 0.03, 0.06, 0)), (1, (0.02, 0.01, 0.03, 0.85))]))
    ctx.fill()
    # film strips along the top and the bottom
    for y0 in (70, h - 130):
        ctx.rectangle(0, y0, w, 60)
        ctx.set_source_rgba(*rgb("0a0608"))
        ctx.fill()
        for i in range(17):
            rounded_rect(ctx, 8 + i * 38, y0 + 6, 22, 10, 2)
            rounded_rect(ctx, 8 + i * 38, y0 + 44, 22, 10, 2)
            ctx.set_source_rgba(*alpha(rgb("d8c8a8"), 0.35))
            ctx.fill()
        for i in range(5):
            ctx.rectangle(14 + i * 128, y0 + 20, 110, 20)
            ctx.set_source_rgba(*alpha(rgb("6a3a2a"), 0.35))
            ctx.fill()
        ctx.rectangle(0, y0, w, 60)
        ctx.set_source_rgba(*alpha(GOLD_DARK, 0.5))
        ctx.set_line_width(1.5)
        ctx.stroke()
    # the leather mount of the page
    mx, my, mw, mh = 320 - 290, 418 - 240, 580, 480
    sp.raised_panel(ctx, mx, my, mw, mh, 18, vgrad(my, my + mh, [(0, rgb("4a2a1c")), (1, rgb("24120c"))]))
    rounded_rect(ctx, mx + 10, my + 10, mw - 20, mh - 20, 12)
    ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.35))
    ctx.set_line_width(1.2)
    ctx.set_dash([6, 5])
    ctx.stroke()
    ctx.set_dash([])
    # brass photo corners at the page's corners (page 520 x 420 at (60, 208))
    px0, py0, px1, py1 = 60, 208, 580, 628
    for (cx, cy, sx, sy) in ((px0, py0, 1, 1), (px1, py0, -1, 1), (px0, py1, 1, -1), (px1, py1, -1, -1)):
        sp.polygon(ctx, [(cx - sx * 10, cy - sy * 10), (cx + sx * 44, cy - sy * 10), (cx - sx * 10, cy + sy * 44)])
        ctx.set_source(sp.gold_gradient(cy - 12, cy + 44))
        ctx.fill()
    # the title plaque
    tx, ty, tw, th = 320 - 240, 688 - 52, 480, 104
    sp.raised_panel(ctx, tx, ty, tw, th, 16, vgrad(ty, ty + th, [(0, NAVY_LIGHT), (1, NAVY_DEEP)]),
                    shadow=(4, 6, 0.5))
    for sx in (tx + 18, tx + tw - 18):
        ctx.arc(sx, ty + th / 2, 5, 0, 2 * math.pi)
        ctx.set_source(sp.gold_gradient(ty + th / 2 - 5, ty + th / 2 + 5))
        ctx.fill()
    ctx.translate(0, -(SCREEN_H_TALL - SCREEN_H) / 2.0)
    sp.grit(ctx, w, SCREEN_H_TALL, 33, 0.06)
    sp.vignette(ctx, w, SCREEN_H_TALL, 0.5)


@picture("img_story_lock.png")
def paint_img_story_lock(ctx, w, h, name):
    rounded_rect(ctx, 0, 0, w, h, 16)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.fill()
    rounded_rect(ctx, 8, 8, w - 16, h - 16, 11)
    ctx.set_source(rgrad(w / 2, h / 2, 10, w * 0.6, [(0, NAVY_LIGHT), (1, NAVY_DEEP)]))
    ctx.fill()
    sp.grit(ctx, w, h, 23, 0.12)
    sp.padlock(ctx, w / 2, h / 2 - 40, 60)
    sp.gold_text(ctx, "？？？？？？？", w / 2, h - 80, 40, stroke_w=3)


# =============================================================================
# album
# =============================================================================

@picture("page_bg.png")
def paint_page_bg(ctx, w, h, name):
    # Placed at (-15, 0): x -305..275, y -400..400.  Photo slots at (+-135, 185)
    # and (+-135, -175), the title at (0, 300), page number at (0, -350); the
    # left 40 pixels are the book's spine.
    rounded_rect(ctx, 0, 0, w, h, 14)
    ctx.set_source(vgrad(0, h, [(0, rgb("fbf6e8")), (1, rgb("e6d9b8"))]))
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, 0, 0, w, h, 14)
    ctx.clip()
    ctx.rectangle(0, 0, 40, h)
    ctx.set_source(hgrad(0, 40, [(0, NAVY_DEEP), (0.7, NAVY_LIGHT), (1, NAVY)]))
    ctx.fill()
    for y in range(40, h, 90):
        ctx.rectangle(0, y, 40, 6)
        ctx.set_source(sp.gold_gradient(y, y + 6))
        ctx.fill()
    ctx.set_source(hgrad(40, 80, [(0, (0, 0, 0, 0.25)), (1, (0, 0, 0, 0))]))
    ctx.rectangle(40, 0, 40, h)
    ctx.fill()
    ctx.restore()
    rounded_rect(ctx, 52, 12, w - 64, h - 24, 10)
    ctx.set_source_rgba(*alpha(GOLD_DARK, 0.55))
    ctx.set_line_width(2)
    ctx.stroke()
    rounded_rect(ctx, 58, 18, w - 76, h - 36, 8)
    ctx.set_line_width(0.8)
    ctx.stroke()
    sp.grit(ctx, w, h, 29, 0.05)


def line_bar(ctx, w, h, colour):
    ctx.set_source(hgrad(0, w, [(0, alpha(colour, 0.0)), (0.08, colour), (0.92, colour), (1, alpha(colour, 0.0))]))
    rounded_rect(ctx, 0, 0, w, h, h / 2)
    ctx.fill()
    ctx.rectangle(w * 0.05, 1, w * 0.9, 1.5)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()


@picture("line_red.png", "line_blue.png", "line_gray.png", "line2_red.png")
def paint_line(ctx, w, h, name):
    # Record rows: names from x -210 and values up to 210 (460 wide); profile
    # rows 300 wide centred at x -90.
    colour = {"line_red.png": rgb("b0343a"), "line_blue.png": rgb("39568a"), "line_gray.png": rgb("6a6a6a"),
              "line2_red.png": rgb("b0343a")}[name]
    line_bar(ctx, w, h, colour)


@picture("profile_name_bg.png")
def paint_profile_name_bg(ctx, w, h, name):
    # Name (white, size 32) at centre + (0, 25), territory (size 24) at
    # centre + (10, -30), both tilted -5 degrees.
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(math.radians(-5))
    bw, bh = w - 24, h - 26
    rounded_rect(ctx, -bw / 2 + 4, -bh / 2 + 6, bw, bh, 14)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    sp.panel(ctx, -bw / 2, -bh / 2, bw, bh, r=14, rim_w=3)
    ctx.rectangle(-bw / 2 + 16, 4, bw - 32, 1.5)
    ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.6))
    ctx.fill()
    ctx.restore()


@picture("profile_star_bg.png")
def paint_profile_star_bg(ctx, w, h, name):
    # "レア度" / "所持金" (white, size 32) at (140, 90) from the bottom-left and
    # five stars at (90 + 33 i, 40 + 4 i).
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(math.radians(-5))
    bw, bh = w - 24, h - 22
    rounded_rect(ctx, -bw / 2 + 4, -bh / 2 + 5, bw, bh, 12)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.fill()
    sp.panel(ctx, -bw / 2, -bh / 2, bw, bh, r=12, rim_w=3,
             face=vgrad(-bh / 2, bh / 2, [(0, CHARCOAL_LIGHT), (1, CHARCOAL)]))
    rounded_rect(ctx, -bw / 2 + 10, 0, bw - 20, bh / 2 - 10, 8)
    ctx.set_source_rgba(0, 0, 0, 0.3)
    ctx.fill()
    ctx.restore()


@picture("star_on.png", "star_off.png")
def paint_star(ctx, w, h, name):
    on = name == "star_on.png"
    sp.star_path(ctx, w / 2, h / 2 + 1, w / 2 - 2, w / 4.6)
    if on:
        ctx.set_source(sp.gold_gradient(0, h))
    else:
        ctx.set_source_rgba(*rgb("55585f"))
    ctx.fill_preserve()
    ctx.set_source_rgba(*(rgb("5a3a08") if on else rgb("2a2c30")))
    ctx.set_line_width(1.5)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


@picture("profile_bg.png")
def paint_profile_bg(ctx, w, h, name):
    # Record panel at (0, -155), vertical scale 0.9; its scroll view is the
    # panel less 100 points of height, with rows from 38 points below its top.
    rounded_rect(ctx, 4, 6, w - 8, h - 8, 18)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    sp.panel(ctx, 2, 2, w - 8, h - 8, r=18, rim_w=5)
    sp.paper(ctx, 14, 14, w - 32, h - 32, r=12)
    ctx.rectangle(14, 14, w - 32, 10)
    ctx.set_source(vgrad(14, 24, [(0, rgb("b0343a")), (1, rgb("7a1a20"))]))
    ctx.fill()
    sp.grit(ctx, w, h, 47, 0.04)


@picture("percentage_bg.png")
def paint_percentage_bg(ctx, w, h, name):
    # Success badge: "回収成功率" (size 23) above the rate (size 40), light text.
    cx, cy = w / 2, h / 2
    sp.star_path(ctx, cx, cy, w / 2 - 2, w / 2 - 12, n=18)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.fill()
    ctx.arc(cx, cy, w / 2 - 16, 0, 2 * math.pi)
    ctx.set_source(rgrad(cx, cy - 20, 5, w / 2, [(0, rgb("c8283a")), (1, CRIMSON_DARK)]))
    ctx.fill()
    ctx.arc(cx, cy, w / 2 - 22, 0, 2 * math.pi)
    ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.6))
    ctx.set_line_width(1.5)
    ctx.stroke()


# =============================================================================
# settings and how-to pages
# =============================================================================

@picture("setting_bg.png")
def paint_setting_bg(ctx, w, h, name):
    # Children are placed from the sheet's centre: sliders at (+70, +303) and
    # (+70, +193); menu buttons at +53, -43, -139, -235.5, -332.  The slider
    # captions are part of the picture (the code draws none).
    cy = h / 2.0
    rounded_rect(ctx, 0, 0, w, h, 20)
    ctx.set_source(vgrad(0, h, [(0, rgb("1e2740")), (1, NAVY_DEEP)]))
    ctx.fill()
    rounded_rect(ctx, 3, 3, w - 6, h - 6, 18)
    ctx.set_source(sp.gold_gradient(0, h))
    ctx.set_line_width(4)
    ctx.stroke()
    sp.grit(ctx, w, h, 59, 0.10)

    def section(y, title):
        text(ctx, title, 40, y, 28, fill=GOLD_LIGHT, anchor="l")
        ctx.rectangle(40, y + 22, w - 80, 2)
        ctx.set_source(hgrad(40, w - 40, [(0, GOLD), (1, alpha(GOLD, 0))]))
        ctx.fill()
    section(cy - 372, "サウンド")
    for (dy, cap) in ((303, "音楽"), (193, "効果音")):
        y = cy - dy
        rounded_rect(ctx, 24, y - 44, w - 48, 88, 14)
        ctx.set_source_rgba(1, 1, 1, 0.05)
        ctx.fill()
        text(ctx, cap, 110, y, 32, fill=CREAM, stroke=NAVY_DEEP, stroke_w=2)
        # speaker mark
        sx = 48
        sp.polygon(ctx, [(sx - 8, y - 6), (sx, y - 6), (sx + 10, y - 14), (sx + 10, y + 14), (sx, y + 6), (sx - 8, y + 6)])
        ctx.set_source_rgba(*GOLD)
        ctx.fill()
    section(cy - 120, "メニュー")


@picture("slider.png")
def paint_slider(ctx, w, h, name):
    rounded_rect(ctx, 1, 3, w - 2, h - 6, (h - 6) / 2)
    ctx.set_source(vgrad(0, h, [(0, rgb("0a0d16")), (1, rgb("2a3048"))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*alpha(GOLD, 0.7))
    ctx.set_line_width(1.5)
    ctx.stroke()


@picture("slider_value.png")
def paint_slider_value(ctx, w, h, name):
    rounded_rect(ctx, 1, 3, w - 2, h - 6, (h - 6) / 2)
    ctx.set_source(vgrad(3, h - 3, [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)]))
    ctx.fill()


@picture("knob.png")
def paint_knob(ctx, w, h, name):
    ctx.arc(w / 2, h / 2 + 2, w / 2 - 3, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    ctx.arc(w / 2, h / 2, w / 2 - 4, 0, 2 * math.pi)
    ctx.set_source(rgrad(w / 2 - 6, h / 2 - 8, 2, w / 2, [(0, rgb("fff6d0")), (0.5, GOLD), (1, GOLD_DARK)]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*NAVY_DEEP)
    ctx.set_line_width(2)
    ctx.stroke()


def phone_frame(ctx, w, h, inner):
    """A phone with the screen drawn by inner(x, y, w, h) (a 640 x 1136 crop)."""
    px, py, pw, ph = 40, 14, w - 80, h - 28
    rounded_rect(ctx, px + 6, py + 8, pw, ph, 40)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.fill()
    rounded_rect(ctx, px, py, pw, ph, 40)
    ctx.set_source(vgrad(py, py + ph, [(0, rgb("3a3e4a")), (1, rgb("16181e"))]))
    ctx.fill_preserve()
    ctx.set_source(sp.gold_gradient(py, py + ph))
    ctx.set_line_width(3)
    ctx.stroke()
    sx, sy, sw, sh = px + 18, py + 40, pw - 36, ph - 80
    ctx.save()
    ctx.rectangle(sx, sy, sw, sh)
    ctx.clip()
    inner(sx, sy, sw, sh)
    ctx.restore()
    ctx.arc(px + pw / 2, py + ph - 20, 10, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.2)
    ctx.stroke()


def finger(ctx, x, y, s=1.0):
    """A tap mark: rings and a pointing hand."""
    for r in (18, 30):
        ctx.arc(x, y, r * s, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.85 if r == 18 else 0.5)
        ctx.set_line_width(3)
        ctx.stroke()
    ctx.save()
    ctx.translate(x + 6 * s, y + 6 * s)
    ctx.rotate(-0.5)
    rounded_rect(ctx, -9 * s, 0, 18 * s, 60 * s, 9 * s)
    ctx.set_source_rgba(*rgb("f6d2b8"))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb("6a4030"))
    ctx.set_line_width(2)
    ctx.stroke()
    rounded_rect(ctx, -16 * s, 40 * s, 40 * s, 50 * s, 14 * s)
    ctx.set_source_rgba(*rgb("f6d2b8"))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb("6a4030"))
    ctx.stroke()
    ctx.restore()


def shot(ctx, painter_name, x, y, w, h, crop=(0, 116, 640, 700)):
    sp.sub_paint(ctx, lambda c, ww, hh: PAINTERS[painter_name](c, ww, hh, painter_name), SCREEN_W, SCREEN_H,
                 x, y, w, h, crop)


_SIZES = {}


def picture_size(name):
    """(w, h) of a picture as the manifest lists it."""
    if not _SIZES:
        _SIZES.update({e[0]: (e[1], e[2]) for e in read_manifest()})
    return _SIZES[name]


def picture_surface(name):
    """Another scene picture of this generator, drawn at its manifest size."""
    w, h = picture_size(name)
    surf, c = sp.new_surface(w, h)
    PAINTERS[name](c, w, h, name)
    return surf


def put(ctx, surf, cx, cy, scale=1.0):
    """Lays a picture surface centred on (cx, cy)."""
    cast.lay(ctx, surf, cx - surf.get_width() * scale / 2, cy - surf.get_height() * scale / 2, scale)


def up_arrow(ctx, x, y, size, colour):
    """A thick arrow pointing up, its tip at (x, y - size / 2)."""
    s = size / 2.0
    sp.polygon(ctx, [(x, y - s), (x + s * 0.9, y - s * 0.05), (x + s * 0.38, y - s * 0.05), (x + s * 0.38, y + s),
                     (x - s * 0.38, y + s), (x - s * 0.38, y - s * 0.05), (x - s * 0.9, y - s * 0.05)])
    ctx.set_source_rgba(*colour)
    ctx.fill_preserve()
    ctx.set_source_rgba(*WHITE)
    ctx.set_line_width(max(2, size * 0.08))
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def callout(ctx, label, lx, ly, tx, ty, size=30, colour=GOLD_LIGHT):
    """A label at (lx, ly) with a curved arrow pointing at (tx, ty), drawn in
    screen points of the page's mini screen."""
    mx, my = (lx + tx) / 2.0 + (ty - ly) * 0.15, (ly + ty) / 2.0 - (tx - lx) * 0.15
    for (col, wid) in ((NAVY_DEEP, 12), (colour, 6)):
        ctx.move_to(lx, ly + (size * 0.7 if ty > ly else -size * 0.7))
        ctx.curve_to(mx, my, mx, my, tx, ty)
        ctx.set_source_rgba(*col)
        ctx.set_line_width(wid)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    # the head of the arrow, along the last part of the curve
    a = math.atan2(ty - my, tx - mx)
    for (col, grow) in ((NAVY_DEEP, 7), (colour, 0)):
        L = 30 + grow
        sp.polygon(ctx, [(tx + math.cos(a) * grow * 0.6, ty + math.sin(a) * grow * 0.6),
                         (tx - math.cos(a - 0.5) * L, ty - math.sin(a - 0.5) * L),
                         (tx - math.cos(a + 0.5) * L, ty - math.sin(a + 0.5) * L)])
        ctx.set_source_rgba(*col)
        ctx.fill()
    text(ctx, label, lx, ly, size, fill=colour, stroke=NAVY_DEEP, stroke_w=6)


def mini_screen(ctx, x, y, iw, ih, top, draw):
    """Draws draw(ctx) in the game's screen points (640 wide, y down from the
    screen's top) into the box (x, y, iw, ih), the screen's row `top` at y."""
    s = iw / float(SCREEN_W)
    ctx.save()
    ctx.rectangle(x, y, iw, ih)
    ctx.clip()
    ctx.translate(x, y)
    ctx.scale(s, s)
    ctx.translate(0, -top)
    draw(ctx)
    ctx.restore()


def howto_lend(c):
    # The loan offer: a customer before the desk, the text window, 貸す / 帰らせる.
    put(c, picture_surface("bg_office_1.png"), CX, CY)
    c.rectangle(0, 0, SCREEN_W, SCREEN_H)
    c.set_source_rgba(0, 0, 0, 0.45)
    c.fill()
    area, look = chars.CUSTOMERS[0]
    put(c, chars.customer_portrait(look, "normal"), CX, 430, 0.85)
    put(c, picture_surface("newcomer.png"), CX - 200, 250)
    put(c, picture_surface("button_dictionary.png"), CX + 250, 250, 1.3)
    put(c, picture_surface("loan_event_text_bg.png"), CX, 660)
    text(c, "少しだけお金を貸して", CX - 245, 595, 30, fill=INK, anchor="l")
    text(c, "もらえませんか・・・？", CX - 245, 631, 30, fill=INK, anchor="l")
    put(c, picture_surface("loan.png"), CX - 150, 835)
    put(c, picture_surface("gohome.png"), CX + 150, 835)
    finger(c, CX - 130, 850, 1.5)
    callout(c, "顧客情報", 520, 420, CX + 245, 300, 36)


def clock_face(c, cx, cy, fraction):
    put(c, picture_surface("progress_black.png"), cx, cy)
    c.save()
    c.move_to(cx, cy)
    c.arc(cx, cy, 25, -math.pi / 2, -math.pi / 2 + 2 * math.pi * fraction)
    c.close_path()
    c.clip()
    put(c, picture_surface("progress_pink.png"), cx, cy)
    c.restore()


def howto_town(c):
    # The town: walkers with their clocks; the due one on its gold mark.
    put(c, picture_surface("akihabara_bg.png"), CX, CY)
    walkers = ((chars.CUSTOMERS[2][1], 150, 640, 0.35, "right"), (chars.CUSTOMERS[0][1], 470, 560, 1.0, "left"),
               (chars.CUSTOMERS[1][1], 300, 860, 0.7, "right"))
    for (look, x, y, f, facing) in walkers:
        if f >= 1.0:
            put(c, picture_surface("due_mark.png"), x, y + 54 * 1.6, 1.6)
        put(c, cp.chibi(look, facing, 0, 88, 124), x, y, 1.6)
        if f >= 1.0:
            put(c, picture_surface("money.png"), x + 70, y - 100, 1.6)
        else:
            c.save()
            c.translate(x + 70, y - 100)
            c.scale(1.5, 1.5)
            clock_face(c, 0, 0, f)
            c.restore()
    finger(c, 478, 580, 1.6)
    callout(c, "満タンでタップ!", 380, 330, 530, 440, 44)
    callout(c, "返済まち", 170, 930, 350, 790, 36, colour=rgb("ffb0d8"))


def howto_threaten(c):
    # The collection dialog: a frightened debtor, the pulse line, the two offers.
    put(c, picture_surface("akihabara_bg.png"), CX, CY)
    c.rectangle(0, 0, SCREEN_W, SCREEN_H)
    c.set_source_rgba(0, 0, 0, 0.55)
    c.fill()
    look = chars.CUSTOMERS[25][1]
    put(c, chars.customer_portrait(look, "fear"), CX, 520, 0.9)
    put(c, picture_surface("threaten_event_name_bg.png"), CX, 690)
    pts = [(0, 680), (200, 680), (240, 590), (280, 760), (320, 640), (360, 680), (640, 680)]
    c.move_to(*pts[0])
    for q in pts[1:]:
        c.line_to(*q)
    c.set_source_rgba(*alpha(rgb("fff6a0"), 0.95))
    c.set_line_width(5)
    c.stroke()
    text(c, "¥100,000貸出中", CX, 730, 32, fill=WHITE, stroke=NAVY_DEEP, stroke_w=4)
    put(c, picture_surface("threaten.png"), CX - 150, 880)
    put(c, picture_surface("collect.png"), CX + 150, 880)
    text(c, "¥255,000", CX - 150, 860, 30, fill=rgb("ff16c3"))
    text(c, "¥170,000", CX + 150, 860, 30, fill=GOLD_LIGHT)
    up_arrow(c, CX - 30, 790, 60, rgb("ff16c3"))
    text(c, "UP", CX - 90, 792, 40, fill=rgb("ff16c3"), stroke=WHITE, stroke_w=4)
    finger(c, CX - 90, 885, 1.3)
    text(c, "脅すと返済額UP", CX, 300, 46, fill=rgb("ffb0e8"), stroke=NAVY_DEEP, stroke_w=6)
    text(c, "失敗すると逃げられる!", CX, 360, 32, fill=rgb("ff9a9a"), stroke=NAVY_DEEP, stroke_w=5)


HOWTO_SCREENS = {2: (howto_lend, 180), 3: (howto_town, 250), 4: (howto_threaten, 240)}


@picture(*["img_howtoplay_%d.png" % i for i in (1, 2, 3, 4)])
def paint_howto(ctx, w, h, name):
    # Page view at (0, 130) between the title (0, 430) and the text (0, -200).
    i = int(name[len("img_howtoplay_"):-4])
    rounded_rect(ctx, 0, 0, w, h, 20)
    ctx.set_source(vgrad(0, h, [(0, NAVY_LIGHT), (1, NAVY_DEEP)]))
    ctx.fill()

    def inner(x, y, iw, ih):
        s = iw / 640.0
        if i == 1:
            shot(ctx, "bg_office_0.png", x, y, iw, ih, (0, 300, 640, 640 * ih / iw))
            # mail flying out of the PC
            ctx.save()
            ctx.translate(x + iw * 0.62, y + ih * 0.18)
            ctx.scale(0.7, 0.7)
            PAINTERS["mail_send.png"](ctx, 220, 160, "mail_send.png")
            ctx.restore()
            finger(ctx, x + iw * 0.5, y + ih * 0.5)
            text(ctx, "タップ!", x + iw * 0.24, y + ih * 0.35, 34, fill=GOLD_LIGHT, stroke=NAVY_DEEP, stroke_w=4,
                 rotate=-8)
        else:
            draw, top = HOWTO_SCREENS[i]
            mini_screen(ctx, x, y, iw, ih, top, draw)
    phone_frame(ctx, w, h, inner)
    rounded_rect(ctx, 10, 10, 60, 60, 14)
    ctx.set_source(sp.gold_gradient(10, 70))
    ctx.fill()
    text(ctx, str(i), 40, 40, 40, fill=NAVY_DEEP)


# =============================================================================
# driver
# =============================================================================

def read_manifest(path=MANIFEST):
    """Returns [(name, w, h, group, what)] from the manifest; malformed lines are errors."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 4 or "x" not in parts[1]:
                raise SystemExit("%s:%d: expected name<TAB>WxH<TAB>group<TAB>what" % (path, lineno))
            w, h = parts[1].split("x")
            entries.append((parts[0], int(w), int(h), parts[2], parts[3]))
    return entries


STORY_GAMMA = 0.6  # mid-tone lift of the full-screen story pictures


def render(entry, out_dir):
    name, w, h = entry[0], entry[1], entry[2]
    surf, ctx = sp.new_surface(w, h)
    PAINTERS[name](ctx, w, h, name)
    surf.flush()
    if name.startswith("story_"):
        # The story scene shows its picture at colour (100, 100, 100), about 40 %
        # brightness: lift the mid-tones so the dimmed picture still reads.
        img = sp.surface_to_pil(surf)
        lut = [int(round(255 * (v / 255.0) ** STORY_GAMMA)) for v in range(256)]
        r, g, b, a = img.split()
        img = sp.Image.merge("RGBA", (r.point(lut), g.point(lut), b.point(lut), a))
        surf = sp.pil_to_surface(img)
    path = os.path.join(out_dir, name)
    if name.endswith(".jpg"):
        sp.save_jpg(surf, path)
    else:
        sp.save_png(surf, path)
    return name


def _render_star(args):
    return render(*args)


def main(argv=None):
    ap = argparse.ArgumentParser(description="Generate the scene pictures of brassfern.")
    ap.add_argument("--out", required=True, help="output folder (flat file names)")
    ap.add_argument("--manifest", default=MANIFEST)
    ap.add_argument("--only", nargs="*", help="render only these names")
    ap.add_argument("--jobs", type=int, default=0, help="worker processes (default: all cores)")
    args = ap.parse_args(argv)

    entries = read_manifest(args.manifest)
    names = [e[0] for e in entries]
    dupes = sorted({n for n in names if names.count(n) > 1})
    missing = sorted(set(names) - set(PAINTERS))
    extra = sorted(set(PAINTERS) - set(names))
    if dupes or missing or extra:
        for label, lst in (("duplicate in manifest", dupes), ("no painter", missing), ("not in manifest", extra)):
            for n in lst:
                print("scenes.py: %s: %s" % (label, n), file=sys.stderr)
        return 1
    if args.only:
        unknown = [n for n in args.only if n not in PAINTERS]
        if unknown:
            print("scenes.py: unknown picture(s): %s" % ", ".join(unknown), file=sys.stderr)
            return 1
        entries = [e for e in entries if e[0] in args.only]
    os.makedirs(args.out, exist_ok=True)
    jobs = args.jobs or os.cpu_count() or 1
    work = [(e, args.out) for e in entries]
    # Heavy pictures first so that the pool stays busy to the end.
    work.sort(key=lambda a: -a[0][1] * a[0][2])
    if jobs > 1 and len(work) > 1:
        with multiprocessing.Pool(jobs) as pool:
            for _ in pool.imap_unordered(_render_star, work, chunksize=1):
                pass
    else:
        for a in work:
            _render_star(a)
    print("scenes.py: wrote %d pictures to %s" % (len(work), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
