#!/usr/bin/env python3
"""Start-up time and memory of Lumeno's window against a bare GTK + WebKitGTK window.

    bench/window_startup.py LUMENO BARE_WEBVIEW_WINDOW [--runs 7] [--idle 3] [--scroll-runs 3]

Builds nothing: give it the two executables of a Release build (targets `lumeno` and
`bare_webview_window`). It starts itself again under Xvfb and a private session bus, then,
in one session and interleaved round by round, starts:

  bare     the bare window with the hardware-acceleration policy Lumeno chooses for this
           machine (NEVER where OpenGL is only drawn in software, else WebKit's default)
  lumeno   Lumeno
  default  the bare window with WebKit's default policy

each with a fresh HOME and no XDG_* variables. Both programs write "[startup] window mapped
after N ms" and "[startup] start page loaded after N ms" (LUMENO_STARTUP_TRACE=1), counted
from the kernel's start time of the process. After the load the program idles a few seconds,
then the proportional set size (PSS) of its whole process tree is summed. Lumeno's page also notes on
its console (written to standard error while tracing) when its sign-in screen has been painted. Afterwards the bare
window scrolls a tall page for two seconds under both (--scroll-test).
"""

import argparse
import os
import queue
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SESSION_MARKER = "LUMENO_WINDOW_BENCH_SESSION"
SCREEN = "-screen 0 1280x1024x24"
GOAL_RATIO = 1.15
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
TRACE = re.compile(r"^\[startup\] (window mapped|start page loaded) after (\d+) ms")
# The page's own note (on its console, which the window writes to standard error while tracing).
PAINTED = re.compile(r"\[startup\] (sign-in screen|workspace) painted at ([\d.]+)")


# ---------------------------------------------------------------- /proc

