#!/usr/bin/env python3
"""Turns the JSON output of the benchmark programs into the Markdown of docs/benchmarks.md.

    bench_table.py [--source DIR] [--note TEXT]... [--exit-status PROGRAM=STATUS]... RESULT.json...

One JSON file per program (``bench_x --benchmark_format=json > bench_x.json``); the program's
name is taken from the file's context, its source from DIR/<program>.cpp (default: bench/ beside
this script). The tables are grouped by program, in the order given.

What the source says is read from it:
- the comment at the top of the file introduces the program's table;
- a benchmark is a reference when the comment just above its function starts with
  "Reference" or "The reference", or when its name starts with "Plain" (the plain statements
  the program's own code is compared with);
- the first argument names the database when the program selects it with
  ``Dialect(state.range(0))`` (0 SQLite, 1 PostgreSQL); otherwise the benchmark's name says it
  ("Sqlite", "Postgres") or it has none.

Every other benchmark of a program gets its time divided by the time of each reference with the
same other arguments and the same database (or none).

Aims are lines of the leading comment, each checked against the figures and marked met or not:
    // Aim: FeeGenerationRun at most 3x RawMonthRowInsert
    // Aim (SQLite): LoginUpgrade under 20 ms
    // Aim: FeeGenerationRun/10000 counter half2/half1 between 0.9 and 1.1
    // Aim (SQLite): FeeGenerationRun counter per_pupil at most 1.2x the smallest
"(Database)" limits an aim to one database; "Name/args" to the runs whose last arguments are those.
The first form compares with the reference of the same arguments and database; the last compares a
counter with the same counter of the run with the smallest arguments on the same database.

Everything goes into one table: each figure, its reference, the ratio, and the aims beside it.
"""
import argparse
import json
import os
import re
import sys

DATABASES = {"0": "SQLite", "1": "PostgreSQL"}
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
UNIT_TEXT = {"ns": "ns", "us": "µs", "ms": "ms", "s": "s"}
STANDARD_KEYS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
    "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "big_o", "rms",
    "complexity_n", "bytes_per_second", "items_per_second",
}


AIM = re.compile(r"Aim(?:\s*\((?P<db>[^)]*)\))?:\s*(?P<target>[\w/]+)\s+(?P<rest>.*)$")
UNIT_OF = {"ns": 1.0, "µs": 1e3, "us": 1e3, "ms": 1e6, "s": 1e9}


class Aim:
    """One "Aim:" line of a program's leading comment."""

    def __init__(self, line):
        self.text = line.split(":", 1)[1].strip() if ":" in line else line
        self.database = None
        self.kind = None
        m = AIM.match(line)
        if not m:
            return
        self.database = m.group("db")
        parts = m.group("target").split("/")
        self.function, self.args = parts[0], parts[1:]
        rest = m.group("rest").strip()
        if (r := re.match(r"at most ([\d.]+)x (\w+)$", rest)):
            self.kind, self.limit, self.reference = "ratio", float(r.group(1)), r.group(2)
        elif (r := re.match(r"under ([\d.]+) (\w+)$", rest)):
            self.kind, self.limit = "time", float(r.group(1)) * UNIT_OF.get(r.group(2), 1.0)
        elif (r := re.match(r"counter (\S+) between ([\d.]+) and ([\d.]+)$", rest)):
            self.kind, self.counter = "range", r.group(1)
            self.low, self.high = float(r.group(2)), float(r.group(3))
        elif (r := re.match(r"counter (\S+) at most ([\d.]+)x the smallest$", rest)):
            self.kind, self.counter, self.limit = "growth", r.group(1), float(r.group(2))

    def applies_to(self, run):
        return (self.kind is not None and run.function == self.function and not run.error
                and (self.database is None or self.database == run.database)
                and (not self.args or run.args[-len(self.args):] == self.args))

    def check(self, run, runs):
        """(what was measured, met) for a run the aim applies to; None when it cannot be told."""
        if self.kind == "ratio":
            refs = [r for r in runs if r.function == self.reference and not r.error and run.compares_with(r)]
            if not refs:
                return None
            ratio = run.nanoseconds() / refs[0].nanoseconds()
            return f"{ratio_text(ratio)}", ratio <= self.limit
        if self.kind == "time":
            return f"{figure(run.time)} {UNIT_TEXT.get(run.unit, run.unit)}", run.nanoseconds() <= self.limit
        counters = dict(run.counters)
        if self.counter not in counters:
            return None
        value = counters[self.counter]
        if self.kind == "range":
            return f"{value:.2f}", self.low <= value <= self.high
        same = [r for r in runs if r.function == run.function and r.database == run.database and not r.error
                and self.counter in dict(r.counters)]
        smallest = min(same, key=lambda r: [float(a) if a.replace(".", "").isdigit() else 0 for a in r.args])
        base = dict(smallest.counters)[self.counter]
        if smallest is run or base <= 0:
            return None
        growth = value / base
        return f"{growth:.2f}× `{'/'.join([smallest.function] + smallest.args)}`", growth <= self.limit



