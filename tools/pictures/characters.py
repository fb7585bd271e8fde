#!/usr/bin/python3
"""Generates every person picture of brassfern at build time.

Writes into --out DIR (flat file names, as the game loads them):
  real_<key>_{normal,happy,sad,fear}.png   customer portraits, 440 x 560
  list_<key>.png, list_<key>_shadow.png     album photos and their silhouettes, 230 x 300
  deformed_character.png / .plist            sheet of the 58 town walker frames, 88 x 124 each,
                                             each trimmed in the .plist to its drawn part
  secretary_01..03.png                       the secretary in her three outfits, 420 x 760
  gang_01..03.png                            the three yakuza ranks, 480 x 600

The people are described as `Look`s (tools/pictures/charpaint.py paints them).
The list of files with sizes is kept in tools/pictures/characters.manifest;
every run checks the written files against it (--write-manifest rewrites it).

Usage: /usr/bin/python3 tools/pictures/characters.py --out DIR [--only KEY ...] [--write-manifest]
"""

import argparse
import os
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import charpaint as cp                      # noqa: E402
from charpaint import Look, rgb            # noqa: E402

# --- sizes (points = pixels on the 640 x 1136 screen) -------------------------------------

PORTRAIT_SIZE = (440, 560)     # loan offer at (0,100) between name (y 450) and text window (y -200)
PHOTO_SIZE = (230, 300)        # album slots 270 apart horizontally, 360 vertically
WALKER_SIZE = (88, 124)        # town walkers, 50 of them on a 448 x 568 area
SECRETARY_SIZE = (420, 760)    # at (150, 60) over the office, text window at y -220
GANG_SIZE = (480, 600)         # yakuza visitor at (0, 100), text window at y -200
SHEET_COLUMNS = 8
SHEET_PAD = 2
EXPRESSIONS = ('normal', 'happy', 'sad', 'fear')

SKIN = {'fair': '#fbe2cf', 'light': '#f6d2b3', 'tan': '#e0b088', 'brown': '#b98460',
        'pale': '#f4e0da', 'ruddy': '#f0c4a2'}

# Album photo backgrounds by territory (Akihabara, Ikebukuro, Shibuya, Shinjuku, Ginza, Roppongi).
AREA_BG = [('#ffd9a0', '#f59a4a'), ('#c9f0c0', '#5fb872'), ('#ffd0ea', '#e06aa8'),
           ('#d6d0ff', '#6a5ad0'), ('#fff0b8', '#d8ae3e'), ('#c4d4f4', '#34467e')]

# --- the 29 customer types, in roster order ---------------------------------------------------

