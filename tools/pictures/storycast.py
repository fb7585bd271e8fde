"""The people of the revenge story, for the story pictures drawn by scenes.py.

Two kinds of person are drawn here:
  - figure(): a whole person at a distance (about seven and a half heads tall),
    seen from behind or from the front, with shoulders, arms, hands, a coat or
    a dress, legs and shoes; filled as a silhouette, or lit with a rim of
    light on one side so that it stands out of a dark scene;
  - bust(): a close face in the style of the game's portraits (charpaint's
    portrait), toned to the light of the scene it is laid into.
The cast (the hero, his father, the man who ruined them, the secretary, the
two children of the old photo) are Looks kept here, so that every picture
shows the same faces.
"""

import math

import cairo
from PIL import Image, ImageChops

import charpaint as cp
import scenepaint as sp
from charpaint import Look

# --- the cast ------------------------------------------------------------------

HERO = Look('story_hero', face='long', skin='#efc8a8', hair='short', hair_col='#1e1a1c', eyes='narrow',
            brows='thick', mouth='flat', clothes='long_coat', cloth='#2a2c34', cloth2='#e8e8ec', tie='#5a1a22',
            age=30)
FATHER = Look('story_father', face='aged', skin='#e8b890', hair='thinning', hair_col='#6a6460', eyes='tired',
              brows='worried', mouth='frown', clothes='open_shirt', cloth='#5a6a5a', cloth2='#d8d4c4',
              acc=('stubble',), age=52)
ENEMY = Look('story_enemy', face='long', skin='#f0cfb4', hair='grey_slick', hair_col='#c8c4c0', eyes='sly',
             brows='thin', mouth='smirk', clothes='dark_suit', cloth='#16141a', cloth2='#e8e0e0', tie='#8a1a22',
             acc=('gold_chain',), age=58, extra={'pocket_square': '#c8a040'})
SECRETARY = Look('story_secretary', fem=True, face='slim', skin='#fbe2cf', hair='ponytail', hair_col='#4a2c20',
                 eyes='f', iris='#6a3a2a', mouth='smile', lips='#e06a7a', blush=True, age=25, clothes='suit',
                 cloth='#7a808c', cloth2='#ffffff', tie='#3a5aa0', acc=('earring_pearl',),
                 extra={'no_tie': True})
BOY = Look('story_boy', face='round', skin='#f6d2b3', hair='short', hair_col='#2a2220', eyes='round',
           brows='normal', mouth='grin', clothes='tshirt', cloth='#4a7ac0', cloth2='#ffffff', age=8)
GIRL = Look('story_girl', fem=True, face='round', skin='#fbe2cf', hair='twintails', hair_col='#4a2c20',
            eyes='f', iris='#6a3a2a', mouth='smile', lips='#e88a8a', blush=True, clothes='tshirt', cloth='#e87a9a',
            cloth2='#ffe0ea', age=6)


# --- close faces ---------------------------------------------------------------

def bust(look, expr, width, height, head_scale=1.0, head_y=None):
    """The portrait of `look` as a surface (transparent around the person)."""
    return cp.portrait(look, expr, width, height, head_scale=head_scale, head_y=head_y)


def toned(surf, top, bottom, light_side=None, dark=0.0):
    """The surface multiplied by a vertical colour ramp top -> bottom (RGB 0..1)
    and, with `light_side` ('left' or 'right'), darkened by `dark` (0..1)
    towards the other side, so that a portrait takes the light of its scene."""
    img = sp.surface_to_pil(surf)
    w, h = img.size
    column = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / float(max(1, h - 1))
        column.putpixel((0, y), tuple(int(255 * (a + (b - a) * t)) for a, b in zip(top, bottom)))
    ramp = column.resize((w, h))
    if light_side and dark > 0:
        row = Image.new("L", (w, 1))
        for x in range(w):
            t = x / float(max(1, w - 1))
            k = t if light_side == "left" else 1 - t
            row.putpixel((x, 0), int(255 * (1 - dark * k)))
        side = row.resize((w, h))
        ramp = ImageChops.multiply(ramp, Image.merge("RGB", (side, side, side)))
    out = ImageChops.multiply(img.convert("RGB"), ramp).convert("RGBA")
    out.putalpha(img.getchannel("A"))
    return sp.pil_to_surface(out)


