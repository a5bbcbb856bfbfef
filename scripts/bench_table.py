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


class Source:
    """What a benchmark program's source file says about its benchmarks."""

    def __init__(self, path):
        self.intro = ""
        self.references = set()
        self.database_argument = False
        if not os.path.isfile(path):
            return
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.intro = " ".join(l for l in self._leading_comment(lines) if l)
        text = "\n".join(lines)
        self.database_argument = re.search(r"Dialect\(\s*state\.range\(\s*0\s*\)\s*\)", text) is not None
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
        self.args = args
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


def table(program, runs, source, status):
    out = [f"## {program}", ""]
    if source.intro:
        out += [source.intro, ""]
    if status:
        out += [f"**The program ended with exit status {status} after writing these figures.**", ""]
    refs = [r for r in runs if r.is_reference and not r.error]
    out += ["| Benchmark | Database | Time | Ratio to reference | Counters |",
            "|---|---|---:|---|---|"]
    for r in runs:
        if r.error:
            time, ratio = f"skipped: {r.error}", ""
        else:
            time = f"{figure(r.time)} {UNIT_TEXT.get(r.unit, r.unit)}"
            if r.is_reference:
                ratio = "reference"
            else:
                ratio = "; ".join(f"{ratio_text(r.nanoseconds() / ref.nanoseconds())} `{ref.function}`"
                                  for ref in refs if r.compares_with(ref))
        counters = ", ".join(f"{k} {figure(v)}" for k, v in r.counters)
        out.append(f"| {r.title()} | {r.database} | {time} | {ratio} | {counters} |")
    out.append("")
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
    body = []
    for path in a.results:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        context = context or data.get("context", {})
        program = os.path.basename(data.get("context", {}).get("executable", "")) or \
            os.path.splitext(os.path.basename(path))[0]
        source = Source(os.path.join(a.source, program + ".cpp"))
        runs = [Run(e, source) for e in pick_runs(data.get("benchmarks", []))]
        body += table(program, runs, source, statuses.get(program))

    out += ["Written by `scripts/bench` (a release build; each program's SQLite and PostgreSQL cases "
            "in the same run, PostgreSQL on a throwaway server on 127.0.0.1). Times are wall-clock "
            "time per iteration and vary from machine to machine; compare the ratios, each taken "
            "against a reference measured in the same run on the same database.", ""]
    if context:
        load = context.get("load_avg") or []
        machine = (f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz"
                   + (f", load average {load[0]:.1f}" if load else ""))
        out += [f"- Run: {context.get('date', '?')}", f"- Machine: {machine}"]
    out += [f"- {n}" for n in a.note]
    out.append("")
    sys.stdout.write("\n".join(out + body))


if __name__ == "__main__":
    main()
