#!/usr/bin/env python3
"""Drafts loop variations into the pack recipes: fills every group of a pack up to its loop count
and adds the vocal-chop group, from pattern tables and the pack's own harmony. Run once when a
pack is started or widened; the recipes it writes are then plain text to be edited by ear.

    sketch_loops.py content/            # extends every recipe named in PACKS
    sketch_loops.py --new content/      # writes the packs of NEW_PACKS

After the first run the group levels of the extended packs were pulled together by hand
(halfway towards -18 dBFS, then 4 dB down), so quiet groups are not buried once the builder
trims a pack for its dense mix; the new packs are written with such levels.
"""
import random
import re
import sys
from pathlib import Path

NAMES_SHARP = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B']
NAMES_FLAT = ['C', 'Db', 'D', 'Eb', 'E', 'F', 'Gb', 'G', 'Ab', 'A', 'Bb', 'B']
PC = {n: i for i, n in enumerate(NAMES_SHARP)} | {n: i for i, n in enumerate(NAMES_FLAT)}
QUAL = {'': [0, 4, 7], 'm': [0, 3, 7], 'maj7': [0, 4, 7, 11], 'm7': [0, 3, 7, 10], '7': [0, 4, 7, 10],
        'm9': [0, 3, 7, 10, 14], 'maj9': [0, 4, 7, 11, 14], '9': [0, 4, 7, 10, 14], 'sus2': [0, 2, 7],
        'add9': [0, 4, 7, 14], 'm11': [0, 3, 7, 10, 14, 17]}
MODES = {'major': [0, 2, 4, 5, 7, 9, 11], 'minor': [0, 2, 3, 5, 7, 8, 10]}

# The packs: key, the two-bar cycle (step of 32, root, quality), style, how many loops a group gets,
# and the vocal-chop group to add.
PACKS = {
    'neon_trap': dict(key=('F', 'minor'), flats=True, prog=[(0, 'F', 'm'), (16, 'Db', 'maj7')],
                      style='trap', voice=('slt', 1.15, ['hey', 'yeah', 'go', 'oh'])),
    'sunny_pop': dict(key=('C', 'major'), flats=False,
                      prog=[(0, 'C', ''), (8, 'G', ''), (16, 'A', 'm'), (24, 'F', '')],
                      style='pop', voice=('slt', 1.1, ['oh', 'yeah', 'hey', 'ooh'])),
    'deep_house': dict(key=('A', 'minor'), flats=False, prog=[(0, 'A', 'm9'), (16, 'F', 'maj9')],
                       style='house', voice=('slt', 1.2, ['hey', 'oh', 'yeah', 'come', 'on'])),
    'night_drive': dict(key=('E', 'minor'), flats=False,
                        prog=[(0, 'E', 'm'), (8, 'C', ''), (16, 'G', ''), (24, 'D', '')],
                        style='synthwave', voice=('kal', 1.0, ['drive', 'night', 'oh', 'go'])),
    'boom_bap': dict(key=('D', 'minor'), flats=True, prog=[(0, 'D', 'm9'), (16, 'G', 'm9')],
                     style='boombap', voice=('kal', 0.9, ['yeah', 'uh', 'check', 'it', 'one', 'two'])),
    'lofi_dreams': dict(key=('G', 'major'), flats=False,
                        prog=[(0, 'C', 'maj9'), (8, 'B', 'm7'), (16, 'A', 'm7'), (24, 'D', '9')],
                        style='lofi', voice=('slt', 0.9, ['oh', 'hey', 'yeah', 'mm'])),
    'afterglow': dict(key=('D', 'major'), flats=False, prog=[(0, 'D', 'maj9'), (16, 'G', 'maj9')],
                      style='ambient', voice=('slt', 1.0, ['ah', 'oh', 'home', 'light'])),
}

LOOPS_PER_GROUP = 9


class Harmony:
    def __init__(self, spec):
        self.tonic = PC[spec['key'][0]]
        self.scale = [(self.tonic + i) % 12 for i in MODES[spec['key'][1]]]
        minor = spec['key'][1] == 'minor'
        penta = [0, 3, 5, 7, 10] if minor else [0, 2, 4, 7, 9]
        self.penta = [(self.tonic + i) % 12 for i in penta]
        self.names = NAMES_FLAT if spec['flats'] else NAMES_SHARP
        self.prog = spec['prog']

    def chord_at(self, step32):
        cur = self.prog[0]
        for c in self.prog:
            if c[0] <= step32 % 32:
                cur = c
        return PC[cur[1]], cur[2], cur[1]

    def name(self, midi):
        return f'{self.names[midi % 12]}{midi // 12 - 1}'

    def near(self, pc, around):
        """The note of pitch class pc closest to midi `around`."""
        best = None
        for m in range(around - 6, around + 7):
            if m % 12 == pc and (best is None or abs(m - around) < abs(best - around)):
                best = m
        return best

    def tones(self, step32, oct_base):
        root, q, _ = self.chord_at(step32)
        return [oct_base + root + i for i in QUAL[q]]


def bars_join(bars):
    return ' | '.join(bars)


def grid(s):
    """16 chars -> spaced groups of four."""
    return ' '.join(s[i:i + 4] for i in range(0, len(s), 4))


# ---- drums ----------------------------------------------------------------------------------

