"""Mastering: brings every rendered sound to the game's loudness plan.

One step between the synthesiser and the MP3 encoder (build_sounds.py):
no DC, the loudness the plan asks for as the player hears it at the default
volumes (measure_sounds.PLAN), and no true peak over the ceiling, which
sits under the plan's -1 dBTP so that the encoder's own overshoot fits.
Loops are processed as circles, so their seam stays clean.

Uses numpy (Debian's python3-numpy); the synthesiser itself stays plain Python.
"""

import math

import numpy as np

import measure_sounds as plan
import synth

SR = 44100
# The limiter's ceiling: MP3 encoding lifts the peaks of a dense, limited mix
# by up to a decibel, those of a one-shot by a few tenths.
CEILING_DBTP = {'music': -2.8, 'effect': -1.6, 'interface': -1.6}
DC_CUT_HZ = 18.0        # everything under this is rumble or offset, not sound
COMPRESS_WINDOW_S = 0.03
COMPRESS_SMOOTH_S = 0.08
LIMIT_WINDOW_S = 0.004

# Loudness as played (LUFS at the default volume) that each kind aims for:
# the middle of the plan's window, interface sounds a little under the rest.
TARGET_PLAYED = {'music': plan.MUSIC_PLAYED_LUFS, 'effect': plan.MUSIC_PLAYED_LUFS + 4.0,
                 'interface': plan.MUSIC_PLAYED_LUFS + 2.5}
# Effects that sit on purpose above or below their kind's aim (LU).
# Knocks sit at the low end so that their hits keep their punch.
TRIM = {'text': -1.0, 'keyboard': -0.5, 'threat_apper': 0.5, 'gang_come_001': 0.5,
        'knock_000': -1.5, 'knock_001': -1.5, 'knock_002': -1.0, 'knock_003': -1.0}


def kind_of(kind, name):
    """The plan's kind of a sound: 'music', 'interface' or 'effect'."""
    if kind == 'bgm':
        return 'music'
    return 'interface' if name in plan.INTERFACE else 'effect'


def as_array(samples):
    """Frames x channels float array of mono samples or of a (left, right) pair."""
    if isinstance(samples, np.ndarray) and samples.ndim == 2:
        return samples
    if isinstance(samples, tuple):
        return np.stack([np.asarray(samples[0], float), np.asarray(samples[1], float)], axis=1)
    return np.asarray(samples, float)[:, None]


def remove_dc(x, loop):
    """High-pass at DC_CUT_HZ: zero-phase and circular for a loop; causal for a
    one-shot, so nothing rings out before a hit. A one-shot's remaining mean
    (a knock's push is one-sided) is then taken out as well."""
    if loop:
        y = synth.spectral_filter(x, lambda f: (f * f) / (f * f + DC_CUT_HZ * DC_CUT_HZ), True)
        return y - y.mean(axis=0)
    a = math.exp(-2.0 * math.pi * DC_CUT_HZ / SR)
    y = np.empty_like(x)
    for c in range(x.shape[1]):
        prev_x = prev_y = 0.0
        col = x[:, c].tolist()
        out = [0.0] * len(col)
        for i, v in enumerate(col):
            prev_y = a * (prev_y + v - prev_x)
            prev_x = v
            out[i] = prev_y
        y[:, c] = out
    return without_mean(y)


def without_mean(x):
    """A one-shot with its mean taken out along a raised cosine (ends untouched)."""
    curve = np.hanning(len(x) + 2)[1:-1]
    return x - np.outer(curve / curve.mean(), x.mean(axis=0))


def trim_tail(x):
    """A one-shot without its silent end: cut 10 ms after the last sample over
    -70 dBFS, with a short fade so the cut is not heard."""
    loud = np.nonzero(np.abs(x).max(axis=1) > 10.0 ** (-70.0 / 20.0))[0]
    end = min(len(x), (loud[-1] if len(loud) else 0) + int(0.01 * SR))
    x = x[:max(end, 1)].copy()
    fade_n = min(len(x), int(0.01 * SR))
    x[len(x) - fade_n:] *= np.linspace(1.0, 0.0, fade_n)[:, None]
    return x


