"""Small software synthesiser for the game's music and sound effects.

Python with numpy for the buses: oscillators from band-limited wavetables,
envelopes, a few instruments and drums, a looping stereo mixer and a
block-wise reverb.  Speed comes from two tricks: every rendered note is cached
(patterns repeat a lot), and bulk work (mixing, scaling, reverb) runs in C,
through numpy on the buses and map() over operator functions in the notes.
"""

import math
import random
import wave
from functools import lru_cache
from operator import add, mul

import numpy as np

SR = 44100                      # output sample rate
TABLE_SIZE = 4096               # samples per wavetable cycle
TABLE_MASK = TABLE_SIZE - 1
HARMONIC_STEPS = (1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96)
TWO_PI = 2.0 * math.pi


# --- basic helpers -----------------------------------------------------------

def midi_hz(m):
    """Frequency of a MIDI note number."""
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def secs(n):
    """Sample count for a duration in seconds."""
    return max(1, int(round(n * SR)))


def scaled(samples, g):
    """samples * g as a new list."""
    return list(map(g.__mul__, samples))


def mixed(a, b):
    """Element-wise sum of two equal-length lists."""
    return list(map(add, a, b))


def times(a, b):
    """Element-wise product of two equal-length lists."""
    return list(map(mul, a, b))


@lru_cache(maxsize=None)
def noise(n, seed=1):
    """Deterministic white noise in [-1, 1] (cached, treat as read-only)."""
    rnd = random.Random(seed)
    u = rnd.random
    return tuple(2.0 * u() - 1.0 for _ in range(n))


# --- wavetables -------------------------------------------------------------