DRUMS = {
    'trap': dict(kick=['x.........x.....', 'x......x..x.....', 'x..x......x..x..', 'x.....x...x....x',
                       'x.x.......x.x...', 'x........x.x..x.'],
                 back=[('clap', '........x.......'), ('clap', '........x......o'), ('snare', '........x..x....')],
                 hat=['x.x.x.x.x.x.x.x.', 'xxxxxxxxxxxxxxxx', 'x.x.x.xrx.x.x.tt', 'x.x.tttt x.x.x.rr'.replace(' ', ''),
                      'x...x...x...x...'],
                 extra=[('openhat', '..............x.'), ('rim', '...o.......o....'), ('tomlo', '.............x.x')]),
    'house': dict(kick=['x...x...x...x...'] * 2 + ['x...x...x...x..o', 'x...x...x..xx...'],
                  back=[('808:clap', '....x.......x...'), ('snare', '....x.......x...'), ('808:clap', '....x.......x..x')],
                  hat=['..x...x...x...x.', 'xxxxxxxxxxxxxxxx', 'x.x.x.x.x.x.x.x.', '..x.x...x.x...x.', '.xx..xx..xx..xx.'],
                  extra=[('808:openhat', '..x...x...x...x.'), ('808:shaker', 'x.xxx.xxx.xxx.xx'), ('ride', 'x.x.x.x.x.x.x.x.')]),
    'pop': dict(kick=['x.......x.......', 'x.....x.x.......', 'x..x....x.x.....', 'x.......x..x..x.'],
                back=[('snare', '....x.......x...'), ('clap', '....x.......x...'), ('snare', '....x.......x.xx')],
                hat=['x.x.x.x.x.x.x.x.', 'xxxxxxxxxxxxxxxx', 'x...x...x...x...', 'x.xxx.xxx.xxx.xx'],
                extra=[('tamb', '....x.......x...'), ('openhat', '......x.......x.'), ('crash', 'x...............')]),
    'synthwave': dict(kick=['x.......x.......', 'x...x...x...x...', 'x.......x.x.....', 'x..x..x.x.......'],
                      back=[('snare', '....x.......x...'), ('clap', '....x.......x...'), ('snare2', '....x.......x...')],
                      hat=['x.x.x.x.x.x.x.x.', 'xxxxxxxxxxxxxxxx', '..x...x...x...x.', 'x.xxx.xxx.xxx.xx'],
                      extra=[('openhat', '..x...x...x...x.'), ('tomlo', '............x.x.'), ('crash', 'x...............')]),
    'boombap': dict(kick=['x.........x.....', 'x......x..x.....', 'x.x.......x...x.', 'x.........x..x..',
                          'x..x......x.....'],
                    back=[('snare', '....x.......x...'), ('snare', '....x.......x..o'), ('clap', '....x.......x...')],
                    hat=['x.x.x.x.x.x.x.x.', 'x.xox.xox.xox.xo', 'x...x...x...x...', 'xxxxxxxxxxxxxxxx'],
                    extra=[('openhat', '..............x.'), ('rim', '..o....o..o.....'), ('ride', 'x.x.x.x.x.x.x.x.')]),
    'lofi': dict(kick=['x.........x.....', 'x......x..x.....', 'x.......x.......', 'x.x.......x..x..'],
                 back=[('snare', '....x.......x...'), ('rim', '....x.......x...'), ('snare', '....x.......x..o')],
                 hat=['x.x.x.x.x.x.x.x.', 'x.xox.xox.xox.xo', 'x...x...x...x...', 'xx.xxx.xxx.xxx.x'],
                 extra=[('shaker', 'x.x.x.x.x.x.x.x.'), ('openhat', '......x.........'), ('tomlo', '.............x..')]),
    'ambient': dict(kick=['x...............', 'x.......x.......', 'x.........x.....', 'x.....x.........'],
                    back=[('rim', '........x.......'), ('snare', '........x.......'), ('clap', '....x.......x...')],
                    hat=['x.x.x.x.x.x.x.x.', '..x...x...x...x.', 'x...x...x...x...'],
                    extra=[('shaker', 'xxxxxxxxxxxxxxxx'), ('ride', 'x...x...x...x...'), ('tamb', '....x.......x...')]),
    'dnb': dict(kick=['x.........x.....', 'x.........xx....', 'x.x.......x.....', 'x.........x...x.'],
                back=[('snare', '....x.......x...'), ('snare', '....x..o....x...'), ('snare', '....x.......x.o.')],
                hat=['x.x.x.x.x.x.x.x.', 'xxxxxxxxxxxxxxxx', '..x...x...x...x.', 'x.xxx.xxx.xxx.xx'],
                extra=[('ride', 'x.x.x.x.x.x.x.x.'), ('shaker', 'xxxxxxxxxxxxxxxx'), ('openhat', '..x.......x.....')]),
    'afro': dict(kick=['x.....x...x.....', 'x..x..x...x.....', 'x.....x.x.......', 'x...x...x...x...'],
                 back=[('rim', '...x..x....x..x.'), ('clap', '....x.......x...'), ('snare', '...x..x...x..x..')],
                 hat=['x.xxx.xxx.xxx.xx', 'x.x.x.x.x.x.x.x.', '..x...x...x...x.', 'xxxxxxxxxxxxxxxx'],
                 extra=[('shaker', 'x.xxx.xxx.xxx.xx'), ('congahi', '..x..x....x..x..'), ('cowbell', 'x..x..x...x.x...')]),
}