CUSTOMERS = [
    # 0 timid salaryman: thinning hair, glasses, grey suit with a loose tie, worried brows
    (0, Look('timidman', face='long', skin=SKIN['light'], hair='thinning', hair_col='#2e2a2a',
             brows='worried', mouth='frown', clothes='suit', cloth='#6e7480', cloth2='#eef2f6', tie='#3f5d9a',
             acc=('glasses_square', 'stubble'), age=46, extra={'loose_tie': True, 'tie_stripes': True})),
    # 1 hostess: long wavy caramel hair, pink dress, gold earrings
    (3, Look('kyaba', fem=True, face='slim', skin=SKIN['fair'], hair='long_wavy', hair_col='#c68a4e',
             eyes='f', iris='#7a4a2a', mouth='lips', lips='#e8587a', clothes='dress_strap', cloth='#ff7eb6',
             cloth2='#ffd0e4', acc=('earring_gold', 'eyeshadow'), extra={'shadow_col': '#ff7eb6'}, age=22)),
    # 2 otaku: chubby, bowl cut, round glasses, plaid shirt, bandana
    (0, Look('geek', face='chubby', skin=SKIN['light'], hair='bowl', hair_col='#2a2624', eyes='round',
             mouth='smile', clothes='open_shirt', cloth='#4f7fcf', cloth2='#ffffff', acc=('glasses_round',),
             hat='bandana', hat_col='#d8384a', prop='shopping_bag',
             extra={'pattern': 'plaid', 'bag_col': '#ffb6d8', 'bag_text': 'AKIBA', 'bag_ink': '#c8206a'}, age=27)),
    # 3 self-styled reader model: ash bob, sunglasses on head, pastel top, phone for selfies
    (2, Look('model', fem=True, face='slim', skin=SKIN['fair'], hair='bob', hair_col='#e2c9a0',
             eyes='f', iris='#8a6a4a', mouth='pout', lips='#f07a90', clothes='tank', cloth='#b9e6f0',
             cloth2='#ffffff', acc=('shades_on_head', 'choker', 'eyeshadow'), prop='phone',
             extra={'shades_col': '#d05a8a', 'shadow_col': '#e3a0c0'}, age=20)),
    # 4 illegal immigrant worker: tanned, cap, mustache, work jacket
    (5, Look('illegal', face='square', skin=SKIN['brown'], hair='short', hair_col='#1c1816', brows='thick',
             mouth='flat', clothes='worker', cloth='#6f7f4e', cloth2='#d9d2c0', acc=('mustache', 'stubble'),
             hat='cap', hat_col='#3f5a7a', age=32, extra={'cap_mark': '#e6c84a'})),
    # 5 okama: blue jaw, lipstick, big purple curls, boa, leopard dress
    (3, Look('shemale', fem=False, face='square', skin=SKIN['ruddy'], hair='curly_wig', hair_col='#8a4fc8',
             eyes='f', iris='#5a3a7a', brows='thin', mouth='lips', lips='#e03a6a', clothes='dress',
             cloth='#e8b860', cloth2='#f4e4b0', acc=('blue_jaw', 'lipstick', 'earring_big', 'eyeshadow', 'boa'),
             extra={'pattern': 'leopard', 'shadow_col': '#7a4ad0', 'boa_col': '#ff7ac0'}, age=40)),
    # 6 ramen shop owner: towel headband, black tee and apron with the shop's name, mustache
    (1, Look('ramen', face='square', skin=SKIN['tan'], hair='buzz', hair_col='#2a2420', brows='thick',
             mouth='grin', clothes='apron', cloth='#2a2a30', cloth2='#8a3a2a', acc=('mustache',),
             hat='towel', hat_col='#f4f4f0', age=50, extra={'apron_text': '麺'})),
    # 7 very plain girl: black braids, thick glasses, grey cardigan
    (1, Look('plainlady', fem=True, face='oval', skin=SKIN['pale'], hair='braids', hair_col='#1e1a1a',
             eyes='f', iris='#3a2a22', mouth='flat', lips='#d89a9a', clothes='cardigan', cloth='#8f8f96',
             cloth2='#f2f2ee', acc=('glasses_thick',), extra={'glasses_col': '#3a3030'}, age=20)),
    # 8 Shirokane housewife: elegant chestnut waves, pearls, cream jacket, shopping bag
    (4, Look('wife', fem=True, face='oval', skin=SKIN['fair'], hair='wavy_medium', hair_col='#7a4a2a',
             eyes='f', iris='#5a3a22', mouth='lips', lips='#c8485a', clothes='blouse', cloth='#ffffff',
             cloth2='#f4f0e0', acc=('pearls', 'earring_pearl'), prop='shopping_bag',
             extra={'jacket': '#efe2c4'}, age=40)),
    # 9 jeweller: slicked grey hair, monocle, brown suit, bow of a tie, holds a gem
    (4, Look('jeweler', face='oval', skin=SKIN['light'], hair='slick', hair_col='#6a6a70', brows='thin',
             eyes='sly', mouth='smirk', clothes='suit', cloth='#6a4a34', cloth2='#fff8ec', tie='#a0283a',
             acc=('monocle', 'thin_mustache'), prop='gem', age=55, extra={'pocket_square': '#e0b43a'})),
    # 10 drug dealer: green hoodie up, sunglasses, goatee, a little pouch
    (2, Look('drug', face='long', skin=SKIN['tan'], hair='short', hair_col='#1a1a1a', eyes='narrow',
             mouth='smirk', clothes='hoodie', cloth='#3d5a3a', cloth2='#d9d9d0', acc=('sunglasses', 'goatee'),
             hat='hood', hat_col='#3d5a3a', prop='pouch', age=28, extra={'shades_col': '#2a3a2a'})),
    # 11 dancer back from studying abroad: backward cap, headphones, basketball jersey
    (1, Look('dancer', face='oval', skin=SKIN['tan'], hair='short', hair_col='#3a2a1a', mouth='grin',
             clothes='jersey', cloth='#ffcc33', cloth2='#7a2ad0', acc=('headphones_neck', 'earring_gold'),
             hat='cap_back', hat_col='#e83a3a', age=24, extra={'number': '23', 'phones_col': '#2ad0ff'})),
    # 12 shady realtor: slick hair, thin mustache, loud purple pinstripe, house flyer
    (5, Look('realtor', face='long', skin=SKIN['ruddy'], hair='slick', hair_col='#22201e', eyes='sly',
             brows='thin', mouth='grin', clothes='suit', cloth='#5a3a7a', cloth2='#f8e8a8', tie='#e0b43a',
             acc=('thin_mustache', 'gold_chain'), prop='house_flyer', age=48,
             extra={'pattern': 'pinstripe', 'gold_tooth': True})),
    # 13 Roppongi No.1 hostess: golden updo with tiara, black sequin dress, diamonds, mole
    (5, Look('no1kyaba', fem=True, face='slim', skin=SKIN['fair'], hair='updo', hair_col='#e8c36a',
             eyes='f', iris='#4a2a5a', mouth='lips', lips='#c8203a', clothes='dress', cloth='#1e1a28',
             cloth2='#c0a0e0', acc=('diamond_necklace', 'earring_pearl', 'mole', 'eyeshadow'), hat='tiara',
             extra={'pattern': 'sequins', 'mole_at': (30, 90), 'shadow_col': '#9a5ac8'}, age=25)),
    # 14 struggling band man: long messy black hair over an eye, leather jacket, guitar
    (0, Look('bandman', face='slim', skin=SKIN['pale'], hair='messy_long', hair_col='#1a1620', eyes='tired',
             mouth='flat', clothes='leather', cloth='#26232a', cloth2='#c83a4a', acc=('piercing', 'choker'),
             prop='guitar', age=26)),
    # 15 man who earns ten million a minute: spiky hair, tan, white suit, black shirt, cash
    (5, Look('president', face='square', skin=SKIN['tan'], hair='spiky', hair_col='#2a1c14', brows='thick',
             mouth='grin', clothes='dark_suit', cloth='#f2f2f4', cloth2='#1e1e24', tie='#e0b43a',
             acc=('gold_chain',), prop='cash', age=36, extra={'no_tie': True})),
    # 16 "woke" student: neat hair, glasses, turtleneck and blazer, lanyard, business book
    (2, Look('student', face='oval', skin=SKIN['light'], hair='side_part', hair_col='#4a3424', mouth='smirk',
             clothes='turtleneck', cloth='#2a2a32', cloth2='#ffffff', acc=('glasses_thin', 'lanyard'),
             prop='book', age=21, extra={'blazer': '#8a6a4a'})),
    # 17 pachinko-mad auntie: purple perm, visor, leopard top, box of balls
    (1, Look('pachinko', fem=True, face='round', skin=SKIN['ruddy'], hair='perm', hair_col='#7a5a8a',
             eyes='f', iris='#4a3a2a', mouth='lips', lips='#d8405a', clothes='tshirt', cloth='#e8b860',
             cloth2='#3a2a1a', acc=('earring_gold',), hat='visor', hat_col='#ff5aa0', prop='pachinko_balls',
             age=56, extra={'pattern': 'leopard'})),
    # 18 occult nut: wild hair, dark rings, star-spangled cloak, crystal ball
    (1, Look('occult', face='long', skin=SKIN['pale'], hair='wild', hair_col='#3a2a5a', eyes='tired',
             iris='#6a3aa0', mouth='grin', clothes='cloak', cloth='#2a1e4a', cloth2='#14101e',
             prop='crystal_ball', age=33)),
    # 19 horse-racing addict: old, flat cap, red pen on the ear, racing paper, beige jumper
    (1, Look('horserace', face='aged', skin=SKIN['ruddy'], hair='bald', hair_col='#8a8a88', eyes='tired',
             mouth='grin', clothes='tshirt', cloth='#b8a07a', cloth2='#8a7256', acc=('pen_ear', 'stubble'),
             hat='flat_cap', hat_col='#7a6a4a', prop='newspaper', age=62)),
    # 20 Akiba underground idol: pink twin tails, frilly costume, microphone
    (0, Look('idol', fem=True, face='slim', skin=SKIN['fair'], hair='twintails', hair_col='#ff8ac8',
             eyes='f', iris='#d03a8a', mouth='smile', lips='#ff7a9a', clothes='frill', cloth='#ff5aa8',
             cloth2='#ffffff', tie='#ff2a7a', hat='bow', hat_col='#ffffff', prop='microphone',
             blush=True, age=19)),
    # 21 ex-biker gang leader: blond pompadour, sunglasses, white long coat with gold kanji, scar
    (5, Look('yankee', face='square', skin=SKIN['light'], hair='pompadour', hair_col='#f0d060',
             brows='angry', mouth='frown', clothes='long_coat', cloth='#f4f4f4', cloth2='#ffffff',
             acc=('scar',), age=36, extra={'kanji': '天上天下', 'scar_x': -44})),
    # 22 intellectual yakuza: slick black hair, silver glasses, black suit, dark shirt, small scar
    (5, Look('intellectual', face='long', skin=SKIN['light'], hair='slick', hair_col='#141416', eyes='sly',
             brows='angry', mouth='flat', clothes='dark_suit', cloth='#22242c', cloth2='#3a2a40', tie='#8a1a2a',
             acc=('glasses_thin', 'scar'), age=40, extra={'glasses_col': '#b8c0c8', 'scar_x': 52})),
    # 23 party-circle guy: tan, brown spiky hair, aloha shirt, gold chain, big grin
    (2, Look('playboy', face='oval', skin=SKIN['tan'], hair='spiky', hair_col='#b8743a', mouth='grin',
             clothes='open_shirt', cloth='#2ab0c8', cloth2='#ff6a8a', acc=('gold_chain', 'earring_gold',
                                                                         'shades_on_head'),
             age=22, extra={'pattern': 'floral', 'shades_col': '#ff8a3a'})),
    # 24 Harajuku fashionista: pastel space buns, heart glasses, colourful layers
    (2, Look('fashionista', fem=True, face='slim', skin=SKIN['fair'], hair='buns', hair_col='#9ad8ff',
             eyes='f', iris='#4a8ad0', mouth='smile', lips='#ff6aa0', clothes='tshirt', cloth='#ffffff',
             cloth2='#ff5aa8', acc=('heart_glasses', 'choker'), hat='bow', hat_col='#ffd84a', blush=True,
             age=19, extra={'pattern': 'colorful', 'streak': '#ffb6e0', 'bow_at': (0, -112),
                            'choker_col': '#ff5aa8'})),
    # 25 self-proclaimed genius painter: beret, goatee, paint-spattered smock, palette
    (2, Look('painter', face='long', skin=SKIN['light'], hair='messy_long', hair_col='#5a3a22',
             eyes='tired', mouth='smirk', clothes='smock', cloth='#f0ece0', cloth2='#f0ece0', tie='#d83a3a',
             acc=('goatee', 'brush_ear'), hat='beret', hat_col='#2a2a40', prop='palette', age=31)),
    # 26 band groupie: black hair with red streaks, band tee, concert towel, penlights
    (2, Look('fan', fem=True, face='slim', skin=SKIN['pale'], hair='medium_straight', hair_col='#1a141a',
             eyes='f', iris='#a02a3a', mouth='smile', lips='#b8203a', clothes='band_tee', cloth='#1e1e22',
             cloth2='#ffffff', acc=('choker', 'towel_neck', 'eyeshadow'), prop='penlight',
             extra={'streak': '#e0203a', 'shadow_col': '#a02a4a', 'print_text': ''}, age=23)),
    # 27 alluring widow: black mourning kimono, elegant bun, red lips, mole, pearls
    (3, Look('widow', fem=True, face='slim', skin=SKIN['pale'], hair='bun', hair_col='#1a1418', eyes='sly',
             iris='#3a2228', mouth='lips', lips='#b0102a', clothes='kimono', cloth='#1c1a1e', cloth2='#f4f0f0',
             acc=('mole', 'earring_pearl'), age=36, extra={'mole_at': (-26, 94), 'obi': '#3a3440'})),
    # 28 ticket-tout uncle: receding hair, sunglasses, loud shirt, gold chain, fan of tickets
    (1, Look('reseller', face='chubby', skin=SKIN['ruddy'], hair='thinning', hair_col='#3a302a',
             mouth='grin', clothes='open_shirt', cloth='#d83a3a', cloth2='#ffe07a',
             acc=('sunglasses', 'gold_chain', 'stubble'), prop='tickets', age=52,
             extra={'pattern': 'floral', 'shades_col': '#5a3a20', 'gold_tooth': True})),
]

