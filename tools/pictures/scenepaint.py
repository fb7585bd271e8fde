"""Drawing kit for the scene pictures of brassfern (backgrounds, buttons, HUD,
pop-ups, story art...).

Everything is drawn with cairo; captions are rasterised with Pillow's FreeType
binding (M+ 2 Black) into alpha masks so that they get a crisp outline and can
be filled with a gradient.  All randomness comes from seeded generators, so the
same source always produces byte-identical files.
"""

import math
import random

import cairo
from PIL import Image, ImageDraw, ImageFilter, ImageFont

# --- fonts -------------------------------------------------------------------

FONT_BLACK = "/usr/share/fonts/opentype/mplus/Mplus2-Black.otf"
FONT_BOLD = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf"

_font_cache = {}


def font(size, path=FONT_BLACK):
    """Returns the FreeType font of the given pixel size (cached)."""
    key = (path, int(size))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, int(size))
    return _font_cache[key]


# --- palette -----------------------------------------------------------------
# One palette for the whole game: night navy and charcoal, brass gold accents,
# warm lamp-lit office tones, a crimson for danger and a cream for paper.


def rgb(hexstr, a=1.0):
    hexstr = hexstr.lstrip("#")
    return (int(hexstr[0:2], 16) / 255.0, int(hexstr[2:4], 16) / 255.0,
            int(hexstr[4:6], 16) / 255.0, a)


NAVY = rgb("141b2d")
NAVY_DEEP = rgb("0b0f1a")
NAVY_LIGHT = rgb("2a3654")
CHARCOAL = rgb("24262c")
CHARCOAL_LIGHT = rgb("3b3e47")
GOLD = rgb("d4a44c")
GOLD_LIGHT = rgb("f6dc93")
GOLD_DARK = rgb("8a6424")
CREAM = rgb("f4ecd8")
CREAM_DARK = rgb("dccfae")
CRIMSON = rgb("a3182a")
CRIMSON_DARK = rgb("5c0b16")
WINE = rgb("6d1a3c")
AMBER = rgb("f0a33a")
WOOD = rgb("6b4226")
WOOD_DARK = rgb("3e2516")
WHITE = (1, 1, 1, 1)
BLACK = (0, 0, 0, 1)
INK = rgb("1a1512")
VIOLET = rgb("6a2c91")
TEAL = rgb("2f8f8a")


def mix(c1, c2, t):
    """Linear blend of two colours (t = 0 gives c1)."""
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def shade(c, k):
    """Darkens (k < 1) or lightens (k > 1) a colour, keeping alpha."""
    if k <= 1:
        return (c[0] * k, c[1] * k, c[2] * k, c[3])
    t = k - 1
    return (c[0] + (1 - c[0]) * t, c[1] + (1 - c[1]) * t, c[2] + (1 - c[2]) * t, c[3])


def alpha(c, a):
    return (c[0], c[1], c[2], a)


# --- surfaces ----------------------------------------------------------------


def new_surface(w, h):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    return surf, ctx


def _l_to_a8(img):
    """Pillow 'L' image -> cairo A8 surface (the byte buffer is padded to the stride)."""
    w, h = img.size
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, w)
    if stride != w:
        padded = Image.new("L", (stride, h), 0)
        padded.paste(img, (0, 0))
        img = padded
    data = bytearray(img.tobytes())
    return cairo.ImageSurface.create_for_data(data, cairo.FORMAT_A8, w, h, stride)


def _a8_to_l(surf):
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    img = Image.frombuffer("L", (stride, h), bytes(surf.get_data()), "raw", "L", 0, 1)
    return img.crop((0, 0, w, h))