def lay(ctx, surf, x, y, scale=1.0, alpha=1.0):
    """Draws `surf` with its top-left corner at (x, y), scaled."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(scale, scale)
    ctx.set_source_surface(surf, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_GOOD)
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def rim_lit(ctx, surf, x, y, scale, colour, side="right", width=4):
    """Lays `surf` with a thin edge of `colour` light on one side of it."""
    dx = width if side == "right" else -width
    img = sp.surface_to_pil(surf)
    a = img.getchannel("A")
    solid = Image.new("RGBA", img.size, tuple(int(255 * c) for c in colour[:3]) + (255,))
    solid.putalpha(a)
    edge = sp.pil_to_surface(solid)
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(scale, scale)
    ctx.set_source_surface(edge, dx, -abs(dx) * 0.3)
    ctx.paint_with_alpha(colour[3] if len(colour) > 3 else 1.0)
    ctx.set_source_surface(surf, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_GOOD)
    ctx.paint()
    ctx.restore()


# --- whole figures -------------------------------------------------------------

def _limb(ctx, pts, width):
    """A limb along the points, as a closed outline `width` wide (tapering 15 %)."""
    left, right = [], []
    n = len(pts)
    for i, (x, y) in enumerate(pts):
        x0, y0 = pts[max(0, i - 1)]
        x1, y1 = pts[min(n - 1, i + 1)]
        dx, dy = x1 - x0, y1 - y0
        d = math.hypot(dx, dy) or 1.0
        wi = width * (1.0 - 0.15 * i / max(1, n - 1)) / 2
        nx, ny = -dy / d * wi, dx / d * wi
        left.append((x + nx, y + ny))
        right.append((x - nx, y - ny))
    outline = left + right[::-1]
    ctx.move_to(*outline[0])
    for p in outline[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def _hand(ctx, x, y, u, fist=False, angle=0.0):
    """A hand (palm, four fingers together, thumb) about 0.75 head units long."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    if fist:
        ctx.save()
        ctx.scale(0.17 * u, 0.19 * u)
        ctx.arc(0, 0.5, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.new_sub_path()
    else:
        ctx.move_to(-0.12 * u, 0)
        ctx.curve_to(-0.16 * u, 0.25 * u, -0.14 * u, 0.55 * u, -0.05 * u, 0.62 * u)
        ctx.curve_to(0.04 * u, 0.66 * u, 0.13 * u, 0.55 * u, 0.14 * u, 0.3 * u)
        ctx.curve_to(0.2 * u, 0.3 * u, 0.22 * u, 0.18 * u, 0.14 * u, 0.1 * u)
        ctx.line_to(0.12 * u, 0)
        ctx.close_path()
    ctx.restore()


def figure_path(ctx, x, y, height, fem=False, facing="back", pose="stand", coat=True, stout=False, hair="short"):
    """Adds the outline of one person to the current path: feet at (x, y),
    `height` pixels tall.  pose: 'stand' (arms down), 'pockets' (hands in the
    coat's pockets, elbows out), 'fists' (clenched hands held away from the
    body), 'crossed' (arms folded over the chest), 'hold' (hands together in
    front).  The path is one shape (nonzero fill) for a silhouette."""
    u = height / 7.5                                   # one head
    sh = (0.82 if fem else 1.02) * u * (1.18 if stout else 1.0)   # half shoulder width
    top = y - height
    ctx.save()
    ctx.translate(x, 0)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    # head and hair
    ctx.save()
    ctx.translate(0, top + 0.52 * u)
    ctx.scale(0.40 * u, 0.52 * u)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.new_sub_path()
    for s in (-1, 1):
        ctx.save()
        ctx.translate(s * 0.38 * u, top + 0.6 * u)
        ctx.scale(0.08 * u, 0.13 * u)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.new_sub_path()
    if fem and hair == "long":
        ctx.move_to(-0.44 * u, top + 0.45 * u)
        ctx.curve_to(-0.5 * u, top + 1.5 * u, -0.55 * u, top + 2.3 * u, -0.3 * u, top + 2.5 * u)
        ctx.line_to(0.3 * u, top + 2.5 * u)
        ctx.curve_to(0.55 * u, top + 2.3 * u, 0.5 * u, top + 1.5 * u, 0.44 * u, top + 0.45 * u)
        ctx.close_path()
    elif fem and hair == "ponytail":
        ctx.move_to(0.1 * u, top + 0.3 * u)
        ctx.curve_to(0.55 * u, top + 0.4 * u, 0.5 * u, top + 1.4 * u, 0.25 * u, top + 1.7 * u)
        ctx.curve_to(0.35 * u, top + 1.2 * u, 0.25 * u, top + 0.8 * u, 0.0, top + 0.6 * u)
        ctx.close_path()
    # neck
    ctx.rectangle(-0.16 * u, top + 0.9 * u, 0.32 * u, 0.45 * u)
    # torso: shoulders, chest, waist, then the coat or dress down to the hem
    ys = top + 1.35 * u
    waist = (0.62 if fem else 0.8) * u * (1.35 if stout else 1.0)
    hem_y = y - (2.1 if coat else 3.55) * u
    hem_w = (1.0 if fem else 0.82) * u * (1.2 if stout else 1.0) if coat else waist * 0.98
    belly = 0.25 * u if stout else 0.0
    ctx.move_to(-0.2 * u, ys - 0.12 * u)
    ctx.curve_to(-0.6 * u, ys - 0.04 * u, -sh + 0.08 * u, ys + 0.02 * u, -sh, ys + 0.42 * u)
    ctx.curve_to(-sh - 0.02 * u, ys + 1.05 * u, -waist - belly, ys + 2.0 * u, -waist - belly * 0.5, ys + 2.45 * u)
    ctx.curve_to(-hem_w * 0.95, hem_y - 1.0 * u, -hem_w, hem_y - 0.4 * u, -hem_w, hem_y)
    ctx.line_to(hem_w, hem_y)
    ctx.curve_to(hem_w, hem_y - 0.4 * u, hem_w * 0.95, hem_y - 1.0 * u, waist + belly * 0.5, ys + 2.45 * u)
    ctx.curve_to(waist + belly, ys + 2.0 * u, sh + 0.02 * u, ys + 1.0 * u, sh, ys + 0.35 * u)
    ctx.curve_to(sh - 0.08 * u, ys + 0.02 * u, 0.6 * u, ys - 0.04 * u, 0.2 * u, ys - 0.12 * u)
    ctx.close_path()
    # legs (trousers or stockings) and shoes
    leg_w = (0.26 if fem else 0.34) * u * (1.2 if stout else 1.0)
    hip = y - 3.7 * u
    for s in (-1, 1):
        _limb(ctx, [(s * 0.26 * u, hip), (s * 0.24 * u, y - 1.9 * u), (s * 0.2 * u, y - 0.12 * u)], leg_w)
        ctx.new_sub_path()
        ctx.save()
        ctx.translate(s * 0.22 * u + (0.06 * u if facing == "front" else 0), y - 0.08 * u)
        ctx.scale((0.2 if fem else 0.26) * u, 0.1 * u)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.new_sub_path()
    # arms and hands
    sleeve = 0.34 * u if not fem else 0.27 * u
    for s in (-1, 1):
        sx0, sy0 = s * (sh - 0.14 * u), ys + 0.42 * u
        if pose == "stand":
            pts = [(sx0, sy0), (s * (sh + 0.02 * u), ys + 1.5 * u), (s * (sh - 0.02 * u), ys + 2.75 * u)]
            hand_at, fist, ang = pts[-1], False, -s * 0.08
        elif pose == "fists":
            pts = [(sx0, sy0), (s * (sh + 0.16 * u), ys + 1.45 * u), (s * (sh + 0.2 * u), ys + 2.6 * u)]
            hand_at, fist, ang = pts[-1], True, 0.0
        elif pose == "pockets":
            pts = [(sx0, sy0), (s * (sh + 0.22 * u), ys + 1.35 * u), (s * (waist + 0.05 * u), ys + 2.3 * u)]
            hand_at, fist, ang = None, False, 0.0
        elif pose == "crossed":
            pts = [(sx0, sy0), (s * (sh + 0.08 * u), ys + 1.3 * u), (-s * 0.3 * u, ys + 1.45 * u)]
            hand_at, fist, ang = (-s * 0.45 * u, ys + 1.25 * u), True, 0.0
        else:  # hold
            pts = [(sx0, sy0), (s * (sh + 0.02 * u), ys + 1.4 * u), (s * 0.12 * u, ys + 2.3 * u)]
            hand_at, fist, ang = (s * 0.08 * u, ys + 2.25 * u), True, 0.0
        _limb(ctx, pts, sleeve)
        ctx.new_sub_path()
        if hand_at:
            _hand(ctx, hand_at[0], hand_at[1] - 0.05 * u, u, fist=fist, angle=ang)
            ctx.new_sub_path()
    ctx.restore()


def figure(ctx, x, y, height, colour, rim=None, rim_side="right", **kw):
    """A person filled with `colour` (a silhouette); with `rim`, a thin edge of
    that light colour on `rim_side`, as if lit from behind."""
    if rim:
        d = max(1.5, height / 150.0)
        ctx.save()
        ctx.translate(d if rim_side == "right" else -d, -d * 0.4)
        figure_path(ctx, x, y, height, **kw)
        ctx.restore()
        ctx.set_source_rgba(*rim)
        ctx.fill()
    figure_path(ctx, x, y, height, **kw)
    ctx.set_source_rgba(*colour)
    ctx.fill()


def figure_details(ctx, x, y, height, colour, fem=False, coat=True, facing="back"):
    """Faint seams over a lit figure (the coat's back seam and belt, or its
    lapels and a tie), in `colour`."""
    u = height / 7.5
    top = y - height
    ys = top + 1.35 * u
    ctx.save()
    ctx.set_line_width(max(1.0, u * 0.05))
    ctx.set_source_rgba(*colour)
    if facing == "back":
        ctx.move_to(x, ys + 0.1 * u)
        ctx.line_to(x, y - 2.2 * u)
        ctx.stroke()
        if coat:
            ctx.move_to(x - 0.75 * u, ys + 2.35 * u)
            ctx.line_to(x + 0.75 * u, ys + 2.35 * u)
            ctx.stroke()
        ctx.move_to(x - 0.4 * u, ys - 0.05 * u)
        ctx.curve_to(x - 0.2 * u, ys + 0.2 * u, x + 0.2 * u, ys + 0.2 * u, x + 0.4 * u, ys - 0.05 * u)
        ctx.stroke()
    else:
        ctx.move_to(x - 0.18 * u, ys - 0.1 * u)
        ctx.line_to(x, ys + 1.3 * u)
        ctx.line_to(x + 0.18 * u, ys - 0.1 * u)
        ctx.stroke()
        if not fem:
            sp.polygon(ctx, [(x - 0.06 * u, ys), (x + 0.06 * u, ys), (x + 0.09 * u, ys + 1.0 * u),
                             (x, ys + 1.15 * u), (x - 0.09 * u, ys + 1.0 * u)])
            ctx.fill()
    ctx.restore()