# The secretary: the same young woman, more polished as the office grows.
SECRETARY_BASE = dict(fem=True, face='slim', skin=SKIN['fair'], hair='ponytail', hair_col='#4a2c20',
                      eyes='f', iris='#6a3a2a', mouth='smile', lips='#e06a7a', blush=True, age=25)
SECRETARIES = [
    ('secretary_01.png', 'secretary in a grey office suit with a white blouse',
     Look('secretary1', clothes='suit', cloth='#7a808c', cloth2='#ffffff', tie='#3a5aa0',
          acc=('glasses_thin', 'earring_pearl'), prop='clipboard', extra={'no_tie': True, 'glasses_col': '#7a4a3a'},
          **SECRETARY_BASE)),
    ('secretary_02.png', 'secretary in a navy suit with a red scarf tie and pearl earrings',
     Look('secretary2', clothes='suit', cloth='#2a3a6a', cloth2='#ffffff', tie='#d03a4a',
          acc=('glasses_thin', 'earring_pearl'), prop='tablet', extra={'glasses_col': '#2a2a3a', 'pocket_square': '#d03a4a'},
          **SECRETARY_BASE)),
    ('secretary_03.png', 'secretary in a black evening dress with a diamond necklace',
     Look('secretary3', clothes='dress', cloth='#2a0e22', cloth2='#f0d0e0', tie='#d03a4a',
          acc=('diamond_necklace', 'earring_pearl', 'eyeshadow'), prop='glass',
          extra={'pattern': 'sequins', 'shadow_col': '#a04a7a'}, **SECRETARY_BASE)),
]