def surface_to_pil(surf):
    """ARGB32 cairo surface -> straight-alpha RGBA Pillow image."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    return Image.frombuffer("RGBA", (w, h), bytes(surf.get_data()), "raw", "BGRa", stride, 1).copy()


def pil_to_surface(img):
    """Straight-alpha RGBA Pillow image -> ARGB32 cairo surface."""
    img = img.convert("RGBA")
    w, h = img.size
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    raw = img.tobytes("raw", "BGRa", stride)
    data = bytearray(raw)
    return cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, w, h, stride)


def blur_surface(surf, radius):
    img = surface_to_pil(surf)
    # Blur premultiplied so that transparent pixels do not bleed black.
    pm = img.convert("RGBa").filter(ImageFilter.GaussianBlur(radius)).convert("RGBA")
    return pil_to_surface(pm)


def save_png(surf, path):
    surf.write_to_png(path)


def save_jpg(surf, path, quality=90):
    img = surface_to_pil(surf).convert("RGB")
    img.save(path, "JPEG", quality=quality, optimize=False, progressive=False)


# --- paths -------------------------------------------------------------------


def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def polygon(ctx, pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    polygon(ctx, pts)


# --- fills -------------------------------------------------------------------


def vgrad(y0, y1, stops):
    """Vertical linear gradient; stops = [(offset, colour), ...]."""
    g = cairo.LinearGradient(0, y0, 0, y1)
    for off, c in stops:
        g.add_color_stop_rgba(off, *c)
    return g


def hgrad(x0, x1, stops):
    g = cairo.LinearGradient(x0, 0, x1, 0)
    for off, c in stops:
        g.add_color_stop_rgba(off, *c)
    return g


def rgrad(cx, cy, r0, r1, stops):
    g = cairo.RadialGradient(cx, cy, r0, cx, cy, r1)
    for off, c in stops:
        g.add_color_stop_rgba(off, *c)
    return g


def fill_rect(ctx, x, y, w, h, source):
    ctx.rectangle(x, y, w, h)
    set_src(ctx, source)
    ctx.fill()


def set_src(ctx, source):
    if isinstance(source, cairo.Pattern):
        ctx.set_source(source)
    else:
        ctx.set_source_rgba(*source)


def gold_gradient(y0, y1):
    return vgrad(y0, y1, [(0, GOLD_LIGHT), (0.45, GOLD), (0.55, shade(GOLD, 0.8)), (1, GOLD_LIGHT)])


# --- texture -----------------------------------------------------------------


def noise_mask(w, h, seed, blur=0.6):
    """A8 surface of deterministic grain (the gritty finish of every picture)."""
    rnd = random.Random(seed)
    img = Image.frombytes("L", (w, h), rnd.randbytes(w * h))
    if blur > 0:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    return _l_to_a8(img)


def grit(ctx, w, h, seed, strength=0.08):
    """Overlays a fine grain: darkens and lightens pixels a little, keeping alpha."""
    m = noise_mask(w, h, seed)
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_ATOP)
    ctx.set_source_rgba(0, 0, 0, strength)
    ctx.mask_surface(m, 0, 0)
    ctx.restore()


def vignette(ctx, w, h, strength=0.55, inner=0.45):
    ctx.save()
    r = math.hypot(w, h) / 2
    g = rgrad(w / 2, h / 2, r * inner, r, [(0, (0, 0, 0, 0)), (1, (0, 0, 0, strength))])
    ctx.set_operator(cairo.OPERATOR_ATOP)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(g)
    ctx.fill()
    ctx.restore()


def glow(ctx, w, h, draw, colour, radius, strength=1.0):
    """Draws the shape made by draw(mask_ctx) as a blurred coloured glow."""
    m = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    mc = cairo.Context(m)
    mc.set_source_rgba(0, 0, 0, 1)
    draw(mc)
    img = _a8_to_l(m).filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        img = img.point(lambda v: min(255, int(v * strength)))
    ctx.save()
    ctx.set_source_rgba(*colour)
    ctx.mask_surface(_l_to_a8(img), 0, 0)
    ctx.restore()


# --- text --------------------------------------------------------------------


def _text_masks(text, size, stroke, path, spacing=0):
    f = font(size, path)
    lines = text.split("\n")
    asc, desc = f.getmetrics()
    line_h = int((asc + desc) * 1.0) + spacing
    widths = [f.getlength(l) for l in lines] if lines else [0]
    pad = stroke + 4
    W = int(max(widths) + 2 * pad + 2)
    H = int(line_h * len(lines) + 2 * pad)
    fill = Image.new("L", (W, H), 0)
    strk = Image.new("L", (W, H), 0)
    df, ds = ImageDraw.Draw(fill), ImageDraw.Draw(strk)
    for i, l in enumerate(lines):
        x = pad + (max(widths) - widths[i]) / 2
        y = pad + i * line_h
        df.text((x, y), l, font=f, fill=255)
        if stroke > 0:
            ds.text((x, y), l, font=f, fill=255, stroke_width=stroke, stroke_fill=255)
    # Tight box of the ink, so that anchoring centres the visible glyphs.
    bbox = (strk if stroke > 0 else fill).getbbox() or (0, 0, 1, 1)
    return fill, strk, bbox


def text(ctx, s, x, y, size, fill=WHITE, stroke=None, stroke_w=0, path=FONT_BLACK,
         anchor="c", rotate=0.0, max_w=None, shadow=None, glow_colour=None, glow_r=0,
         spacing=0):
    """Draws a caption centred (anchor 'c'), left- ('l') or right- ('r') aligned at
    (x, y) (the vertical centre of the ink).  fill may be a colour or a cairo
    pattern in the caption's own coordinates (0..ink width, 0..ink height).
    max_w shrinks the caption to fit a width.  Returns the ink size."""
    fm, sm, bbox = _text_masks(s, size, stroke_w if stroke else 0, path, spacing)
    bx0, by0, bx1, by1 = bbox
    iw, ih = bx1 - bx0, by1 - by0
    scale = 1.0
    if max_w and iw > max_w:
        scale = max_w / float(iw)
    fa8, sa8 = _l_to_a8(fm), _l_to_a8(sm)
    ctx.save()
    ctx.translate(x, y)
    if rotate:
        ctx.rotate(math.radians(rotate))
    ctx.scale(scale, scale)
    if anchor == "c":
        ox = -iw / 2.0
    elif anchor == "l":
        ox = 0
    else:
        ox = -iw
    oy = -ih / 2.0
    ctx.translate(ox - bx0, oy - by0)
    if glow_colour is not None and glow_r > 0:
        img = (sm if stroke else fm).filter(ImageFilter.GaussianBlur(glow_r))
        ctx.set_source_rgba(*glow_colour)
        ctx.mask_surface(_l_to_a8(img), 0, 0)
        ctx.mask_surface(_l_to_a8(img), 0, 0)
    if shadow is not None:
        sx, sy, sc = shadow
        ctx.set_source_rgba(*sc)
        ctx.mask_surface(sa8 if stroke else fa8, sx, sy)
    if stroke:
        ctx.set_source_rgba(*stroke)
        ctx.mask_surface(sa8, 0, 0)
    if callable(fill):
        fill = fill(iw, ih)
    if isinstance(fill, cairo.Pattern):
        fill.set_matrix(cairo.Matrix(x0=-bx0, y0=-by0))
        ctx.set_source(fill)
    else:
        ctx.set_source_rgba(*fill)
    ctx.mask_surface(fa8, 0, 0)
    ctx.restore()
    return iw * scale, ih * scale


def gold_fill(iw, ih):
    """Brass gradient for a caption of ink height ih."""
    return vgrad(0, ih, [(0, GOLD_LIGHT), (0.48, GOLD), (0.52, shade(GOLD, 0.78)), (1, GOLD_LIGHT)])


def gold_text(ctx, s, x, y, size, stroke_w=4, **kw):
    """The brass caption style: gold gradient fill, dark outline."""
    return text(ctx, s, x, y, size, fill=gold_fill, stroke=kw.pop("stroke", NAVY_DEEP),
                stroke_w=stroke_w, **kw)


# --- widgets -----------------------------------------------------------------

BUTTON_STYLES = {
    # name: (top colour, bottom colour, rim colour, caption fill, caption stroke)
    "gold": (rgb("f3cf74"), rgb("b9852f"), rgb("6b4a17"), rgb("fffaf0"), rgb("4a2f0a")),
    "crimson": (rgb("d63a4a"), rgb("7d0f1d"), rgb("e6c36d"), rgb("fff3e0"), rgb("3a0509")),
    "navy": (rgb("3b4d78"), rgb("172038"), rgb("d4a44c"), rgb("fff6e2"), rgb("0a0e18")),
    "charcoal": (rgb("5d616b"), rgb("2a2c32"), rgb("a9acb3"), rgb("f2f2f2"), rgb("111216")),
    "wine": (rgb("9a2c63"), rgb("4a0c2a"), rgb("e6c36d"), rgb("fff0fa"), rgb("2a0416")),
    "green": (rgb("4fae6a"), rgb("1d5c33"), rgb("e6c36d"), rgb("f4fff2"), rgb("0c2a15")),
    "teal": (rgb("3aa5a0"), rgb("145a57"), rgb("e6c36d"), rgb("f0fffd"), rgb("062624")),
    "grey": (rgb("8d8f95"), rgb("55575d"), rgb("6d6f75"), rgb("d8d8d8"), rgb("3a3b3f")),
}

SHADOW = 6  # pixels of the drop shadow under a raised button; a pressed one sinks by this


def button_body(ctx, x, y, w, h, style, pressed=False, radius=None, rim=3.0):
    """A rounded, raised button face inside the box (x, y, w, h).  The bottom
    SHADOW pixels hold the drop shadow; a pressed face moves down into it and
    gets darker.  Returns the face box (x, y, w, h) for placing captions."""
    top, bottom, rimc, _, _ = BUTTON_STYLES[style]
    fh = h - SHADOW
    r = radius if radius is not None else min(fh * 0.32, 26)
    fy = y + (SHADOW if pressed else 0)
    if not pressed:
        rounded_rect(ctx, x + 1, y + SHADOW, w - 2, fh, r)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.fill()
    k = 0.72 if pressed else 1.0
    # rim
    rounded_rect(ctx, x + 0.5, fy + 0.5, w - 1, fh - 1, r)
    ctx.set_source_rgba(*shade(rimc, k))
    ctx.fill()
    # face
    inset = rim
    rounded_rect(ctx, x + inset, fy + inset, w - 2 * inset, fh - 2 * inset, max(1, r - inset))
    ctx.set_source(vgrad(fy, fy + fh, [(0, shade(top, k)), (1, shade(bottom, k))]))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    # glossy upper band (a raised face catches the light; a pressed one barely)
    ctx.set_source(vgrad(fy, fy + fh * 0.5, [(0, (1, 1, 1, 0.10 if pressed else 0.35)), (1, (1, 1, 1, 0.0))]))
    rounded_rect(ctx, x + inset + 3, fy + inset + 2, w - 2 * inset - 6, fh * 0.48, max(1, r - inset - 2))
    ctx.fill()
    if pressed:
        # inner shadow along the top edge
        ctx.set_source(vgrad(fy, fy + 14, [(0, (0, 0, 0, 0.45)), (1, (0, 0, 0, 0))]))
        ctx.rectangle(x, fy, w, 14)
        ctx.fill()
    ctx.restore()
    return (x + inset, fy + inset, w - 2 * inset, fh - 2 * inset)


def button_caption(ctx, box, s, style, size=None, pressed=False, dy=0, max_frac=0.86):
    _, _, _, fillc, strokec = BUTTON_STYLES[style]
    bx, by, bw, bh = box
    size = size or int(bh * 0.5)
    if pressed:
        fillc = shade(fillc, 0.85)
    text(ctx, s, bx + bw / 2, by + bh / 2 + dy, size, fill=fillc, stroke=strokec,
         stroke_w=max(2, size // 10), max_w=bw * max_frac)


def captioned_button(w, h, s, style, pressed, size=None, radius=None):
    surf, ctx = new_surface(w, h)
    box = button_body(ctx, 0, 0, w, h, style, pressed, radius)
    if s:
        button_caption(ctx, box, s, style, size, pressed)
    return surf


def panel(ctx, x, y, w, h, r=18, face=None, rim=GOLD, rim_w=4, inner=True):
    """A framed panel: dark navy face (or the given source), brass rim."""
    rounded_rect(ctx, x, y, w, h, r)
    set_src(ctx, face if face is not None else vgrad(y, y + h, [(0, NAVY_LIGHT), (1, NAVY_DEEP)]))
    ctx.fill()
    if rim_w:
        rounded_rect(ctx, x + rim_w / 2, y + rim_w / 2, w - rim_w, h - rim_w, r - rim_w / 2)
        set_src(ctx, rim)
        ctx.set_line_width(rim_w)
        ctx.stroke()
        if inner:
            rounded_rect(ctx, x + rim_w + 3, y + rim_w + 3, w - 2 * rim_w - 6, h - 2 * rim_w - 6,
                         max(1, r - rim_w - 3))
            ctx.set_source_rgba(*alpha(GOLD_LIGHT, 0.35))
            ctx.set_line_width(1)
            ctx.stroke()


def raised_panel(ctx, x, y, w, h, r, face, rim_w=3, shadow=(6, 10, 0.55)):
    """A rounded panel lifted off the picture: its drop shadow, the face (a
    colour or a source) and a brass rim."""
    dx, dy, a = shadow
    rounded_rect(ctx, x + dx, y + dy, w, h, r)
    ctx.set_source_rgba(0, 0, 0, a)
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, r)
    set_src(ctx, face)
    ctx.fill_preserve()
    ctx.set_source(gold_gradient(y, y + h))
    ctx.set_line_width(rim_w)
    ctx.stroke()


def paper(ctx, x, y, w, h, r=14, seed=1):
    """A cream paper face with a faint warm gradient."""
    rounded_rect(ctx, x, y, w, h, r)
    ctx.set_source(vgrad(y, y + h, [(0, rgb("fbf6e9")), (1, rgb("eadfc2"))]))
    ctx.fill()


def coin(ctx, cx, cy, r, edge=False):
    """A gold coin with a yen sign; edge=True draws it turned (thin ellipse)."""
    ctx.save()
    ctx.translate(cx, cy)
    if edge:
        ctx.scale(0.35, 1)
    ctx.arc(0, 0, r, 0, 2 * math.pi)
    ctx.set_source(rgrad(-r * 0.3, -r * 0.3, 0, r * 1.3, [(0, GOLD_LIGHT), (0.6, GOLD), (1, GOLD_DARK)]))
    ctx.fill()
    ctx.arc(0, 0, r * 0.78, 0, 2 * math.pi)
    ctx.set_source_rgba(*alpha(GOLD_DARK, 0.8))
    ctx.set_line_width(max(1, r * 0.08))
    ctx.stroke()
    ctx.restore()
    if not edge:
        text(ctx, "¥", cx, cy, int(r * 1.15), fill=alpha(rgb("7a5210"), 0.95))


def padlock(ctx, cx, cy, s, body=GOLD, dark=GOLD_DARK):
    """A padlock of height about 2s centred at (cx, cy)."""
    ctx.save()
    ctx.set_line_width(s * 0.22)
    ctx.set_source_rgba(*shade(body, 0.8))
    ctx.arc(cx, cy - s * 0.25, s * 0.48, math.pi, 0)
    ctx.line_to(cx + s * 0.48, cy + s * 0.1)
    ctx.move_to(cx - s * 0.48, cy + s * 0.1)
    ctx.line_to(cx - s * 0.48, cy - s * 0.25)
    ctx.stroke()
    rounded_rect(ctx, cx - s * 0.8, cy, s * 1.6, s * 1.1, s * 0.18)
    ctx.set_source(vgrad(cy, cy + s * 1.1, [(0, shade(body, 1.25)), (1, dark)]))
    ctx.fill()
    ctx.arc(cx, cy + s * 0.45, s * 0.16, 0, 2 * math.pi)
    ctx.set_source_rgba(*NAVY_DEEP)
    ctx.fill()
    ctx.rectangle(cx - s * 0.06, cy + s * 0.5, s * 0.12, s * 0.32)
    ctx.fill()
    ctx.restore()


def fern(ctx, cx, cy, length, angle=-90, colour=GOLD, width=3.0, leaflets=14):
    """The brass fern emblem of the firm: a curved frond with paired leaflets."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(angle + 90))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    set_src(ctx, colour)
    # stem: from (0, 0) upwards, slight curve
    pts = []
    for i in range(leaflets + 1):
        t = i / float(leaflets)
        pts.append((math.sin(t * 1.4) * length * 0.12, -t * length))
    ctx.set_line_width(width)
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.stroke()
    for i in range(1, leaflets):
        t = i / float(leaflets)
        px, py = pts[i]
        ll = length * 0.32 * (1 - t) ** 0.8 + length * 0.03
        for side in (-1, 1):
            ctx.save()
            ctx.translate(px, py)
            ctx.rotate(side * math.radians(62 - t * 25))
            ctx.move_to(0, 0)
            ctx.curve_to(ll * 0.3 * side, -ll * 0.25, ll * 0.8 * side, -ll * 0.2, ll * side, 0)
            ctx.curve_to(ll * 0.7 * side, ll * 0.12, ll * 0.3 * side, ll * 0.1, 0, 0)
            ctx.fill()
            ctx.restore()
    ctx.restore()


