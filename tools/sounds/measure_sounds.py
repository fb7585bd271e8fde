#!/usr/bin/python3
"""Measure every music track and effect against the game's mastering plan.

    measure_sounds.py DIR [--table FILE] [--jobs N] [--report-only]

DIR holds bgm/*.mp3 and se/*.mp3 (the build's generated/sound folder).  Each
file is decoded with lame and measured as the player hears it:

  LUFS    integrated loudness (ITU-R BS.1770-4: K-weighting, 400 ms blocks
          with 75 % overlap, absolute gate -70 LUFS, relative gate -10 LU);
          a sound shorter than one block is measured over its own length
  played  the loudness at the game's default volume (music 0.45, effects 0.8)
  dBTP    true peak, from the signal oversampled 4 times
  DC      the largest mean of one channel, in dBFS
  lead    silence before the first sample above -60 dBFS (ms)
  tail    silence after the last sample above -60 dBFS (ms)
  seam    loops only: the step from the last sample to the first, in units
          of the 99.9th percentile of the step between neighbouring samples
          (1 or less is no click)
  99%     the frequency under which 99 % of the energy lies (kHz)
  ch, kbps, s   channels, bit rate and length

Exits 1 and names each file and each limit it breaks when one leaves the plan
(PLAN below), so the build stops on a sound that does not fit the set.  With
--report-only it prints the table and always succeeds.
"""

import argparse
import math
import multiprocessing
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from synth import fast_len  # noqa: E402

# The volumes the game starts with (the settings screen's defaults).
DEFAULT_MUSIC_VOLUME = 0.45
DEFAULT_EFFECT_VOLUME = 0.8

# Effects a player hears as the interface answering a touch.
INTERFACE = {'button', 'keyboard', 'text', 'page', 'door_open'}

# The plan: music at about -16 LUFS as played, effects a steady 2 to 6 LU over
# it, interface sounds no quieter than the music, nothing over -1 dBTP, no DC.
MUSIC_PLAYED_LUFS = -16.0
PLAN = {
    'music': {'played': (MUSIC_PLAYED_LUFS - 1.0, MUSIC_PLAYED_LUFS + 1.0), 'lead_ms': 20.0,
              'tail_ms': None, 'seam': 1.0, 'min_bright_khz': 3.0, 'min_seconds': 45.0},
    'effect': {'played': (MUSIC_PLAYED_LUFS + 2.0, MUSIC_PLAYED_LUFS + 6.0), 'lead_ms': 10.0,
               'tail_ms': 150.0, 'seam': None, 'min_bright_khz': None, 'min_seconds': None},
    'interface': {'played': (MUSIC_PLAYED_LUFS + 0.0, MUSIC_PLAYED_LUFS + 6.0), 'lead_ms': 10.0,
                  'tail_ms': 150.0, 'seam': None, 'min_bright_khz': None, 'min_seconds': None},
}
# The long-playing loops (office and town) must last at least min_seconds;
# the story and collection tracks play for a scene or two and may be shorter.
LONG_LOOPS = ('office_', 'town_')
MAX_TRUE_PEAK_DBTP = -1.0
MAX_DC_DBFS = -60.0
SILENCE_DBFS = -60.0


# --- decoding -------------------------------------------------------------------