GANGS = [
    ('gang_01.png', 'yakuza rank 0 (teppoudama): young thug, buzz cut, aloha shirt, gold chain, scowl',
     Look('gang1', face='square', skin=SKIN['tan'], hair='buzz', hair_col='#3a2a1a', eyes='narrow',
          brows='angry', mouth='frown', clothes='open_shirt', cloth='#e0384a', cloth2='#ffe07a',
          acc=('gold_chain', 'bandage', 'scar'), age=24, extra={'pattern': 'floral', 'scar_x': 44})),
    ('gang_02.png', 'yakuza rank 1 (wakagashira): slick hair, sunglasses, white suit over a black shirt',
     Look('gang2', face='long', skin=SKIN['light'], hair='slick', hair_col='#1a1618', eyes='sly',
          brows='angry', mouth='smirk', clothes='dark_suit', cloth='#ecebe6', cloth2='#1a1a20', tie='#c8a040',
          acc=('sunglasses', 'gold_chain'), age=34, extra={'no_tie': True, 'shades_col': '#3a2a4a'})),
    ('gang_03.png', 'yakuza rank 2 (kumichou): grey-haired boss, scar over the eye, black suit with fur, cigar',
     Look('gang3', face='aged', skin=SKIN['ruddy'], hair='grey_slick', hair_col='#b8b8b4', eyes='narrow',
          brows='angry', mouth='frown', clothes='fur_suit', cloth='#1a1a1e', cloth2='#4a1a20', tie='#1a1a1e',
          acc=('scar', 'mustache'), prop='cigar', age=62,
          extra={'scar_x': -40, 'fur': '#e8e2d8'})),
]

