#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
"""Checks a saved .vcd with readers that nobody here wrote.

check_vcd.py [--gtkwave] FILE.vcd BYTE,BYTE,...

sigrok-cli reads the file (-I vcd) and its "parallel" decoder, given the
eight written data wires, must give back exactly the bytes listed (each
change of the data byte written, in order); GTKWave's vcd2fst must convert
the file without a word on its output. Prints what differs and exits 1.

The decoder reports a byte when the next one begins, and starts at the first
change: the byte at the start and the last byte are taken from sigrok's own
dump of what it read (-O vcd) instead.

With --gtkwave (on an X display), GTKWave opens the file too and its bus
"data_written[7:0]", grouped from the vector's bits, must hold each byte at
the time sigrok saw it change.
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


def changes(path):
    """Each change of the data byte written, (time in µs, byte), as sigrok read them."""
    out = run(["sigrok-cli", "-I", "vcd", "-i", path, "-O", "vcd"])
    ids = {}
    levels = {}
    seen = []
    for line in out.splitlines():
        parts = line.split()
        if parts[:2] == ["$var", "wire"] and parts[4] in DATA_WIRES:
            ids[parts[3]] = DATA_WIRES.index(parts[4])
        elif line.startswith("#"):
            for change in parts[1:]:
                if change[1:] in ids:
                    levels[ids[change[1:]]] = change[0] == "1"
            byte = sum(1 << bit for bit, high in levels.items() if high)
            if len(levels) == 8 and (not seen or seen[-1][1] != byte):
                seen.append((int(parts[0][1:]), byte))
    return seen


def gtkwave_bus(path, times):
    """The bus data_written[7:0] at each time, as GTKWave shows it."""
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "bus.tcl")
        with open(script, "w", encoding="ascii") as file:
            file.write("gtkwave::addSignalsFromList {velkan.data_written[7:0]}\n")
            for time in times:
                file.write(f"gtkwave::setMarker {time}\n")
                file.write(f"puts \"BUS {time} [gtkwave::getTraceValueAtMarkerFromName "
                           f"velkan.data_written\\[7:0\\]]\"\n")
            file.write("gtkwave::/File/Quit\n")
        result = subprocess.run(["gtkwave", "-S", script, path], capture_output=True, text=True, timeout=120)
    values = [(line.split() + ["(none)"])[2] for line in result.stdout.splitlines() if line.startswith("BUS ")]
    return [int(value, 16) if value and all(c in "0123456789abcdefABCDEF" for c in value) else value
            for value in values]


def main():
    arguments = sys.argv[1:]
    with_gtkwave = arguments[:1] == ["--gtkwave"]
    if with_gtkwave:
        arguments = arguments[1:]
    path, expected = arguments[0], [int(v) for v in arguments[1].split(",") if v]
    problems = []
    seen = changes(path)
    inner = decoded(path)
    read = [seen[0][1]] + inner + [seen[-1][1]] if seen else inner
    if read != expected:
        problems.append(f"sigrok read {read}\n  expected   {expected}")
    if with_gtkwave:
        bus = gtkwave_bus(path, [time for time, _ in seen])
        if bus != [byte for _, byte in seen]:
            problems.append(f"GTKWave's bus data_written[7:0] shows {bus}\n  sigrok read {[b for _, b in seen]}")
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run(["vcd2fst", path, os.path.join(folder, "out.fst")], capture_output=True, text=True,
                                timeout=240)
        if result.returncode != 0 or result.stdout or result.stderr:
            problems.append(f"vcd2fst: status {result.returncode}\n{result.stdout}{result.stderr}")
    if problems:
        sys.exit("\n".join(problems))


main()
