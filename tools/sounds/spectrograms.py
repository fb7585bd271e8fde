#!/usr/bin/python3
"""Spectrograms of music files for looking over the mix by eye.

    spectrograms.py --out DIR FILE.mp3 ...

Writes DIR/<name>.png for each file: the spectrogram of the left and right
channels (0 to 20 kHz, 90 dB of range) over the whole loop, with the loop's
sections visible as changes of texture, and the level over time under it.
Uses numpy and matplotlib (Debian's python3-numpy, python3-matplotlib).
"""

import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure_sounds  # noqa: E402

import matplotlib  # noqa: E402
matplotlib.use('Agg')
import matplotlib.pyplot as plt  # noqa: E402

WINDOW = 4096
HOP = 1024
RANGE_DB = 90.0


def stft_db(x):
    """[frequency bins, frames] magnitude in dB re full scale."""
    window = np.hanning(WINDOW)
    frames = 1 + (len(x) - WINDOW) // HOP
    idx = np.arange(WINDOW)[None, :] + HOP * np.arange(frames)[:, None]
    spectrum = np.abs(np.fft.rfft(x[idx] * window, axis=1)) / (window.sum() / 2.0)
    return 20.0 * np.log10(np.maximum(spectrum.T, 1e-9))


def draw(path, out_dir, lame):
    x, rate = measure_sounds.decode(path, lame)
    name = os.path.splitext(os.path.basename(path))[0]
    seconds = len(x) / rate
    channels = x.shape[1]
    fig, axes = plt.subplots(channels + 1, 1, figsize=(14, 3.2 * channels + 2.0), sharex=True,
                             gridspec_kw={'height_ratios': [3] * channels + [1]})
    for c in range(channels):
        db = stft_db(x[:, c])
        top = db.max()
        ax = axes[c]
        ax.imshow(db, origin='lower', aspect='auto', cmap='magma', vmin=top - RANGE_DB, vmax=top,
                  extent=(0, seconds, 0, rate / 2000.0))
        ax.set_ylim(0, 20)
        ax.set_ylabel('%s  kHz' % ('left' if c == 0 else 'right') if channels == 2 else 'kHz')
    block = int(0.4 * rate)
    level = [10 * np.log10(max(np.mean(x[i:i + block] ** 2), 1e-12)) for i in range(0, len(x) - block, block // 4)]
    axes[-1].plot(np.arange(len(level)) * (block / 4) / rate, level, color='#333')
    axes[-1].set_ylabel('dBFS (400 ms)')
    axes[-1].set_xlabel('seconds')
    m = measure_sounds.measure((path, lame))
    fig.suptitle('%s: %.1f s, %.1f LUFS (%.1f as played), %.2f dBTP, 99 %% of the energy under %.1f kHz'
                 % (name, seconds, m['lufs'], m['played'], m['dbtp'], m['bright']))
    fig.tight_layout()
    out = os.path.join(out_dir, name + '.png')
    fig.savefig(out, dpi=80)
    plt.close(fig)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--out', required=True, help='folder for the PNGs')
    ap.add_argument('--lame', default='lame')
    ap.add_argument('files', nargs='+')
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for f in a.files:
        print('spectrograms: wrote %s' % draw(f, a.out, a.lame))


if __name__ == '__main__':
    main()