DESCRIPTIONS = {
    'timidman': 'timid salaryman', 'kyaba': 'hostess', 'geek': 'otaku', 'model': 'self-styled reader model',
    'illegal': 'immigrant labourer', 'shemale': 'okama', 'ramen': 'ramen shop owner',
    'plainlady': 'very plain girl', 'wife': 'Shirokane housewife', 'jeweler': 'jeweller',
    'drug': 'drug dealer', 'dancer': 'dancer back from abroad', 'realtor': 'shady realtor',
    'no1kyaba': 'Roppongi No.1 hostess', 'bandman': 'struggling band man',
    'president': 'ten-million-a-minute man', 'student': 'self-important student',
    'pachinko': 'pachinko-mad auntie', 'occult': 'occult nut', 'horserace': 'horse-racing addict',
    'idol': 'Akiba underground idol', 'yankee': 'ex-biker gang leader', 'intellectual': 'intellectual yakuza',
    'playboy': 'party-circle guy', 'fashionista': 'Harajuku fashionista', 'painter': 'self-proclaimed genius painter',
    'fan': 'band groupie', 'widow': 'alluring widow', 'reseller': 'ticket-tout uncle',
}


# --- jobs -----------------------------------------------------------------------------------

def customer_portrait(look, expr):
    w, h = PORTRAIT_SIZE
    return cp.portrait(look, expr, w, h)