@lru_cache(maxsize=None)
def table(shape, nharm):
    """One band-limited cycle of 'saw', 'square', 'tri' or 'organ'."""
    out = [0.0] * TABLE_SIZE
    for k in range(1, nharm + 1):
        if shape == 'saw':
            a = 1.0 / k
        elif shape == 'square':
            a = 1.0 / k if k % 2 else 0.0
        elif shape == 'tri':
            a = (1.0 / (k * k)) * (1 if (k // 2) % 2 == 0 else -1) if k % 2 else 0.0
        elif shape == 'organ':
            a = {1: 1.0, 2: 0.6, 3: 0.45, 4: 0.3, 6: 0.2, 8: 0.15}.get(k, 0.0)
        else:
            raise ValueError('unknown wave shape: %s' % shape)
        if a:
            w = TWO_PI * k / TABLE_SIZE
            for i in range(TABLE_SIZE):
                out[i] += a * math.sin(w * i)
    peak = max(abs(x) for x in out) or 1.0
    return tuple(x / peak for x in out)


def harmonics_for(freq, limit=96):
    """Largest harmonic count that stays under Nyquist (from a fixed ladder)."""
    most = min(limit, int((SR * 0.45) / max(freq, 1.0)))
    best = 1
    for h in HARMONIC_STEPS:
        if h <= most:
            best = h
    return best


def osc(shape, freq, n, detune_cents=0.0, phase=0.0, max_harm=96):
    """n samples of a wavetable oscillator."""
    f = freq * 2.0 ** (detune_cents / 1200.0)
    tab = table(shape, harmonics_for(f, max_harm))
    k = f * TABLE_SIZE / SR
    p0 = phase * TABLE_SIZE
    return [tab[int(p0 + i * k) & TABLE_MASK] for i in range(n)]


def sine(freq, n, phase=0.0):
    """n samples of a sine wave."""
    w = TWO_PI * freq / SR
    s = math.sin
    return [s(w * i + phase) for i in range(n)]


# --- envelopes and filters -------------------------------------------------------

def env_adsr(n_on, attack, decay, sustain, release):
    """ADSR envelope: attack/decay/release in seconds, held for n_on samples."""
    na = secs(attack) if attack > 0 else 0
    nr = secs(release)
    out = []
    if na:
        out.extend(i / na for i in range(min(na, n_on)))
    rest = n_on - len(out)
    if rest > 0:
        r = 1.0 / max(decay * SR, 1.0)
        e = math.exp
        s1 = 1.0 - sustain
        out.extend(sustain + s1 * e(-i * r) for i in range(rest))
    level = out[-1] if out else 0.0
    rr = 5.0 / nr
    e = math.exp
    out.extend(level * e(-i * rr) for i in range(nr))
    return out


def env_exp(n, tau, attack=0.002):
    """Percussive envelope: short linear attack then exponential decay (tau s)."""
    na = secs(attack)
    r = 1.0 / (tau * SR)
    e = math.exp
    head = [i / na for i in range(min(na, n))]
    return head + [e(-i * r) for i in range(n - len(head))]


def lowpass(x, cutoff):
    """One-pole low-pass at a fixed cutoff (Hz)."""
    a = 1.0 - math.exp(-TWO_PI * cutoff / SR)
    y = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    """One-pole high-pass: the signal minus its low-pass."""
    return list(map(lambda a, b: a - b, x, lowpass(x, cutoff)))


def lowpass_sweep(x, start_hz, end_hz, tau):
    """One-pole low-pass whose cutoff glides exponentially from start to end."""
    out = [0.0] * len(x)
    y = 0.0
    r = math.exp(-1.0 / (tau * SR))
    c = start_hz - end_hz
    k = TWO_PI / SR
    for i, v in enumerate(x):
        a = k * (end_hz + c)
        if a > 1.0:
            a = 1.0
        y += a * (v - y)
        out[i] = y
        c *= r
    return out


def resonant_sweep(x, start_hz, end_hz, tau, q=0.35):
    """State-variable low-pass (some resonance) with a decaying cutoff."""
    out = [0.0] * len(x)
    low = band = 0.0
    r = math.exp(-1.0 / (tau * SR))
    c = start_hz - end_hz
    s = math.sin
    k = math.pi / SR
    for i, v in enumerate(x):
        f = 2.0 * s(k * min(end_hz + c, 8000.0))
        low += f * band
        high = v - low - q * band
        band += f * high
        out[i] = low
        c *= r
    return out


def svf(x, cutoffs, q=0.5, mode='band'):
    """State-variable filter with a per-sample cutoff list; 'low', 'band' or 'high'."""
    out = [0.0] * len(x)
    low = band = 0.0
    s = math.sin
    k = math.pi / SR
    pick = {'low': 0, 'band': 1, 'high': 2}[mode]
    for i, v in enumerate(x):
        f = 2.0 * s(k * min(cutoffs[i], 9000.0))
        low += f * band
        high = v - low - q * band
        band += f * high
        out[i] = (low, band, high)[pick]
    return out


def glide(n, start, end, curve=1.0):
    """n values moving from start to end (exponentially when both are positive)."""
    if n <= 1:
        return [start] * n
    if start > 0 and end > 0:
        r = (end / start) ** (1.0 / (n - 1))
        out = [start] * n
        v = start
        for i in range(n):
            out[i] = v
            v *= r
        return out
    return [start + (end - start) * (i / (n - 1)) ** curve for i in range(n)]


def sweep_osc(shape, f_start, f_end, n, max_harm=24):
    """Wavetable oscillator whose pitch glides exponentially."""
    tab = table(shape, harmonics_for(max(f_start, f_end), max_harm))
    freqs = glide(n, f_start, f_end)
    out = [0.0] * n
    p = 0.0
    c = TABLE_SIZE / SR
    for i, f in enumerate(freqs):
        out[i] = tab[int(p) & TABLE_MASK]
        p += f * c
    return out


def soft_clip(x, drive=1.0):
    """tanh saturation, keeps unit level for small signals."""
    t = math.tanh
    if drive == 1.0:
        return [t(v) for v in x]
    inv = 1.0 / math.tanh(drive)
    return [t(v * drive) * inv for v in x]


# --- pitched instruments (unit level, cached per note) ---------------------------
# Each takes (midi, held seconds) and returns a tuple including its release tail.

@lru_cache(maxsize=None)
def epiano(m, dur):
    """Electric piano: two-operator FM with a decaying index and bell tine."""
    f = midi_hz(m)
    n = secs(dur)
    env = env_adsr(n, 0.002, 1.2 * 220.0 / (f + 80.0) + 0.4, 0.0, 0.25)
    w = TWO_PI * f / SR
    wt = w * 7.0
    s = math.sin
    e = math.exp
    r = 1.0 / (0.5 * SR)
    rt = 1.0 / (0.05 * SR)
    return tuple(
        (s(w * i + (0.25 + 1.4 * e(-i * r)) * s(w * i)) + 0.12 * e(-i * rt) * s(wt * i)) * g
        for i, g in enumerate(env))


PIANO_PARTIALS = ((1, 1.0), (2, 0.45), (3, 0.22), (4, 0.12), (5, 0.06))
# A brighter instrument (a harder hammer): more of the upper partials.
BRIGHT_PIANO_PARTIALS = ((1, 1.0), (2, 0.55), (3, 0.35), (4, 0.22), (5, 0.15), (6, 0.1), (7, 0.07),
                         (8, 0.05), (10, 0.03))


@lru_cache(maxsize=None)
def piano(m, dur, bright=False):
    """Acoustic-ish piano: slightly stretched partials that die faster up high."""
    f = midi_hz(m)
    n = secs(dur)
    base_tau = 2.2 * (261.0 / f) ** 0.5
    env = env_adsr(n, 0.002, base_tau, 0.0, 0.35)
    parts = []
    for k, a in BRIGHT_PIANO_PARTIALS if bright else PIANO_PARTIALS:
        fk = f * k * (1.0 + 0.0004 * k * k)
        if fk < SR * 0.45:
            parts.append((TWO_PI * fk / SR, a, 1.0 / (base_tau / k ** 0.7 * SR)))
    s = math.sin
    e = math.exp
    out = [0.0] * len(env)
    for w, a, r in parts:
        out = list(map(add, out, (a * s(w * i) * e(-i * r) for i in range(len(env)))))
    hammer = lowpass(noise(secs(0.02), 7), 3000.0)
    for i, v in enumerate(hammer):
        out[i] += 0.15 * v * (1.0 - i / len(hammer))
    return tuple(map(mul, out, env))


@lru_cache(maxsize=None)
def bass(m, dur):
    """Finger bass: sine body plus a low-passed saw for the attack."""
    f = midi_hz(m)
    n = secs(dur)
    env = env_adsr(n, 0.004, 0.5, 0.45, 0.08)
    body = sine(f, len(env))
    edge = lowpass_sweep(osc('saw', f, len(env), max_harm=24), 1400.0, 350.0, 0.12)
    return tuple(map(lambda a, b, g: (a * 0.8 + b * 0.6) * g, body, edge, env))


@lru_cache(maxsize=None)
def synth_bass(m, dur, bright=2200.0):
    """Analogue-style saw bass with a resonant filter blip."""
    f = midi_hz(m)
    n = secs(dur)
    env = env_adsr(n, 0.003, 0.25, 0.6, 0.05)
    raw = mixed(osc('saw', f, len(env)), scaled(osc('square', f * 0.5, len(env)), 0.5))
    filt = resonant_sweep(raw, bright, 180.0 + f, 0.09)
    return tuple(soft_clip(times(filt, env), 1.5))


@lru_cache(maxsize=None)
def pad(m, dur, cutoff=1600.0, attack=0.5, shape='saw'):
    """Warm pad: two detuned oscillators, low-passed, slow attack and release."""
    f = midi_hz(m)
    n = secs(dur)
    env = env_adsr(n, attack, 1.0, 0.85, 0.9)
    a = osc(shape, f, len(env), -7.0, max_harm=32)
    b = osc(shape, f, len(env), +7.0, phase=0.37, max_harm=32)
    return tuple(map(mul, lowpass(lowpass(mixed(a, b), cutoff), cutoff * 1.5), env))


@lru_cache(maxsize=None)
def strings(m, dur, attack=0.35):
    """String section: detuned saws with gentle vibrato, darker than the pad."""
    f = midi_hz(m)
    n = secs(dur)
    env = np.asarray(env_adsr(n, attack, 1.0, 0.9, 0.7))
    i = np.arange(len(env))
    out = np.zeros(len(env))
    for det, ph in ((-9.0, 0.0), (0.0, 0.31), (8.0, 0.67)):
        ff = f * 2.0 ** (det / 1200.0)
        tab = np.asarray(table('saw', harmonics_for(ff, 24)))
        k = ff * TABLE_SIZE / SR
        vib = TWO_PI * (5.1 + det * 0.03) / SR
        depth = TABLE_SIZE * 0.003 * ff / 5.1
        out += tab[(ph * TABLE_SIZE + i * k + depth * np.sin(vib * i)).astype(np.int64) & TABLE_MASK]

    def darker(freqs):  # two gentle one-pole slopes, at 2.2 and 3 kHz
        return 1.0 / np.sqrt((1.0 + (freqs / 2200.0) ** 2) * (1.0 + (freqs / 3000.0) ** 2))
    return spectral_filter(out, darker, False, reach=SR // 20) * env * 0.4


@lru_cache(maxsize=None)
def pluck(m, dur, bright=0.5, seed=3):
    """Karplus-Strong plucked string (guitar-like)."""
    f = midi_hz(m)
    n = secs(dur + 0.4)
    period = SR / f
    p = int(period)
    buf = list(lowpass(noise(p, seed), 1500.0 + 6000.0 * bright))
    out = [0.0] * n
    damp = 0.996 if dur > 0.3 else 0.99
    idx = 0
    for i in range(n):
        j = idx % p
        a = buf[j]
        b = buf[(j + 1) % p]
        v = damp * 0.5 * (a + b)
        buf[j] = v
        out[i] = a
        idx += 1
    hold = secs(dur)
    rel = n - hold
    for i in range(hold, n):
        out[i] *= 1.0 - (i - hold) / rel
    return tuple(highpass(out, 60.0))


@lru_cache(maxsize=None)
def vibes(m, dur):
    """Vibraphone: sine with a fourth-octave partial and motor tremolo."""
    f = midi_hz(m)
    n = secs(max(dur, 1.2))
    env = env_exp(n, 1.4)
    w1 = TWO_PI * f / SR
    w4 = TWO_PI * f * 3.98 / SR
    wt = TWO_PI * 5.5 / SR
    s = math.sin
    e = math.exp
    r4 = 1.0 / (0.18 * SR)
    return tuple((s(w1 * i) + 0.35 * e(-i * r4) * s(w4 * i)) * g * (0.85 + 0.15 * s(wt * i))
                 for i, g in enumerate(env))


@lru_cache(maxsize=None)
def bell(m, dur):
    """Soft bell / celesta: inharmonic partials with separate decays."""
    f = midi_hz(m)
    n = secs(max(dur, 2.0))
    s = math.sin
    e = math.exp
    out = [0.0] * n
    for ratio, a, tau in ((1.0, 1.0, 1.6), (2.0, 0.35, 0.9), (3.01, 0.18, 0.5), (5.43, 0.1, 0.2)):
        w = TWO_PI * f * ratio / SR
        if f * ratio > SR * 0.45:
            continue
        r = 1.0 / (tau * SR)
        out = list(map(add, out, (a * s(w * i) * e(-i * r) for i in range(n))))
    att = secs(0.003)
    for i in range(att):
        out[i] *= i / att
    return tuple(out)


@lru_cache(maxsize=None)
def lead(m, dur, shape='tri', vib_depth=0.006, cutoff=3500.0):
    """Monophonic lead with delayed vibrato (flute / muted horn depending on shape)."""
    f = midi_hz(m)
    n = secs(dur)
    env = env_adsr(n, 0.03, 0.4, 0.75, 0.12)
    nn = len(env)
    tab = table(shape, harmonics_for(f, 24))
    k = f * TABLE_SIZE / SR
    wv = TWO_PI * 5.2 / SR
    depth = vib_depth * TABLE_SIZE * f / 5.2
    ramp = 1.0 / (0.35 * SR)
    s = math.cos
    raw = [tab[int(i * k + depth * min(1.0, i * ramp) * s(wv * i)) & TABLE_MASK] for i in range(nn)]
    return tuple(map(mul, lowpass(raw, cutoff), env))


@lru_cache(maxsize=None)
def brass(m, dur):
    """Brass stab: saw through an opening-then-closing filter."""
    f = midi_hz(m)
    n = secs(dur)
    env = env_adsr(n, 0.02, 0.3, 0.7, 0.1)
    raw = mixed(osc('saw', f, len(env), -5), osc('saw', f, len(env), 5, 0.5))
    return tuple(map(mul, lowpass_sweep(raw, 4500.0, 900.0 + f, 0.18), scaled(env, 0.5)))


@lru_cache(maxsize=None)
def organ(m, dur):
    """Drawbar organ with slight chorus."""
    f = midi_hz(m)
    n = secs(dur)
    env = env_adsr(n, 0.01, 1.0, 1.0, 0.08)
    a = osc('organ', f, len(env))
    b = osc('organ', f, len(env), 6, 0.3)
    return tuple(map(lambda x, y, g: (x + y) * 0.5 * g, a, b, env))


# --- drums (unit level, cached per kind) ---------------------------------------------

@lru_cache(maxsize=None)
def drum(kind):
    """One drum or percussion hit by name."""
    if kind == 'kick':
        n = secs(0.45)
        e = math.exp
        s = math.sin
        ph = 0.0
        out = [0.0] * n
        for i in range(n):
            t = i / SR
            ph += TWO_PI * (45.0 + 95.0 * e(-t * 30.0)) / SR
            out[i] = s(ph) * e(-t * 7.0)
        click = lowpass(noise(secs(0.004), 11), 4000.0)
        for i, v in enumerate(click):
            out[i] += 0.3 * v
        return tuple(soft_clip(out, 1.4))
    if kind == 'softkick':
        return tuple(lowpass(drum('kick'), 900.0))
    if kind == 'snare':
        n = secs(0.25)
        body = times(sine(185.0, n), env_exp(n, 0.05))
        hiss = times(highpass(noise(n, 5), 900.0), env_exp(n, 0.07))
        return tuple(mixed(scaled(body, 0.6), scaled(hiss, 0.8)))
    if kind == 'rim':
        n = secs(0.06)
        tone = times(sine(1650.0, n), env_exp(n, 0.012))
        return tuple(mixed(tone, scaled(times(highpass(noise(n, 9), 2000.0), env_exp(n, 0.008)), 0.6)))
    if kind == 'clap':
        n = secs(0.3)
        src = highpass(noise(n, 13), 1100.0)
        env = [0.0] * n
        for off in (0.0, 0.011, 0.022):
            o = secs(off) if off else 0
            for i, v in enumerate(env_exp(n - o, 0.012 if off < 0.02 else 0.09)):
                env[o + i] = max(env[o + i], v)
        return tuple(lowpass(times(src, env), 6000.0))
    if kind == 'hat':
        n = secs(0.07)
        return tuple(times(highpass(highpass(noise(n, 17), 6000.0), 6000.0), env_exp(n, 0.018, 0.001)))
    if kind == 'openhat':
        n = secs(0.35)
        return tuple(times(highpass(highpass(noise(n, 19), 6000.0), 6000.0), env_exp(n, 0.12, 0.001)))
    if kind == 'ride':
        n = secs(1.2)
        metal = [0.0] * n
        for fr in (3120.0, 4430.0, 5270.0, 6890.0):
            metal = mixed(metal, sine(fr, n))
        hiss = highpass(noise(n, 23), 5000.0)
        return tuple(times(mixed(scaled(metal, 0.12), scaled(hiss, 0.6)), env_exp(n, 0.35, 0.001)))
    if kind == 'shaker':
        n = secs(0.09)
        return tuple(times(highpass(noise(n, 29), 4000.0), env_exp(n, 0.025, 0.02)))
    if kind == 'brush':
        n = secs(0.22)
        return tuple(times(lowpass(highpass(noise(n, 31), 1500.0), 7000.0), env_exp(n, 0.05, 0.04)))
    if kind == 'taiko':
        n = secs(1.4)
        e = math.exp
        s = math.sin
        ph = 0.0
        out = [0.0] * n
        for i in range(n):
            t = i / SR
            ph += TWO_PI * (58.0 + 40.0 * e(-t * 12.0)) / SR
            out[i] = s(ph) * e(-t * 3.2)
        skin = times(lowpass(noise(n, 37), 700.0), env_exp(n, 0.06))
        return tuple(soft_clip(mixed(out, scaled(skin, 1.5)), 1.3))
    if kind == 'tom':
        n = secs(0.5)
        e = math.exp
        s = math.sin
        ph = 0.0
        out = [0.0] * n
        for i in range(n):
            t = i / SR
            ph += TWO_PI * (110.0 + 50.0 * e(-t * 20.0)) / SR
            out[i] = s(ph) * e(-t * 8.0)
        return tuple(out)
    if kind == 'crash':
        n = secs(2.2)
        return tuple(times(highpass(noise(n, 41), 3500.0), env_exp(n, 0.7, 0.001)))
    raise ValueError('unknown drum: %s' % kind)


# --- mixing ----------------------------------------------------------------------

def accumulate(buf, start, samples, gain, wrap):
    """Add samples*gain into buf at start; with wrap, overflow continues at 0.

    Without wrap the buffer is a one-shot: a sound must start inside it (a
    start before 0 or past the end is an error, never a silently lost sound),
    and whatever runs past the end is cut.
    """
    n = len(buf)
    if not wrap and not 0 <= start < n:
        raise ValueError('sound placed at sample %d of a %d-sample one-shot buffer' % (start, n))
    pos = start % n if wrap else start
    i = 0
    total = len(samples)
    while i < total:
        if pos >= n:
            if not wrap:
                return
            pos = 0
        count = min(total - i, n - pos)
        piece = samples[i:i + count]
        buf[pos:pos + count] = map(add, buf[pos:pos + count], map(gain.__mul__, piece))
        i += count
        pos += count


def _comb(x, delay, g):
    """Feedback comb with a gentle two-tap damping, processed in delay-sized blocks."""
    n = len(x)
    y = np.zeros(n)
    d = delay
    y[:d] = x[:d]
    h = 0.5 * g
    y[d] = x[d] + h * y[0] if d < n else 0.0
    for k in range(d + 1, n, d):
        end = min(k + d, n)
        y[k:end] = x[k:end] + h * (y[k - d:end - d] + y[k - d - 1:end - d - 1])
    return y


def _allpass(x, delay, g):
    """Schroeder all-pass, block-wise like the comb."""
    n = len(x)
    y = np.zeros(n)
    d = delay
    y[:d] = -g * x[:d]
    for k in range(d, n, d):
        end = min(k + d, n)
        y[k:end] = -g * x[k:end] + x[k - d:end - d] + g * y[k - d:end - d]
    return y


COMB_DELAYS = (1557, 1617, 1491, 1422)
ALLPASS_DELAYS = (225, 556)
STEREO_SPREAD = 23   # the right channel's delays are this much longer: a wide, uncorrelated room


def reverb(x, size=1.0, decay=0.82, spread=0):
    """Schroeder reverb (4 combs, 2 all-passes) on a signal (numpy array)."""
    x = np.asarray(x, float)
    out = np.zeros(len(x))
    for d in COMB_DELAYS:
        out += _comb(x, int(d * size) + spread, decay)
    out *= 0.25
    for d in ALLPASS_DELAYS:
        out = _allpass(out, d + spread, 0.5)
    return out


def pan_gains(pan):
    """Constant-power (left, right) gains for pan -1 .. +1; 1 and 1 in the centre."""
    angle = (max(-1.0, min(1.0, pan)) + 1.0) * math.pi / 4.0
    return math.cos(angle) * math.sqrt(2.0), math.sin(angle) * math.sqrt(2.0)


def fast_len(n):
    """Smallest length >= n made of the factors 2, 3 and 5 (quick for an FFT)."""
    best = 1 << (n - 1).bit_length()
    p5 = 1
    while p5 < best:
        p35 = p5
        while p35 < best:
            m = p35
            while m < n:
                m *= 2
            best = min(best, m)
            p35 *= 3
        p5 *= 5
    return best


def spectral_filter(x, response, loop, reach=SR // 2):
    """x through a zero-phase filter given by response(frequencies) -> gains.
    A loop is filtered as a circle (it is extended by reach samples of itself
    on both sides); a one-shot is padded with silence."""
    n = len(x)
    if loop:
        reach = min(reach, n)
        ext = np.concatenate([x[n - reach:], x, x[:reach]], axis=0)
    else:
        ext = np.concatenate([x, np.zeros((reach,) + x.shape[1:])], axis=0)
    size = fast_len(len(ext))
    spectrum = np.fft.rfft(ext, size, axis=0)
    gains = response(np.fft.rfftfreq(size, 1.0 / SR))
    spectrum *= gains if spectrum.ndim == 1 else gains[:, None]
    y = np.fft.irfft(spectrum, size, axis=0)
    return y[reach:reach + n] if loop else y[:n]


def tone(x, air_db, air_hz, low_db, low_hz, loop):
    """Smooth high shelf ('air') and low shelf, zero phase."""
    if not air_db and not low_db:
        return x

    def response(f):
        f2 = f * f
        high = 1.0 + (10.0 ** (air_db / 20.0) - 1.0) * f2 / (f2 + air_hz * air_hz)
        return high * (1.0 + (10.0 ** (low_db / 20.0) - 1.0) * (low_hz * low_hz) / (f2 + low_hz * low_hz))
    return spectral_filter(x, response, loop)


class Mix:
    """A mix bus of fixed length, mono or stereo, with a reverb send.

    With loop=True everything past the end wraps to the start, and the reverb
    runs over two passes so its tail carries across the loop point: the result
    repeats without a seam.  A stereo mix places each sound with a pan and
    gives the reverb a different room on each side.
    """

    def __init__(self, seconds, loop=True, reverb_size=1.0, reverb_decay=0.82, stereo=False):
        self.n = secs(seconds)
        self.loop = loop
        self.channels = 2 if stereo else 1
        self.dry = np.zeros((self.channels, self.n))
        self.wet = np.zeros((self.channels, self.n))
        self.reverb_size = reverb_size
        self.reverb_decay = reverb_decay

    def _accumulate(self, bus, start, samples, gains):
        n = self.n
        total = len(samples)
        if not self.loop:
            if not 0 <= start < n:
                raise ValueError('sound placed at sample %d of a %d-sample one-shot mix' % (start, n))
            count = min(total, n - start)
            for c, g in enumerate(gains):
                bus[c, start:start + count] += g * samples[:count]
            return
        pos = start % n
        i = 0
        while i < total:
            count = min(total - i, n - pos)
            for c, g in enumerate(gains):
                bus[c, pos:pos + count] += g * samples[i:i + count]
            i += count
            pos = 0

    def add(self, samples, t, gain=1.0, send=0.0, pan=0.0):
        """Place samples at t seconds with a gain, a reverb send level and a pan."""
        start = int(round(t * SR))
        samples = np.asarray(samples, float)
        sides = pan_gains(pan) if self.channels == 2 else (1.0,)
        if gain:
            self._accumulate(self.dry, start, samples, [gain * g for g in sides])
        if send:
            self._accumulate(self.wet, start, samples, [gain * send * g for g in sides])

    def render(self, wet_level=0.5, air_db=0.0, air_hz=3000.0, low_db=0.0, low_hz=90.0, target_rms=0.13,
               peak=0.93):
        """Dry + reverb with optional high ('air') and low shelves; a stereo mix returns
        (left, right) arrays unscaled, a mono one a level-normalised list
        (unless target_rms is None)."""
        out = []
        for c in range(self.channels):
            spread = STEREO_SPREAD * c
            if self.loop:
                tail = reverb(np.concatenate([self.wet[c], self.wet[c]]), self.reverb_size,
                              self.reverb_decay, spread)[self.n:]
                dry = self.dry[c]
            else:
                tail = reverb(np.concatenate([self.wet[c], np.zeros(secs(2.5))]), self.reverb_size,
                              self.reverb_decay, spread)
                dry = np.concatenate([self.dry[c], np.zeros(len(tail) - self.n)])
            out.append(tone(dry + wet_level * tail, air_db, air_hz, low_db, low_hz, self.loop))
        if self.channels == 2:
            return out[0], out[1]
        mono = out[0].tolist()
        return mono if target_rms is None else normalise(mono, target_rms, peak)


def normalise(x, target_rms=0.13, peak=0.93):
    """Scale to a target RMS; softly limit anything that would pass the peak."""
    if not x:
        return x
    rms = math.sqrt(sum(map(mul, x, x)) / len(x)) or 1.0
    g = target_rms / rms
    y = scaled(x, g)
    top = max(map(abs, y))
    if top > peak:
        knee = peak * 0.8
        room = peak - knee
        t = math.tanh
        y = [v if -knee <= v <= knee else
             (knee + room * t((v - knee) / room) if v > 0 else -knee - room * t((-v - knee) / room))
             for v in y]
    return y


def fade(x, fade_in=0.0, fade_out=0.0):
    """Linear fades at the ends of a one-shot sound (in place, returns x)."""
    ni = secs(fade_in) if fade_in else 0
    for i in range(min(ni, len(x))):
        x[i] *= i / ni
    no = secs(fade_out) if fade_out else 0
    n = len(x)
    for i in range(min(no, n)):
        x[n - 1 - i] *= i / no
    return x


def write_wav(path, frames):
    """Write 16-bit PCM from a frames x channels float array (numpy)."""
    import numpy as np
    pcm = np.round(np.clip(frames, -1.0, 32767.0 / 32768.0) * 32768.0).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(frames.shape[1])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())