class Source:
    """What a benchmark program's source file says about its benchmarks."""

    def __init__(self, path):
        self.intro = ""
        self.aims = []
        self.references = set()
        self.database_argument = False
        if not os.path.isfile(path):
            return
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        leading = self._leading_comment(lines)
        self.aims = [Aim(l) for l in leading if l.startswith("Aim")]
        self.intro = " ".join(l for l in leading if l and not l.startswith("Aim"))
        text = "\n".join(lines)
        # Directly, or through the shared prepared databases (bench/common/PreparedDbs.h), whose
        # get(state) reads the dialect from the first argument.
        self.database_argument = re.search(r"Dialect\(\s*state\.range\(\s*0\s*\)\s*\)|\.get\(\s*state\s*\)", text) is not None
        for i, line in enumerate(lines):
            m = re.match(r"\s*(?:static\s+)?void\s+(\w+)\s*\(\s*benchmark::State\s*&", line)
            if not m:
                continue
            name = m.group(1)
            comment = self._comment_above(lines, i)
            if name.startswith("Plain") or re.match(r"(the\s+)?reference\b", comment, re.I):
                self.references.add(name)

    @staticmethod
    def _leading_comment(lines):
        out = []
        for line in lines:
            s = line.strip()
            if not s.startswith("//"):
                break
            out.append(s[2:].strip())
        return out

    @staticmethod
    def _comment_above(lines, index):
        block = []
        j = index - 1
        while j >= 0 and lines[j].strip().startswith("//"):
            block.insert(0, lines[j].strip()[2:].strip())
            j -= 1
        return " ".join(block)


class Run:
    def __init__(self, entry, source):
        parts = entry["run_name"].split("/")
        self.function = parts[0]
        args = parts[1:]
        self.database = "—"
        if source.database_argument and args and args[0] in DATABASES:
            self.database = DATABASES[args[0]]
            args = args[1:]
        elif re.search("sqlite", self.function, re.I):
            self.database = "SQLite"
        elif re.search("postgres", self.function, re.I):
            self.database = "PostgreSQL"
        # The run's settings ("iterations:2", "real_time", "min_time:2.000") are not arguments.
        self.settings = [a for a in args if re.match(r"(iterations|min_time|repeats|threads):|real_time$|process_time$", a)]
        self.args = [a for a in args if a not in self.settings]
        self.label = entry.get("label", "")
        self.is_reference = self.function in source.references
        self.error = entry.get("error_message") if entry.get("error_occurred") else None
        self.unit = entry.get("time_unit", "ns")
        self.time = entry.get("real_time", 0.0)
        self.counters = [(k, v) for k, v in entry.items()
                         if k not in STANDARD_KEYS and isinstance(v, (int, float))]

    def compares_with(self, reference):
        """Same other arguments, and the same database unless the reference uses none."""
        return (reference.args == self.args
                and reference.database in (self.database, "—")
                and reference.nanoseconds() > 0)

    def nanoseconds(self):
        return self.time * UNIT_NS.get(self.unit, 1.0)

    def title(self):
        text = "`" + "/".join([self.function] + self.args) + "`"
        return f"{text} ({self.label})" if self.label else text


def figure(value):
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}"


def counter_text(key, value):
    """A counter; per_... counters are times in seconds."""
    if key.startswith("per_"):
        for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
            if value >= scale or unit == "µs":
                return f"{figure(value / scale)} {unit}"
    return figure(value)