def job_customer(index, out):
    """All pictures of one customer type: four portraits and the two album photos."""
    area, look = CUSTOMERS[index]
    written = []
    normal = None
    for expr in EXPRESSIONS:
        surf = customer_portrait(look, expr)
        if expr == 'normal':
            normal = surf
        name = 'real_%s_%s.png' % (look.key, expr)
        surf.write_to_png(os.path.join(out, name))
        written.append(name)
    top, bottom = AREA_BG[area]
    pw, ph = PHOTO_SIZE
    photo = cp.photo_frame(pw, ph, rgb(top), rgb(bottom), normal)
    photo.write_to_png(os.path.join(out, 'list_%s.png' % look.key))
    dark = cp.photo_frame(pw, ph, rgb('#6a6670'), rgb('#3a3640'), cp.silhouette(normal), dark=True,
                          mark='?')
    dark.write_to_png(os.path.join(out, 'list_%s_shadow.png' % look.key))
    written += ['list_%s.png' % look.key, 'list_%s_shadow.png' % look.key]
    return written


def job_walkers(index):
    """The two walk frames of one customer type, as raw ARGB bytes."""
    look = CUSTOMERS[index][1]
    w, h = WALKER_SIZE
    frames = []
    for facing, step in (('left', 0), ('right', 1)):
        surf = cp.chibi(look, facing, step, w, h)
        frames.append(('deformed_%s_%s.png' % (look.key, facing), bytes(surf.get_data()), surf.get_stride()))
    return frames


def job_secretary(index, out):
    name, _, look = SECRETARIES[index]
    w, h = SECRETARY_SIZE
    cp.portrait(look, 'normal', w, h, head_scale=1.0, head_y=200).write_to_png(os.path.join(out, name))
    return [name]


def job_gang(index, out):
    name, _, look = GANGS[index]
    w, h = GANG_SIZE
    cp.portrait(look, 'normal', w, h, head_scale=1.08, head_y=225).write_to_png(os.path.join(out, name))
    return [name]


# --- the sprite sheet -----------------------------------------------------------------------

def sheet_layout(count):
    """Frame rectangles (x, y, w, h) in a grid; returns them and the sheet size."""
    fw, fh = WALKER_SIZE
    cols = SHEET_COLUMNS
    rows = (count + cols - 1) // cols
    rects = []
    for i in range(count):
        c, r = i % cols, i // cols
        rects.append((SHEET_PAD + c * (fw + SHEET_PAD), SHEET_PAD + r * (fh + SHEET_PAD), fw, fh))
    size = (SHEET_PAD + cols * (fw + SHEET_PAD), SHEET_PAD + rows * (fh + SHEET_PAD))
    return rects, size


