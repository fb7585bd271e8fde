"""The game's nine background-music loops, written as small scores.

Each function returns the rendered (left, right) samples of one seamless
stereo loop.  The names match the files under sound/bgm/.  The office and
town loops, the music a player stays with longest, have two sections (A and
a contrasting B with its own chords, tune and lead) so they run a minute or
more before repeating.  Every mix ends in a gentle high shelf ('air') so that
cymbals and the tops of the instruments are heard, and spreads the band over
the stereo field: bass, kick, snare and lead in the middle, comping and
percussion to the sides.
"""

import synth
from music import Chord, Song, progression, note, melody_beats, crackle

# --- shared accompaniment patterns -----------------------------------------------


def check_melody(song, text, start=0.0):
    """Fail loudly if a melody does not end exactly at the loop point."""
    total = start + melody_beats(text)
    if abs(total - song.beats) > 1e-6:
        raise ValueError('melody is %.2f beats, loop is %d' % (total, song.beats))


def next_root(prog, i, low=31):
    return prog[(i + 1) % len(prog)][2].bass(low)


def walking_bass(song, prog, low=31, vel=0.85, inst=synth.bass):
    """Quarter-note walk: root, chord tones, chromatic approach to the next root."""
    for i, (start, beats, ch) in enumerate(prog):
        root = ch.bass(low)
        target = next_root(prog, i, low)
        steps = int(beats)
        line = [root, root + ch.third(), root + ch.fifth(), root + ch.third()][:steps]
        if steps >= 2:
            line[-1] = target + (1 if song.rnd.random() < 0.5 else -1)
        if steps == 4 and song.rnd.random() < 0.4:
            line[2] = root + 12 if root + 12 < low + 20 else root + ch.fifth()
        for k, m in enumerate(line):
            song.play(inst, m, start + k, 0.95, vel * (1.0 if k == 0 else 0.85), 0.05)


def funk_bass(song, prog, low=31, vel=0.9, inst=synth.bass):
    """Laid-back syncopated line: root, octave pop, fifth, approach note."""
    for i, (start, beats, ch) in enumerate(prog):
        root = ch.bass(low)
        target = next_root(prog, i, low)
        if beats >= 4:
            pat = [(0, root, 1.25, 1.0), (1.5, root, 0.4, 0.6), (2.0, root + ch.fifth(), 0.7, 0.8),
                   (2.75, root + 12, 0.25, 0.55), (3.5, target - 1 if target > root else target + 1, 0.45, 0.7)]
        else:
            pat = [(0, root, 1.0, 1.0), (1.5, root + ch.fifth(), 0.45, 0.7)]
        for off, m, d, v in pat:
            song.play(inst, m, start + off, d, vel * v, 0.05)


def arpeggio(song, prog, inst, low=45, vel=0.5, send=0.35, pattern=(0, 1, 2, 3, 4, 3, 2, 1), step=0.5, hold=1.5,
             width=0.0, **kw):
    """Broken chords: bass root then chord tones upwards, one note per step,
    low notes to the left and high ones to the right over width."""
    for start, beats, ch in prog:
        root = ch.bass(low)
        tones = [root] + [t for t in ch.tones(root + 5, root + 28) if t != root + 12][:5]
        tones.insert(2, root + 12)
        n = int(beats / step)
        for k in range(n):
            idx = pattern[k % len(pattern)] % len(tones)
            pan = width * (idx / max(1, len(tones) - 1) - 0.5)
            song.play(inst, tones[idx], start + k * step, hold, vel * (1.0 if k == 0 else 0.8), send, pan, **kw)


def sustained(song, prog, inst, low=55, vel=0.3, send=0.5, rootless=False, width=0.8, **kw):
    """Hold each chord for its full length (pads, strings), fanned over width."""
    for start, beats, ch in prog:
        song.chord(inst, ch.voicing(low, rootless), start, beats, vel, send, width=width, **kw)


def bars(first, count):
    """Bar numbers of one section."""
    return range(first, first + count)


# --- the office ------------------------------------------------------------------

