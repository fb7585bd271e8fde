"""The game's fifteen sound effects, synthesised from scratch.

Each function returns mono samples of a one-shot sound; names match the files
under sound/se/.  Levels are set per effect (a text blip is quieter than a hit).
"""

import math
import random

import synth
from synth import (SR, secs, noise, sine, scaled, mixed, times, env_exp, lowpass, highpass,
                   svf, glide, sweep_osc, Mix, fade)

# Peak level of each effect after rendering (quiet UI sounds, loud hits).
PEAK_SOFT = 0.45
PEAK_UI = 0.6
PEAK_HIT = 0.85


def finish(x, peak, fade_out=0.02):
    """Trim to the audible part, fade the end and scale to a peak level."""
    top = max(map(abs, x)) or 1.0
    limit = top * 0.0015
    end = len(x)
    while end > 1 and abs(x[end - 1]) < limit:
        end -= 1
    x = x[:min(len(x), end + secs(0.01))]
    fade(x, 0.0, fade_out)
    return scaled(x, peak / top)


def place(buf, samples, t, gain=1.0):
    """Add samples into a one-shot buffer at t seconds (t >= 0; cut at the end)."""
    synth.accumulate(buf, int(round(t * SR)), samples, gain, False)


def modes(freqs_amps_taus, n, excite_ms=3.0, seed=1):
    """Struck body: a few damped resonances excited by a short noise tick."""
    out = [0.0] * n
    for f, a, tau in freqs_amps_taus:
        out = mixed(out, scaled(times(sine(f, n, random.Random(seed + int(f)).random() * 6.28),
                                      env_exp(n, tau, 0.0005)), a))
    tick = lowpass(noise(secs(excite_ms / 1000.0), seed), 3000.0)
    for i, v in enumerate(tick):
        out[i] += 0.5 * v * (1.0 - i / len(tick))
    return out


# --- interface ---------------------------------------------------------------

def button():
    """Short clean click with a tiny pitched blip."""
    n = secs(0.09)
    blip = times(sweep_osc('tri', 1900.0, 1100.0, n), env_exp(n, 0.012, 0.0005))
    tick = times(highpass(noise(n, 3), 3000.0), env_exp(n, 0.004, 0.0002))
    return finish(mixed(scaled(blip, 0.8), scaled(tick, 0.5)), PEAK_UI)


def text():
    """Soft blip when a message finishes typing out."""
    n = secs(0.12)
    a = times(sine(1318.5, n), env_exp(n, 0.03, 0.004))
    b = times(sine(2637.0, n), env_exp(n, 0.012, 0.004))
    return finish(mixed(a, scaled(b, 0.25)), PEAK_SOFT, 0.03)


def button_threat():
    """Heavy button: low punch under a hard click."""
    n = secs(0.35)
    thump = times(sweep_osc('tri', 160.0, 55.0, n), env_exp(n, 0.08, 0.001))
    click = times(highpass(noise(n, 5), 1500.0), env_exp(n, 0.01, 0.0003))
    knock = modes([(420.0, 0.5, 0.03), (910.0, 0.3, 0.02)], n, seed=9)
    return finish(synth.soft_clip(mixed(mixed(scaled(thump, 1.2), scaled(click, 0.6)), knock), 1.6), PEAK_HIT)


# --- office ------------------------------------------------------------------

def keyboard():
    """A short burst of typing on an old keyboard."""
    rnd = random.Random(21)
    buf = [0.0] * secs(0.75)
    t = 0.0
    for k in range(8):
        n = secs(0.05)
        pitch = rnd.uniform(2200.0, 3600.0)
        click = times(svf(noise(n, 30 + k), [pitch] * n, 0.6, 'band'), env_exp(n, 0.006, 0.0003))
        thock = times(sine(rnd.uniform(260.0, 340.0), n), env_exp(n, 0.012, 0.0005))
        key = mixed(scaled(click, 1.0), scaled(thock, 0.35))
        place(buf, key, t, rnd.uniform(0.6, 1.0))
        t += rnd.uniform(0.06, 0.11) if k != 4 else 0.16
    return finish(buf, PEAK_UI)