def sub_paint(ctx, painter, src_w, src_h, x, y, w, h, crop=None, seed_offset=0):
    """Draws another picture's painter into the box (x, y, w, h), cropping the
    source rectangle crop = (cx, cy, cw, ch) (default: all of it, scaled to cover)."""
    cx, cy, cw, ch = crop if crop else (0, 0, src_w, src_h)
    surf, c2 = new_surface(src_w, src_h)
    painter(c2, src_w, src_h)
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    s = max(w / float(cw), h / float(ch))
    ctx.translate(x + (w - cw * s) / 2, y + (h - ch * s) / 2)
    ctx.scale(s, s)
    ctx.set_source_surface(surf, -cx, -cy)
    ctx.get_source().set_filter(cairo.FILTER_GOOD)
    ctx.paint()
    ctx.restore()


def skyline(ctx, x0, y_base, x1, rnd, heights, body, lit, lit_p=0.35, win=(4, 6), step=(9, 12)):
    """A row of box buildings from x0 to x1 standing on y_base, some windows lit."""
    x = x0
    while x < x1:
        bw = rnd.randint(26, 70)
        bh = rnd.randint(*heights)
        ctx.rectangle(x, y_base - bh, bw - 3, bh)
        ctx.set_source_rgba(*body)
        ctx.fill()
        for wy in range(int(y_base - bh + 8), int(y_base - 6), step[1]):
            for wx in range(int(x + 4), int(x + bw - 8), step[0]):
                if rnd.random() < lit_p:
                    ctx.rectangle(wx, wy, win[0], win[1])
                    ctx.set_source_rgba(*lit)
                    ctx.fill()
        x += bw


def hanging_sign(ctx, w, h, x, ytop, s, textv, bg, fg, glow_c=None, wide=34):
    """A vertical shop sign (tate-kanban) with its characters stacked."""
    n = len(textv)
    sh = n * s * 1.05 + 16
    if glow_c is not None:
        glow(ctx, w, h, lambda m: (m.rectangle(x - wide / 2 - 4, ytop - 4, wide + 8, sh + 8), m.fill()),
                glow_c, 14)
    rounded_rect(ctx, x - wide / 2, ytop, wide, sh, 4)
    ctx.set_source_rgba(*bg)
    ctx.fill_preserve()
    ctx.set_source_rgba(*shade(bg, 0.6))
    ctx.set_line_width(2)
    ctx.stroke()
    for i, ch in enumerate(textv):
        text(ctx, ch, x, ytop + 8 + s * 0.52 + i * s * 1.05, int(s), fill=fg, path=FONT_BLACK)
