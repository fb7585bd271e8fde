#!/usr/bin/python3
"""Tests of the sound generators: every knock keeps all its hits, starts at
once and sounds like wood (no broadband hiss); the one-shot mixing helper
refuses a sound it would lose.  Run by ctest (sound_generators) and alone:

    tools/sounds/test_sounds.py
"""

import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects  # noqa: E402
import master   # noqa: E402
import synth    # noqa: E402

# The hits a player hears in each knock (the office plays one per label).
EXPECTED_HITS = {'knock_000': 2, 'knock_001': 2, 'knock_002': 3, 'knock_003': 3}
FRAME_S = 0.005


def onsets(x):
    """Times (s) where a new hit starts: a 5 ms frame at least 8 dB over the
    frames just before it and within 20 dB of the loudest frame."""
    n = int(FRAME_S * synth.SR)
    frames = len(x) // n
    energy = (x[:frames * n].reshape(frames, n) ** 2).mean(axis=1) + 1e-12
    level = 10.0 * np.log10(energy)
    top = level.max()
    found = []
    for i in range(frames):
        before = level[max(0, i - 6):i]
        rise = level[i] - (before.max() if len(before) else -120.0)
        if level[i] > top - 20.0 and rise > 8.0 and (not found or i * FRAME_S - found[-1] > 0.06):
            found.append(i * FRAME_S)
    return found


def rolloff_hz(x, share=0.99):
    power = np.abs(np.fft.rfft(x)) ** 2
    cum = np.cumsum(power)
    return np.searchsorted(cum, share * cum[-1]) * synth.SR / (2.0 * (len(power) - 1))


class KnockTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.knocks = {}
        for name in EXPECTED_HITS:
            frames = master.master(effects.EFFECTS[name](), 'se', name, loop=False)
            cls.knocks[name] = frames[:, 0]

    def test_every_hit_is_heard(self):
        for name, want in EXPECTED_HITS.items():
            with self.subTest(name):
                self.assertEqual(len(onsets(self.knocks[name])), want, onsets(self.knocks[name]))

    def test_the_knock_starts_with_its_label(self):
        for name in EXPECTED_HITS:
            with self.subTest(name):
                self.assertLess(onsets(self.knocks[name])[0], 0.006)

    def test_hits_keep_their_order_and_spacing(self):
        for name in EXPECTED_HITS:
            with self.subTest(name):
                gaps = np.diff(onsets(self.knocks[name]))
                self.assertTrue(all(0.1 < g < 0.4 for g in gaps), gaps)

    def test_wood_not_static(self):
        # Knuckles and fists on a door: the energy lies in the panel's low modes.
        for name in EXPECTED_HITS:
            with self.subTest(name):
                self.assertLess(rolloff_hz(self.knocks[name]), 4000.0)

    def test_the_design_counts_match(self):
        self.assertEqual(effects.KNOCK_HITS, EXPECTED_HITS)


class OneShotMixTest(unittest.TestCase):
    def test_a_sound_outside_the_buffer_is_an_error_not_a_loss(self):
        for start in (-1, -400, 100):
            with self.subTest(start=start):
                buf = [0.0] * 100
                with self.assertRaises(ValueError):
                    synth.accumulate(buf, start, [1.0] * 10, 1.0, False)
                self.assertEqual(len(buf), 100)

    def test_a_sound_running_past_the_end_is_cut_there(self):
        buf = [0.0] * 100
        synth.accumulate(buf, 95, [1.0] * 10, 0.5, False)
        self.assertEqual(len(buf), 100)
        self.assertEqual(buf[94:], [0.0, 0.5, 0.5, 0.5, 0.5, 0.5])

    def test_a_loop_wraps_to_its_start(self):
        buf = [0.0] * 10
        synth.accumulate(buf, -2, [1.0] * 4, 1.0, True)
        self.assertEqual(buf, [1.0, 1.0, 0, 0, 0, 0, 0, 0, 1.0, 1.0])


if __name__ == '__main__':
    unittest.main()
