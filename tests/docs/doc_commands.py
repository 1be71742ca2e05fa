#!/usr/bin/env python3
"""The documentation's commands, run: every command that README.md, examples/README.md
and docs/ show, with the output they show checked against what it prints.

What a fenced block is, by the word after its opening fence:

  sh          commands. They run from the source folder, with bash, block after block
              in the order of the file; the blocks of one file share one scratch folder.
              Each must end with status 0.
  text        what the sh block just before it prints (standard output and error),
              or, after the line <!-- doc-test: COMMAND -->, what COMMAND prints (the
              reader sees the output, not the command); <!-- doc-test part: COMMAND -->
              when the block is a part of it.
  synopsis    the form of a command or message, with placeholders: not run.
  other words the format of a file (json, xml, ebnf, ...): not run.

A block without a word fails the test, and so does an inline `command` with a path
that no sh block runs, so that every command shown runs here. In a text block, a
line "…" stands for any lines, and "…" in a line for any text; blanks at line ends
do not count.

As the commands run, /tmp/ and /opt/quarnel are folders of the scratch folder, and
build/default/ is the build being tested; the data folder is the scratch folder's too.
Commands that build the tree, install packages or run for long cannot run inside the
build's own tests: RUN_BY names where each runs (the test checks that it is there), and
TOO_LONG those that nothing runs, with what runs in their place.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.environ["QUARNEL_SOURCE_DIR"]
BUILD = os.environ["QUARNEL_BINARY_DIR"]
# The output of these is kept in a file by the command that runs them.
DEMO_OUTPUT = {"scripts/demo.sh": "build/demo-output.txt"}
RUN_BY = {
    "scripts/test.sh": ".ci/run",
    "scripts/demo.sh": "scripts/test.sh",
    "scripts/demo.sh large": "scripts/test.sh",
    "cmake --preset default && cmake --build --preset default": "scripts/test.sh",
}
TOO_LONG = {
    "scripts/sweep.sh": "minutes: fault_sweep_sample runs its program on a sample",
    "scripts/sweep.sh --preset asan": "more than an hour: fault_sweep_sample runs its program on a sample in the asan build",
    "scripts/sweep.sh --allocations": "a minute: fault_sweep_allocations_sample runs its program on a smaller sample",
    "scripts/sweep.sh --allocations --all":
        "most of an hour: fault_sweep_allocations_sample runs its program on a sample",
    "build/fuzz/bin/fuzz_config_import -dict=tests/fuzz/config_import.dict -max_total_time=3600 /tmp/corpus":
        "an hour: scripts/test.sh runs every fuzzer for a minute",
}
FILES = ["README.md", "examples/README.md"] + sorted(
    "docs/" + name for name in os.listdir(os.path.join(SOURCE, "docs"))
    # The benchmarks' page: its commands build a tree of their own and run for an hour.
    if name.endswith(".md") and name != "performance.md")

FENCE = re.compile(r"^```(\S*)\s*$")
DIRECTIVE = re.compile(r"^<!-- doc-test( part)?: (.*) -->$")
INLINE = re.compile(r"`([^`\n]+)`")


class Block:
    def __init__(self, word, line, text, directive, follows):
        self.word, self.line, self.text, self.directive = word, line, text, directive
        self.follows = follows  # only blank lines since the block before


def blocks_of(path):
    """The fenced blocks of a file, each with the directive just before it."""
    blocks, lines = [], open(path, encoding="utf-8").read().split("\n")
    i, last_end = 0, None
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        directive = DIRECTIVE.match(lines[i - 1]) if i > 0 else None
        follows = last_end is not None and all(not line.strip() for line in lines[last_end + 1:i])
        end = i + 1
        while end < len(lines) and not lines[end].startswith("```"):
            end += 1
        blocks.append(Block(opening.group(1), i + 1, "\n".join(lines[i + 1:end]) + "\n", directive, follows))
        i, last_end = end + 1, end
    return blocks


def commands_of(script):
    """The commands of an sh block: its lines joined at backslashes, comments left out."""
    commands = []
    for line in script.replace("\\\n", " ").split("\n"):
        command = re.sub(r"\s+", " ", line.split("#")[0] if line.lstrip().startswith("#") else line.split(" #")[0])
        if command.strip():
            commands.append(command.strip())
    return commands


def pattern_of(shown, part):
    """A regular expression for the output that a text block shows."""
    body = ""
    for line in shown.rstrip("\n").split("\n"):
        line = line.rstrip()
        body += r"(?:[^\n]*\n)*?" if line == "…" else ".*?".join(re.escape(p) for p in line.split("…")) + r"\n"
    return re.compile((r"(?:^|(?<=\n))" if part else r"\A") + body + ("" if part else r"\Z"))


def matches(shown, output, part):
    output = "\n".join(line.rstrip() for line in output.rstrip("\n").split("\n")) + "\n"
    pattern = pattern_of(shown, part)
    return (pattern.search if part else pattern.match)(output) is not None


class Runner:
    def __init__(self):
        self.scratch = tempfile.mkdtemp(prefix="doc-commands-")
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.scratch, "data"))
        os.makedirs(os.path.join(self.scratch, "tmp"))

    def to_run(self, script):
        script = script.replace("/tmp/", self.scratch + "/tmp/").replace("/opt/quarnel", self.scratch + "/opt/quarnel")
        return re.sub(r"(?<![\w/.])build/default(?=[/ \n]|$)", BUILD, script)

    def as_shown(self, output):
        return output.replace(self.scratch + "/tmp/", "/tmp/").replace(self.scratch + "/opt/quarnel", "/opt/quarnel") \
                     .replace(BUILD, "build/default")

    def run(self, script):
        done = subprocess.run(["bash", "-euo", "pipefail", "-c", self.to_run(script)], cwd=SOURCE, env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=600)
        return done.returncode, self.as_shown(done.stdout)


def check_file(name, faults):
    runner = Runner()
    blocks = blocks_of(os.path.join(SOURCE, name))
    shown_commands = set()
    output = None  # of the sh block just before
    for block in blocks:
        if not block.follows:
            output = None
        where = f"{name}:{block.line}"
        if block.word == "":
            faults.append(f"{where}: a block without a word: say what it is (sh, text, synopsis, json, ...)")
        elif block.word == "sh":
            commands = commands_of(block.text)
            shown_commands.update(commands)
            for command in commands:
                if command in RUN_BY and command not in open(os.path.join(SOURCE, RUN_BY[command])).read():
                    faults.append(f"{where}: {RUN_BY[command]} no longer runs `{command}`")
            here = [c for c in commands if c not in RUN_BY and c not in TOO_LONG]
            kept = [DEMO_OUTPUT[c] for c in commands if c in DEMO_OUTPUT]
            if kept:
                kept = os.path.join(SOURCE, kept[0])
                output = open(kept, encoding="utf-8").read() if os.path.exists(kept) else f"missing: {kept}"
            elif here:
                status, output = runner.run("\n".join(here))
                if status != 0:
                    faults.append(f"{where}: the commands ended with status {status}:\n{output}")
        elif block.word == "text":
            part = False
            if block.directive:
                part = block.directive.group(1) is not None
                status, output = runner.run(block.directive.group(2))
                if status != 0:
                    faults.append(f"{where}: the doc-test command ended with status {status}:\n{output}")
            if output is None:
                faults.append(f"{where}: a text block that follows no sh block and has no doc-test line")
            elif output.startswith("missing: "):
                print(f"{where}: not checked: {output[9:]} is written by scripts/test.sh")
            elif not matches(block.text, output, part):
                faults.append(f"{where}: the output differs from the one shown.\n--- shown:\n{block.text}"
                              f"--- printed:\n{output}")
        if block.word != "sh":
            output = None
    for span in INLINE.findall(open(os.path.join(SOURCE, name), encoding="utf-8").read()):
        first, _, rest = span.partition(" ")
        program = re.fullmatch(r"(\./)?[\w.-]+(/[\w.-]+)+", first) or first in ("forvane", "python3", "cmake")
        command = rest and program and ("/" in first or "/" in rest)
        if command and span not in shown_commands and span not in TOO_LONG and span not in RUN_BY:
            faults.append(f"{name}: the command `{span}` is shown in the text but run by no sh block of the file")
    for command in sorted(shown_commands & set(TOO_LONG)):
        print(f"{name}: `{command}` is not run: {TOO_LONG[command]}")
    shutil.rmtree(runner.scratch, ignore_errors=True)


def main():
    faults = []
    for name in FILES:
        check_file(name, faults)
    for fault in faults:
        print("FAIL " + fault)
    print(f"{len(FILES)} files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
