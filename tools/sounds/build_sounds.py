#!/usr/bin/python3
"""Render the game's music and sound effects and encode them to MP3.

    build_sounds.py --out DIR [--jobs N] [--lame PATH] [--only NAME ...] [--cache DIR]

Writes DIR/bgm/<track>.mp3 and DIR/se/<effect>.mp3.  Every sound is rendered
in its own worker process (the longest first); WAV intermediates live in
DIR/.wav and are removed after encoding.  Each MP3 is written to a temporary
name and renamed, so an interrupted build never leaves a half file behind.

With a cache folder (--cache, or the environment's BF_SOUND_CACHE), a sound
already made from the same generator sources by the same lame is copied from
there instead of being rendered again: several build folders of one checkout
(CI's plain, sanitiser and browser builds) render the set once.
"""

import argparse
import hashlib
import multiprocessing
import shutil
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
# ends up over this is mastered again under a lower ceiling and re-encoded.
ENCODED_PEAK_DBTP = -1.1
ENCODE_ATTEMPTS = 3


# The loops that take longest to render start first, so that two workers end together.
LONGEST_FIRST = ('town_001', 'office_000', 'town_000', 'office_001', 'town_002')


def jobs_list():
    """(kind, name) of every sound, music first since it takes longest."""
    music = sorted(tracks.TRACKS, key=lambda n: (n not in LONGEST_FIRST, LONGEST_FIRST.index(n)
                                                 if n in LONGEST_FIRST else 0))
    return [('bgm', n) for n in music] + [('se', n) for n in effects.EFFECTS]


def sources_key(lame):
    """What every sound is made from: the generator sources, numpy's and lame's versions."""
    h = hashlib.sha256(master.np.__version__.encode())
    for f in sorted(os.listdir(HERE)):
        if f.endswith('.py'):
            with open(os.path.join(HERE, f), 'rb') as src:
                h.update(f.encode() + b'\0' + src.read())
    res = subprocess.run([lame, '--version'], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    h.update(res.stdout.splitlines()[0] if res.stdout else b'')
    return h.hexdigest()[:16]


def render_one(args):
    """Render one sound to WAV and encode it (or take it from the cache);
    returns (kind, name, seconds, cpu time, encodings made: 0 when from the cache)."""
    kind, name, out_dir, lame, cache = args
    start = time.time()
    final = os.path.join(out_dir, kind, name + '.mp3')
    cached = os.path.join(cache, kind, name + '.mp3') if cache else None
    if cached and os.path.isfile(cached):
        shutil.copyfile(cached, final + '.part')
        os.replace(final + '.part', final)
        return kind, name, 0.0, time.time() - start, 0
    fn = tracks.TRACKS[name] if kind == 'bgm' else effects.EFFECTS[name]
    frames = master.as_array(fn())
    seconds = len(frames) / synth.SR
    if not MIN_SECONDS[kind] <= seconds <= MAX_SECONDS[kind]:
        raise RuntimeError('%s/%s: length %.2f s is out of range' % (kind, name, seconds))
    if abs(frames).max() < 0.01:
        raise RuntimeError('%s/%s: rendered silence' % (kind, name))
    rendered = frames
    wav_dir = os.path.join(out_dir, '.wav')
    wav = os.path.join(wav_dir, '%s_%s.wav' % (kind, name))
    tmp = final + '.part'
    opts = MUSIC_LAME if kind == 'bgm' else EFFECT_LAME
    headroom = 0.0
    for attempt in range(ENCODE_ATTEMPTS):
        frames = master.master(rendered, kind, name, loop=kind == 'bgm', headroom_db=headroom)
        synth.write_wav(wav, frames)
        res = subprocess.run([lame, '-S'] + opts + ['--tt', name, wav, tmp],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if res.returncode != 0:
            raise RuntimeError('lame failed on %s: %s' % (wav, res.stderr.decode(errors='replace')))
        decoded, _ = measure_sounds.decode(tmp, lame)
        over = measure_sounds.true_peak_dbtp(decoded) - ENCODED_PEAK_DBTP
        if over <= 0:
            break
        headroom += over + 0.1
    os.replace(tmp, final)
    os.remove(wav)
    if cached:
        os.makedirs(os.path.dirname(cached), exist_ok=True)
        shutil.copyfile(final, cached + '.part')
        os.replace(cached + '.part', cached)
    return kind, name, seconds, time.time() - start, attempt + 1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--out', required=True, help='output folder (gets bgm/ and se/)')
    ap.add_argument('--jobs', type=int, default=0, help='worker processes (default: all cores)')
    ap.add_argument('--lame', default='lame', help='path of the lame encoder')
    ap.add_argument('--only', nargs='*', help='render just these names')
    ap.add_argument('--stamp', help='file to touch when everything succeeded')
    ap.add_argument('--cache', default=os.environ.get('BF_SOUND_CACHE', ''),
                    help='folder of sounds already made (default: $BF_SOUND_CACHE, none when unset)')
    a = ap.parse_args()
    cache = os.path.join(os.path.abspath(a.cache), sources_key(a.lame)) if a.cache else ''

    for sub in ('bgm', 'se', '.wav'):
        os.makedirs(os.path.join(a.out, sub), exist_ok=True)
    todo = [(k, n, a.out, a.lame, cache) for k, n in jobs_list() if not a.only or n in a.only]
    if a.only:
        unknown = set(a.only) - {n for _, n, _, _, _ in todo}
        if unknown:
            sys.exit('build_sounds: unknown sound name(s): %s' % ', '.join(sorted(unknown)))
    workers = a.jobs or len(os.sched_getaffinity(0)) or 2
    t0 = time.time()
    try:
        with multiprocessing.Pool(min(workers, len(todo))) as pool:
            for kind, name, seconds, cpu, encodings in pool.imap_unordered(render_one, todo):
                if not encodings:
                    print('  %-3s %-15s from the cache' % (kind, name), flush=True)
                else:
                    print('  %-3s %-15s %6.2f s  (%.1f s to render%s)' % (
                        kind, name, seconds, cpu, ', encoded %d times' % encodings if encodings > 1 else ''),
                        flush=True)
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
