"""The fewest bytes that bring a terminal screen from one picture to another.

The model is the plain xterm set that terminfo's xterm-256color names and
that full-screen programs use: cursor moves (CUP, CHA, VPA, CUF, CUB, CUU,
CUD, CR, LF, BS), SGR with its shortest parameters, glyphs in UTF-8, REP for
a run of one single-byte glyph, and erasing with the background colour (ECH, EL, and ED
for the whole screen). Autowrap is taken for free from one row to the next.
Set-up sequences (alternate screen, keypad, cursor keys) are not counted.

The search is exact within a row (dynamic programming over the column and
the SGR state) and carries every end state of a row to the next.
"""

from functools import lru_cache

from vt import (ANY, BLINK, BOLD, COLUMNS, DEFAULT_BG, DEFAULT_FG, DIM, INVISIBLE, ITALIC, REVERSE,
                STRIKE, TRUE_COLOUR, UNDERLINE)

FLAG_ON = {BOLD: "1", DIM: "2", ITALIC: "3", UNDERLINE: "4", BLINK: "5", REVERSE: "7",
           INVISIBLE: "8", STRIKE: "9"}
FLAG_OFF = {ITALIC: "23", UNDERLINE: "24", BLINK: "25", REVERSE: "27", INVISIBLE: "28",
            STRIKE: "29"}
DEFAULT_STYLE = (DEFAULT_FG, DEFAULT_BG, 0)
SHOW_CURSOR = HIDE_CURSOR = 6  # ESC [ ? 2 5 h / l


class Capabilities:
    """What the terminal type offers beyond cursor moves and SGR (terminfo
    rep, ech and bce); set from the terminal's description."""
    rep = True
    ech = True
    bce = True


def configure(rep, ech, bce):
    Capabilities.rep, Capabilities.ech, Capabilities.bce = rep, ech, bce
    for cached in (sgr_options, erase_options, repeat):
        cached.cache_clear()


def colour_param(colour, background):
    base = 40 if background else 30
    if colour in (DEFAULT_FG, DEFAULT_BG):
        return str(base + 9)
    if colour < 8:
        return str(base + colour)
    if colour < 16:
        return str(base + 60 + colour - 8)
    if colour < 256:
        return f"{base + 8};5;{colour}"
    rgb = colour & ~TRUE_COLOUR
    return f"{base + 8};2;{rgb >> 16};{rgb >> 8 & 255};{rgb & 255}"


def flag_params(now, wanted):
    params = []
    if (now & ~wanted) & (BOLD | DIM):
        params.append("22")
        now &= ~(BOLD | DIM)
    for flag, code in FLAG_OFF.items():
        if now & flag and not wanted & flag:
            params.append(code)
    for flag, code in FLAG_ON.items():
        if wanted & flag and not now & flag:
            params.append(code)
    return params


def sgr(params):
    return "\x1b[" + ";".join(params) + "m" if params else ""


def reset_sgr(params):
    return "\x1b[m" if not params else "\x1b[;" + ";".join(params) + "m"


@lru_cache(maxsize=None)
def sgr_options(style, target):
    """Ways from raw style `style` to one that shows a cell of visual style
    `target` = (fg or ANY, bg, flags): [(sequence, new raw style)]."""
    vfg, vbg, vflags = target
    blank = vfg is ANY
    options = []
    # Plain: raw colours are the visual ones. Reversed: swapped. A blank
    # keeps whatever foreground and hidden flags are set.
    for reversed_ in (False, True):
        if reversed_:
            if vbg == DEFAULT_BG or vfg == DEFAULT_FG:
                continue
            fg, bg = vbg, (DEFAULT_BG if vfg is ANY else vfg)
        else:
            if vfg == DEFAULT_BG or vbg == DEFAULT_FG:
                continue
            fg, bg = vfg, vbg
        flags = vflags | (REVERSE if reversed_ else 0)
        # Incremental, keeping what does not matter for a blank.
        keep_fg = style[0] if blank and not reversed_ else fg
        keep_bg = style[1] if blank and reversed_ else bg
        keep_flags = flags
        if blank:
            keep_flags = (style[2] & (BOLD | DIM | ITALIC | BLINK | INVISIBLE)) | flags
        new = (keep_fg, keep_bg, keep_flags)
        params = []
        if new[0] != style[0]:
            params.append(colour_param(new[0], False))
        if new[1] != style[1]:
            params.append(colour_param(new[1], True))
        params += flag_params(style[2], new[2])
        options.append((sgr(params).encode(), new))
        # From a reset: ESC [ m, or ESC [ ; params m.
        reset_fg = DEFAULT_FG if blank and not reversed_ else fg
        reset_bg = DEFAULT_BG if blank and reversed_ else bg
        new = (reset_fg, reset_bg, flags)
        params = []
        if reset_fg != DEFAULT_FG:
            params.append(colour_param(reset_fg, False))
        if reset_bg != DEFAULT_BG:
            params.append(colour_param(reset_bg, True))
        params += flag_params(0, flags)
        options.append((reset_sgr(params).encode(), new))
    return options


