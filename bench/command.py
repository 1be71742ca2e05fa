#!/usr/bin/python3
"""The whole menu command as a user runs it, on projects of real shape.

For each size, examples/large/generate.py --bench N makes the project and its
configuration; then forvane is run three ways, each timed by the processor
time (user and system) of the forvane process:
  - load: the project is read and nothing else happens (--list-menus);
  - load and save: read, then written again (--save);
  - the command: read, the menu command run with the configuration, saved.
Printed per size: seconds and microseconds per element of each, the command
against its load and save, and the peak resident memory of the command.

  bench/command.py [--build build/bench] [--sizes 3000,6000,12000,24000] [--repetitions 3] [--json FILE]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
MENU_ITEM = "RIRUDAD X/Import IFC+SG Classifications and Properties..."


def timed(command):
    """The processor seconds and the peak resident kilobytes of one run of `command`."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("command.py: %s failed: %s" % (" ".join(command), error))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def measure(forvane, folder, repetitions):
    project = os.path.join(folder, "project.json")
    config = os.path.join(folder, "ifc-sg-config.xml")
    saved = os.path.join(folder, "saved.json")
    runs = {
        "load": [forvane, project, "--quiet", "--list-menus"],
        "load_save": [forvane, project, "--quiet", "--save", saved],
        "command": [forvane, project, "--quiet", "--run", MENU_ITEM, "--choose", config,
                    "--special-folder", os.path.join(folder, "data"), "--save", saved],
    }
    result = {}
    for name, command in runs.items():
        times, peaks = zip(*(timed(command) for _ in range(repetitions)))
        result[name] = min(times)
        result[name + "_mean"] = sum(times) / len(times)
        result[name + "_peak_kb"] = max(peaks)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build", "default"))
    parser.add_argument("--sizes", default="3000,6000,12000,24000")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--json", help="also write the figures here")
    arguments = parser.parse_args()

    forvane = os.path.join(arguments.build, "bin", "forvane")
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        for size in [int(s) for s in arguments.sizes.split(",")]:
            folder = os.path.join(scratch, str(size))
            os.makedirs(folder)
            subprocess.run([sys.executable, os.path.join(SOURCE, "examples", "large", "generate.py"),
                            "--bench", str(size), "--out", folder], check=True, stdout=subprocess.DEVNULL)
            row = dict(elements=size, **measure(forvane, folder, arguments.repetitions))
            rows.append(row)
            print("%9d elements: load %.2f s, load and save %.2f s, command %.2f s (%.1f us an element, "
                  "%.2f times its load and save), peak %.0f MB" % (
                      size, row["load"], row["load_save"], row["command"], row["command"] / size * 1e6,
                      row["command"] / row["load_save"], row["command_peak_kb"] / 1024), flush=True)
    first = rows[0]
    for row in rows[1:]:
        growth = (row["command"] / first["command"]) / (row["elements"] / first["elements"])
        print("from %d to %d elements: the command grows %.2f times as fast as the elements" % (
            first["elements"], row["elements"], growth))
    if arguments.json:
        with open(arguments.json, "w", encoding="utf-8") as f:
            json.dump(rows, f, indent=1)


if __name__ == "__main__":
    main()