FILL_TAIL = ['tomhi', 'tommid', 'tomlo']


def sub_voice(kit, voice):
    """A voice the kit has, or the same voice from the soundfont's standard kit."""
    if ':' in voice:
        return voice
    sampled = {'rumpf': {'kick', 'kick2', 'kick3', 'kick4', 'rim', 'snare', 'snare2', 'clap', 'hat', 'hatpedal',
                         'openhat', 'tomlo', 'tommid', 'tomhi', 'crash', 'ride', 'ride2', 'ridebell', 'cowbell'},
               'audiophob': {'kick', 'rim', 'snare', 'snare2', 'clap', 'tomlo', 'tommid', 'tomhi', 'hat', 'shaker',
                             'openhat', 'cowbell', 'ride', 'crash'}}
    if kit in sampled and voice not in sampled[kit]:
        return 'standard:' + voice
    return voice


def drum_loops(style, kit, count, rng, existing):
    t = DRUMS[style]
    out = []
    kinds = ['intro', 'sparse', 'full', 'fill', 'busy', 'break', 'build', 'half', 'full']
    for i in range(count):
        kind = kinds[(i + existing) % len(kinds)]
        k = t['kick'][(i * 2 + existing) % len(t['kick'])]
        bv, b = t['back'][(i + existing) % len(t['back'])]
        h = t['hat'][(i * 3 + 1 + existing) % len(t['hat'])]
        ev, e = t['extra'][(i + existing) % len(t['extra'])]
        lines = []
        bars = 1
        if kind == 'intro':
            lines = [('kick', [k]), ('hat', [h, h]), ]
            bars = 2
            lines = [('kick', [k, k]), ('hat', ['................', h])]
        elif kind == 'sparse':
            lines = [('kick', [k[:8] + '........']), (bv, [b])]
        elif kind == 'full':
            k2 = t['kick'][(i * 2 + existing + 1) % len(t['kick'])]
            lines = [('kick', [k, k2]), (bv, [b, b]), ('hat', [h, h]), (ev, [e, e])]
            bars = 2
        elif kind == 'fill':
            fill = b[:8] + 'x.x.xxxx'
            lines = [('kick', [k[:12] + '....']), (bv, [fill])]
            lines.append((FILL_TAIL[i % 3], ['............x.x.']))
            lines.append(('hat', [h[:12] + '....']))
        elif kind == 'busy':
            lines = [('kick', [k]), (bv, [b]), ('hat', [t['hat'][1]]), (ev, [e])]
        elif kind == 'break':
            lines = [(bv, [b, b]), ('hat', [h, h]), (ev, [e, e])]
            bars = 2
        elif kind == 'build':
            lines = [('kick', [k, k, k, 'x.x.x.x.xxxxxxxx']), (bv, [b, b, b, 'x.x.x.x.xxxxxxxx']),
                     ('hat', [h, h, t['hat'][1], t['hat'][1]])]
            bars = 4
        elif kind == 'half':
            # Tops: no kick, the hats in sixteenths under the extra voice.
            lines = [('hat', [t['hat'][1]]), (ev, [e]), ('rim' if bv != 'rim' else 'clap', ['...x......x...x.'])]
        body = []
        for v, pats in lines:
            voice = sub_voice(kit, v)
            opt = ''
            if v == 'hat':
                opt = ' vel=76'
            if v in ('openhat', 'ride', 'crash') or v.endswith('openhat'):
                opt = ' gain=-4'
            body.append(f'    {voice} {bars_join(grid(p) for p in pats)}{opt}')
        out.append((bars, kind, body))
    return out


PERC = [('shaker', 'x.xxx.xxx.xxx.xx', 0.3), ('tamb', '....x.......x...', -0.3), ('congahi', '..x..x....x..x..', -0.4),
        ('congalo', 'x......x..x.....', 0.3), ('bongohi', 'x.x...x..x.x....', -0.3), ('clave', 'x..x..x...x.x...', 0.2),
        ('cowbell', 'x...x.x...x.x...', 0.2), ('woodhi', '...x...x...x..x.', -0.2), ('cabasa', 'x.x.x.x.x.x.x.x.', 0.4),
        ('triangle', '..x...x...x...x.', 0.3), ('agogohi', 'x..x..x.x..x..x.', -0.2), ('guiro', 'x...x...x...x...', 0.2)]


def perc_loops(kit, count, rng, existing):
    out = []
    for i in range(count):
        a = PERC[(i * 5 + existing) % len(PERC)]
        b = PERC[(i * 5 + 7 + existing) % len(PERC)]
        body = []
        bars = 1 if i % 3 else 2
        for v, p, pan in (a, b):
            voice = v if kit in ('standard', 'room', 'power', 'electronic', '808', 'jazz', 'brush') else 'standard:' + v
            pats = [p] * bars
            if bars == 2:
                pats[1] = p[:12] + p[12:].replace('.', 'x', 1)
            body.append(f'    {voice} {bars_join(grid(q) for q in pats)} pan={pan}')
        out.append((bars, f'{a[0]} {b[0]}', body))
    return out


