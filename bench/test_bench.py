#!/usr/bin/env python3
"""The benchmark's own pieces: the virtual terminal and the fewest-bytes model."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import minimum  # noqa: E402
import vt  # noqa: E402


def screen_after(data, terminal=None):
    terminal = terminal or vt.Terminal()
    terminal.feed(data.encode() if isinstance(data, str) else data)
    return terminal


class VirtualTerminal(unittest.TestCase):
    def test_sequences_land_where_xterm_puts_them(self):
        # (what is written, row, the row's text)
        cases = [
            ("\x1b[3;5Hab", 2, "    ab"),
            ("\x1b[2;1Habc\x1b[2;2H\x1b[X", 1, "a c"),
            ("\x1b[5;1Hx\x1b[4b", 4, "xxxxx"),
            ("\x1b(0lqk\x1b(B", 0, "┌─┐"),
            ("\x1b[1;80Hab", 1, "b"),  # wraps at the edge
            ("\x1b[1;1Habcdef\x1b[1;3H\x1b[2P", 0, "abef"),
            ("\x1b[1;1Habc\x1b[1;2H\x1b[@", 0, "a bc"),
            ("\x1b[7;1Habc\x1b[K", 6, "abc"),
            ("\x1b[7;1Habc\x1b[1;2H\x1b[1K", 6, "abc"),
            ("\x1b[1;1Hab\r\nc", 1, "c"),
            ("\x1b[1;1H═", 0, "═"),
        ]
        for data, row, text in cases:
            with self.subTest(data=data):
                self.assertEqual(screen_after(data).text(row), text)

    def test_visual_form_applies_reverse_and_ignores_what_a_blank_hides(self):
        cases = [
            (("a", 1, 4, vt.REVERSE), ("a", 4, 1, 0)),
            ((" ", 1, 4, vt.BOLD), (" ", vt.ANY, 4, 0)),
            ((" ", 1, 4, vt.REVERSE), (" ", vt.ANY, 1, 0)),
            (("a", 1, 4, vt.INVISIBLE), (" ", vt.ANY, 4, 0)),
            ((" ", 1, 4, vt.UNDERLINE), (" ", vt.ANY, 4, vt.UNDERLINE)),
        ]
        for cell, seen in cases:
            with self.subTest(cell=cell):
                self.assertEqual(vt.visual(cell), seen)

    def test_sgr_colours(self):
        cases = [
            ("\x1b[31;44m", (1, 4, 0)),
            ("\x1b[97;100m", (15, 8, 0)),
            ("\x1b[38;5;208;48;5;17m", (208, 17, 0)),
            ("\x1b[38;2;1;2;3m", (vt.TRUE_COLOUR | 0x010203, vt.DEFAULT_BG, 0)),
            ("\x1b[1;7m\x1b[22m", (vt.DEFAULT_FG, vt.DEFAULT_BG, vt.REVERSE)),
            ("\x1b[31m\x1b[m", (vt.DEFAULT_FG, vt.DEFAULT_BG, 0)),
        ]
        for data, style in cases:
            with self.subTest(data=data):
                self.assertEqual(screen_after(data).style(), style)

    def test_alternate_screen_keeps_the_normal_one(self):
        terminal = screen_after("before\x1b[?1049h\x1b[Hinside")
        self.assertEqual(terminal.text(0), "inside")
        terminal.feed(b"\x1b[?1049l")
        self.assertEqual(terminal.text(0), "before")

    def test_keys_follow_the_cursor_key_mode(self):
        terminal = vt.Terminal()
        self.assertEqual(terminal.key("down"), "\x1b[B")
        terminal.feed(b"\x1b[?1h")
        self.assertEqual(terminal.key("down"), "\x1bOB")


def replayed(before_terminal, sequence):
    terminal = vt.Terminal()
    terminal.cells[:] = [list(row) for row in before_terminal.cells]
    terminal.row, terminal.column = before_terminal.row, before_terminal.column
    terminal.wrap_pending = before_terminal.wrap_pending
    terminal.fg, terminal.bg, terminal.flags = before_terminal.style()
    terminal.cursor_visible = before_terminal.cursor_visible
    terminal.feed(sequence)
    return terminal


class FewestBytes(unittest.TestCase):
    def setUp(self):
        minimum.configure(rep=True, ech=True, bce=True)

    def shortest_for(self, before_data, after_data, rep=True):
        minimum.configure(rep=rep, ech=True, bce=True)
        before = screen_after(before_data)
        after = screen_after(after_data, screen_after(before_data))
        sequence = minimum.minimum_sequence(
            before.visual_screen(), after.visual_screen(),
            (before.row, before.column, before.wrap_pending), before.style(), after.cursor(),
            before.cursor_visible)
        result = replayed(before, sequence)
        self.assertEqual(result.visual_screen(), after.visual_screen(), sequence)
        self.assertEqual(result.cursor(), after.cursor(), sequence)
        return sequence

    def test_found_sequences_make_the_change_and_are_short(self):
        # (screen before, what the program writes on top, at most this many bytes)
        hide = "\x1b[?25l"
        cases = [
            ("", "", 0),
            (hide, hide + "\x1b[1;1Hx", 4),  # a glyph where the cursor stands: just it
            (hide, hide + "\x1b[10;20Hx", 8 + 1),
            (hide, hide + "\x1b[3;1H" + "=" * 60, 5 + 1 + 5),  # one glyph, then REP
            (hide, hide + "\x1b[3;1H" + "═" * 60, 5 + 3 * 60),  # no REP after several bytes
            (hide + "\x1b[44m\x1b[2J", hide + "\x1b[1;1H\x1b[41m\x1b[2J", 5 + 4),  # one clear
            (hide + "\x1b[5;5Habc", hide + "\x1b[5;5H\x1b[7mabc", 5 + 5 + 3),
            (hide + "\x1b[1;1Habcdefgh", hide + "\x1b[1;1HaXcdefgY", 3 + 1 + 4 + 1),
        ]
        for before, written, most in cases:
            with self.subTest(written=written):
                self.assertLessEqual(len(self.shortest_for(before, written)), most)

    def test_without_rep_runs_are_written_out(self):
        sequence = self.shortest_for("\x1b[?25l", "\x1b[?25l\x1b[3;1H" + "=" * 30, rep=False)
        self.assertNotIn(b"b", sequence.replace(b"=", b""))
        self.assertIn(b"=" * 30, sequence)

    def test_a_wrapped_row_costs_no_move(self):
        sequence = self.shortest_for("\x1b[?25l", "\x1b[?25l\x1b[1;1H" + "ab" * 40 + "cd" * 40,
                                     rep=False)
        self.assertEqual(len(sequence), 160)

    def test_reversed_default_colours_need_reverse(self):
        sequence = self.shortest_for("\x1b[?25l", "\x1b[?25l\x1b[1;1H\x1b[7m \x1b[m")
        self.assertIn(b"7", sequence)


if __name__ == "__main__":
    unittest.main()
