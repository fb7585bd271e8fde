#!/usr/bin/python3
"""Render the game's music and sound effects and encode them to MP3.

    build_sounds.py --out DIR [--jobs N] [--lame PATH] [--only NAME ...]

Writes DIR/bgm/<track>.mp3 and DIR/se/<effect>.mp3.  Every sound is rendered
in its own worker process (the longest first); WAV intermediates live in
DIR/.wav and are removed after encoding.  Each MP3 is written to a temporary
name and renamed, so an interrupted build never leaves a half file behind.
"""

import argparse
import multiprocessing
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import master   # noqa: E402
import measure_sounds  # noqa: E402
import synth    # noqa: E402
import tracks   # noqa: E402
import effects  # noqa: E402

# lame settings, 44.1 kHz: music as joint stereo and effects as mono, both at
# VBR quality 2 (about 190 and 100 kbps), high enough that cymbals and
# bright synths keep no encoding artefacts.
MUSIC_LAME = ['-m', 'j', '-V', '2', '--resample', '44.1', '-q', '2']
EFFECT_LAME = ['-m', 'm', '-V', '2', '--resample', '44.1', '-q', '2']
MIN_SECONDS = {'bgm': 20.0, 'se': 0.05}
MAX_SECONDS = {'bgm': 90.0, 'se': 5.0}
# Encoding can lift the true peak over the mastering's ceiling; a file that
# ends up over this is encoded again a little quieter.
ENCODED_PEAK_DBTP = -1.1
ENCODE_ATTEMPTS = 3


def jobs_list():
    """(kind, name) of every sound, music first since it takes longest."""
    return [('bgm', n) for n in tracks.TRACKS] + [('se', n) for n in effects.EFFECTS]


def render_one(args):
    """Render one sound to WAV and encode it; returns (kind, name, seconds, cpu time)."""
    kind, name, out_dir, lame = args
    start = time.time()
    fn = tracks.TRACKS[name] if kind == 'bgm' else effects.EFFECTS[name]
    frames = master.as_array(fn())
    seconds = len(frames) / synth.SR
    if not MIN_SECONDS[kind] <= seconds <= MAX_SECONDS[kind]:
        raise RuntimeError('%s/%s: length %.2f s is out of range' % (kind, name, seconds))
    if abs(frames).max() < 0.01:
        raise RuntimeError('%s/%s: rendered silence' % (kind, name))
    frames = master.master(frames, kind, name, loop=kind == 'bgm')
    wav_dir = os.path.join(out_dir, '.wav')
    wav = os.path.join(wav_dir, '%s_%s.wav' % (kind, name))
    final = os.path.join(out_dir, kind, name + '.mp3')
    tmp = final + '.part'
    opts = MUSIC_LAME if kind == 'bgm' else EFFECT_LAME
    for _ in range(ENCODE_ATTEMPTS):
        synth.write_wav(wav, frames)
        res = subprocess.run([lame, '-S'] + opts + ['--tt', name, wav, tmp],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if res.returncode != 0:
            raise RuntimeError('lame failed on %s: %s' % (wav, res.stderr.decode(errors='replace')))
        decoded, _ = measure_sounds.decode(tmp, lame)
        over = measure_sounds.true_peak_dbtp(decoded) - ENCODED_PEAK_DBTP
        if over <= 0:
            break
        frames = frames * 10.0 ** (-(over + 0.1) / 20.0)
    os.replace(tmp, final)
    os.remove(wav)
    return kind, name, seconds, time.time() - start


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--out', required=True, help='output folder (gets bgm/ and se/)')
    ap.add_argument('--jobs', type=int, default=0, help='worker processes (default: all cores)')
    ap.add_argument('--lame', default='lame', help='path of the lame encoder')
    ap.add_argument('--only', nargs='*', help='render just these names')
    ap.add_argument('--stamp', help='file to touch when everything succeeded')
    a = ap.parse_args()

    for sub in ('bgm', 'se', '.wav'):
        os.makedirs(os.path.join(a.out, sub), exist_ok=True)
    todo = [(k, n, a.out, a.lame) for k, n in jobs_list() if not a.only or n in a.only]
    if a.only:
        unknown = set(a.only) - {n for _, n, _, _ in todo}
        if unknown:
            sys.exit('build_sounds: unknown sound name(s): %s' % ', '.join(sorted(unknown)))
    workers = a.jobs or len(os.sched_getaffinity(0)) or 2
    t0 = time.time()
    try:
        with multiprocessing.Pool(min(workers, len(todo))) as pool:
            for kind, name, seconds, cpu in pool.imap_unordered(render_one, todo):
                print('  %-3s %-15s %6.2f s  (%.1f s to render)' % (kind, name, seconds, cpu), flush=True)
    except (RuntimeError, OSError) as e:
        sys.exit('build_sounds: %s' % e)
    try:
        os.rmdir(os.path.join(a.out, '.wav'))
    except OSError:
        pass
    print('build_sounds: %d sounds in %.1f s' % (len(todo), time.time() - t0))
    if a.stamp:
        with open(a.stamp, 'w') as f:
            f.write('ok\n')


if __name__ == '__main__':
    main()