def trimmed_box(data, stride, w, h):
    """The frame's drawn part: the box around its pixels that are not fully
    transparent, one transparent pixel wider on every side (clamped to the
    frame) so a filtered sample at its edge reads the same as untrimmed.
    Returns (x, y, w, h) inside the frame; the whole frame when it is empty."""
    alpha = 3 if sys.byteorder == 'little' else 0     # cairo ARGB32 is native-endian
    rows = [y for y in range(h) if any(data[y * stride + alpha:y * stride + w * 4:4])]
    if not rows:
        return 0, 0, w, h
    cols = [x for x in range(w) if any(data[rows[0] * stride + x * 4 + alpha:(rows[-1] + 1) * stride:stride])]
    x0, x1 = max(0, cols[0] - 1), min(w, cols[-1] + 2)
    y0, y1 = max(0, rows[0] - 1), min(h, rows[-1] + 2)
    return x0, y0, x1 - x0, y1 - y0


def plist_text(names, cells, trims, size):
    """Sprite-sheet property list, format 2, with trimmed frames: each frame
    is the drawn part of its cell, its offset the drawn part's centre from
    the cell's centre (points, y up), its source size the whole frame."""
    fw, fh = WALKER_SIZE
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name, (cx, cy, _, _), (tx, ty, tw, th) in zip(names, cells, trims):
        ox = tx + tw / 2 - fw / 2
        oy = fh / 2 - (ty + th / 2)
        lines += ['        <key>%s</key>' % name, '        <dict>',
                  '            <key>frame</key>',
                  '            <string>{{%d,%d},{%d,%d}}</string>' % (cx + tx, cy + ty, tw, th),
                  '            <key>offset</key>', '            <string>{%g,%g}</string>' % (ox, oy),
                  '            <key>rotated</key>', '            <false/>',
                  '            <key>sourceColorRect</key>',
                  '            <string>{{%d,%d},{%d,%d}}</string>' % (tx, ty, tw, th),
                  '            <key>sourceSize</key>', '            <string>{%d,%d}</string>' % (fw, fh),
                  '        </dict>']
    lines += ['    </dict>', '    <key>metadata</key>', '    <dict>',
              '        <key>format</key>', '        <integer>2</integer>',
              '        <key>realTextureFileName</key>', '        <string>deformed_character.png</string>',
              '        <key>size</key>', '        <string>{%d,%d}</string>' % size,
              '        <key>textureFileName</key>', '        <string>deformed_character.png</string>',
              '    </dict>', '</dict>', '</plist>', '']
    return '\n'.join(lines)


def build_sheet(frame_lists, out):
    import cairo
    frames = [f for fl in frame_lists for f in fl]
    rects, size = sheet_layout(len(frames))
    sheet = cairo.ImageSurface(cairo.FORMAT_ARGB32, *size)
    ctx = cairo.Context(sheet)
    fw, fh = WALKER_SIZE
    trims = []
    for (name, data, stride), (x, y, w, h) in zip(frames, rects):
        src = cairo.ImageSurface.create_for_data(bytearray(data), cairo.FORMAT_ARGB32, fw, fh, stride)
        ctx.set_source_surface(src, x, y)
        ctx.rectangle(x, y, w, h)
        ctx.fill()
        trims.append(trimmed_box(data, stride, fw, fh))
    sheet.write_to_png(os.path.join(out, 'deformed_character.png'))
    with open(os.path.join(out, 'deformed_character.plist'), 'w', encoding='utf-8') as f:
        f.write(plist_text([f[0] for f in frames], rects, trims, size))
    return ['deformed_character.png', 'deformed_character.plist'], size


# --- manifest ---------------------------------------------------------------------------------