def box(v, width, loop):
    """Centred moving average of width samples (circular for a loop)."""
    width = max(1, int(width))
    half = width // 2
    padded = np.concatenate([v[-half:], v, v[:width - half]]) if loop else \
        np.concatenate([np.full(half, v[0]), v, np.full(width - half, v[-1])])
    c = np.concatenate([[0.0], np.cumsum(padded)])
    return (c[width:width + len(v)] - c[:len(v)]) / width


def sliding_min(v, width, loop):
    """Minimum over the centred window of width samples (width odd)."""
    half = width // 2
    padded = np.concatenate([v[-half:], v, v[:half]]) if loop else \
        np.concatenate([np.full(half, 1.0), v, np.full(half, 1.0)])
    # Minimum over windows of 1, 2, 4, ... samples; two overlapping ones cover any width.
    m = padded
    span = 1
    while span * 2 <= width:
        m = np.minimum(m[:-span], m[span:])
        span *= 2
    n = len(v)
    return np.minimum(m[:n], m[width - span:width - span + n])


def peak_envelope(x):
    """Per-frame true-peak estimate: the largest magnitude of the 4x oversampled frame."""
    return plan.oversampled_magnitude(x).max(axis=1)


def compress(x, loop, threshold_db, ratio):
    """Gentle bus compression above threshold (dB re the signal's own RMS)."""
    power = box((x * x).mean(axis=1), COMPRESS_WINDOW_S * SR, loop)
    rms = math.sqrt(max(float(power.mean()), 1e-20))
    level = 10.0 * np.log10(np.maximum(power, 1e-20) / (rms * rms))
    over = np.maximum(level - threshold_db, 0.0)
    gain_db = -over * (1.0 - 1.0 / ratio)
    gain = 10.0 ** (box(gain_db, COMPRESS_SMOOTH_S * SR, loop) / 20.0)
    return x * gain[:, None]


def limit(x, loop, ceiling):
    """Look-ahead peak limiter: the gain each frame needs, held and smoothed."""
    need = np.minimum(1.0, ceiling / np.maximum(peak_envelope(x), 1e-12))
    if need.min() >= 1.0:
        return x
    w = int(LIMIT_WINDOW_S * SR) | 1
    # Holding the minimum over 2w and averaging over w keeps every frame under its need.
    gain = box(sliding_min(need, 2 * w + 1, loop), w, loop)
    return x * gain[:, None]


def heard_loudness(x):
    """Integrated loudness as heard: a mono file plays on both speakers."""
    heard = np.repeat(x, 2, axis=1) if x.shape[1] == 1 else x
    return plan.integrated_loudness(heard, SR)


def master(samples, kind, name, loop, headroom_db=0.0):
    """The sound ready for encoding: float frames x channels within the plan.
    headroom_db lowers the limiter's ceiling further (for a second try after
    the encoder lifted the peaks too much)."""
    k = kind_of(kind, name)
    volume = plan.DEFAULT_MUSIC_VOLUME if k == 'music' else plan.DEFAULT_EFFECT_VOLUME
    target = TARGET_PLAYED[k] + TRIM.get(name, 0.0) - 20.0 * math.log10(volume)
    ceiling = 10.0 ** ((CEILING_DBTP[k] - headroom_db) / 20.0)
    x = remove_dc(as_array(samples), loop)
    if k == 'music':
        x = compress(x, loop, threshold_db=-2.0, ratio=2.0)
    # Limiting takes some loudness away: the gain before the limiter is raised
    # by what is missing after it until both meet.
    gain_db = target - heard_loudness(x)
    for _ in range(6):
        y = limit(x * 10.0 ** (gain_db / 20.0), loop, ceiling)
        missing = target - heard_loudness(y)
        if abs(missing) < 0.15:
            break
        gain_db += missing
    x = y
    # Whatever the smoothing let through is scaled under the ceiling.
    top = float(peak_envelope(x).max())
    if top > ceiling:
        x = x * (ceiling / top)
    # Limiting a one-sided push and trimming move the mean again.
    return x - x.mean(axis=0) if loop else without_mean(trim_tail(x))
