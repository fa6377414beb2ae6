"""A virtual xterm: enough of it to follow what full-screen programs write.

Bytes go in with feed(); the screen, the cursor and the modes that decide
what the keyboard sends are read back. Cells are (char, fg, bg, flags) with
the raw attributes the program set; visual() gives what a cell looks like,
which is what screens are compared by.
"""

import codecs
import unicodedata

COLUMNS, ROWS = 80, 25

# Attribute flags.
BOLD, DIM, ITALIC, UNDERLINE, BLINK, REVERSE, INVISIBLE, STRIKE = (1 << n for n in range(8))
# Flags that show on a blank cell; the others do not.
SHOWN_ON_BLANK = UNDERLINE | STRIKE

# Colours: 0-255 palette entries, TRUE_COLOUR | 0xRRGGBB, and the
# terminal's own two colours.
DEFAULT_FG, DEFAULT_BG = -1, -2
TRUE_COLOUR = 1 << 24
# A foreground that does not matter (blank cells, in visual form).
ANY = None

BLANK = (" ", DEFAULT_FG, DEFAULT_BG, 0)

# SGR parameters that set and clear flags.
SGR_ON = {1: BOLD, 2: DIM, 3: ITALIC, 4: UNDERLINE, 5: BLINK, 6: BLINK, 7: REVERSE, 8: INVISIBLE,
          9: STRIKE, 21: UNDERLINE}
SGR_OFF = {22: BOLD | DIM, 23: ITALIC, 24: UNDERLINE, 25: BLINK, 27: REVERSE, 28: INVISIBLE,
           29: STRIKE}

