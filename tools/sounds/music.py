"""Composition helpers: note names, chord symbols, a song timeline with swing.

A Song owns a looping Mix; everything is placed in beats, so each track reads
like a small score (see tracks.py).
"""

import math
import random

import synth

# --- pitch names -------------------------------------------------------------

_PC = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def note(name):
    """MIDI number of a name such as 'C4', 'F#3' or 'Bb2' (C4 = 60)."""
    letter = name[0].upper()
    if letter not in _PC:
        raise ValueError('bad note name: %r' % name)
    i = 1
    pc = _PC[letter]
    while i < len(name) and name[i] in '#b':
        pc += 1 if name[i] == '#' else -1
        i += 1
    return pc + 12 * (int(name[i:]) + 1)


# Chord qualities as intervals above the root.
QUALITIES = {
    '': (0, 4, 7), 'm': (0, 3, 7), '6': (0, 4, 7, 9), 'm6': (0, 3, 7, 9),
    'maj7': (0, 4, 7, 11), 'm7': (0, 3, 7, 10), '7': (0, 4, 7, 10),
    'maj9': (0, 4, 7, 11, 14), 'm9': (0, 3, 7, 10, 14), '9': (0, 4, 7, 10, 14),
    '13': (0, 4, 10, 14, 21), '7b9': (0, 4, 7, 10, 13), '7#9': (0, 4, 10, 15),
    'm7b5': (0, 3, 6, 10), 'dim7': (0, 3, 6, 9), 'sus4': (0, 5, 7),
    '7sus': (0, 5, 7, 10), 'add9': (0, 4, 7, 14), '5': (0, 7),
}


class Chord:
    """A parsed chord symbol: root pitch class and intervals."""

    def __init__(self, symbol):
        i = 1
        pc = _PC[symbol[0]]
        while i < len(symbol) and symbol[i] in '#b' and symbol[i:] not in QUALITIES:
            pc += 1 if symbol[i] == '#' else -1
            i += 1
        quality = symbol[i:]
        if quality not in QUALITIES:
            raise ValueError('unknown chord quality in %r' % symbol)
        self.symbol = symbol
        self.root = pc % 12
        self.intervals = QUALITIES[quality]

    def bass(self, low=31, offset=0):
        """Root (or root + offset semitones) placed in [low, low + 12)."""
        pc = (self.root + offset) % 12
        return low + (pc - low) % 12

    def fifth(self):
        """Interval of the chord's fifth (6 for diminished shapes)."""
        return 6 if 6 in self.intervals and 7 not in self.intervals else 7

    def third(self):
        return 3 if 3 in self.intervals else (5 if 5 in self.intervals and 4 not in self.intervals else 4)

    def voicing(self, low=53, rootless=True):
        """Close voicing with every tone in [low, low + 12), sorted."""
        ivs = self.intervals
        if rootless and len(ivs) >= 4:
            ivs = ivs[1:]
        out = sorted({low + ((self.root + iv) - low) % 12 for iv in ivs})
        return out

    def tones(self, low, high):
        """All chord tones between low and high (inclusive)."""
        pcs = {(self.root + iv) % 12 for iv in self.intervals}
        return [m for m in range(low, high + 1) if m % 12 in pcs]


# --- the song timeline ---------------------------------------------------------

# Where each drum sits in the stereo picture (the rest in the centre).
DRUM_PANS = {'hat': 0.35, 'openhat': 0.35, 'shaker': -0.4, 'ride': 0.3, 'rim': -0.2, 'brush': 0.15,
             'tom': -0.3, 'crash': -0.25, 'clap': 0.05}