HATS = ['x..x..x..x..x.x.', 'xxx.xxx.xxx.xxrr', 'x.x.x.x.x.rrx...', 'x.x.ttttx...x.x.', 'x..x..x.x..x..x.',
        'rrrrx.x.x...tttt', 'x.xxx.xxx.x..xx.', 'x...x...x.rrx.tt', '.x.x.x.xrrrr.x.x']


def hat_loops(count, existing):
    out = []
    for i in range(count):
        p = HATS[(i + existing) % len(HATS)]
        q = HATS[(i + existing + 3) % len(HATS)]
        body = [f'    hat {grid(p)} | {grid(q)} vel=84']
        if i % 2 == 0:
            body.append(f'    openhat {grid("......x.........")} | {grid("..............x.")} gain=-5')
        out.append((2, 'hats', body))
    return out


# ---- melodic --------------------------------------------------------------------------------

def note_line(h, bars, events, steps=16):
    """events: (step, length, [midi...]) over the loop; returns the notes text."""
    total = bars * steps
    cells = ['.'] * total
    for st, ln, keys in events:
        if st >= total:
            continue
        cells[st] = '+'.join(h.name(k) for k in keys)
        for j in range(st + 1, min(total, st + ln)):
            cells[j] = '-'
    out = []
    for b in range(bars):
        out.append(' '.join(cells[b * steps:(b + 1) * steps]))
    return ' | '.join(out)


BASS_RHYTHMS = [
    ('held', [(0, 16, 'R')]),
    ('eighths', [(s, 1, 'R') for s in range(0, 16, 2)]),
    ('offbeat', [(s, 2, 'R') for s in (2, 6, 10, 14)]),
    ('octave', [(0, 2, 'R'), (3, 1, '8'), (6, 2, 'R'), (9, 1, '8'), (12, 2, 'R'), (14, 1, '8')]),
    ('push', [(0, 3, 'R'), (3, 3, 'R'), (6, 2, 'R'), (10, 2, '5'), (12, 3, 'R')]),
    ('walk', [(0, 4, 'R'), (4, 4, '3'), (8, 4, '5'), (12, 4, '8')]),
    ('slide', [(0, 7, 'R'), (10, 2, '5'), (12, 4, '8')]),
    ('gallop', [(0, 1, 'R'), (2, 1, 'R'), (3, 1, 'R'), (6, 1, '5'), (8, 1, 'R'), (10, 1, 'R'), (11, 1, '8')]),
    ('dotted', [(0, 3, 'R'), (3, 3, 'R'), (6, 3, '5'), (9, 3, 'R'), (12, 2, '8'), (14, 2, '5')]),
    ('stab', [(0, 1, 'R'), (3, 1, 'R'), (7, 1, '5'), (10, 1, 'R')]),
]


def degree(h, step32, deg, base):
    root, q, _ = h.chord_at(step32)
    iv = QUAL[q]
    r = h.near(root, base)
    if deg == 'R':
        return r
    if deg == '8':
        return r + 12
    if deg == '5':
        return r + 7
    if deg == '3':
        return r + iv[1]
    return r


def bass_loops(h, count, existing, base, gate):
    out = []
    for i in range(count):
        name, rh = BASS_RHYTHMS[(i + existing) % len(BASS_RHYTHMS)]
        bars = 2 if i % 4 != 3 else 1
        ev = []
        for b in range(bars):
            for st, ln, d in rh:
                s32 = (b * 16 + st) % 32
                # A chord change inside the bar (two chords a bar) starts the pattern again.
                ev.append((b * 16 + st, ln, [degree(h, s32, d, base)]))
        if bars == 1:  # one-bar loops stay on the tonic
            ev = [(st, ln, [h.near(h.tonic, base) + (12 if d == '8' else 7 if d == '5' else 0)]) for st, ln, d in rh]
        out.append((bars, name, [f'    notes {note_line(h, bars, ev)} gate={gate}']))
    return out


CHORD_RHYTHMS = [
    ('held', [(0, 16)]), ('stabs', [(2, 1), (6, 1), (10, 1)]), ('offbeats', [(2, 2), (6, 2), (10, 2), (14, 2)]),
    ('push', [(0, 3), (3, 3), (6, 4), (12, 2)]), ('pulse', [(s, 2) for s in range(0, 16, 2)]),
    ('charleston', [(0, 3), (3, 5), (10, 2)]), ('anticipate', [(0, 6), (6, 2), (14, 2)]), ('syncopated', [(0, 2), (3, 3), (7, 3), (11, 2), (14, 2)]),
]


def chord_span_starts(h):
    return [c[0] for c in h.prog]