def door_open():
    """Latch clack, then a creaking hinge as the door swings."""
    rnd = random.Random(4)
    buf = [0.0] * secs(1.3)
    latch = modes([(1850.0, 0.6, 0.02), (3100.0, 0.4, 0.015), (780.0, 0.5, 0.04)], secs(0.25), seed=2)
    place(buf, latch, 0.0, 0.9)
    place(buf, latch, 0.07, 0.5)
    # Creak: a stick-slip pulse train with a wandering rate through two resonances.
    n = secs(0.85)
    creak = [0.0] * n
    p = 0.0
    rate = 0.0
    for i in range(n):
        t = i / n
        rate = 180.0 + 160.0 * math.sin(3.2 * t + 0.4) + 60.0 * math.sin(17.0 * t)
        p += rate * (1.0 + 0.08 * (rnd.random() - 0.5)) / SR
        if p >= 1.0:
            p -= 1.0
            creak[i] = 1.0
    body = mixed(svf(creak, [950.0] * n, 0.15, 'band'), scaled(svf(creak, [2300.0] * n, 0.2, 'band'), 0.5))
    swell = [math.sin(math.pi * min(1.0, i / n * 1.05)) ** 0.7 for i in range(n)]
    place(buf, times(body, swell), 0.18, 0.9)
    na = secs(0.9)
    air = times(lowpass(lowpass(noise(na, 44), 500.0), 500.0), [math.sin(math.pi * i / na) for i in range(na)])
    place(buf, air, 0.12, 0.8)
    return finish(buf, PEAK_UI, 0.08)


# --- knocks on the office door ------------------------------------------------------
# A knock is a knuckle or a fist meeting a wooden door: a soft, short contact
# (a few milliseconds, so little energy above 4 kHz) that rings the door
# panel's low modes (100 Hz to 2 kHz, dying within tens of milliseconds).
# Every hit of a knock is kept: the first starts the sound (at the label), the
# others follow at their spacing with a little human unevenness, never early.

# (frequency Hz, amplitude, decay s) of each door's panel modes.
THIN_DOOR = ((190.0, 1.0, 0.045), (410.0, 0.75, 0.03), (760.0, 0.45, 0.02), (1330.0, 0.22, 0.012),
             (2150.0, 0.08, 0.007))
SOLID_DOOR = ((150.0, 0.7, 0.06), (330.0, 1.0, 0.04), (690.0, 0.55, 0.025), (1180.0, 0.3, 0.016),
              (1870.0, 0.12, 0.009))
KNUCKLE_MS = 2.5   # contact time of a knuckle
FIST_MS = 6.0      # a fist is softer and longer, so darker and heavier


def door_hit(door, contact_ms, weight, seed):
    """One hit on a door: a soft contact pulse exciting the panel's modes."""
    rnd = random.Random(seed)
    n = secs(0.3)
    out = [0.0] * n
    for f, a, tau in door:
        f *= rnd.uniform(0.985, 1.015)                  # no two hits land exactly alike
        tau *= 1.0 + 0.6 * weight
        part = times(sine(f, n, rnd.random() * 6.28), env_exp(n, tau, contact_ms / 2000.0))
        out = mixed(out, scaled(part, a))
    # The contact itself: a half-sine pulse plus a little darkened grit.
    nc = secs(contact_ms / 1000.0)
    pulse = [math.sin(math.pi * i / nc) for i in range(nc)]
    grit = lowpass(lowpass(noise(nc, seed), 2500.0), 2500.0)
    for i in range(nc):
        out[i] += (1.2 + weight) * pulse[i] + 1.5 * grit[i] * pulse[i]
    # A heavy blow moves the air in the room: a short low thump.
    if weight:
        thump = times(sine(70.0 + 20.0 * rnd.random(), n), env_exp(n, 0.05, contact_ms / 1000.0))
        out = mixed(out, scaled(thump, weight))
    return lowpass(out, 4500.0)


def frame_rattle(seed, level):
    """The door shaking in its frame after a blow: a few small, dull taps."""
    rnd = random.Random(seed)
    buf = [0.0] * secs(0.12)
    for k in range(4):
        n = secs(0.02)
        tap = times(svf(noise(n, seed + k), [rnd.uniform(900.0, 1600.0)] * n, 0.4, 'band'), env_exp(n, 0.004))
        place(buf, tap, 0.012 + k * rnd.uniform(0.015, 0.025), level * (1.0 - 0.2 * k))
    return buf