class Song:
    """A looping piece in 4/4: beats to seconds with swing and a little human feel."""

    def __init__(self, bpm, bars, swing8=0.0, swing16=0.0, seed=1, human_ms=5.0,
                 reverb_size=1.0, reverb_decay=0.82):
        self.beat_s = 60.0 / bpm
        self.bars = bars
        self.beats = bars * 4
        self.length = self.beats * self.beat_s
        self.swing8 = swing8
        self.swing16 = swing16
        self.human = human_ms / 1000.0
        self.rnd = random.Random(seed)
        self.mix = synth.Mix(self.length, True, reverb_size, reverb_decay, stereo=True)

    # timing --------------------------------------------------------------
    def seconds(self, beat, human=True):
        """Time of a beat position, swung, with optional jitter."""
        whole = math.floor(beat + 1e-9)
        f = beat - whole
        if self.swing8 and abs(f - 0.5) < 1e-6:
            f += self.swing8
        elif self.swing16 and (abs(f - 0.25) < 1e-6 or abs(f - 0.75) < 1e-6):
            f += self.swing16
        t = (whole + f) * self.beat_s
        if human and self.human:
            t += self.rnd.uniform(-self.human, self.human)
        return t % self.length

    def dur(self, beats):
        """Beats to seconds, rounded to the millisecond so notes cache well."""
        return round(beats * self.beat_s, 3)

    # placing sound ---------------------------------------------------------
    def play(self, inst, midi, beat, beats, vel=0.8, send=0.2, pan=0.0, **kw):
        """One note of an instrument, placed at pan (-1 left .. +1 right)."""
        samples = inst(midi, self.dur(beats), **kw)
        g = vel * self.rnd.uniform(0.92, 1.06)
        self.mix.add(samples, self.seconds(beat), g, send, pan)

    def chord(self, inst, midis, beat, beats, vel=0.6, send=0.25, spread=0.0, pan=0.0, width=0.0, **kw):
        """Several notes at once, optionally strummed by spread beats and
        fanned out over width around pan (low notes left, high notes right)."""
        count = len(midis)
        for k, m in enumerate(midis):
            p = pan + (width * (k / (count - 1) - 0.5) if count > 1 else 0.0)
            self.play(inst, m, beat + k * spread, beats, vel, send, p, **kw)

    def hit(self, kind, beat, vel=0.8, send=0.1, pan=0.0):
        g = vel * self.rnd.uniform(0.9, 1.05)
        self.mix.add(synth.drum(kind), self.seconds(beat), g, send, pan)

    def drums(self, parts, bars=None, pans=None):
        """Step patterns: {kind: (steps, gain, send)}; 16 steps per bar, '1'-'9' = level.
        pans: {kind: pan}, the kit as a drummer sits (hats right, toms across)."""
        bars = range(self.bars) if bars is None else bars
        pans = dict(DRUM_PANS, **(pans or {}))
        for kind, (steps, gain, send) in parts.items():
            per_bar = 16
            for bar in bars:
                for s in range(per_bar):
                    ch = steps[(bar * per_bar + s) % len(steps)]
                    if ch.isdigit() and ch != '0':
                        self.hit(kind, bar * 4 + s * 0.25, gain * int(ch) / 9.0, send, pans.get(kind, 0.0))

    def melody(self, inst, text, start=0.0, vel=0.7, send=0.3, transpose=0, legato=1.0, pan=0.0, **kw):
        """Play 'E5:1 r:.5 G5:.5 ...' (note:beats); returns the end beat."""
        beat = start
        for tok in text.split():
            name, _, length = tok.partition(':')
            length = float(length)
            if name != 'r':
                self.play(inst, note(name) + transpose, beat, length * legato, vel, send, pan, **kw)
            beat += length
        return beat

    def add_raw(self, samples, gain=1.0, send=0.0, pan=0.0):
        self.mix.add(samples, 0.0, gain, send, pan)

    def render(self, **kw):
        return self.mix.render(**kw)


def progression(text):
    """'Cmaj9 | Em7 A7 | ...' -> list of (start beat, beats, Chord); 4/4 bars."""
    out = []
    for bar, cell in enumerate(c.strip() for c in text.split('|')):
        names = cell.split()
        if not names:
            continue
        each = 4.0 / len(names)
        for k, name in enumerate(names):
            out.append((bar * 4 + k * each, each, Chord(name)))
    return out


def melody_beats(text):
    """Total length in beats of a melody string (used to check the scores)."""
    return sum(float(t.partition(':')[2]) for t in text.split())


def crackle(seconds, rate=7.0, level=0.05, seed=5):
    """Vinyl surface noise: sparse clicks over a faint hiss (for the lo-fi track)."""
    n = synth.secs(seconds)
    rnd = random.Random(seed)
    out = synth.scaled(synth.lowpass(synth.noise(n, seed), 2500.0), level * 0.12)
    clicks = int(seconds * rate)
    for _ in range(clicks):
        p = rnd.randrange(n - 40)
        a = level * rnd.uniform(0.3, 1.0) * (1 if rnd.random() < 0.5 else -1)
        for k in range(12):
            out[p + k] += a * (0.6 ** k)
    return out