def chord_loops(h, count, existing, base, arps=False):
    out = []
    for i in range(count):
        name, rh = CHORD_RHYTHMS[(i + existing) % len(CHORD_RHYTHMS)]
        bars = 2
        ev = []
        inv = i % 3
        if arps or i % 5 == 4:
            # Broken chord: the chord's tones up and down in sixteenths or eighths.
            step = 1 if i % 2 == 0 else 2
            name = 'arp up' if i % 2 == 0 else 'arp eighths'
            for s in range(0, 32, step):
                tones = h.tones(s, 0)
                tones = [h.near(t % 12, base + 5) for t in tones[:4]]
                tones.sort()
                seq = tones + tones[1:-1][::-1] if i % 3 == 1 else tones
                ev.append((s, step, [seq[(s // step) % len(seq)] + (12 if (s // 8) % 2 and i % 4 == 2 else 0)]))
        else:
            for b in range(bars):
                for st, ln in rh:
                    s = b * 16 + st
                    tones = h.tones(s % 32, 0)[:4]
                    keys = sorted(h.near(t % 12, base + 4) for t in tones)
                    for _ in range(inv):
                        keys = keys[1:] + [keys[0] + 12]
                    # Cut notes at the next chord change.
                    nxt = min([c for c in chord_span_starts(h) + [32] if c > s % 32])
                    ev.append((s, min(ln, nxt - s % 32), keys))
        out.append((bars, name, [f'    notes {note_line(h, bars, ev)}' + (' gate=0.6' if name != 'held' else '')]))
    return out


def pad_loops(h, count, existing, base):
    out = []
    fxs = ['fx lowpass 1200', 'fx env swell', 'fx tremolo 1/4 0.4', 'fx lowpass 400>3200', 'fx env dip', 'fx highpass 600',
           'fx tremolo 1/8 0.3', 'fx env rise', 'fx lowpass 3000>600']
    for i in range(count):
        bars = 2
        ev = []
        voice = (i + existing) % 4
        for s in chord_span_starts(h):
            nxt = min([c for c in chord_span_starts(h) + [32] if c > s])
            tones = h.tones(s, 0)
            if voice == 0:
                keys = sorted(h.near(t % 12, base + 3) for t in tones[1:4]) + [h.near(tones[0] % 12, base + 15)]
            elif voice == 1:
                keys = sorted(h.near(t % 12, base + 12) for t in tones[1:4])
            elif voice == 2:
                keys = [h.near(tones[0] % 12, base - 12), h.near(tones[0] % 12, base - 12) + 7]
                keys += sorted(h.near(t % 12, base + 5) for t in tones[1:3])
            else:
                keys = sorted(h.near(t % 12, base + 7) for t in tones[2:5] or tones[:3])
            keys = [k + 12 * ((i // 4) % 2) for k in keys]
            if i % 3 == 2:
                for st in range(s, nxt, 4):
                    ev.append((st, 3, keys))
            else:
                ev.append((s, nxt - s, keys))
        body = [f'    notes {note_line(h, bars, ev)}']
        fx = fxs[(i + existing) % len(fxs)]
        if fx:
            body.append('    ' + fx)
        out.append((bars, ['low', 'high', 'open', 'top'][voice] + (' pulse' if i % 3 == 2 else ''), body))
    return out


MEL_RHYTHMS = [[0, 3, 6, 8, 10, 12], [0, 2, 4, 7, 10], [2, 4, 6, 10, 12, 14], [0, 6, 8, 11, 14], [0, 1, 2, 4, 8, 12, 13],
               [4, 6, 7, 12], [0, 3, 4, 7, 8, 11, 12, 15], [0, 8, 10, 12, 14]]


def melody_loops(h, count, existing, base, rng):
    out = []
    scale_notes = [m for m in range(base - 7, base + 17) if m % 12 in h.scale]
    penta_notes = [m for m in range(base - 7, base + 17) if m % 12 in h.penta]
    for i in range(count):
        bars = 1 if i % 3 == 1 else 2
        rh = MEL_RHYTHMS[(i + existing) % len(MEL_RHYTHMS)]
        ev = []
        idx = rng.randrange(len(penta_notes) // 3, 2 * len(penta_notes) // 3)
        for b in range(bars):
            for j, st in enumerate(rh):
                s = b * 16 + st
                if bars == 1:
                    pool = penta_notes
                else:
                    # Strong steps land on a chord tone, others walk the scale.
                    pool = scale_notes
                    if st % 4 == 0:
                        tones = {t % 12 for t in h.tones(s % 32, 0)}
                        pool = [m for m in scale_notes if m % 12 in tones]
                cur = ev[-1][2][0] if ev else (pool[len(pool) // 2])
                cands = sorted(pool, key=lambda m: (abs(m - cur + rng.choice([-3, -2, -1, 1, 2, 3])), m))
                nxt = cands[rng.randrange(0, min(3, len(cands)))]
                ln = (rh[j + 1] - st) if j + 1 < len(rh) else 16 - st
                ev.append((s, max(1, ln - 1), [nxt]))
        out.append((bars, ['phrase', 'riff', 'answer', 'hook', 'run', 'sparse', 'figure', 'call'][(i + existing) % 8],
                    [f'    notes {note_line(h, bars, ev)} gate=0.8']))
    return out


CHOP_RHYTHMS = [('hits', [0, 6, 10]), ('stutter', [0, 1, 2, 3, 8, 11]), ('offbeat', [2, 6, 10, 14]),
                ('call', [0, 3, 6]), ('bounce', [0, 3, 8, 11, 14]), ('count', [0, 4, 8, 12]), ('late', [4, 7, 12]),
                ('triplets', [0, 2, 4, 8, 10, 12]), ('pickup', [10, 12, 14]), ('double', [0, 2, 8, 10])]
CHOP_FX = [['fx delay 3/16 0.35 0.3 pingpong', 'fx space 0.35'], ['fx gate xxxxxxxx.x.x.x.x', 'fx space 0.2'],
           ['fx delay 1/8 0.3 0.25', 'fx space 0.3'], ['fx space 0.5 0.8'], ['fx delay 1/4 0.4 0.3', 'fx space 0.25'],
           ['fx reverse', 'fx space 0.4'], ['fx crush 10 2', 'fx space 0.2'], ['fx delay 3/16 0.3 0.3', 'fx highpass 400'],
           ['fx gate x.x.x.x.xxxxxxxx', 'fx delay 1/8 0.3 0.2'], ['fx space 0.4 0.6', 'fx lowpass 5000']]


def chop_loops(h, count, words, base):
    out = []
    for i in range(count):
        name, rh = CHOP_RHYTHMS[i % len(CHOP_RHYTHMS)]
        bars = 2 if i % 3 != 2 else 1
        ev = []
        for b in range(bars):
            for j, st in enumerate(rh):
                s = b * 16 + st
                if bars == 1:
                    pool = [m for m in range(base - 2, base + 10) if m % 12 in h.penta]
                else:
                    tones = {t % 12 for t in h.tones(s % 32, 0)}
                    pool = [m for m in range(base - 2, base + 10) if m % 12 in tones]
                ln = (rh[j + 1] - st) if j + 1 < len(rh) else 16 - st
                ev.append((s, max(1, min(ln, 3)), [pool[(j * 2 + b + i) % len(pool)]]))
        w = words[i % len(words):] + words[:i % len(words)]
        if name == 'count':
            w = ['one', 'two', 'three', 'four']
        body = [f'    notes {note_line(h, bars, ev)} gate=0.9', '    words ' + ' '.join(w[:3] if i % 2 else w)]
        body += ['    ' + f for f in CHOP_FX[i % len(CHOP_FX)]]
        out.append((bars, name, body))
    return out


# ---- recipe text ----------------------------------------------------------------------------

def render_loops(loops, start_names):
    lines = []
    used = set(start_names)
    for bars, name, body in loops:
        n = name
        k = 2
        while n in used:
            n = f'{name} {k}'
            k += 1
        used.add(n)
        lines.append(f'  loop {bars} "{n}"')
        lines += body
    return lines


def role_of(key, kit, has_notes, has_source):
    if key in ('hats',):
        return 'hats'
    if kit and not has_notes and ('drum' in key or key in ('pulse', 'beat')):
        return 'drums'
    if kit and not has_notes:
        return 'perc'
    if 'bass' in key:
        return 'bass'
    if key in ('pad', 'strings', 'choir'):
        return 'pad'
    if key in ('chords', 'keys', 'piano', 'guitar', 'horns'):
        return 'chords'
    if key in ('arp',):
        return 'arp'
    if key in ('fx',):
        return 'fx'
    return 'melody'


FX_LOOPS = [(1, 'noise swell', ['    source noise', '    fx bandpass 200>5000 2', '    fx env swell', '    fx space 0.4']),
            (2, 'white rise', ['    source noise', '    fx highpass 100>12000', '    fx env rise']),
            (1, 'drop', ['    source noise', '    fx lowpass 8000>100', '    fx env fall', '    fx space 0.5']),
            (2, 'wind', ['    source noise 0.6', '    fx bandpass 300>900 4', '    fx tremolo 1/2 0.5', '    fx space 0.5']),
            (1, 'vinyl', ['    source crackle', '    fx lowpass 6000']),
            (2, 'tape stop', ['    source noise', '    fx lowpass 4000>200', '    fx env dip', '    fx space 0.3']),
            (1, 'air', ['    source noise 0.5', '    fx highpass 6000', '    fx gate x.x.x.x.x.x.x.x.'])]


def extend(path, spec):
    text = path.read_text()
    if re.search(r'^group vox ', text, re.M):
        return False  # already extended: groups are full and the chops are there
    h = Harmony(spec)
    rng = random.Random(path.stem)
    lines = text.split('\n')
    # Find the groups: (start line, key, kit, loop names).
    groups = []
    for i, ln in enumerate(lines):
        m = re.match(r'^group (\w+) ', ln)
        if m:
            groups.append([i, m.group(1)])
    groups.append([len(lines), None])
    out = lines[:groups[0][0]]
    blocks = {}
    for gi in range(len(groups) - 1):
        block = lines[groups[gi][0]:groups[gi + 1][0]]
        while block and block[-1].strip() == '':
            block.pop()
        blocks[groups[gi][1]] = block
    # A pack with all eight groups takes its choir loops into the pad group.
    merge_choir = len(blocks) >= 8 and 'vocal' in blocks and 'pad' in blocks
    if merge_choir:
        choir = blocks.pop('vocal')
        inst = next(l for l in choir if l.strip().startswith('instrument'))
        first = next(i for i, l in enumerate(choir) if l.strip().startswith('loop '))
        for l in choir[first:]:
            blocks['pad'].append(l)
            if l.strip().startswith('loop '):
                blocks['pad'].append('  ' + inst)
        groups = [g for g in groups if g[1] != 'vocal']
    vocal_added = False
    for gi in range(len(groups) - 1):
        start, key = groups[gi]
        block = blocks[key]
        kit = next((l.split()[1] for l in block if l.strip().startswith('kit ')), '')
        names = re.findall(r'^\s+loop \d+ "([^"]*)"', '\n'.join(block), re.M)
        has_notes = any(l.strip().startswith('notes') for l in block)
        has_source = any(l.strip().startswith('source') for l in block)
        role = role_of(key, kit, has_notes, has_source)
        if key == 'vocal' or key == 'choir':
            # The soundfont's choir stays, as a pad group; the chops come from a voice.
            block[0] = re.sub(r'^group \w+ "[^"]*" (\w+)', r'group choir "Choir" \1', block[0])
            block[0] = block[0].replace(' VX ', ' CR ')
            role = 'pad'
        need = LOOPS_PER_GROUP - len(names)
        base = {'bass': 36, 'pad': 55, 'chords': 57, 'arp': 64, 'melody': 69}.get(role, 60)
        if key == 'bass' and 'trap' == spec['style']:
            base = 34
        new = []
        if need > 0:
            if role == 'drums':
                new = drum_loops(spec['style'], kit, need, rng, len(names))
            elif role == 'perc':
                new = perc_loops(kit, need, rng, len(names))
            elif role == 'hats':
                new = hat_loops(need, len(names))
            elif role == 'bass':
                new = bass_loops(h, need, len(names), base, 0.8)
            elif role == 'pad':
                new = pad_loops(h, need, len(names), base)
            elif role == 'chords':
                new = chord_loops(h, need, len(names), base)
            elif role == 'arp':
                new = chord_loops(h, need, len(names), base, arps=True)
            elif role == 'fx':
                new = [FX_LOOPS[(i + len(names)) % len(FX_LOOPS)] for i in range(need)]
            else:
                new = melody_loops(h, need, len(names), base, rng)
        out += block + render_loops(new, names) + ['']
        if role == 'pad' and not vocal_added or (gi == len(groups) - 2 and not vocal_added):
            pass
    # The vocal chops, before the last group (fx) or at the end.
    voice, shift, words = spec['voice']
    vbase = 64 if voice == 'slt' else 52
    chops = chop_loops(h, LOOPS_PER_GROUP, words, vbase)
    vox = ['group vox "Vocal Chops" VX #f25ab4', f'  voice {voice} shift={shift}', '  words ' + ' '.join(words),
           '  level -22', '  dynamics 9'] + render_loops(chops, []) + ['']
    out += vox
    path.write_text('\n'.join(out).rstrip('\n') + '\n')
    return True


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else 'content')
    for name, spec in PACKS.items():
        p = folder / f'{name}.recipe'
        if p.exists():
            print('extended' if extend(p, spec) else 'left as it is', p)


if __name__ == '__main__' and (len(sys.argv) < 2 or sys.argv[1] != '--new'):
    main()


# ---- new packs ------------------------------------------------------------------------------

NEW_PACKS = {
    'liquid_run': dict(
        title='Liquid Run', genre='Drum & Bass', tempo=160, key=('C', 'minor'), flats=True, swing=0.0,
        flags='new', cover='#081a33 #3ad7ff stripes', prog=[(0, 'C', 'm9'), (16, 'Ab', 'maj7')], style='dnb',
        voice=('slt', 1.2, ['hey', 'oh', 'run', 'yeah']),
        groups=[('drums', 'Breaks', 'DR', '#f2665a', 'drums', ['kit rumpf', 'fx drive 1.3', 'level -20', 'reverb 0.05']),
                ('perc', 'Tops', 'PC', '#f2a65a', 'perc', ['kit standard', 'level -25', 'reverb 0.1']),
                ('bass', 'Reese Bass', 'BS', '#8f6bf2', 'bass', ['instrument 38 39@-4', 'fx lowpass 900', 'fx drive 2', 'level -21', 'reverb 0']),
                ('keys', 'Rhodes', 'KY', '#5ab4f2', 'chords', ['instrument 4', 'level -24', 'reverb 0.3', 'chorus 0.2']),
                ('pad', 'Pad', 'PD', '#5af2c8', 'pad', ['instrument 89 91@-6', 'fx highpass 200', 'level -25', 'reverb 0.5', 'chorus 0.3']),
                ('lead', 'Bells', 'LD', '#f2e05a', 'melody', ['instrument 11 8@-6', 'fx delay 3/16 0.35 0.25 pingpong', 'level -24', 'reverb 0.3']),
                ('fx', 'FX', 'FX', '#c8c8d2', 'fx', ['level -26', 'reverb 0.3'])]),
    'sun_steps': dict(
        title='Sun Steps', genre='Afrobeats', tempo=100, key=('F', 'major'), flats=True, swing=0.1,
        flags='new', cover='#3a1405 #ffb23a sun', prog=[(0, 'F', 'maj7'), (16, 'G', 'm7')], style='afro',
        voice=('slt', 1.1, ['hey', 'oh', 'yeah', 'dance', 'come']),
        groups=[('drums', 'Drums', 'DR', '#f2665a', 'drums', ['kit standard', 'level -20', 'reverb 0.08']),
                ('perc', 'Percussion', 'PC', '#f2a65a', 'perc', ['kit standard', 'level -24', 'reverb 0.12']),
                ('bass', 'Bass', 'BS', '#8f6bf2', 'bass', ['instrument 33', 'fx lowpass 1600', 'level -21', 'reverb 0']),
                ('guitar', 'Guitar', 'GT', '#5ae0f2', 'chords', ['instrument 27', 'level -24', 'reverb 0.2']),
                ('keys', 'Keys', 'KY', '#5ab4f2', 'chords', ['instrument 4 89@-8', 'level -24', 'reverb 0.3']),
                ('lead', 'Marimba', 'LD', '#f2e05a', 'melody', ['instrument 12 108@-6', 'fx delay 1/8 0.25 0.2', 'level -24', 'reverb 0.25']),
                ('fx', 'FX', 'FX', '#c8c8d2', 'fx', ['level -26', 'reverb 0.3'])]),
    'still_water': dict(
        title='Still Water', genre='Ambient', tempo=60, key=('E', 'major'), flats=False, swing=0.0,
        flags='new', cover='#0a1f24 #8ff2d8 waves', prog=[(0, 'E', 'maj9'), (16, 'A', 'maj9')], style='ambient',
        voice=('slt', 1.0, ['ah', 'oh', 'home', 'still']),
        groups=[('pad', 'Pads', 'PD', '#5af2c8', 'pad', ['instrument 89 95@-4', 'level -24', 'reverb 0.6', 'chorus 0.4']),
                ('strings', 'Strings', 'ST', '#5ae0f2', 'pad', ['instrument 49 48@-6', 'level -25', 'reverb 0.5']),
                ('piano', 'Piano', 'PN', '#5ab4f2', 'chords', ['instrument 0', 'level -24', 'reverb 0.5']),
                ('bells', 'Bells', 'BL', '#f2e05a', 'melody', ['instrument 14 11@-6', 'fx delay 3/8 0.4 0.3 pingpong', 'level -25', 'reverb 0.5']),
                ('pulse', 'Pulse', 'DR', '#f2665a', 'drums', ['kit room', 'fx lowpass 5000', 'level -22', 'reverb 0.3']),
                ('bass', 'Bass', 'BS', '#8f6bf2', 'bass', ['instrument 8:80 89@-8', 'fx lowpass 600', 'level -22', 'reverb 0.1']),
                ('fx', 'Textures', 'FX', '#c8c8d2', 'fx', ['level -26', 'reverb 0.5'])]),
}

NEW_LOOPS = 8


def new_pack(folder, name, spec):
    h = Harmony(spec)
    rng = random.Random(name)
    key = f"{spec['key'][0]} {spec['key'][1]}"
    chords = ' | '.join(f'{c[1]}{c[2]}' for c in spec['prog'])
    out = [f"# {spec['title']}: {spec['genre'].lower()} in {key}. Harmony: {chords}, one chord a bar, a two-bar",
           '# cycle; one-bar loops stay on the pentatonic. Loops drafted by tools/content/sketch/sketch_loops.py.',
           f'pack {name}', f"title {spec['title']}", f"genre {spec['genre']}", f"tempo {spec['tempo']}", f'key {key}']
    if spec['swing']:
        out.append(f"swing {spec['swing']}")
    out += [f"flags {spec['flags']}", f"cover {spec['cover']}", '']
    for gkey, gname, mark, color, role, settings in spec['groups']:
        out.append(f'group {gkey} "{gname}" {mark} {color}')
        out += ['  ' + s for s in settings]
        kit = next((s.split()[1] for s in settings if s.startswith('kit ')), '')
        base = {'bass': 36, 'pad': 55, 'chords': 57, 'arp': 64, 'melody': 69}.get(role, 60)
        if role == 'drums':
            loops = drum_loops(spec['style'], kit, NEW_LOOPS, rng, 0)
        elif role == 'perc':
            loops = perc_loops(kit, NEW_LOOPS, rng, 0)
        elif role == 'bass':
            loops = bass_loops(h, NEW_LOOPS, 0, base, 0.8)
        elif role == 'pad':
            loops = pad_loops(h, NEW_LOOPS, 0 if gkey == 'pad' else 2, base)
        elif role == 'chords':
            loops = chord_loops(h, NEW_LOOPS, 0 if gkey != 'keys' else 3, base)
        elif role == 'fx':
            loops = [FX_LOOPS[i % len(FX_LOOPS)] for i in range(NEW_LOOPS)]
            loops.append((1, 'impact', ['    808:kick x... .... .... ....', '    808:crash x... .... .... ....', '    fx space 0.5 0.8']))
        else:
            loops = melody_loops(h, NEW_LOOPS, 0, base, rng)
        out += render_loops(loops, []) + ['']
    voice, shift, words = spec['voice']
    out += ['group vox "Vocal Chops" VX #f25ab4', f'  voice {voice} shift={shift}', '  words ' + ' '.join(words),
            '  level -24'] + render_loops(chop_loops(h, NEW_LOOPS + 1, words, 64 if voice == 'slt' else 52), [])
    (folder / f'{name}.recipe').write_text('\n'.join(out) + '\n')


def main_new():
    folder = Path(sys.argv[2] if len(sys.argv) > 2 else 'content')
    for name, spec in NEW_PACKS.items():
        new_pack(folder, name, spec)
        print('wrote', folder / f'{name}.recipe')


if __name__ == '__main__' and len(sys.argv) > 1 and sys.argv[1] == '--new':
    main_new()