# DEC special graphics, as ESC ( 0 selects them.
DEC_GRAPHICS = dict(zip(
    "`abcdefghijklmnopqrstuvwxyz{|}~",
    "◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))


def visual(cell):
    """What a cell looks like: reverse applied, hidden text blank, and on a
    blank only the background and the flags that show on it."""
    char, fg, bg, flags = cell
    if flags & REVERSE:
        fg, bg = bg, fg
        flags &= ~REVERSE
    if flags & INVISIBLE:
        char = " "
        flags &= ~INVISIBLE
    if char == " ":
        return (" ", ANY, bg, flags & SHOWN_ON_BLANK)
    return (char, fg, bg, flags)


class Terminal:
    def __init__(self, columns=COLUMNS, rows=ROWS, answer=None):
        self.columns, self.rows = columns, rows
        # Replies to queries (device status and attributes) go here.
        self.answer = answer or (lambda data: None)
        self._decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self._state = self._ground
        self.reset()

    # --- state -----------------------------------------------------------
    def reset(self):
        self.main = self._blank_screen()
        self.alternate = self._blank_screen()
        self.cells = self.main
        self.on_alternate = False
        self.row = self.column = 0
        self.wrap_pending = False
        self.fg, self.bg, self.flags = DEFAULT_FG, DEFAULT_BG, 0
        self.charsets = ["B", "B"]  # G0, G1
        self.shift = 0  # which of them GL shows
        self.top, self.bottom = 0, self.rows - 1
        self.autowrap = True
        self.insert = False
        self.origin = False
        self.cursor_visible = True
        self.application_cursor_keys = False
        self.application_keypad = False
        self.last_char = None
        self.saved = None
        self.saved_main = None
        self.bells = 0
        self.title = ""

    def _blank_screen(self):
        return [[BLANK] * self.columns for _ in range(self.rows)]

    def style(self):
        return (self.fg, self.bg, self.flags)

    def visual_screen(self):
        return tuple(tuple(visual(cell) for cell in row) for row in self.cells)

    def cursor(self):
        """Where the cursor shows: (row, column) 0-based, or None if hidden."""
        if not self.cursor_visible:
            return None
        return (self.row, min(self.column, self.columns - 1))

    def text(self, row):
        return "".join(cell[0] for cell in self.cells[row]).rstrip()

    def key(self, name):
        """The bytes the terminal sends for a key, in its present mode."""
        cursor = {"up": "A", "down": "B", "right": "C", "left": "D", "home": "H", "end": "F"}
        if name in cursor:
            return ("\x1bO" if self.application_cursor_keys else "\x1b[") + cursor[name]
        return {"enter": "\r", "esc": "\x1b", "tab": "\t", "space": " "}.get(name, name)

    # --- input -------------------------------------------------------------
    def feed(self, data):
        for char in self._decoder.decode(data):
            self._state(char)

    def _ground(self, char):
        code = ord(char)
        if code == 0x1B:
            self._state = self._escape
        elif code < 0x20 or code == 0x7F:
            self._control(char)
        elif 0x80 <= code < 0xA0:
            pass  # C1 controls: not used in UTF-8 streams
        else:
            self._print(char)

    def _control(self, char):
        if char == "\x07":
            self.bells += 1
        elif char == "\b":
            self._move_to(self.row, max(0, min(self.column, self.columns - 1) - 1))
        elif char == "\t":
            self._move_to(self.row, min(self.columns - 1, (self.column // 8 + 1) * 8))
        elif char in "\n\x0b\x0c":
            self._index()
        elif char == "\r":
            self._move_to(self.row, 0)
        elif char == "\x0e":
            self.shift = 1
        elif char == "\x0f":
            self.shift = 0

    def _print(self, char):
        if self.charsets[self.shift] == "0":
            char = DEC_GRAPHICS.get(char, char)
        if unicodedata.combining(char):
            return
        if self.wrap_pending and self.autowrap:
            self.column = 0
            self._index()
        self.wrap_pending = False
        line = self.cells[self.row]
        if self.insert:
            line.insert(self.column, BLANK)
            del line[self.columns]
        line[self.column] = (char, self.fg, self.bg, self.flags)
        self.last_char = char
        if self.column == self.columns - 1:
            self.wrap_pending = self.autowrap
        else:
            self.column += 1

    def _escape(self, char):
        self._state = self._ground
        if char == "[":
            self._params, self._intermediate = "", ""
            self._state = self._csi
        elif char == "]":
            self._string = ""
            self._state = self._osc
        elif char in "P_^X":
            self._state = self._ignored_string
        elif char in "()*+":
            self._designating = "()*+".index(char)
            self._state = self._designate
        elif char in "#% ":
            self._state = lambda c: setattr(self, "_state", self._ground)
        elif char == "7":
            self._save_cursor()
        elif char == "8":
            self._restore_cursor()
        elif char == "D":
            self._index()
        elif char == "E":
            self._move_to(self.row, 0)
            self._index()
        elif char == "M":
            self._reverse_index()
        elif char == "c":
            self.reset()
        elif char == "=":
            self.application_keypad = True
        elif char == ">":
            self.application_keypad = False
        elif char in "NO":
            pass  # single shifts: not used
        elif char == "\x1b":
            self._state = self._escape

    def _designate(self, char):
        if self._designating < 2:
            self.charsets[self._designating] = char
        self._state = self._ground

    def _osc(self, char):
        if char == "\x07":
            self._end_osc()
        elif char == "\x1b":
            self._state = self._osc_escape
        else:
            self._string += char

    def _osc_escape(self, char):
        self._end_osc()
        if char != "\\":
            self._escape(char)

    def _end_osc(self):
        number, _, text = self._string.partition(";")
        if number in ("0", "2"):
            self.title = text
        self._state = self._ground

    def _ignored_string(self, char):
        if char == "\x1b":
            self._state = lambda c: setattr(self, "_state", self._ground)
        elif char == "\x07":
            self._state = self._ground

    def _csi(self, char):
        if "0" <= char <= "?":
            self._params += char
        elif " " <= char <= "/":
            self._intermediate += char
        elif "@" <= char <= "~":
            self._state = self._ground
            self._dispatch(char)
        elif char == "\x1b":
            self._state = self._escape
        elif char < " ":
            self._control(char)
        else:
            self._state = self._ground

    # --- CSI ---------------------------------------------------------------
    def _dispatch(self, final):
        raw = self._params
        private = raw[:1] if raw[:1] in "?<=>" else ""
        raw = raw[len(private):]
        fields = raw.split(";") if raw else []
        if self._intermediate:
            if self._intermediate == "!" and final == "p":
                self._soft_reset()
            return
        if final == "m" and not private:
            self._sgr(fields)
            return
        numbers = []
        for field in fields:
            head = field.split(":")[0]
            numbers.append(int(head) if head.isdigit() else 0)
        if final in "hl":
            self._modes(private, numbers, final == "h")
            return
        if private:
            return
        n = numbers[0] if numbers and numbers[0] else 1
        if final == "@":
            line = self.cells[self.row]
            column = min(self.column, self.columns - 1)
            for _ in range(min(n, self.columns - column)):
                line.insert(column, self._erased())
                del line[self.columns]
            self.wrap_pending = False
        elif final == "A":
            self._move_to(max(self.top if self.row >= self.top else 0, self.row - n), self.column)
        elif final in "Be":
            self._move_to(min(self.bottom if self.row <= self.bottom else self.rows - 1, self.row + n),
                          self.column)
        elif final in "Ca":
            self._move_to(self.row, min(self.columns - 1, self.column + n))
        elif final == "D":
            self._move_to(self.row, max(0, min(self.column, self.columns - 1) - n))
        elif final == "E":
            self._move_to(min(self.bottom, self.row + n), 0)
        elif final == "F":
            self._move_to(max(self.top, self.row - n), 0)
        elif final in "G`":
            self._move_to(self.row, min(self.columns, n) - 1)
        elif final in "Hf":
            row = numbers[0] if numbers and numbers[0] else 1
            column = numbers[1] if len(numbers) > 1 and numbers[1] else 1
            if self.origin:
                row += self.top
            self._move_to(min(self.rows, row) - 1, min(self.columns, column) - 1)
        elif final == "I":
            for _ in range(n):
                self._control("\t")
        elif final == "J":
            self._erase_display(numbers[0] if numbers else 0)
        elif final == "K":
            self._erase_line(numbers[0] if numbers else 0)
        elif final == "L":
            self._shift_lines(n, True)
        elif final == "M":
            self._shift_lines(n, False)
        elif final == "P":
            line = self.cells[self.row]
            column = min(self.column, self.columns - 1)
            for _ in range(min(n, self.columns - column)):
                del line[column]
                line.append(self._erased())
            self.wrap_pending = False
        elif final == "S":
            for _ in range(n):
                self._scroll_up()
        elif final == "T":
            for _ in range(n):
                self._scroll_down()
        elif final == "X":
            line = self.cells[self.row]
            column = min(self.column, self.columns - 1)
            for i in range(column, min(self.columns, column + n)):
                line[i] = self._erased()
            self.wrap_pending = False
        elif final == "Z":
            column = min(self.column, self.columns - 1)
            for _ in range(n):
                column = max(0, (column - 1) // 8 * 8)
            self._move_to(self.row, column)
        elif final == "b":
            if self.last_char is not None:
                for _ in range(n):
                    self._print(self.last_char)
        elif final == "c":
            self.answer(b"\x1b[?62;22c")
        elif final == "d":
            self._move_to(min(self.rows, n) - 1, self.column)
        elif final == "n":
            if numbers and numbers[0] == 6:
                self.answer(f"\x1b[{self.row + 1};{min(self.column, self.columns - 1) + 1}R".encode())
            elif numbers and numbers[0] == 5:
                self.answer(b"\x1b[0n")
        elif final == "r":
            top = numbers[0] if numbers and numbers[0] else 1
            bottom = numbers[1] if len(numbers) > 1 and numbers[1] else self.rows
            if top < bottom <= self.rows:
                self.top, self.bottom = top - 1, bottom - 1
                self._move_to(self.top if self.origin else 0, 0)
        elif final == "s":
            self._save_cursor()
        elif final == "u":
            self._restore_cursor()

    def _modes(self, private, numbers, on):
        for mode in numbers:
            if not private:
                if mode == 4:
                    self.insert = on
                continue
            if mode == 1:
                self.application_cursor_keys = on
            elif mode == 6:
                self.origin = on
                self._move_to(self.top if on else 0, 0)
            elif mode == 7:
                self.autowrap = on
            elif mode == 25:
                self.cursor_visible = on
            elif mode in (47, 1047):
                self._use_alternate(on, clear=mode == 1047)
            elif mode == 1048:
                self._save_cursor() if on else self._restore_cursor()
            elif mode == 1049:
                if on:
                    self.saved_main = self._cursor_state()
                    self._use_alternate(True, clear=True)
                else:
                    self._use_alternate(False, clear=False)
                    if self.saved_main:
                        self._set_cursor_state(self.saved_main)

    def _use_alternate(self, on, clear):
        if on and not self.on_alternate:
            if clear:
                self.alternate = self._blank_screen()
            self.cells = self.alternate
        elif not on and self.on_alternate:
            if clear:
                self.alternate = self._blank_screen()
            self.cells = self.main
        self.on_alternate = on

    def _sgr(self, fields):
        if not fields:
            fields = ["0"]
        i = 0
        while i < len(fields):
            field = fields[i]
            parts = field.split(":")
            code = int(parts[0]) if parts[0].isdigit() else 0
            if code in (38, 48, 58):
                if len(parts) > 1:  # colon form: 38:5:n or 38:2:[space]:r:g:b
                    values = [int(p) if p.isdigit() else 0 for p in parts[1:]]
                    if values and values[0] == 2 and len(values) >= 5:
                        values = [2] + values[-3:]
                    i += 1
                else:
                    values = [int(p) if p.isdigit() else 0 for p in fields[i + 1:i + 5]]
                    i += 1 + (2 if values[:1] == [5] else 4 if values[:1] == [2] else 0)
                colour = None
                if values[:1] == [5] and len(values) >= 2:
                    colour = values[1] & 255
                elif values[:1] == [2] and len(values) >= 4:
                    r, g, b = (v & 255 for v in values[1:4])
                    colour = TRUE_COLOUR | r << 16 | g << 8 | b
                if colour is not None and code == 38:
                    self.fg = colour
                elif colour is not None and code == 48:
                    self.bg = colour
                continue
            i += 1
            if code == 0:
                self.fg, self.bg, self.flags = DEFAULT_FG, DEFAULT_BG, 0
            elif code == 4 and parts[1:] == ["0"]:
                self.flags &= ~UNDERLINE
            elif code in SGR_ON:
                self.flags |= SGR_ON[code]
            elif code in SGR_OFF:
                self.flags &= ~SGR_OFF[code]
            elif 30 <= code <= 37:
                self.fg = code - 30
            elif code == 39:
                self.fg = DEFAULT_FG
            elif 40 <= code <= 47:
                self.bg = code - 40
            elif code == 49:
                self.bg = DEFAULT_BG
            elif 90 <= code <= 97:
                self.fg = code - 90 + 8
            elif 100 <= code <= 107:
                self.bg = code - 100 + 8

    # --- cursor and scrolling --------------------------------------------
    def _move_to(self, row, column):
        self.row = max(0, min(self.rows - 1, row))
        self.column = max(0, min(self.columns - 1, column))
        self.wrap_pending = False

    def _cursor_state(self):
        return (self.row, self.column, self.wrap_pending, self.fg, self.bg, self.flags,
                list(self.charsets), self.shift, self.origin)

    def _set_cursor_state(self, state):
        (self.row, self.column, self.wrap_pending, self.fg, self.bg, self.flags,
         charsets, self.shift, self.origin) = state
        self.charsets = list(charsets)

    def _save_cursor(self):
        self.saved = self._cursor_state()

    def _restore_cursor(self):
        if self.saved:
            self._set_cursor_state(self.saved)
        else:
            self._move_to(0, 0)

    def _soft_reset(self):
        self.fg, self.bg, self.flags = DEFAULT_FG, DEFAULT_BG, 0
        self.insert = self.origin = False
        self.autowrap = self.cursor_visible = True
        self.top, self.bottom = 0, self.rows - 1
        self.charsets, self.shift = ["B", "B"], 0
        self.application_cursor_keys = False

    def _erased(self):
        return (" ", DEFAULT_FG, self.bg, 0)

    def _erase_line(self, mode):
        line = self.cells[self.row]
        column = min(self.column, self.columns - 1)
        span = {0: range(column, self.columns), 1: range(0, column + 1),
                2: range(self.columns)}.get(mode, range(0))
        for i in span:
            line[i] = self._erased()
        self.wrap_pending = False

    def _erase_display(self, mode):
        if mode == 0:
            self._erase_line(0)
            rows = range(self.row + 1, self.rows)
        elif mode == 1:
            self._erase_line(1)
            rows = range(0, self.row)
        elif mode == 2:
            rows = range(self.rows)
        else:
            rows = range(0)
        for row in rows:
            self.cells[row] = [self._erased()] * self.columns
        self.wrap_pending = False

    def _index(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self._scroll_up()
        elif self.row < self.rows - 1:
            self.row += 1

    def _reverse_index(self):
        self.wrap_pending = False
        if self.row == self.top:
            self._scroll_down()
        elif self.row > 0:
            self.row -= 1

    def _scroll(self, top, down):
        """Moves rows top to the bottom margin by one, down or up."""
        if down:
            del self.cells[self.bottom]
            self.cells.insert(top, [self._erased()] * self.columns)
        else:
            del self.cells[top]
            self.cells.insert(self.bottom, [self._erased()] * self.columns)

    def _scroll_up(self):
        self._scroll(self.top, False)

    def _scroll_down(self):
        self._scroll(self.top, True)

    def _shift_lines(self, n, down):
        """Inserts (down) or deletes n lines at the cursor's row."""
        if not self.top <= self.row <= self.bottom:
            return
        for _ in range(min(n, self.bottom - self.row + 1)):
            self._scroll(self.row, down)
        self._move_to(self.row, 0)