@lru_cache(maxsize=None)
def erase_options(style, vbg):
    """Ways to a raw style that erases with background vbg (not reversed)."""
    if vbg == DEFAULT_FG or (vbg != DEFAULT_BG and not Capabilities.bce):
        return []
    options = []
    new = (style[0], vbg, style[2] & ~REVERSE)
    params = []
    if vbg != style[1]:
        params.append(colour_param(vbg, True))
    params += flag_params(style[2], new[2])
    options.append((sgr(params).encode(), new))
    new = (DEFAULT_FG, vbg, 0)
    options.append((reset_sgr([colour_param(vbg, True)] if vbg != DEFAULT_BG else []).encode(),
                    new))
    return options


def csi(number, final, omit_one=True):
    """ESC [ n final, without the number where 1 is its default."""
    return "\x1b[" + ("" if omit_one and number == 1 else str(number)) + final


def shortest(*sequences):
    return min(sequences, key=len)


@lru_cache(maxsize=None)
def move(from_row, from_column, row, column):
    """A shortest cursor move; from_column 80 stands for the last column
    with a wrap pending."""
    pending = from_column == COLUMNS
    shown = min(from_column, COLUMNS - 1)
    cup = "\x1b[" + ("" if row == 0 and column == 0 else str(row + 1)) + \
        ("" if column == 0 else f";{column + 1}") + "H"
    dy = row - from_row
    vpa = f"\x1b[{row + 1}d"
    if dy > 0:
        vertical = shortest("\n" * dy, csi(dy, "B"), vpa)
    elif dy < 0:
        vertical = shortest(csi(-dy, "A"), vpa)
    else:
        vertical = ""
    cha = "\x1b[G" if column == 0 else f"\x1b[{column + 1}G"
    if column == shown and not (pending and dy == 0):
        horizontal = ""
    elif column == 0:
        horizontal = "\r"
    elif column < shown:
        n = shown - column
        horizontal = shortest("\b" * n, csi(n, "D"), cha)
    elif column > shown:
        horizontal = shortest(csi(column - shown, "C"), cha)
    else:
        horizontal = cha
    return shortest(cup, vertical + horizontal).encode()


@lru_cache(maxsize=None)
def forward(column, to_column):
    return shortest(csi(to_column - column, "C"), f"\x1b[{to_column + 1}G").encode()


@lru_cache(maxsize=None)
def repeat(glyph, count):
    """count more of the glyph just written. terminfo's rep repeats a
    one-byte character, and terminals that take it (tmux among them)
    repeat nothing after a glyph of several bytes."""
    plain = glyph * count
    if not Capabilities.rep or len(glyph) != 1:
        return plain
    return shortest(plain, csi(count, "b", omit_one=False).encode())