def ratio_text(value):
    if value >= 10:
        return f"{value:,.0f}×"
    if value >= 0.1:
        return f"{value:.2f}×"
    return f"{value:.2g}×"


def pick_runs(entries):
    """One entry per run: the median of repetitions when there are some, else the run itself."""
    medians, single, order = {}, {}, []
    for e in entries:
        name = e["run_name"]
        if name not in order:
            order.append(name)
        if e.get("run_type") == "aggregate":
            if e.get("aggregate_name") == "median":
                medians[name] = e
        else:
            single.setdefault(name, e)
    return [medians.get(n) or single[n] for n in order if n in medians or n in single]


def table_rows(program, runs, source):
    """The rows of one program in the common table."""
    out = []
    refs = [r for r in runs if r.is_reference and not r.error]
    for r in runs:
        name = f"`{program}` {r.title()}"
        counters = ", ".join(f"{k} {counter_text(k, v)}" for k, v in r.counters)
        if r.error:
            out.append(f"| {name} | {r.database} | skipped: {r.error} | | | | |")
            continue
        time = f"{figure(r.time)} {UNIT_TEXT.get(r.unit, r.unit)}"
        if r.is_reference:
            against = "(reference)"
        else:
            against = "<br>".join(f"{ratio_text(r.nanoseconds() / ref.nanoseconds())} `{ref.function}`"
                                  f" ({figure(ref.time)} {UNIT_TEXT.get(ref.unit, ref.unit)})"
                                  for ref in refs if r.compares_with(ref))
        aims, met = [], []
        for aim in source.aims:
            if not aim.applies_to(r):
                continue
            checked = aim.check(r, runs)
            if checked is None:
                continue
            measured, ok = checked
            aims.append(f"{aim.text}: {measured}")
            met.append("met" if ok else "**not met**")
        out.append(f"| {name} | {r.database} | {time} | {against} | {counters} | {'<br>'.join(aims)} | "
                   f"{'<br>'.join(met)} |")
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source", default=os.path.join(here, "..", "bench"))
    p.add_argument("--note", action="append", default=[], help="a line for the document's header")
    p.add_argument("--exit-status", action="append", default=[], metavar="PROGRAM=STATUS",
                   help="a program that did not end with status 0")
    p.add_argument("results", nargs="+")
    a = p.parse_args()
    statuses = dict(s.split("=", 1) for s in a.exit_status)

    out = ["# Benchmarks", ""]
    context = None
    rows, intros, endings = [], [], []
    for path in a.results:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        context = context or data.get("context", {})
        program = os.path.basename(data.get("context", {}).get("executable", "")) or \
            os.path.splitext(os.path.basename(path))[0]
        source = Source(os.path.join(a.source, program + ".cpp"))
        runs = [Run(e, source) for e in pick_runs(data.get("benchmarks", []))]
        rows += table_rows(program, runs, source)
        if source.intro:
            intros.append(f"- `{program}`: {source.intro}")
        status = statuses.get(program)
        endings.append(f"`{program}` {'ended with exit status ' + status if status else 'ended cleanly'}")

    out += ["Written by `scripts/bench` (one run of every benchmark program; each program's SQLite and "
            "PostgreSQL cases in the same run, PostgreSQL on a throwaway server on 127.0.0.1). Times are "
            "wall-clock time per iteration and vary from machine to machine; compare the ratios, each taken "
            "against a reference measured in the same run on the same database. The aims are those of the "
            "programs' own comments, checked against these figures.", ""]
    if context:
        load = context.get("load_avg") or []
        machine = (f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz"
                   + (f", load average {load[0]:.1f}" if load else ""))
        out += [f"- Run: {context.get('date', '?')}", f"- Machine: {machine}"]
    out += [f"- {n}" for n in a.note]
    out += [f"- Exit: {'; '.join(endings)}", ""]
    out += ["| Benchmark | Database | Time | Ratio to reference (its time) | Counters | Aim: measured | Met |",
            "|---|---|---:|---|---|---|---|"]
    out += rows
    out += ["", "## What each program measures", ""] + intros + [""]
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