def office_000():
    """Shabby office: lo-fi jazz-funk, dusty Rhodes, boom-bap, vinyl crackle.
    A: vibes over the Rhodes; B: a jazz guitar takes the tune over new chords."""
    s = Song(bpm=84, bars=24, swing16=0.08, swing8=0.1, seed=10)
    prog = progression('Cmaj9 | Am9 | Dm9 | G13 | Em7 A7 | Dm9 | Fmaj9 | E7 | Am9 D9 | Dm9 | Fm9 Bb13 | Dm9 G13 | '
                       'Fmaj9 | Em7 | Am9 | Gm9 C13 | Fmaj9 | E7#9 | Am9 | D9 | Bbmaj9 | Am9 | Dm9 | G13')
    for start, beats, ch in prog:
        v = ch.voicing(52)
        if beats >= 4:
            s.chord(synth.epiano, v, start, 1.4, 0.32, 0.3, spread=0.02, pan=-0.25, width=0.5)
            s.chord(synth.epiano, v, start + 1.75, 0.5, 0.2, 0.3, pan=-0.25, width=0.5)
            s.chord(synth.epiano, v, start + 2.5, 1.3, 0.26, 0.3, spread=0.015, pan=-0.25, width=0.5)
        else:
            s.chord(synth.epiano, v, start, 1.2, 0.3, 0.3, spread=0.02, pan=-0.25, width=0.5)
            s.chord(synth.epiano, v, start + 1.5, 0.4, 0.18, 0.3, pan=-0.25, width=0.5)
    funk_bass(s, prog, low=33, vel=0.75)
    s.drums({
        'softkick': ('9......5..7.....9.........6.....', 0.95, 0.0),
        'rim':      ('....9.......9.......9.......9..5', 0.45, 0.15),
        'hat':      ('7.4.7.4.7.4.7.457.4.7.4.7.4.7.4.', 0.42, 0.05),
        'shaker':   ('..3...3...3...3.', 0.3, 0.0),
    }, bars(0, 12))
    s.drums({
        'softkick': ('9......5..7.....9.....5...6.....', 0.95, 0.0),
        'snare':    ('....7.......7.......7.......7..4', 0.3, 0.15),
        'hat':      ('7.4.7.4.7.4.7.4.7.4.7.4.7.4.7.45', 0.32, 0.05),
        'openhat':  ('..............4...............4.', 0.2, 0.05),
        'shaker':   ('5353535353535353', 0.22, 0.0),
    }, bars(12, 12))
    tune_a = ('r:1 E5:.5 G5:.5 B5:1 A5:.5 G5:.5 | E5:1.5 C5:.5 r:1 B4:.5 C5:.5 | '
              'D5:.5 F5:.5 A5:1 G5:.5 F5:.5 E5:1 | D5:2 r:1 B4:.5 D5:.5 | '
              'E5:.5 G5:.5 B5:1 A5:.5 G5:.5 E5:1 | F5:1.5 E5:.5 D5:1 C5:1 | '
              'r:.5 A4:.5 C5:.5 E5:.5 G5:1.5 E5:.5 | G#5:1 F5:.5 E5:.5 D5:2 | '
              'C5:1 E5:.5 G5:.5 F#5:1 A5:1 | F5:3 r:1 | '
              'Ab5:1 G5:.5 F5:.5 D5:1 Ab4:1 | A4:.5 C5:.5 D5:.5 F5:.5 E5:1 D5:1').replace('|', '')
    tune_b = ('A5:1 G5:.5 E5:.5 C5:1 r:1 | B4:.5 D5:.5 G5:1 F#5:.5 E5:.5 D5:1 | E5:1.5 C5:.5 B4:1 A4:1 | '
              'Bb4:.5 D5:.5 F5:1 E5:.5 D5:.5 C5:1 | r:.5 C5:.5 E5:.5 G5:.5 A5:2 | G#5:1 G5:.5 E5:.5 D5:1 B4:1 | '
              'C5:1 E5:.5 G5:.5 B5:1.5 A5:.5 | F#5:1 E5:.5 D5:.5 C5:2 | D5:.5 F5:.5 A5:1 C6:1 A5:1 | '
              'G5:1.5 E5:.5 C5:2 | F5:.5 E5:.5 D5:.5 C5:.5 A4:1 C5:1 | D5:2 r:1 B4:.5 D5:.5').replace('|', '')
    check_melody(s, tune_a + ' ' + tune_b)
    s.melody(synth.vibes, tune_a, vel=0.33, send=0.35, pan=0.2)
    s.melody(synth.pluck, tune_b, start=48, vel=0.42, send=0.35, pan=0.15, bright=0.7)
    s.add_raw(crackle(s.length, rate=9.0, level=0.06), 1.0, pan=0.1)
    return s.render(wet_level=0.45, air_db=8.0, air_hz=2000.0, low_db=-6.0)