def row_states(after, changed, entries):
    """One row. `after`: its visual cells; `changed`: which must be written;
    `entries`: {(column, raw style, wrapped): sequence}. Returns the end
    states {(cursor column, raw style): sequence}."""
    width = len(after)
    last = max(i for i in range(width) if changed[i])
    run = [1] * (width + 1)
    for x in range(width - 2, -1, -1):
        if after[x] == after[x + 1]:
            run[x] = run[x + 1] + 1
    next_changed = [width] * (width + 1)
    for x in range(width - 1, -1, -1):
        next_changed[x] = x if changed[x] else next_changed[x + 1]
    states = [dict() for _ in range(width + 1)]
    wrapped_at = {}
    ends = {}

    def offer(table, key, sequence):
        if key not in table or len(sequence) < len(table[key]):
            table[key] = sequence

    for (column, style, wrapped), sequence in entries.items():
        offer(wrapped_at if wrapped else states[column], style, sequence)
    for x in range(width):
        for wrapped, table in ((True, wrapped_at if x == 0 else {}), (False, states[x])):
            for style, sequence in list(table.items()):
                char, vfg, vbg, vflags = after[x]
                glyph = char.encode()
                lengths = {1}
                if run[x] > 1:
                    lengths.add(run[x])
                    upto = min(run[x], last - x + 1)
                    if upto > 1:
                        lengths.add(upto)
                for switch, new in sgr_options(style, (vfg, vbg, vflags)):
                    for k in lengths:
                        offer(states[x + k], new,
                              sequence + switch + glyph + (repeat(glyph, k - 1) if k > 1 else b""))
                if wrapped:
                    continue
                if char == " " and vflags == 0:
                    for switch, new in erase_options(style, vbg):
                        if run[x] == width - x:
                            offer(ends, (x, new), sequence + switch + b"\x1b[K")
                        if not Capabilities.ech:
                            continue
                        for k in lengths:
                            erase = sequence + switch + csi(k, "X").encode()
                            if x + k - 1 >= last:
                                offer(ends, (x, new), erase)
                            if x + k < width:
                                offer(states[x + k], new, erase + forward(x, x + k))
                if not changed[x]:
                    y = next_changed[x]
                    if y < width:
                        offer(states[y], style, sequence + forward(x, y))
    for x in range(last + 1, width + 1):
        for style, sequence in states[x].items():
            offer(ends, (x, style), sequence)
    return ends


def minimum_sequence(before, after, cursor_before, style_before, cursor_after,
                     visible_before=True):
    """A shortest sequence that turns visual screen `before` into `after`.

    cursor_before: (row, column, pending wrap); style_before: raw SGR state;
    cursor_after: (row, column) or None for a hidden cursor."""
    best = _minimum(before, after, cursor_before, style_before, cursor_after, visible_before)
    # Or clear the whole screen in a background colour first.
    changed_rows = sum(1 for a, b in zip(before, after) if a != b)
    if changed_rows > 4:
        counts = {}
        for row in after:
            for char, _, vbg, vflags in row:
                if char == " " and vflags == 0:
                    counts[vbg] = counts.get(vbg, 0) + 1
        for vbg in sorted(counts, key=counts.get, reverse=True)[:2]:
            cleared = tuple(tuple([(" ", ANY, vbg, 0)] * len(row)) for row in after)
            for switch, new in erase_options(style_before, vbg):
                rest = _minimum(cleared, after, cursor_before, new, cursor_after, visible_before)
                best = shortest(best, switch + b"\x1b[2J" + rest)
    return best


def minimum_bytes(*arguments):
    return len(minimum_sequence(*arguments))


def _minimum(before, after, cursor_before, style_before, cursor_after, visible_before):
    row0, column0, pending0 = cursor_before
    # Global states: (row, column, style) -> sequence; column 80: wrap pending.
    states = {(row0, COLUMNS if pending0 else column0, style_before): b""}
    for r, (old, new) in enumerate(zip(before, after)):
        changed = [a != b for a, b in zip(old, new)]
        if not any(changed):
            continue
        first = changed.index(True)
        entries = {}
        for (row, column, style), sequence in states.items():
            for entry in {0, first}:
                key = (entry, style, False)
                candidate = sequence + move(row, column, r, entry)
                if key not in entries or len(candidate) < len(entries[key]):
                    entries[key] = candidate
            if column == COLUMNS and row == r - 1:
                key = (0, style, True)
                if key not in entries or len(sequence) < len(entries[key]):
                    entries[key] = sequence
        states = {(r, column, style): sequence
                  for (column, style), sequence in row_states(new, changed, entries).items()}
    best = None
    for (row, column, style), sequence in states.items():
        if cursor_after is None:
            total = sequence + (b"\x1b[?25l" if visible_before else b"")
        else:
            total = sequence + move(row, column, *cursor_after) + \
                (b"" if visible_before else b"\x1b[?25h")
        if best is None or len(total) < len(best):
            best = total
    return best