def knock(door, count, spacing, contact_ms, weight=0.0, rattle=0.0, seed=1):
    """count hits on a door, spacing seconds apart; the first at time 0."""
    rnd = random.Random(seed)
    starts = [0.0]
    for k in range(1, count):
        starts.append(k * spacing + rnd.uniform(0.0, 0.02 * spacing))
    buf = [0.0] * secs(starts[-1] + 0.5)
    for k, t in enumerate(starts):
        gain = 1.0 if k == 0 else rnd.uniform(0.8, 0.92)
        place(buf, door_hit(door, contact_ms, weight, seed + k), t, gain)
        if rattle:
            place(buf, frame_rattle(seed + 40 + k, rattle), t, gain)
    return buf


# The hits of each knock, spacing in seconds: what the player hears per label.
KNOCK_HITS = {'knock_000': 2, 'knock_001': 2, 'knock_002': 3, 'knock_003': 3}


def knock_000():
    """A customer at the shabby office: two polite knuckle taps on a thin door."""
    return finish(knock(THIN_DOOR, KNOCK_HITS['knock_000'], 0.17, KNUCKLE_MS, seed=3), PEAK_UI)


def knock_001():
    """A customer at the tower office: two crisp knocks on a solid, polished door."""
    return finish(knock(SOLID_DOOR, KNOCK_HITS['knock_001'], 0.15, KNUCKLE_MS * 0.8, seed=5), PEAK_UI)


def knock_002():
    """Yakuza at the shabby office: three fist bangs that shake the thin door."""
    x = knock(THIN_DOOR, KNOCK_HITS['knock_002'], 0.2, FIST_MS, weight=0.8, rattle=0.35, seed=7)
    return finish(synth.soft_clip(scaled(x, 1.2 / max(map(abs, x))), 1.3), PEAK_HIT)


def knock_003():
    """Yakuza at the tower office: slow, deliberate pounding on a heavy door."""
    x = knock(SOLID_DOOR, KNOCK_HITS['knock_003'], 0.32, FIST_MS * 1.2, weight=1.0, rattle=0.12, seed=11)
    m = Mix(len(x) / SR, loop=False, reverb_size=0.8, reverb_decay=0.7)
    m.add(x, 0.0, 1.0, 0.3)
    return finish(m.render(wet_level=0.3, target_rms=None), PEAK_HIT, 0.05)


def money():
    """Cash register: a drawer thunk, a bright bell and a handful of coins."""
    rnd = random.Random(8)
    buf = [0.0] * secs(1.1)
    thunk = modes([(140.0, 0.8, 0.05), (330.0, 0.5, 0.03)], secs(0.2), seed=3)
    place(buf, thunk, 0.0, 0.6)
    n = secs(0.9)
    ding = [0.0] * n
    for f, a, tau in ((2093.0, 1.0, 0.35), (4186.0 * 1.003, 0.4, 0.2), (5430.0, 0.25, 0.12), (2637.0, 0.5, 0.3)):
        ding = mixed(ding, scaled(times(sine(f, n), env_exp(n, tau, 0.001)), a))
    place(buf, ding, 0.04, 0.7)
    for k in range(7):
        cn = secs(0.15)
        f = rnd.uniform(3800.0, 7200.0)
        coin = mixed(times(sine(f, cn), env_exp(cn, 0.04, 0.0005)),
                     scaled(times(sine(f * 1.41, cn), env_exp(cn, 0.025, 0.0005)), 0.5))
        place(buf, coin, 0.12 + k * rnd.uniform(0.04, 0.09), rnd.uniform(0.25, 0.5))
    return finish(buf, PEAK_UI, 0.05)


def page():
    """Paper page turn: a filtered swish with a little crinkle."""
    rnd = random.Random(6)
    n = secs(0.4)
    cut = glide(n, 1800.0, 5200.0)
    swish = svf(noise(n, 12), cut, 0.9, 'band')
    shape = [math.sin(math.pi * i / n) ** 1.5 for i in range(n)]
    buf = times(swish, shape)
    for k in range(10):
        cn = secs(0.01)
        c = times(highpass(noise(cn, 60 + k), 3000.0), env_exp(cn, 0.002, 0.0002))
        place(buf, c, rnd.uniform(0.05, 0.33), rnd.uniform(0.1, 0.3))
    return finish(buf, PEAK_UI, 0.04)