def read_stat(pid):
    """(ppid, utime + stime in ticks, start time in ticks, state) of a process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            text = file.read()
    except OSError:
        return None
    # The name may hold spaces and parentheses: fields are counted after its last ')'.
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[1]), int(fields[11]) + int(fields[12]), int(fields[19]), fields[0]


def children_of(pid):
    """Direct children; through /proc/<pid>/task/*/children where the kernel has it."""
    task_folder = f"/proc/{pid}/task"
    try:
        tasks = os.listdir(task_folder)
    except OSError:
        return []
    if os.path.exists(f"{task_folder}/{tasks[0]}/children"):
        found = []
        for task in tasks:
            try:
                with open(f"{task_folder}/{task}/children") as file:
                    found += [int(child) for child in file.read().split()]
            except OSError:
                pass
        return found
    # Kernels without CONFIG_PROC_CHILDREN: match parent ids over all processes.
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read_stat(int(entry))
            if stat is not None and stat[0] == pid:
                found.append(int(entry))
    return found


def process_tree(pid):
    """pid and all its descendants."""
    tree, pending = [], [pid]
    while pending:
        current = pending.pop()
        tree.append(current)
        pending += children_of(current)
    return tree


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as file:
            return file.read().strip()
    except OSError:
        return "?"


def memory_kib(pid):
    """(PSS, private memory) of a process. PSS splits each shared page among all its sharers, so
    it also moves with other programs that map the same libraries; private memory does not."""
    values = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as file:
            for line in file:
                key, _, rest = line.partition(":")
                if key in ("Pss", "Private_Clean", "Private_Dirty"):
                    values[key] = int(rest.split()[0])
    except OSError:
        pass
    return values.get("Pss", 0), values.get("Private_Clean", 0) + values.get("Private_Dirty", 0)


def cpu_ticks(pids):
    return sum(stat[1] for stat in map(read_stat, pids) if stat is not None)


def display_server_pid():
    """The Xvfb that xvfb-run started: a child of one of our ancestors."""
    ancestor = os.getpid()
    while ancestor > 1:
        for child in children_of(ancestor):
            if process_name(child) == "Xvfb":
                return child
        stat = read_stat(ancestor)
        if stat is None:
            return None
        ancestor = stat[0]
    return None


# ---------------------------------------------------------------- one start

class Start:
    """One started program with a fresh HOME; standard error is read line by line."""

    def __init__(self, argv):
        self.home = tempfile.mkdtemp(prefix="window-bench-home-")
        environment = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
        environment.update(HOME=self.home, LUMENO_STARTUP_TRACE="1")
        self.process = subprocess.Popen(argv, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.tail = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stderr:
            self.lines.put((line.rstrip("\n"), time.time() * 1000))
        self.lines.put(None)

    def wait_for(self, predicate, timeout):
        """The first line for which predicate gives a value; lines before it are kept."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                item = self.lines.get(timeout=max(left, 0.01))
            except queue.Empty:
                item = None
            line, self.read_at_ms = item if item is not None else (None, None)
            if line is None:  # timed out or the program ended
                raise RuntimeError(f"{self.process.args[0]}: no expected line; last output:\n  "
                                   + "\n  ".join(self.tail[-15:]))
            self.tail.append(line)
            value = predicate(line)
            if value is not None:
                return value

    def stop(self):
        """Ends the program, then whatever of its tree outlives it (by pid, start time checked)."""
        members = [(pid, read_stat(pid)) for pid in process_tree(self.process.pid)[1:]]
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        # WebKit's helpers end by themselves once their parent is gone; any
        # that does not within a second is told to. An orphan may stay a
        # zombie for a while until the init process reaps it: it holds no
        # memory any more, so it counts as ended.
        def alive(pid, stat):
            now = read_stat(pid)
            return stat is not None and now is not None and now[2] == stat[2] and now[3] != "Z"

        for stage in (None, signal.SIGTERM, signal.SIGKILL):
            for pid, stat in members:
                if stage is not None and alive(pid, stat):
                    try:
                        os.kill(pid, stage)
                    except ProcessLookupError:
                        pass
            deadline = time.monotonic() + 1
            while any(alive(pid, stat) for pid, stat in members) and time.monotonic() < deadline:
                time.sleep(0.02)
        shutil.rmtree(self.home, ignore_errors=True)


def measure_start(argv, idle_seconds, paints_screen=False):
    start = Start(argv)
    try:
        marks = {}

        def trace(line):
            match = TRACE.match(line)
            if match:
                marks[match.group(1)] = int(match.group(2))
                if "start page loaded" in marks:
                    return True
            return None

        start.wait_for(trace, timeout=30)
        painted = None
        if paints_screen:
            # The page notes its paint in wall time: placed after the traced load
            # by the wall time at which the load's line was read (a few ms late at most).
            loaded_read_at = start.read_at_ms
            epoch = start.wait_for(lambda line: float(m.group(2)) if (m := PAINTED.search(line)) else None, 30)
            painted = marks["start page loaded"] + (epoch - loaded_read_at)
        time.sleep(idle_seconds)
        by_kind = {"ui": 0, "web": 0, "network": 0, "other": 0}
        private = 0
        tree = process_tree(start.process.pid)
        for pid in tree:
            name = process_name(pid)
            kind = ("ui" if pid == start.process.pid else "web" if name.startswith("WebKitWebProces")
                    else "network" if name.startswith("WebKitNetworkPr") else "other")
            pss, own = memory_kib(pid)
            by_kind[kind] += pss
            private += own
        if "window mapped" not in marks:
            raise RuntimeError("the page loaded, but no map was traced")
        return {"mapped": marks["window mapped"], "loaded": marks["start page loaded"], "painted": painted,
                "pss": sum(by_kind.values()) / 1024, "private": private / 1024, "processes": len(tree),
                **{f"pss_{kind}": value / 1024 for kind, value in by_kind.items()}}
    finally:
        start.stop()


SCROLL_RESULT = re.compile(r"^\[scroll\] (frames=.*)$")


def measure_scroll(argv, display_server):
    start = Start(argv + ["--scroll-test"])
    try:
        start.wait_for(lambda line: True if line == "[scroll] start" else None, timeout=30)
        tree = process_tree(start.process.pid)
        began, cpu_before = time.monotonic(), cpu_ticks(tree)
        server_before = cpu_ticks([display_server]) if display_server else 0
        text = start.wait_for(lambda line: line if line.startswith("[scroll] ") else None, timeout=30)
        if not SCROLL_RESULT.match(text):
            raise RuntimeError(text)
        seconds = time.monotonic() - began
        cpu_after = cpu_ticks(tree)
        server_after = cpu_ticks([display_server]) if display_server else 0
        values = dict(pair.split("=") for pair in SCROLL_RESULT.match(text).group(1).split())
        result = {key: float(value) for key, value in values.items()}
        result["cpu"] = (cpu_after - cpu_before) / TICKS_PER_SECOND / seconds * 100
        result["server_cpu"] = (server_after - server_before) / TICKS_PER_SECOND / seconds * 100
        return result
    finally:
        start.stop()


# ---------------------------------------------------------------- report

def spread(values, digits=0):
    return (f"{statistics.median(values):.{digits}f} "
            f"[{min(values):.{digits}f}–{max(values):.{digits}f}]")


def verdict(ratio):
    return "within goal" if ratio <= GOAL_RATIO else "OVER goal"


def print_table(header, rows):
    """Left-aligned first column, the others right-aligned, each as wide as it needs."""
    widths = [max(len(row[column]) for row in [header] + rows) for column in range(len(header))]
    for row in [header] + rows:
        cells = [row[0].ljust(widths[0])] + [cell.rjust(width) for cell, width in zip(row[1:], widths[1:])]
        print("  ".join(cells))


def report(starts, scrolls, labels, runs, idle_seconds):
    print(f"\nStart-up and memory: {runs} starts each, interleaved; median [min–max]; "
          f"PSS of the process tree {idle_seconds:g} s after load")
    print_table(["variant", "mapped (ms)", "loaded (ms)", "PSS (MiB)", "private (MiB)"],
                [[label, spread([r["mapped"] for r in starts[key]]), spread([r["loaded"] for r in starts[key]]),
                  spread([r["pss"] for r in starts[key]], 1), spread([r["private"] for r in starts[key]], 1)]
                 for key, label in labels.items()])

    print("\nPSS by process, medians (MiB):")
    kinds = ("ui", "web", "network", "other")
    print_table(["variant", "UI process", "WebProcess", "NetworkProcess", "other", "processes"],
                [[label] + [f"{statistics.median(r[f'pss_{kind}'] for r in starts[key]):.1f}" for kind in kinds]
                 + [f"{statistics.median(r['processes'] for r in starts[key]):.0f}"]
                 for key, label in labels.items()])

    def ratio(field, top="lumeno", bottom="bare"):
        return statistics.median(r[field] for r in starts[top]) / statistics.median(r[field] for r in starts[bottom])

    print("\nLumeno against the bare window (same policy), ratio of medians:")
    fields = (("mapped", "window mapped"), ("loaded", "start page loaded"), ("pss", "PSS"),
              ("private", "private memory"))
    for field, name in fields:
        goal = f" (goal <= {GOAL_RATIO}x: {verdict(ratio(field))})" if field in ("loaded", "pss") else ""
        print(f"  {name:<20}{ratio(field):.3f}x{goal}")
    painted = statistics.median(r["painted"] for r in starts["lumeno"])
    painted_ratio = painted / statistics.median(r["loaded"] for r in starts["bare"])
    print(f"  sign-in screen painted: {painted:.0f} ms (median [min–max] "
          f"{spread([r['painted'] for r in starts['lumeno']])}), {painted_ratio:.3f}x the bare window's load "
          f"(goal <= {GOAL_RATIO}x: {verdict(painted_ratio)})")
    print("Bare window, the policy Lumeno chooses against WebKit's default:")
    for field, name in fields:
        print(f"  {name:<20}{ratio(field, 'bare', 'default'):.3f}x")

    if scrolls:
        print("\nScrolling a tall page for 2 s with requestAnimationFrame (bare window), median [min–max]:")
        print_table(["policy", "rAF frames", "view draws", "median gap (ms)", "p95 gap (ms)", "max gap (ms)",
                     "tree CPU %", "Xvfb CPU %"],
                    [[labels[key], spread([r["frames"] for r in rows]), spread([r["draws"] for r in rows]),
                      spread([r["median_gap_ms"] for r in rows], 1), spread([r["p95_gap_ms"] for r in rows], 1),
                      spread([r["max_gap_ms"] for r in rows], 1), spread([r["cpu"] for r in rows]),
                      spread([r["server_cpu"] for r in rows])] for key, rows in scrolls.items()])


# ---------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("lumeno")
    parser.add_argument("bare")
    parser.add_argument("--runs", type=int, default=7, help="starts of each variant (default 7)")
    parser.add_argument("--idle", type=float, default=3.0, help="seconds idle after load before PSS (default 3)")
    parser.add_argument("--scroll-runs", type=int, default=3, help="scroll runs per policy (default 3; 0 skips)")
    arguments = parser.parse_args()
    lumeno, bare = os.path.abspath(arguments.lumeno), os.path.abspath(arguments.bare)
    for path in (lumeno, bare):
        if not os.access(path, os.X_OK):
            sys.exit(f"not an executable: {path}")

    if SESSION_MARKER not in os.environ:
        # xvfb-run first, so services the bus starts see the display. The
        # chatter of the display server, the bus and the services it starts is
        # dropped; our own output comes back through copies of stdout and stderr.
        output, errors = os.dup(1), os.dup(2)
        os.environ[SESSION_MARKER] = f"{output},{errors}"
        command = ["xvfb-run", "-a", "-s", SCREEN, "dbus-run-session", "--",
                   sys.executable, os.path.abspath(__file__), lumeno, bare,
                   "--runs", str(arguments.runs), "--idle", str(arguments.idle),
                   "--scroll-runs", str(arguments.scroll_runs)]
        sys.exit(subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                pass_fds=(output, errors)).returncode)
    try:
        output, errors = (int(fd) for fd in os.environ[SESSION_MARKER].split(","))
        os.dup2(output, 1)
        os.dup2(errors, 2)
    except (OSError, ValueError):
        pass

    variants = {"bare": [bare, "--hardware-acceleration=as-lumeno"], "lumeno": [lumeno],
                "default": [bare, "--hardware-acceleration=default"]}
    policies = {}
    for key in ("bare", "default"):
        warm = Start(variants[key])
        try:
            policies[key] = warm.wait_for(
                lambda line: line.split(": ", 1)[1].split()[0] if line.startswith("[bare] hardware") else None, 30)
            warm.wait_for(lambda line: True if "start page loaded" in line else None, 30)
        finally:
            warm.stop()
    labels = {"bare": f"bare window ({policies['bare']}, as Lumeno)", "lumeno": "Lumeno",
              "default": f"bare window (default: {policies['default']})"}
    print(f"WebKitGTK {subprocess.run(['pkg-config', '--modversion', 'webkit2gtk-4.1'], capture_output=True, text=True).stdout.strip()}, "
          f"Xvfb {SCREEN}, {os.cpu_count()} CPUs; hardware-acceleration policy Lumeno chooses here: "
          f"{policies['bare']} (WebKit's default: {policies['default']})")

    # One discarded start of each: the first start in a session activates the
    # accessibility bus and fills the page cache.
    for key, argv in variants.items():
        measure_start(argv, 0, paints_screen=key == "lumeno")

    starts = {key: [] for key in variants}
    order = list(variants)
    for round_number in range(arguments.runs):
        for key in order:
            result = measure_start(variants[key], arguments.idle, paints_screen=key == "lumeno")
            starts[key].append(result)
            painted = f"  sign-in painted {result['painted']:>6.0f} ms" if result["painted"] is not None else ""
            print(f"round {round_number + 1} {key:<7} mapped {result['mapped']:>5} ms  "
                  f"loaded {result['loaded']:>5} ms{painted}  PSS {result['pss']:6.1f} MiB  "
                  f"private {result['private']:6.1f} MiB", flush=True)
        order = order[1:] + order[:1]  # no variant always goes first

    scrolls = {}
    if arguments.scroll_runs > 0:
        display_server = display_server_pid()
        scrolls = {"bare": [], "default": []}
        for _ in range(arguments.scroll_runs):
            for key in scrolls:
                result = measure_scroll(variants[key], display_server)
                scrolls[key].append(result)
                print(f"scroll {key:<6} frames {result['frames']:.0f} draws {result['draws']:.0f} "
                      f"cpu {result['cpu']:.0f}%", flush=True)

    report(starts, scrolls, labels, arguments.runs, arguments.idle)


if __name__ == "__main__":
    main()
