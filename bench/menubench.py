#!/usr/bin/env python3
"""Tolkar against dialog and whiptail on the same menus, side by side.

Each program runs in a fresh 80 x 25 pseudo-terminal, several times, and is
typed the same keys. One table per menu: start-up, bytes and latency per
keystroke against the fewest bytes those screen changes need, Esc to exit
and peak resident memory; then the targets, as ratios within this one run.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import minimum  # noqa: E402
import pty_session  # noqa: E402
import vt  # noqa: E402

PROGRAMS = ("tolkar", "dialog", "whiptail")
PEERS = ("dialog", "whiptail")


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


class Scenario:
    """A menu (or box) that every program shows, and the keys each is typed."""

    def __init__(self, name, title, files, argv, keys):
        self.name, self.title = name, title
        self.files = files  # for tolkar's directory
        self.argv = argv  # program -> arguments after its name
        self.keys = keys  # program -> [(label, key name)]; the last one ends it


def worked_example():
    top = ["Main Menu", "Word processor,Edit letters and reports", "Spreadsheet",
           "Utilities,More tools", "", "CD \\WP", "WP", "", "CD \\CALC", "CALC", "",
           "^util.txt"]
    util = ["Utilities", "Date and time,Show the date", "Calendar,This month", "", "date", "",
            "cal"]
    items = [("Word processor", "Edit letters and reports"), ("Spreadsheet", ""),
             ("Utilities", "More tools")]
    return menu_scenario("worked", "the worked example: Main Menu, 3 items",
                         {"TOLKAR.TXT": crlf(top), "UTIL.TXT": crlf(util)}, "Main Menu", items)


def large_menu():
    names = ["Word processor", "Spreadsheet", "Utilities", "Database", "Mail", "Calendar",
             "Address book", "Terminal", "File manager", "Backup", "Disk check", "Printer set-up",
             "Games", "Calculator", "Notes", "Clock", "Help", "Log off"]
    items = [(name, f"Start the {name.lower()}") for name in names]
    top = ["Office Menu"] + [f"{name},{help}" for name, help in items] + [""]
    for number, (name, _) in enumerate(items, 1):
        top += ["^util.txt" if number == 3 else f"echo {name}", ""]
    util = ["Utilities", "Date and time,Show the date", "Calendar,This month", "", "date", "",
            "cal"]
    return menu_scenario("large", "a menu of 18 items with a submenu",
                         {"TOLKAR.TXT": crlf(top), "UTIL.TXT": crlf(util)}, "Office Menu", items)


def menu_scenario(name, title, files, menu_title, items):
    dialog = ["--no-tags", "--item-help", "--title", menu_title, "--menu", "", "0", "0", "0"]
    whiptail = ["--notags", "--title", menu_title, "--menu", "", "0", "0", "0"]
    for number, (text, help) in enumerate(items, 1):
        dialog += [str(number), text, help]
        whiptail += [str(number), text]
    peer_keys = [("Down", "down"), ("Down", "down"), ("Up", "up"), ("Enter", "enter")]
    # Tolkar: the same, and the third item's submenu opened and left on
    # the way; Esc on the top menu ends it.
    tolkar_keys = [("Down", "down"), ("Down", "down"), ("Up", "up"), ("Down", "down"),
                   ("Enter submenu", "enter"), ("Esc back", "esc"), ("Esc", "esc")]
    return Scenario(name, title, files, {"tolkar": ["/go"], "dialog": dialog, "whiptail": whiptail},
                    {"tolkar": tolkar_keys, "dialog": peer_keys, "whiptail": peer_keys})


def message_box():
    line1 = "Tolkar received an unknown command parameter:  //go"
    text = f"{line1}\n\nPlease try again."
    return Scenario("box", "the bad-parameter box against a message box of its size", {},
                    {"tolkar": ["//go"], "dialog": ["--msgbox", text, "7", "55"],
                     "whiptail": ["--msgbox", text, "7", "55"]},
                    {"tolkar": [], "dialog": [], "whiptail": []})


SCENARIOS = {"worked": worked_example, "large": large_menu, "box": message_box}


# --- one run ---------------------------------------------------------------------
class Run:
    """The figures of one program in one run."""

    def __init__(self):
        self.figures = {}  # label -> value
        self.order = []

    def put(self, label, value):
        if value is None:
            return
        if label not in self.figures:
            self.order.append(label)
        self.figures[label] = value


def terminal_capabilities(term):
    """Whether the terminal type has rep, ech and bce, by its terminfo entry."""
    try:
        entry = subprocess.run(["infocmp", "-1", term], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True).stdout
    except OSError:
        entry = ""
    capabilities = [line.strip().rstrip(",") for line in entry.splitlines()]
    has = lambda name: any(c == name or c.startswith(name + "=") for c in capabilities)
    return has("rep"), has("ech"), has("bce")


MODEL_FAULTS = []


def step_minimum(step):
    """The fewest bytes for the step's change of screen; the sequence found
    is replayed on a virtual terminal to prove that it makes that change."""
    b, a = step.before, step.after
    sequence = minimum.minimum_sequence(b["screen"], a["screen"], b["cursor"], b["style"],
                                        a["shown_cursor"], b["visible"])
    terminal = vt.Terminal()
    terminal.cells[:] = [list(row) for row in b["cells"]]
    terminal.row, terminal.column, terminal.wrap_pending = b["cursor"]
    terminal.fg, terminal.bg, terminal.flags = b["style"]
    terminal.cursor_visible = b["visible"]
    terminal.feed(sequence)
    if terminal.visual_screen() != a["screen"] or terminal.cursor() != a["shown_cursor"]:
        MODEL_FAULTS.append(sequence)
    return len(sequence)


class Bench:
    def __init__(self, options):
        self.options = options
        self.scratch = tempfile.mkdtemp(prefix="tolkar-bench-")
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home)
        self.env = {"TERM": options.term, "LANG": "C.UTF-8", "HOME": self.home,
                    "PATH": "/usr/bin:/bin"}
        self.paths = {"tolkar": None, "dialog": shutil.which("dialog"),
                      "whiptail": shutil.which("whiptail")}
        self.nothing = self.build_nothing()

    def build_nothing(self):
        """A static program that does nothing: its exec is the floor of any
        program's start on this harness. None when it cannot be built."""
        path = os.path.join(self.scratch, "nothing")
        compiler = shutil.which("g++") or shutil.which("cc")
        if compiler is None:
            return None
        built = subprocess.run([compiler, "-O2", "-static", "-x", "c++", "-", "-o", path],
                               input="int main() { return 0; }\n", text=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path if built.returncode == 0 else None

    def floor_run(self):
        """Spawn to the end of the do-nothing program, in the same kind of
        pseudo-terminal as the others."""
        if self.nothing is None:
            return None
        session = pty_session.Session([self.nothing], self.scratch, dict(self.env))
        try:
            step = session.start()
            session.settle(step, quiet_ms=1000, limit_ms=1000)
            return None if session.running() else session.exit_ms - step.sent_ms
        finally:
            session.close()

    def directory_for(self, scenario):
        """A directory holding a copy of tolkar and the scenario's menu files."""
        directory = os.path.join(self.scratch, scenario.name)
        if not os.path.isdir(directory):
            os.mkdir(directory)
            shutil.copy2(self.options.tolkar, os.path.join(directory, "tolkar"))
            for name, content in scenario.files.items():
                with open(os.path.join(directory, name), "wb") as f:
                    f.write(content)
        return directory

    def session(self, program, scenario):
        directory = self.directory_for(scenario)
        path = os.path.join(directory, "tolkar") if program == "tolkar" else self.paths[program]
        return pty_session.Session([path] + scenario.argv[program], directory, dict(self.env))

    def keys_run(self, program, scenario, run, screens):
        """Start, the scenario's keys one by one, the end."""
        quiet = self.options.quiet_ms
        session = self.session(program, scenario)
        try:
            paint = session.settle(session.start(), quiet)
            run.put("spawn to first byte (ms)", paint.first_byte_ms())
            run.put("spawn to first paint (ms)", paint.complete_ms())
            run.put("first paint (bytes)", paint.bytes)
            run.put("first paint minimum (bytes)", step_minimum(paint))
            screens["paint"] = paint.after
            keys = scenario.keys[program]
            for index, (label, key) in enumerate(keys):
                if not session.running():
                    shown = "\n".join(session.snapshot()["rows"]).rstrip()
                    raise RuntimeError(f"{program} ended before keystroke {index + 1} ({label}); "
                                       f"its screen:\n{shown}")
                last = index == len(keys) - 1
                sent = session.key(key)
                step = self.until_exit(session, sent) if last else session.settle(sent, quiet)
                name = f"{index + 1}. {label}"
                run.put(f"{name} (bytes)", step.bytes)
                if last:
                    run.put(f"{name}: to exit (ms)", session.exit_ms - step.sent_ms
                            if not session.running() else None)
                    continue
                run.put(f"{name} minimum (bytes)", step_minimum(step))
                run.put(f"{name} latency (ms)", step.complete_ms())
                screens[name] = step.after
            if not keys:
                step = self.until_exit(session, session.key("esc"))
            run.put("peak RSS (KiB)", session.peak_rss_kib)
        finally:
            session.close()

    def until_exit(self, session, step):
        session.sample_memory()
        return session.settle(step, quiet_ms=3000, limit_ms=3000)

    def esc_run(self, program, scenario, run):
        """Start, then Esc: how long until the program has ended."""
        session = self.session(program, scenario)
        try:
            session.settle(session.start(), self.options.quiet_ms)
            step = self.until_exit(session, session.key("esc"))
            if not session.running():
                run.put("Esc to exit (ms)", session.exit_ms - step.sent_ms)
            run.put("peak RSS (KiB)", max(session.peak_rss_kib or 0,
                                          run.figures.get("peak RSS (KiB)", 0)))
        finally:
            session.close()

    def split_down(self, program, scenario, down_screen):
        """Down arriving as ESC and, 5 ms later, the rest: taken as Down?"""
        session = self.session(program, scenario)
        try:
            session.settle(session.start(), self.options.quiet_ms)
            sequence = session.terminal.key("down")
            step = session.send(sequence[:1])
            time.sleep(0.005)
            session.send(sequence[1:])
            session.settle(step, self.options.quiet_ms)
            if not session.running():
                return "Esc (ended)"
            if down_screen is not None and session.snapshot()["screen"] == down_screen["screen"]:
                return "Down"
            return "other"
        finally:
            session.close()

    def run_scenario(self, scenario):
        programs = self.options.programs
        runs = {program: [] for program in PROGRAMS}
        screens = {}
        floors = []
        for repetition in range(self.options.runs):
            floor = self.floor_run()
            if floor is not None:
                floors.append(floor)
            # The order turns from run to run, so no program always goes first.
            turn = repetition % len(programs)
            for program in programs[turn:] + programs[:turn]:
                run = Run()
                program_screens = screens.setdefault(program, {})
                self.keys_run(program, scenario, run, program_screens)
                self.esc_run(program, scenario, run)
                runs[program].append(run)
        split = {}
        if scenario.keys["tolkar"]:
            for program in programs:
                down = screens[program].get(f"1. {scenario.keys[program][0][0]}")
                split[program] = self.split_down(program, scenario, down)
        return runs, split, screens, floors


# --- report ------------------------------------------------------------------------
def summary(values, integer):
    if not values:
        return "-"
    middle = statistics.median(values)
    low, high = min(values), max(values)
    text = f"{middle:.0f}" if integer else f"{middle:.2f}"
    if low != high:
        text += f" ({low:.0f}-{high:.0f})" if integer else f" ({low:.2f}-{high:.2f})"
    return text


def medians(runs):
    labels = []
    for run in runs:
        for label in run.order:
            if label not in labels:
                labels.append(label)
    return labels, {label: [r.figures[label] for r in runs if label in r.figures]
                    for label in labels}


def table(scenario, runs, split, floors, options):
    out = []
    out.append(f"## {scenario.title}")
    out.append(f"80 x 25, TERM={options.term}, {options.runs} run(s): median (range)")
    labels = []
    values = {}
    for program in PROGRAMS:
        program_labels, program_values = medians(runs[program])
        values[program] = program_values
        for label in program_labels:
            if label not in labels:
                labels.append(label)
    # Rows: the start-up figures, then the keystrokes in order, then the end.
    def place(label):
        number = label.split(".")[0]
        return int(number) if number.isdigit() else (0 if label.startswith(("spawn", "first"))
                                                     else 1000)
    labels.sort(key=place)
    width = max(len(label) for label in labels + ["figure"]) + 2
    out.append("figure".ljust(width) + "".join(p.rjust(22) for p in PROGRAMS))
    for label in labels:
        integer = "(bytes)" in label or "KiB" in label
        cells = []
        for program in PROGRAMS:
            items = values[program].get(label, [])
            if "KiB" in label:
                cells.append(summary([v / 1024 for v in items], False) + (" MiB" if items else ""))
            else:
                cells.append(summary(items, integer))
        shown = label.replace(" (KiB)", "")
        out.append(shown.ljust(width) + "".join(c.rjust(22) for c in cells))
    if split:
        out.append("split Down (ESC, 5 ms, rest)".ljust(width) +
                   "".join(split.get(p, "-").rjust(22) for p in PROGRAMS))
    out.append(f"floor: a do-nothing static program, spawn to its end: {summary(floors, False)} ms")
    out.append("")
    return out, values


def ratio(a, b):
    return a / b if b else float("inf")


def targets(scenario, values, split, floors):
    """The targets, as ratios within this run (tolkar's medians)."""
    t, d = values["tolkar"], values["dialog"]

    def med(table, label):
        items = table.get(label)
        return statistics.median(items) if items else None

    lines = []

    def check(text, met):
        lines.append(f"  [{'met' if met else 'NOT MET'}] {text}")

    paint = med(t, "spawn to first paint (ms)")
    dialog_paint = med(d, "spawn to first paint (ms)")
    if paint is not None and dialog_paint:
        check(f"first paint {paint:.2f} ms = {ratio(paint, dialog_paint):.2f} x dialog's "
              f"{dialog_paint:.2f} ms (at most 0.5 x)", paint <= 0.5 * dialog_paint)
    floor = statistics.median(floors) if floors else None
    if paint is not None and floor:
        check(f"first paint {paint:.2f} ms = {ratio(paint, floor):.2f} x the do-nothing "
              f"program's {floor:.2f} ms (at most 1.5 x)", paint <= 1.5 * floor)
    rss, dialog_rss = med(t, "peak RSS (KiB)"), med(d, "peak RSS (KiB)")
    if rss is not None and dialog_rss:
        check(f"peak RSS {rss / 1024:.2f} MiB = {ratio(rss, dialog_rss):.2f} x dialog's "
              f"{dialog_rss / 1024:.2f} MiB (at most 0.75 x)", rss <= 0.75 * dialog_rss)
    paint_bytes, paint_min = med(t, "first paint (bytes)"), med(t, "first paint minimum (bytes)")
    if paint_bytes is not None:
        check(f"first paint {paint_bytes:.0f} bytes = {ratio(paint_bytes, paint_min):.2f} x its "
              f"minimum {paint_min:.0f} (at most 1.1 x)", paint_bytes <= 1.1 * paint_min)
    for label in t:
        if not label.endswith("Down (bytes)"):
            continue
        sent = med(t, label)
        least = med(t, label.replace("(bytes)", "minimum (bytes)"))
        check(f"{label[:-8]}: {sent:.0f} bytes = {ratio(sent, least):.2f} x the changed cells' "
              f"minimum {least:.0f} (at most 1.1 x)", sent <= 1.1 * least)
    esc = med(t, "Esc to exit (ms)")
    if esc is not None:
        check(f"Esc to exit {esc:.1f} ms (under 30 ms; worst {max(t['Esc to exit (ms)']):.1f})",
              esc < 30)
    if split:
        check(f"a Down split over two reads 5 ms apart is taken as {split['tolkar']}",
              split["tolkar"] == "Down")
    return lines


def time_suite(build):
    """The whole test suite on two cores."""
    start = time.perf_counter()
    result = subprocess.run(["taskset", "-c", "0,1", "ctest", "-j2", "--test-dir", build],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seconds = time.perf_counter() - start
    closing = [line for line in result.stdout.splitlines() if "tests passed" in line]
    return seconds, result.returncode, closing[-1] if closing else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tolkar", required=True, help="the tolkar program to measure")
    parser.add_argument("--runs", type=int, default=21,
                        help="starts of each program per menu, taken by turns; on a noisy "
                             "machine the median of nine moves by a tenth from run to run")
    parser.add_argument("--quiet-ms", type=float, default=250,
                        help="how long a program must be silent for a step to count as done")
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--scenario", action="append", choices=sorted(SCENARIOS),
                        help="which menus (default: worked and large)")
    parser.add_argument("--suite", metavar="BUILD_DIR",
                        help="also time taskset -c 0,1 ctest -j2 in this build directory")
    parser.add_argument("--program", action="append", choices=PROGRAMS, dest="programs",
                        help="measure only these (default: all three)")
    parser.add_argument("--short", action="store_true",
                        help="a smoke test: one run, short waits, no verdicts")
    options = parser.parse_args()
    options.programs = [p for p in PROGRAMS if p in (options.programs or PROGRAMS)]
    if options.short:
        options.runs, options.quiet_ms = 1, 120
    missing = [p for p in PEERS if p in options.programs and not shutil.which(p)]
    if missing:
        sys.exit(f"the benchmark needs {' and '.join(missing)} (Debian packages; "
                 f"tools/install-deps installs them)")
    rep, ech, bce = terminal_capabilities(options.term)
    minimum.configure(rep, ech, bce)
    bench = Bench(options)
    print(f"# tolkar, dialog and whiptail: {options.tolkar}")
    print("Bytes are all a program writes to its terminal; a 'minimum' is the fewest bytes "
          "that bring the screen from what it showed before to what it showed after "
          "for that program's own screens, with what the terminal type offers: cursor moves, SGR, "
          f"UTF-8 glyphs{', REP of a one-byte glyph' if rep else ''}{', erasing in the background colour' if bce else ''}.")
    print()
    try:
        for name in options.scenario or ["worked", "large"]:
            scenario = SCENARIOS[name]()
            runs, split, _, floors = bench.run_scenario(scenario)
            lines, values = table(scenario, runs, split, floors, options)
            print("\n".join(lines))
            if not options.short and "tolkar" in options.programs:
                print("targets:")
                print("\n".join(targets(scenario, values, split, floors)))
                print()
        if MODEL_FAULTS:
            print(f"the minimum model failed its replay {len(MODEL_FAULTS)} time(s); "
                  f"first sequence: {MODEL_FAULTS[0]!r}")
        if options.suite:
            seconds, code, closing = time_suite(options.suite)
            verdict = "met" if seconds < 20 and code == 0 else "NOT MET"
            print(f"test suite on 2 cores: {seconds:.1f} s ({closing}) [{verdict}: under 20 s]")
    finally:
        shutil.rmtree(bench.scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