# --- collection -----------------------------------------------------------------

def threat_apper():
    """The collector steps in: sub boom and a dissonant brass hit."""
    m = Mix(2.6, loop=False, reverb_size=1.3, reverb_decay=0.84)
    m.add(synth.drum('taiko'), 0.0, 1.0, 0.4)
    m.add(synth.drum('kick'), 0.0, 0.8, 0.1)
    for k, note in enumerate((40, 41, 47, 52)):
        m.add(synth.brass(note, 0.7), 0.005 * k, 0.45, 0.5)
    m.add(synth.drum('crash'), 0.0, 0.25, 0.5)
    x = m.render(wet_level=0.6, target_rms=None)
    return finish(synth.soft_clip(scaled(x, 2.0 / max(map(abs, x))), 1.2), PEAK_HIT, 0.3)


def threat_success():
    """Collected: a hard impact followed by a rising major brass sting."""
    m = Mix(2.4, loop=False, reverb_size=1.1, reverb_decay=0.8)
    m.add(synth.drum('kick'), 0.0, 1.0, 0.1)
    m.add(synth.drum('snare'), 0.0, 0.8, 0.4)
    m.add(synth.drum('crash'), 0.0, 0.3, 0.4)
    for k, chord in enumerate(((55, 62, 67), (60, 64, 67, 72))):
        t = 0.22 + k * 0.16
        d = 0.12 if k == 0 else 0.9
        for note in chord:
            m.add(synth.brass(note, d), t, 0.4, 0.4)
            m.add(synth.bell(note + 12, 0.5), t, 0.08 if k else 0.0, 0.5)
    m.add(synth.drum('crash'), 0.38, 0.25, 0.5)
    x = m.render(wet_level=0.5, target_rms=None)
    return finish(x, PEAK_HIT, 0.3)


def threat_escape():
    """The debtor got away: a whoosh and a sagging, falling horn."""
    m = Mix(2.0, loop=False, reverb_size=1.0, reverb_decay=0.78)
    n = secs(0.6)
    whoosh = times(svf(noise(n, 77), glide(n, 3500.0, 400.0), 0.7, 'band'),
                   [math.sin(math.pi * i / n) ** 2 for i in range(n)])
    m.add(whoosh, 0.0, 1.0, 0.3)
    for k, (a, b) in enumerate(((62, 61), (61, 60), (60, 55))):
        dn = secs(0.28 if k < 2 else 0.7)
        f0 = synth.midi_hz(a)
        f1 = synth.midi_hz(b)
        tone = lowpass(sweep_osc('saw', f0, f1, dn), 1400.0)
        env = synth.env_adsr(dn - secs(0.08), 0.03, 0.3, 0.7, 0.08)[:dn]
        env += [0.0] * (dn - len(env))
        m.add(times(tone, env), 0.35 + k * 0.3, 0.4, 0.3)
    x = m.render(wet_level=0.4, target_rms=None)
    return finish(x, PEAK_UI + 0.15, 0.2)


def gang_come_001():
    """The yakuza arrive: two heavy drum hits over a dark, swelling cluster."""
    m = Mix(3.6, loop=False, reverb_size=1.4, reverb_decay=0.86)
    for t, g in ((0.0, 1.0), (0.55, 0.8), (1.7, 1.0)):
        m.add(synth.drum('taiko'), t, g, 0.5)
    for note in (28, 34, 40, 41):
        m.add(synth.strings(note, 2.0, attack=0.8), 0.0, 0.7, 0.4)
    m.add(synth.pad(52, 1.8, cutoff=700.0, attack=1.2), 0.3, 0.4, 0.6)
    m.add(synth.pad(53, 1.8, cutoff=700.0, attack=1.2), 0.3, 0.4, 0.6)
    x = m.render(wet_level=0.6, target_rms=None)
    return finish(x, PEAK_HIT, 0.5)


EFFECTS = {
    'button': button,
    'keyboard': keyboard,
    'door_open': door_open,
    'knock_000': knock_000,
    'knock_001': knock_001,
    'knock_002': knock_002,
    'knock_003': knock_003,
    'money': money,
    'page': page,
    'threat_apper': threat_apper,
    'threat_success': threat_success,
    'threat_escape': threat_escape,
    'text': text,
    'button_threat': button_threat,
    'gang_come_001': gang_come_001,
}