def manifest_lines(sheet_size):
    """One line per picture: name, size, group, what it shows."""
    pw, ph = PORTRAIT_SIZE
    lines = []
    for area, look in CUSTOMERS:
        d = DESCRIPTIONS[look.key]
        for expr in EXPRESSIONS:
            lines.append('real_%s_%s.png\t%dx%d\tcharacters\t%s, %s portrait' % (look.key, expr, pw, ph, d, expr))
    for area, look in CUSTOMERS:
        d = DESCRIPTIONS[look.key]
        lines.append('list_%s.png\t%dx%d\talbum\tframed photo of the %s' % ((look.key,) + PHOTO_SIZE + (d,)))
        lines.append('list_%s_shadow.png\t%dx%d\talbum\tframed dark silhouette of the %s (not met yet)'
                     % ((look.key,) + PHOTO_SIZE + (d,)))
    lines.append('deformed_character.png\t%dx%d\tcharacters\tsprite sheet of the 58 town walker frames'
                 ' (with deformed_character.plist)' % sheet_size)
    for area, look in CUSTOMERS:
        d = DESCRIPTIONS[look.key]
        lines.append('deformed_%s_left.png\t%dx%d\tsheet\tchibi %s walking left, left foot forward'
                     % ((look.key,) + WALKER_SIZE + (d,)))
        lines.append('deformed_%s_right.png\t%dx%d\tsheet\tchibi %s walking right, right foot forward'
                     % ((look.key,) + WALKER_SIZE + (d,)))
    for name, desc, _ in SECRETARIES:
        lines.append('%s\t%dx%d\tcharacters\t%s' % ((name,) + SECRETARY_SIZE + (desc,)))
    for name, desc, _ in GANGS:
        lines.append('%s\t%dx%d\tcharacters\t%s' % ((name,) + GANG_SIZE + (desc,)))
    return lines


def check(out, manifest_path):
    """Compare the written files against the manifest; returns a list of problems."""
    from PIL import Image
    problems = []
    with open(manifest_path, encoding='utf-8') as f:
        for line in f:
            if not line.strip():
                continue
            name, size, group, _ = line.rstrip('\n').split('\t')
            if group == 'sheet':
                continue
            path = os.path.join(out, name)
            if not os.path.exists(path):
                problems.append('missing ' + name)
                continue
            with Image.open(path) as im:
                if '%dx%d' % im.size != size:
                    problems.append('%s is %dx%d, manifest says %s' % ((name,) + im.size + (size,)))
    return problems


# --- main -------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--out', required=True, help='output directory')
    ap.add_argument('--only', nargs='*', help='customer keys to draw (for quick previews; no sheet)')
    ap.add_argument('--jobs', type=int, default=max(1, min(4, os.cpu_count() or 1)))
    ap.add_argument('--write-manifest', action='store_true', help='rewrite characters.manifest')
    args = ap.parse_args()
    out = args.out
    os.makedirs(out, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    manifest_path = os.path.join(here, 'characters.manifest')

    keys = [look.key for _, look in CUSTOMERS]
    if args.only:
        unknown = [k for k in args.only if k not in keys]
        if unknown:
            print('characters.py: unknown customer key(s): %s' % ', '.join(unknown), file=sys.stderr)
            return 2
        for k in args.only:
            job_customer(keys.index(k), out)
        return 0

    with ProcessPoolExecutor(max_workers=args.jobs) as pool:
        futs = [pool.submit(job_customer, i, out) for i in range(len(CUSTOMERS))]
        futs += [pool.submit(job_secretary, i, out) for i in range(len(SECRETARIES))]
        futs += [pool.submit(job_gang, i, out) for i in range(len(GANGS))]
        walk = [pool.submit(job_walkers, i) for i in range(len(CUSTOMERS))]
        for f in futs:
            f.result()
        _, sheet_size = build_sheet([f.result() for f in walk], out)

    lines = manifest_lines(sheet_size)
    if args.write_manifest:
        with open(manifest_path, 'w', encoding='utf-8') as f:
            f.write('\n'.join(lines) + '\n')
    # every run verifies what it wrote against the committed manifest
    if not os.path.exists(manifest_path):
        print('characters.py: manifest %s is missing' % manifest_path, file=sys.stderr)
        return 1
    problems = check(out, manifest_path)
    for p in problems:
        print('characters.py: ' + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
