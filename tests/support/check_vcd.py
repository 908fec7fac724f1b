#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
"""Checks a saved .vcd with readers that nobody here wrote.

check_vcd.py FILE.vcd BYTE,BYTE,...

sigrok-cli reads the file (-I vcd) and its "parallel" decoder, given the
eight written data wires, must give back exactly the bytes listed (each
change of the data byte written, in order); GTKWave's vcd2fst must convert
the file without a word on its output. Prints what differs and exits 1.

The decoder reports a byte when the next one begins, and starts at the first
change: the byte at the start and the last byte are taken from sigrok's own
dump of what it read (-O vcd) instead.
"""
import os
import subprocess
import sys
import tempfile

DATA_WIRES = [f"pin{bit + 2}_D{bit}" for bit in range(8)]
# Debian's libsigrokdecode with Python 3.11 aborts while Python finalizes,
# after the decoding is done and written out.
FINALIZE_ABORT = "Fatal Python error: bool_dealloc"


def run(arguments):
    result = subprocess.run(arguments, capture_output=True, text=True, timeout=240)
    if result.returncode != 0 and not (result.returncode == -6 and FINALIZE_ABORT in result.stderr):
        sys.exit(f"{' '.join(arguments)}: status {result.returncode}\n{result.stderr}")
    return result.stdout


def decoded(path):
    channels = ":".join(f"d{bit}={wire}" for bit, wire in enumerate(DATA_WIRES))
    out = run(["sigrok-cli", "-I", "vcd", "-i", path, "-P", f"parallel:{channels}", "-A", "parallel=items"])
    return [int(line.split(":")[1], 16) for line in out.splitlines() if line.startswith("parallel-1:")]


def ends(path):
    """The data byte written at the start and at the end, as sigrok read them."""
    out = run(["sigrok-cli", "-I", "vcd", "-i", path, "-O", "vcd"])
    ids = {}
    levels = {}
    first = None
    for line in out.splitlines():
        parts = line.split()
        if parts[:2] == ["$var", "wire"] and parts[4] in DATA_WIRES:
            ids[parts[3]] = DATA_WIRES.index(parts[4])
        elif line.startswith("#"):
            for change in parts[1:]:
                if change[1:] in ids:
                    levels[ids[change[1:]]] = change[0] == "1"
            if first is None and len(levels) == 8:
                first = sum(1 << bit for bit, high in levels.items() if high)
    last = sum(1 << bit for bit, high in levels.items() if high)
    return first, last


def main():
    path, expected = sys.argv[1], [int(v) for v in sys.argv[2].split(",") if v]
    problems = []
    first, last = ends(path)
    inner = decoded(path)
    read = [first] + inner + [last]
    if read != expected:
        problems.append(f"sigrok read {read}\n  expected   {expected}")
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run(["vcd2fst", path, os.path.join(folder, "out.fst")], capture_output=True, text=True,
                                timeout=240)
        if result.returncode != 0 or result.stdout or result.stderr:
            problems.append(f"vcd2fst: status {result.returncode}\n{result.stdout}{result.stderr}")
    if problems:
        sys.exit("\n".join(problems))


main()