def decode(path, lame='lame'):
    """(samples as float array [frames, channels], sample rate) of an MP3 or WAV."""
    if path.endswith('.wav'):
        return read_wav(path)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'decoded.wav')
        res = subprocess.run([lame, '--quiet', '--decode', path, out],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if res.returncode != 0:
            raise RuntimeError('lame cannot decode %s: %s' % (path, res.stderr.decode(errors='replace')))
        return read_wav(out)


def read_wav(path):
    with wave.open(path, 'rb') as w:
        channels = w.getnchannels()
        rate = w.getframerate()
        if w.getsampwidth() != 2:
            raise RuntimeError('%s: only 16-bit PCM is read' % path)
        data = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2')
    return data.reshape(-1, channels).astype(np.float64) / 32768.0, rate


# --- measures -------------------------------------------------------------------

def k_weighting_gain(freqs, rate):
    """Magnitude of the BS.1770 K-weighting filter (shelf + high-pass) at freqs."""
    def biquad_response(b, a):
        z = np.exp(-2j * np.pi * freqs / rate)
        return np.abs((b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z))

    # The filter's analogue prototypes, bilinear-transformed for this rate.
    g_db, q, fc = 3.99984385397, 0.7071752369554193, 1681.9744509555319
    k = math.tan(math.pi * fc / rate)
    vh = 10.0 ** (g_db / 20.0)
    vb = vh ** 0.4996667741545416
    a0 = 1.0 + k / q + k * k
    shelf_b = ((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0)
    shelf_a = (1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)
    q, fc = 0.5003270373253953, 38.13547087613982
    k = math.tan(math.pi * fc / rate)
    a0 = 1.0 + k / q + k * k
    hp_b = (1.0, -2.0, 1.0)
    hp_a = (1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)
    return biquad_response(shelf_b, shelf_a) * biquad_response(hp_b, hp_a)


def k_weighted(x, rate):
    """The signal through the K-weighting magnitude response (zero phase, by FFT)."""
    n = len(x)
    size = fast_len(n + rate // 10)  # room for the filter's ring-out
    spectrum = np.fft.rfft(x, size, axis=0)
    spectrum *= k_weighting_gain(np.fft.rfftfreq(size, 1.0 / rate), rate)[:, None]
    return np.fft.irfft(spectrum, size, axis=0)[:n]


def integrated_loudness(x, rate):
    """BS.1770-4 integrated loudness in LUFS (-inf for silence)."""
    y = k_weighted(x, rate)
    block = min(len(y), int(0.4 * rate))
    step = max(1, block // 4)
    power = np.cumsum(np.concatenate([np.zeros((1, y.shape[1])), y * y]), axis=0)
    starts = np.arange(0, len(y) - block + 1, step)
    means = (power[starts + block] - power[starts]) / block        # [blocks, channels]
    loud = -0.691 + 10.0 * np.log10(np.maximum(means.sum(axis=1), 1e-20))
    kept = means[loud > -70.0]
    if len(kept) == 0:
        return float('-inf')
    relative = -0.691 + 10.0 * math.log10(max(kept.sum(axis=1).mean(), 1e-20)) - 10.0
    kept = means[(loud > -70.0) & (loud > relative)]
    return -0.691 + 10.0 * math.log10(max(kept.sum(axis=1).mean(), 1e-20))


# 4x oversampling by a windowed-sinc interpolator (12 zero crossings each side).
OVERSAMPLE = 4
_TAPS = 12


def _phase_filters():
    out = []
    k = np.arange(-_TAPS, _TAPS)
    window = np.kaiser(2 * _TAPS * OVERSAMPLE + 1, 8.0)
    for p in range(1, OVERSAMPLE):
        t = k + p / OVERSAMPLE           # the between-sample position
        idx = np.round((t + _TAPS) * OVERSAMPLE).astype(int)
        out.append(np.sinc(t) * window[idx])
    return out


PHASES = _phase_filters()


def oversampled_magnitude(x):
    """[frames, channels] of the largest |value| among each frame's 4 oversampled points."""
    top = np.abs(x).copy()
    for h in PHASES:
        for c in range(x.shape[1]):
            # The point between frames i and i+1 (h is centred between them).
            v = np.convolve(x[:, c], h[::-1], mode='full')[_TAPS - 1:_TAPS - 1 + len(x)]
            np.maximum(top[:, c], np.abs(v), out=top[:, c])
    return top


def true_peak_dbtp(x):
    """Peak of the signal oversampled 4 times."""
    return 20.0 * math.log10(max(float(oversampled_magnitude(x).max()), 1e-12))


def silence_ms(x, rate):
    """(leading, trailing) silence under SILENCE_DBFS in milliseconds."""
    loud = np.nonzero(np.abs(x).max(axis=1) > 10.0 ** (SILENCE_DBFS / 20.0))[0]
    if len(loud) == 0:
        return len(x) * 1000.0 / rate, len(x) * 1000.0 / rate
    return loud[0] * 1000.0 / rate, (len(x) - 1 - loud[-1]) * 1000.0 / rate


def seam_step(x):
    """The loop's last-to-first step over the 99.9th percentile of all steps."""
    steps = np.abs(np.diff(x, axis=0))
    usual = float(np.percentile(steps, 99.9)) or 1e-9
    return float(np.abs(x[0] - x[-1]).max()) / usual


def rolloff_khz(x, rate, share=0.99):
    """Frequency under which `share` of the energy lies."""
    power = (np.abs(np.fft.rfft(x, fast_len(len(x)), axis=0)) ** 2).sum(axis=1)
    cum = np.cumsum(power)
    idx = int(np.searchsorted(cum, share * cum[-1]))
    return idx * rate / (2.0 * (len(power) - 1)) / 1000.0


def measure(job):
    """Every measure of one file, given as (path, lame), as a dict."""
    path, lame = job
    x, rate = decode(path, lame)
    name = os.path.splitext(os.path.basename(path))[0]
    music = os.path.basename(os.path.dirname(path)) == 'bgm'
    kind = 'music' if music else ('interface' if name in INTERFACE else 'effect')
    # The game plays a mono file on both speakers: it is heard as two channels.
    heard = np.repeat(x, 2, axis=1) if x.shape[1] == 1 else x
    lufs = integrated_loudness(heard, rate)
    volume = DEFAULT_MUSIC_VOLUME if music else DEFAULT_EFFECT_VOLUME
    lead, tail = silence_ms(x, rate)
    seconds = len(x) / rate
    return {
        'name': name, 'kind': kind, 'lufs': lufs, 'played': lufs + 20.0 * math.log10(volume),
        'dbtp': true_peak_dbtp(x), 'dc': 20.0 * math.log10(max(float(np.abs(x.mean(axis=0)).max()), 1e-9)),
        'lead': lead, 'tail': tail, 'seam': seam_step(x) if music else None,
        'bright': rolloff_khz(x, rate), 'channels': x.shape[1],
        'kbps': os.path.getsize(path) * 8.0 / seconds / 1000.0, 'seconds': seconds,
    }


def breaks(m):
    """The plan's limits that one measured file breaks, as readable lines."""
    plan = PLAN[m['kind']]
    out = []
    lo, hi = plan['played']
    if not lo <= m['played'] <= hi:
        out.append('played at %.1f LUFS, the plan wants %.1f to %.1f' % (m['played'], lo, hi))
    if m['dbtp'] > MAX_TRUE_PEAK_DBTP:
        out.append('true peak %.2f dBTP over %.1f' % (m['dbtp'], MAX_TRUE_PEAK_DBTP))
    if m['dc'] > MAX_DC_DBFS:
        out.append('DC offset %.1f dBFS over %.0f' % (m['dc'], MAX_DC_DBFS))
    if m['lead'] > plan['lead_ms']:
        out.append('%.0f ms of silence before the sound (at most %.0f)' % (m['lead'], plan['lead_ms']))
    if plan['tail_ms'] is not None and m['tail'] > plan['tail_ms']:
        out.append('%.0f ms of silence after the sound (at most %.0f)' % (m['tail'], plan['tail_ms']))
    if plan['seam'] is not None and m['seam'] > plan['seam']:
        out.append('loop seam step %.2f (at most %.2f): a click' % (m['seam'], plan['seam']))
    if plan['min_bright_khz'] is not None and m['bright'] < plan['min_bright_khz']:
        out.append('99 %% of the energy under %.1f kHz (muffled; at least %.1f)' % (m['bright'],
                                                                                   plan['min_bright_khz']))
    if m['kind'] == 'music' and m['channels'] != 2:
        out.append('mono (the music is stereo)')
    if (plan['min_seconds'] is not None and m['name'].startswith(LONG_LOOPS)
            and m['seconds'] < plan['min_seconds']):
        out.append('loop of %.1f s repeats too soon (at least %.0f s)' % (m['seconds'], plan['min_seconds']))
    return out


def table(rows):
    """The measures as a Markdown table."""
    head = ('| file | kind | LUFS | played | dBTP | DC dBFS | lead ms | tail ms | seam | 99% kHz | ch | kbps | s |\n'
            '|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n')
    lines = []
    for m in rows:
        lines.append('| %s | %s | %.1f | %.1f | %.2f | %.0f | %.0f | %.0f | %s | %.1f | %d | %.0f | %.2f |' % (
            m['name'], m['kind'], m['lufs'], m['played'], m['dbtp'], m['dc'], m['lead'], m['tail'],
            '-' if m['seam'] is None else '%.2f' % m['seam'], m['bright'], m['channels'], m['kbps'],
            m['seconds']))
    return head + '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('dir', help='folder with bgm/ and se/')
    ap.add_argument('--table', help='also write the table to this file')
    ap.add_argument('--lame', default='lame', help='path of the lame decoder')
    ap.add_argument('--jobs', type=int, default=0, help='worker processes (default: all cores)')
    ap.add_argument('--report-only', action='store_true', help='print the table, never fail')
    a = ap.parse_args()

    jobs = []
    for sub in ('bgm', 'se'):
        folder = os.path.join(a.dir, sub)
        if not os.path.isdir(folder):
            sys.exit('measure_sounds: %s is missing' % folder)
        jobs += [(os.path.join(folder, f), a.lame) for f in sorted(os.listdir(folder)) if f.endswith('.mp3')]
    workers = a.jobs or len(os.sched_getaffinity(0)) or 2
    with multiprocessing.Pool(max(1, min(workers, len(jobs)))) as pool:
        rows = pool.map(measure, jobs)
    if not rows:
        sys.exit('measure_sounds: no sounds under %s' % a.dir)
    text = table(rows)
    total = sum(os.path.getsize(os.path.join(a.dir, 'bgm' if m['kind'] == 'music' else 'se', m['name'] + '.mp3'))
                for m in rows)
    text += '\n%d files, %.1f MB\n' % (len(rows), total / 1e6)
    print(text, end='')
    if a.table:
        with open(a.table, 'w') as f:
            f.write(text)
    failed = [(m['name'], b) for m in rows for b in breaks(m)]
    for name, why in failed:
        print('measure_sounds: %s: %s' % (name, why), file=sys.stderr)
    if failed and not a.report_only:
        sys.exit('measure_sounds: %d file(s) leave the mastering plan' % len({n for n, _ in failed}))


if __name__ == '__main__':
    main()