def office_001():
    """Tower office: polished bossa nova, nylon guitar, vibes and soft strings.
    A: vibes carry the tune; B: a flute answers over the subdominant side."""
    s = Song(bpm=120, bars=32, seed=11, human_ms=3.0)
    prog = progression('Fmaj9 | Dm9 | Gm9 | C13 | Am7 | D7b9 | Gm9 | C9 | Bbmaj9 | Bbm6 | Am7 | Abdim7 | '
                       'Gm9 | C13 | Fmaj9 | Gm9 C9 | '
                       'Bbmaj7 | Bbm6 | Am7 | D7b9 | Gm9 | C13 | Fmaj9 | D7b9 | Gm9 | Bbm6 | Am7 | D7b9 | '
                       'Gm9 | C13 | Fmaj9 | C9')
    for i, (start, beats, ch) in enumerate(prog):
        v = ch.voicing(55)
        hits = (0, 1.5, 3.0) if (start // 4) % 2 == 0 else (1.0, 2.5)
        if beats < 4:
            hits = (0, 1.5) if start % 4 == 0 else (0.5,)
        for h in hits:
            s.chord(synth.pluck, v, start + h, 0.6, 0.3, 0.3, spread=0.012, pan=-0.35, width=0.3)
        root = ch.bass(29)
        fifth = root + ch.fifth() - (12 if root + ch.fifth() > 43 else 0)
        if beats >= 4:
            for off, m, d in ((0, root, 1.4), (1.5, fifth, 0.45), (2, fifth, 1.4), (3.5, root, 0.45)):
                s.play(synth.bass, m, start + off, d, 0.75, 0.05)
        else:
            s.play(synth.bass, root, start, 1.4, 0.75, 0.05)
            s.play(synth.bass, fifth, start + 1.5, 0.45, 0.65, 0.05)
    sustained(s, prog, synth.strings, low=60, vel=0.16, send=0.5, rootless=True, width=1.2)
    s.drums({
        'rim':     ('9..9..9...9..9..9..9...9..9.....', 0.35, 0.2),
        'shaker':  ('7373737373737373', 0.22, 0.05),
        'softkick': ('7.....5.7.....5.', 0.6, 0.0),
    }, bars(0, 16))
    s.drums({
        'rim':     ('9..9..9...9..9..9..9...9..9.....', 0.3, 0.2),
        'shaker':  ('7373737373737373', 0.22, 0.05),
        'hat':     ('..5...5...5...5.', 0.25, 0.05),
        'softkick': ('7.....5.7.....5.', 0.6, 0.0),
    }, bars(16, 16))
    tune_a = ('A5:1.5 G5:.5 E5:1 C5:1  D5:1.5 E5:.5 F5:1 A5:1  Bb5:1.5 A5:.5 F5:1 D5:1  E5:3 r:1 '
              'G5:1.5 E5:.5 C5:1 A4:1  F#5:1.5 Eb5:.5 C5:1 A4:1  Bb4:1 D5:1 F5:1 A5:1  G5:3 r:1 '
              'F5:1.5 D5:.5 A5:1 C6:1  Db6:1.5 Bb5:.5 G5:1 F5:1  E5:1.5 C5:.5 A4:1 G4:1  Ab4:1 B4:1 D5:1 F5:1 '
              'A5:1.5 G5:.5 F5:1 D5:1  E5:1 D5:1 Bb4:1 G4:1  A4:4  r:2 G4:.5 A4:.5 C5:1')
    tune_b = ('D5:1.5 F5:.5 A5:2  G5:1.5 F5:.5 Db5:2  C5:1 E5:1 G5:1 A5:1  F#5:3 r:1 '
              'A5:1.5 Bb5:.5 A5:1 F5:1  E5:1.5 D5:.5 C5:1 Bb4:1  A4:1 C5:1 E5:1 G5:1  F#5:1.5 Eb5:.5 D5:2 '
              'Bb5:1.5 A5:.5 G5:1 D5:1  Db5:1.5 F5:.5 G5:2  E5:1.5 G5:.5 C6:1 A5:1  F#5:1 A5:1 C6:1 Eb6:1 '
              'D6:1.5 Bb5:.5 A5:1 F5:1  E5:1 G5:1 Bb5:1 A5:1  A5:4  r:2 G5:.5 F5:.5 E5:1')
    check_melody(s, tune_a + ' ' + tune_b)
    s.melody(synth.vibes, tune_a, vel=0.38, send=0.4, pan=0.3)
    s.melody(synth.lead, tune_b, start=64, vel=0.3, send=0.4, pan=0.2, legato=0.92)
    s.melody(synth.vibes, tune_b, start=64, vel=0.12, send=0.5, pan=0.45, transpose=-12)
    return s.render(wet_level=0.55, air_db=5.0, air_hz=2500.0, low_db=-4.0)


# --- the story -------------------------------------------------------------------

def story_op():
    """Opening: dark and tense; pedal pulse, taiko, ticking, a cold piano motif."""
    s = Song(bpm=66, bars=8, seed=12, human_ms=2.0, reverb_size=1.3, reverb_decay=0.86)
    prog = progression('Dm | Dm | Bb | Bb | Gm | Eb | Dm | A7b9')
    for start, beats, ch in prog:
        pedal = note('D2') if ch.symbol != 'A7b9' else note('A1')
        s.play(synth.strings, pedal, start, beats, 0.45, 0.3, -0.3)
        s.play(synth.strings, pedal + 7, start, beats, 0.3, 0.3, 0.3)
        s.chord(synth.pad, ch.voicing(57), start, beats, 0.14, 0.6, width=1.2, cutoff=1600.0, attack=1.0)
        for k in range(8):
            s.play(synth.synth_bass, pedal + 12, start + k * 0.5, 0.3, 0.32 if k % 2 else 0.42, 0.1, bright=700.0)
    s.drums({
        'taiko':    ('9.........7.....9.........6...6.', 0.9, 0.5),
        'rim':      ('..3...3...3...3.', 0.25, 0.4),
        'softkick': ('9..6............', 0.5, 0.1),
    })
    s.hit('crash', 0, 0.18, 0.8)
    for k, b in enumerate((31.0, 31.25, 31.5, 31.75)):
        s.hit('tom', b, 0.4 + 0.1 * k, 0.4)
    tune = ('r:4  D5:1 F5:1 E5:1.5 A4:.5  D5:1 F5:1 Bb5:2  A5:4 '
            'G5:1 Bb5:1 A5:1.5 D5:.5  G5:1 Bb5:1 Eb6:2  D6:2 F5:2  E5:2 C#5:2')
    check_melody(s, tune)
    s.melody(synth.piano, tune, vel=0.42, send=0.6, pan=0.15, bright=True)
    s.melody(synth.strings, tune, vel=0.2, send=0.6, transpose=-12, pan=-0.25)
    return s.render(wet_level=0.7, air_db=8.0, air_hz=2000.0, low_db=-5.0)


def story():
    """Story chapters: melancholic piano over quiet strings."""
    s = Song(bpm=72, bars=8, seed=13, human_ms=4.0, reverb_size=1.2, reverb_decay=0.84)
    prog = progression('Am | Fmaj7 | C | G | Am | Dm7 | Fmaj7 Esus4 | E7')
    arpeggio(s, prog, synth.piano, low=40, vel=0.34, send=0.45, hold=1.2, width=0.8, bright=True)
    sustained(s, prog, synth.strings, low=57, vel=0.14, send=0.6, width=1.2)
    tune = ('E5:1.5 D5:.5 C5:1 B4:1  A4:1.5 C5:.5 E5:2  G5:1.5 F5:.5 E5:1 D5:1  D5:3 r:1 '
            'C5:1.5 B4:.5 A4:1 E5:1  F5:1.5 E5:.5 D5:1 C5:1  C5:2 B4:1 A4:1  G#4:3 r:1')
    check_melody(s, tune)
    s.melody(synth.piano, tune, vel=0.5, send=0.45, pan=0.1, bright=True)
    s.melody(synth.bell, tune, vel=0.14, send=0.6, transpose=12, pan=0.4)
    return s.render(wet_level=0.6, air_db=10.0, air_hz=2000.0, low_db=-6.0)


def story_ed():
    """Ending: bittersweet resolution, piano and bells with warm strings."""
    s = Song(bpm=80, bars=12, seed=14, human_ms=4.0, reverb_size=1.2, reverb_decay=0.85)
    prog = progression('Fmaj7 | G | Em7 | Am7 | Dm7 | G | Csus4 C | Am7 | Fmaj7 | Fm6 | C | G7sus G7')
    arpeggio(s, prog, synth.piano, low=41, vel=0.3, send=0.45, pattern=(0, 1, 2, 3, 4, 5, 4, 2), hold=1.4,
             width=0.8)
    sustained(s, prog, synth.strings, low=55, vel=0.15, send=0.6, width=1.2)
    for start, beats, ch in prog:
        s.play(synth.strings, ch.bass(36), start, beats, 0.25, 0.3, -0.2)
    tune = ('A5:1.5 G5:.5 E5:1 C5:1  D5:1.5 E5:.5 G5:2  B5:1.5 A5:.5 G5:1 E5:1  A5:1.5 G5:.5 E5:2 '
            'F5:1.5 E5:.5 D5:1 A4:1  B4:1 D5:1 G5:2  F5:2 E5:2  C5:1 E5:1 A5:2 '
            'A5:1.5 G5:.5 F5:1 E5:1  Ab5:2 F5:1 D5:1  E5:1.5 D5:.5 C5:2  D5:2 B4:1 G4:1')
    check_melody(s, tune)
    s.melody(synth.piano, tune, vel=0.42, send=0.45, pan=0.1)
    s.melody(synth.bell, tune, vel=0.12, send=0.6, transpose=12, pan=0.45)
    return s.render(wet_level=0.6, air_db=7.0, air_hz=2200.0, low_db=-3.0)


# --- collection ------------------------------------------------------------------

def threat():
    """Collection / threatening: driving phrygian rock with brass stabs."""
    s = Song(bpm=144, bars=16, seed=15, human_ms=2.0)
    roots = ['E', 'E', 'C', 'D', 'E', 'E', 'F', 'B']
    riff = (0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 12, 0, 3, 0, 1, 0)
    for bar in range(16):
        r = Chord(roots[bar % 8]).bass(31)
        for k, off in enumerate(riff):
            s.play(synth.synth_bass, r + off, bar * 4 + k * 0.25, 0.2, 0.5 if k % 4 == 0 else 0.38, 0.02,
                   bright=1800.0)
        stab = [r + 12, r + 19, r + 24]
        for off in (1.5, 3.5) if bar % 2 == 0 else (0.5, 1.5, 3.0):
            s.chord(synth.brass, stab, bar * 4 + off, 0.3, 0.22, 0.15, width=0.8)
        s.play(synth.strings, note('E5') if bar % 4 < 2 else note('F5'), bar * 4, 4, 0.14, 0.4, 0.45)
        s.play(synth.strings, note('B4'), bar * 4, 4, 0.1, 0.4, -0.45)
    s.drums({
        'kick':    ('9...9...9...9.7.9...9...9..79.7.', 0.85, 0.0),
        'snare':   ('....9.......9.......9.......9.6.', 0.6, 0.2),
        'hat':     ('7575757575757575', 0.28, 0.0),
    })
    for b in (0, 32):
        s.hit('crash', b, 0.4, 0.3)
    for k in range(8):
        s.hit('tom', 30 + k * 0.25, 0.35 + 0.05 * k, 0.2)
        s.hit('tom', 62 + k * 0.25, 0.35 + 0.05 * k, 0.2)
    motif = ('E4:.5 r:.25 E4:.25 G4:.5 F4:.5 E4:1 r:1  '
             'B4:.5 r:.25 B4:.25 C5:.5 B4:.5 A4:.5 G4:.5 F4:1 ')
    tune = 'r:32 ' + motif * 4
    check_melody(s, tune)
    s.melody(synth.brass, tune, vel=0.5, send=0.25, pan=-0.15)
    s.melody(synth.brass, tune, vel=0.3, send=0.25, transpose=12, pan=0.2)
    return s.render(wet_level=0.35, air_db=2.0, air_hz=3000.0, low_db=-3.0)


# --- the town ----------------------------------------------------------------------

def town_000():
    """Streets by day: bright funk-pop with guitar chops and a flute-like lead.
    A: the flute sings; B: a horn line over the subdominant, the drums open up."""
    s = Song(bpm=112, bars=32, seed=16, swing16=0.04, human_ms=3.0)
    prog = progression('Gmaj7 | Em7 | Am7 | D7 | Gmaj7 | Em7 | Cmaj7 | D7sus D7 | '
                       'Cmaj7 | Bm7 | Am7 | D9 | Gmaj7 | E7 | Am7 D7 | G6 D7 | '
                       'Cmaj7 | D7 | Bm7 | Em7 | Am7 | D7 | Gmaj7 | G7 | '
                       'Cmaj7 | D7 | Bm7 E7 | Am7 | Cmaj7 | D7 | Em7 A7 | Am7 D7')
    for start, beats, ch in prog:
        v = ch.voicing(59)
        for k in range(int(beats * 2)):
            if k % 2 == 1:
                s.chord(synth.pluck, v, start + k * 0.5, 0.12, 0.28, 0.15, spread=0.01, pan=-0.45, width=0.2,
                        bright=0.8)
        s.chord(synth.organ, ch.voicing(52), start, beats * 0.95, 0.07, 0.2, pan=0.4, width=0.3)
    funk_bass(s, prog, low=31, vel=0.85)
    s.drums({
        'kick':  ('9.....7...9.....9.....7.9.....7.', 0.7, 0.0),
        'snare': ('....9.......9.......9.......9..5', 0.45, 0.12),
        'hat':   ('7363736373637363', 0.3, 0.0),
        'openhat': ('..............5.', 0.2, 0.05),
    }, bars(0, 16))
    s.drums({
        'kick':  ('9.....7...9...7.9.....7.9.7...7.', 0.7, 0.0),
        'snare': ('....9.......9.......9.......9.55', 0.45, 0.12),
        'clap':  ('....5.......5.......5.......5...', 0.25, 0.3),
        'hat':   ('7373737373737373', 0.25, 0.0),
        'shaker': ('3535353535353535', 0.15, 0.0),
        'openhat': ('......5.......5.', 0.2, 0.05),
    }, bars(16, 16))
    tune_a = ('B4:.5 D5:.5 G5:.5 F#5:.5 D5:1 B4:1  r:.5 E5:.5 G5:.5 B5:.5 A5:1 G5:1 '
              'E5:.5 G5:.5 A5:1 C6:.5 A5:.5 G5:1  F#5:1.5 E5:.5 D5:1 r:1 '
              'B4:.5 D5:.5 G5:.5 F#5:.5 D5:1 B4:1  r:.5 G5:.5 B5:.5 D6:.5 B5:1 G5:1 '
              'E5:.5 G5:.5 B5:1 A5:.5 G5:.5 E5:1  G5:2 F#5:1 r:1 '
              'E5:1 G5:.5 E5:.5 C5:1 E5:1  D5:1 F#5:.5 D5:.5 B4:1 D5:1 '
              'C5:.5 E5:.5 A5:1 G5:.5 E5:.5 C5:1  E5:1.5 F#5:.5 A5:2 '
              'B5:1 A5:.5 G5:.5 F#5:1 D5:1  G#5:1 B5:.5 G#5:.5 E5:1 D5:1 '
              'C5:1 E5:1 F#5:1 A5:1  G5:2 r:2')
    tune_b = ('E5:.5 G5:.5 B5:1 G5:.5 E5:.5 C5:1  D5:.5 F#5:.5 A5:1 C6:1 A5:1 '
              'B5:1.5 A5:.5 F#5:1 D5:1  E5:2 r:2 '
              'C5:.5 E5:.5 A5:1 G5:.5 E5:.5 C5:1  F#5:1 A5:.5 F#5:.5 D5:1 C5:1 '
              'B4:1 D5:1 F#5:1 G5:1  F5:2 r:1 D5:1 '
              'E5:1 G5:.5 E5:.5 B5:1 G5:1  A5:1.5 F#5:.5 D5:1 A4:1 '
              'B4:.5 D5:.5 F#5:1 G#5:1 B5:1  C6:2 A5:1 r:1 '
              'G5:.5 E5:.5 C5:.5 E5:.5 G5:1 B5:1  A5:1 F#5:1 D5:1 C5:1 '
              'B4:1 E5:1 C#5:1 E5:1  A5:1 G5:1 F#5:1 r:1')
    check_melody(s, tune_a + ' ' + tune_b)
    s.melody(synth.lead, tune_a, vel=0.32, send=0.25, legato=0.9, pan=0.1)
    s.melody(synth.brass, tune_b, start=64, vel=0.36, send=0.25, legato=0.85, pan=0.15)
    s.melody(synth.brass, tune_b, start=64, vel=0.18, send=0.3, legato=0.85, pan=-0.3, transpose=-12)
    return s.render(wet_level=0.4, air_db=4.0, air_hz=2500.0, low_db=-4.0)


def town_001():
    """Neon night: synthwave pulse bass, acid arpeggio, big gated snare.
    A: the arpeggio alone, then a square lead; B: new chords, a saw lead, toms."""
    s = Song(bpm=104, bars=32, seed=17, human_ms=1.0, reverb_size=1.4, reverb_decay=0.84)
    prog = progression('Am | F | C | G | Am | F | Dm | E | Am | F | C | G | Am | F | Dm | E | '
                       'F | G | Em | Am | F | G | C | E | Dm | Am | F | C | Dm | E | F | E')
    for i, (start, beats, ch) in enumerate(prog):
        root = ch.bass(33)
        for k in range(8):
            s.play(synth.synth_bass, root + (12 if k % 2 else 0), start + k * 0.5, 0.35, 0.42, 0.02,
                   bright=1200.0)
        tones = ch.tones(root + 24, root + 40)
        side = -0.5 if (i // 4) % 2 == 0 else 0.5   # the arpeggio moves across every four bars
        for k in range(16):
            m = tones[(k * 2 + (k // 4)) % len(tones)]
            s.play(synth.synth_bass, m, start + k * 0.25, 0.12, 0.12 if k % 4 else 0.17, 0.5,
                   side * (1.0 if k % 2 else 0.6), bright=3200.0)
        s.chord(synth.pad, ch.voicing(57, False), start, beats, 0.12, 0.6, width=1.4, cutoff=2600.0)
    s.drums({
        'kick':    ('9...9...9...9...', 0.8, 0.0),
        'clap':    ('....9.......9...', 0.5, 0.7),
        'snare':   ('....7.......7...', 0.35, 0.6),
        'openhat': ('..5...5...5...5.', 0.28, 0.1),
        'hat':     ('3.3.3.3.3.3.3.33', 0.22, 0.0),
    }, bars(0, 16))
    s.drums({
        'kick':    ('9...9...9...9...', 0.8, 0.0),
        'clap':    ('....9.......9...', 0.5, 0.7),
        'snare':   ('....7.......7..5', 0.35, 0.6),
        'openhat': ('..5...5...5...5.', 0.28, 0.1),
        'hat':     ('5353535353535353', 0.22, 0.0),
    }, bars(16, 16))
    for bar in (23, 31):
        for k in range(4):
            s.hit('tom', bar * 4 + 3 + k * 0.25, 0.35 + 0.08 * k, 0.3, -0.5 + k * 0.33)
    s.hit('crash', 64, 0.3, 0.5)
    tune_a = ('r:32 E5:1.5 D5:.5 C5:1 E5:1  A5:2 G5:1 F5:1  E5:1.5 D5:.5 C5:1 G4:1  B4:2 D5:2 '
              'E5:1.5 D5:.5 C5:1 E5:1  A5:2 C6:1 A5:1  F5:1.5 E5:.5 D5:1 A5:1  G#5:3 r:1')
    tune_b = ('A5:1.5 G5:.5 F5:1 C5:1  D5:1.5 B4:.5 G4:1 B4:1  E5:1 G5:1 B5:2  A5:3 r:1 '
              'C6:1.5 A5:.5 F5:1 A5:1  B5:1.5 G5:.5 D5:1 G5:1  E5:1 G5:1 C6:1 G5:1  G#5:3 r:1 '
              'F5:1.5 E5:.5 D5:1 A4:1  C5:1.5 E5:.5 A5:2  A5:1 C6:1 A5:1 F5:1  G5:2 E5:2 '
              'D5:1 F5:1 A5:1 D6:1  B5:2 G#5:2  A5:1.5 G5:.5 F5:1 E5:1  E5:2 r:2')
    check_melody(s, tune_a + ' ' + tune_b)
    s.melody(synth.lead, tune_a, vel=0.3, send=0.45, shape='square', cutoff=3400.0)
    s.melody(synth.lead, tune_b, start=64, vel=0.28, send=0.45, shape='saw', cutoff=3800.0, pan=0.1)
    return s.render(wet_level=0.5, air_db=4.0, air_hz=3000.0, low_db=-3.0)


def town_002():
    """Upscale district: swinging piano trio, ride cymbal, walking bass.
    A: the piano's tune; B: vibes join for a chorus over the relative major."""
    s = Song(bpm=108, bars=24, seed=18, swing8=0.16, human_ms=4.0)
    prog = progression('Bbmaj9 | G7b9 | Cm9 | F13 | Dm7 G7 | Cm7 F7 | Ebmaj9 | Ab13 | '
                       'Dm7 G7b9 | Cm9 | Ebm6 | Cm7 F13 | '
                       'Ebmaj9 | Ab13 | Dm7 G7 | Cm9 | Fm9 | Bb13 | Ebmaj9 | C7b9 | '
                       'Fm9 | Bb13 | Dm7b5 G7b9 | Cm7 F13')
    walking_bass(s, prog, low=34, vel=0.8)
    for start, beats, ch in prog:
        v = ch.voicing(53)
        if beats >= 4:
            s.chord(synth.piano, v, start, 0.8, 0.22, 0.25, pan=-0.2, width=0.5)
            s.chord(synth.piano, v, start + 1.5, 0.45, 0.17, 0.25, pan=-0.2, width=0.5)
        else:
            s.chord(synth.piano, v, start + 0.5 if start % 4 == 0 else start, 1.0, 0.2, 0.25, pan=-0.2,
                    width=0.5)
    s.drums({
        'ride':  ('7...5.3.7...5.3.', 0.38, 0.1),
        'hat':   ('....5.......5...', 0.25, 0.0),
        'brush': ('....4.......4...', 0.3, 0.1),
        'softkick': ('5...............', 0.35, 0.0),
    })
    tune_a = ('D5:1 F5:.5 A5:.5 C6:1 A5:1  B5:1 Ab5:.5 F5:.5 D5:1 B4:1 '
              'C5:.5 D5:.5 Eb5:.5 G5:.5 Bb5:1 G5:1  A5:1.5 G5:.5 F5:1 r:1 '
              'A5:.5 F5:.5 D5:.5 C5:.5 B4:1 F5:1  Eb5:1 G5:.5 Bb5:.5 A5:1 F5:1 '
              'G5:1.5 F5:.5 D5:1 Bb4:1  C5:1 Eb5:.5 Gb5:.5 F5:2 '
              'D5:.5 F5:.5 A5:.5 C6:.5 B5:1 Ab5:1  G5:2 Eb5:1 D5:1 '
              'Gb5:1.5 F5:.5 Eb5:1 C5:1  D5:2 A4:1 C5:1')
    tune_b = ('G5:1 Bb5:.5 D6:.5 F6:1 D6:1  C6:1 Bb5:.5 Gb5:.5 F5:1 Eb5:1 '
              'F5:.5 A5:.5 C6:1 B5:1 G5:1  Eb5:1.5 D5:.5 C5:2 '
              'Ab5:1 G5:.5 F5:.5 Eb5:1 C5:1  D5:1 F5:.5 Ab5:.5 G5:2 '
              'Bb5:1.5 G5:.5 F5:1 D5:1  E5:1 Db5:1 Bb4:1 G4:1 '
              'Ab4:.5 C5:.5 Eb5:.5 G5:.5 Ab5:2  G5:1.5 F5:.5 D5:2 '
              'F5:1 Ab5:1 B5:1 Ab5:1  G5:2 Eb5:1 C5:1')
    check_melody(s, tune_a + ' ' + tune_b)
    s.melody(synth.piano, tune_a, vel=0.45, send=0.3, legato=0.9, pan=0.15)
    s.melody(synth.vibes, tune_b, start=48, vel=0.4, send=0.35, legato=0.9, pan=0.3)
    s.melody(synth.piano, tune_b, start=48, vel=0.2, send=0.3, legato=0.9, pan=-0.1, transpose=-12)
    return s.render(wet_level=0.45, air_db=5.0, air_hz=2500.0, low_db=-4.0)


TRACKS = {
    'office_000': office_000,
    'office_001': office_001,
    'story_op': story_op,
    'story': story,
    'story_ed': story_ed,
    'threat': threat,
    'town_000': town_000,
    'town_001': town_001,
    'town_002': town_002,
}
