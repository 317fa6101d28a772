#!/usr/bin/env python3
"""The examples of the texts a user reads, run as the texts show them: every
command shown with its output in README.md, doc/README.txt.in and both manual
pages, run in a shell of its own with the built program as `tihedus`, must
print what the text shows, word for word. The texts are read as they are when
the case runs, so the case holds whatever they say.

How the case finds an example, in every text alike:
  - an example block is a fenced block in Markdown, an .EX/.EE block in a
    manual page, a block indented by four spaces in README.txt;
  - a data file is a block whose first line is `<riigid>`. A Markdown fence
    names its file after the language (```xml kaks.xml), a manual page in a
    comment right before the block (.\\" data file: sotku.xml); a text with
    one data file without a name means that file by any other name it gives,
    but for a file an earlier command of the block writes (> FILE, -o FILE). A
    sentence before the command that says "with Eesti's area written 4,5"
    ("Eesti pindala on 4,5") changes that country's area in it first;
  - a command is a line beginning with `$ ` (`> ` in README.txt); the lines
    after it, to the next command or the block's end, are its output, in
    which a line `...` stands for any lines. In README.txt a block of output
    follows a sentence that quotes its command ("tihedus.exe --check
    riigid.xml" prints:);
  - a block without a command right after a data file's block is that file's
    report (`tihedus FILE`);
  - EuroopaRiigid.xml is the bundled sample: beside the command in README.md
    and README.txt, where their readers have it, and in the pages in
    /usr/local/share/doc/tihedus, where a plain install puts it and the
    pages name it (an install writes its own folder in its place).
Each block runs in a folder of its own, its commands one after another, as a
reader types them. A command whose block shows no output must end with status
0 and say nothing on standard error. Line ends are compared as line feeds:
a text cannot show a CR, and the fixture cases and tests/forms.py hold those.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import blackbox
from blackbox import case, sample

# Where the pages name the sample: a plain `cmake --install build`'s folder,
# which an install replaces with its own (cmake/install-pages.cmake.in).
PAGES_DOCDIR = "/usr/local/share/doc/tihedus"

ROOT = os.path.join(blackbox.HERE, "..")


class Block:
    """One example block: its lines, the text before it since the last block,
    and the name a Markdown fence gives its file."""

    def __init__(self, lines, prose, name=None):
        self.lines = lines
        self.prose = prose
        self.name = name

    def is_data(self):
        return bool(self.lines) and self.lines[0].strip() == "<riigid>"


def markdown_blocks(text):
    blocks, prose, inside, info = [], [], None, ""
    for line in text.split("\n"):
        fence = re.match(r"^```(.*)$", line)
        if fence and inside is None:
            inside, info = [], fence.group(1).split()
        elif fence:
            blocks.append(Block(inside, " ".join(prose), info[1] if len(info) > 1 else None))
            inside, prose = None, []
        elif inside is not None:
            inside.append(line)
        else:
            prose.append(line)
    return blocks


# The escapes the pages use in their examples and the sentences before them;
# any other in an example fails the case, so that none is read wrongly.
ROFF_ESCAPES = {"-": "-", "&": "", "e": "\\", "(Bq": "„", "(lq": "“", "(rq": "”", "(dq": '"', "(:a": "ä",
                "(:o": "ö", "(:u": "ü", "(~o": "õ", "(:A": "Ä", "(:O": "Ö", "(:U": "Ü", "(~O": "Õ",
                "(S2": "²", "(pc": "·", "(em": "—", "(mi": "−", "(mu": "×", "(ha": "^", " ": " ", "fB": "",
                "fR": "", "fI": "", "fP": ""}


def roff_text(line, unknown):
    def replace(m):
        if m.group(1) in ROFF_ESCAPES:
            return ROFF_ESCAPES[m.group(1)]
        unknown.add("\\" + m.group(1))
        return m.group(0)
    return re.sub(r"\\(\(..|f.|.)", replace, line)


def roff_blocks(text, unknown):
    blocks, prose, inside, name = [], [], None, None
    for line in text.split("\n"):
        if line.startswith('.\\"'):
            # A page names a data file as a comment before its block.
            named = re.match(r'^\.\\" data file: (\S+)$', line)
            name = named.group(1) if named else name
            continue
        if line == ".EX":
            inside = []
        elif line == ".EE":
            blocks.append(Block(inside, " ".join(prose), name))
            inside, prose, name = None, [], None
        elif inside is not None:
            inside.append(roff_text(line, unknown))
        else:
            # A macro's arguments are prose too: ".BR 4,5 ," reads "4,5,".
            macro = re.match(r"^\.([A-Z]+)\s*(.*)$", line)
            words = macro.group(2) if macro else line
            if macro and len(macro.group(1)) == 2 and macro.group(1)[0] in "BIR":
                words = "".join(w.strip('"') for w in re.findall(r'"[^"]*"|\S+', words))
            prose.append(roff_text(words, set()))  # an escape the case does not know stays as it is
    return blocks


def indented_blocks(text):
    blocks, prose, lines = [], [], text.split("\n")
    i = 0
    while i < len(lines):
        if lines[i].startswith("    "):
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or (
                    not lines[i].strip() and i + 1 < len(lines) and lines[i + 1].startswith("    "))):
                block.append(lines[i][4:])
                i += 1
            blocks.append(Block(block, " ".join(prose)))
            prose = []
        else:
            prose.append(lines[i])
            i += 1
    return blocks


# The change a sentence makes to the text's data file for the next example.
AREA_CHANGES = [r"with (\w+)'s area (?:written )?(?:as )?(\S+?)[,:]?\s",
                r"(\w+) pindala on (?:kirjutatud )?(?:kujul )?(\S+?)[,:]?\s"]
# README.txt's sentence that quotes the command of the output below it.
QUOTED_COMMAND = r"[\"„](tihedus\.exe [^\"“]+)[\"“][^\"„“]*$"


def changed(data, prose):
    for pattern in AREA_CHANGES:
        for country, area in re.findall(pattern, prose + " "):
            lines = data.split("\n")
            at = next((i for i, line in enumerate(lines) if line.strip() == "<nimi>%s</nimi>" % country), None)
            if at is None or "<pindala>" not in lines[at + 2]:
                raise LookupError("the text changes %s's area, and its data file has no such country" % country)
            lines[at + 2] = re.sub(r"<pindala>.*</pindala>", "<pindala>%s</pindala>" % area, lines[at + 2])
            data = "\n".join(lines)
    return data


class Example:
    """A command, the output the text shows for it (None: none shown), and
    the data files it needs, by name."""

    def __init__(self, command, output, files):
        self.command, self.output, self.files = command, output, files


def examples_of(blocks, prompt, quoted=False):
    """The examples of a text's blocks, in sessions of a block each: a list of
    lists of Examples. Raises LookupError where a command names a data file
    the text does not give."""
    data_blocks = [b for b in blocks if b.is_data()]
    named = {b.name: "\n".join(b.lines) + "\n" for b in data_blocks if b.name}
    unnamed = [b for b in data_blocks if not b.name]
    # README.txt gives its list in both its halves: the same file twice.
    texts = {"\n".join(b.lines) + "\n" for b in unnamed}
    only = texts.pop() if len(texts) == 1 else None

    def files_for(command, prose, made=()):
        files = {}
        for name in re.findall(r"(?<![\w/.@-])([\w.-]+\.xml)\b", command):
            if name == "EuroopaRiigid.xml" or name in made:
                continue
            if name in named:
                files[name] = named[name]
            elif only is not None:
                files[name] = changed(only, prose)
            else:
                raise LookupError("%r names %s, which the text does not give" % (command, name))
        return files

    sessions = []
    for i, block in enumerate(blocks):
        if block.is_data():
            continue
        # A file a command of the block writes (> FILE, -o FILE) is that
        # command's, not the text's, there and after it.
        session, command, output, made = [], None, [], set()

        def written(command):
            made.update(re.findall(r"(?:>|-o)\s*([\w.-]+\.xml)\b", command))
            return files_for(command, block.prose, made)
        for line in block.lines:
            if line.startswith(prompt):
                if command is not None:
                    session.append(Example(command, output or None, written(command)))
                command, output = line[len(prompt):], []
            elif command is not None:
                output.append(line)
        if command is not None:
            session.append(Example(command, output or None, written(command)))
        elif i > 0 and blocks[i - 1].is_data():
            name = blocks[i - 1].name or "riigid.xml"
            session.append(Example("tihedus " + name, block.lines, {name: "\n".join(blocks[i - 1].lines) + "\n"}))
        elif quoted and re.search(QUOTED_COMMAND, block.prose.strip()):
            command = re.search(QUOTED_COMMAND, block.prose.strip()).group(1)
            session.append(Example(command, block.lines, files_for(command, block.prose)))
        if session:
            sessions.append(session)
    return sessions


def trimmed(lines):
    while lines and not lines[-1].strip():
        lines = lines[:-1]
    return lines


def shown_pattern(lines):
    """The output a text shows as a pattern of bytes: `...` any lines."""
    parts = []
    for line in trimmed(lines):
        parts.append(rb"(?:[^\n]*\n)+" if line.strip() == "..." else re.escape(line.encode("utf-8") + b"\n"))
    return re.compile(b"".join(parts), re.S)


def run_sessions(host, sessions, sample_beside):
    """Runs every example; the problems found, and the tools missing for
    the commands that could not run (each skipped)."""
    problems, missing = [], set()
    with tempfile.TemporaryDirectory(prefix="tihedus-examples-") as scratch:
        bin_dir = os.path.join(scratch, "bin")
        docdir = os.path.join(scratch, "share", "doc", "tihedus")
        os.makedirs(bin_dir)
        os.makedirs(docdir)
        with open(os.path.join(docdir, "EuroopaRiigid.xml"), "wb") as f:
            f.write(sample())
        started = " ".join("'%s'" % w for w in blackbox.command(host))
        for name in ("tihedus", "tihedus.exe"):
            with open(os.path.join(bin_dir, name), "w") as f:
                f.write('#!/bin/sh\nexec %s "$@"\n' % started)
            os.chmod(os.path.join(bin_dir, name), 0o755)
        environment = dict(os.environ)
        environment.pop("PRINTF_EXPONENT_DIGITS", None)
        environment["PATH"] = bin_dir + os.pathsep + environment.get("PATH", "")
        if host.emulator:
            # As tests/blackbox.py runs it: the one error of Wine's loader that
            # ends a start before the program runs is let through, and such a
            # run is made again.
            environment["WINEDEBUG"] = "-all,err+virtual"
        where = os.path.join(scratch, "pwd")
        for number, session in enumerate(sessions):
            cwd = os.path.join(scratch, "session-%d" % number)
            os.makedirs(cwd)
            if sample_beside:
                with open(os.path.join(cwd, "EuroopaRiigid.xml"), "wb") as f:
                    f.write(sample())
            for example in session:
                command = example.command.replace(PAGES_DOCDIR + "/", docdir + "/")
                # As built, or as installed: the same program.
                command = re.sub(r"(^|[|&;]\s*)(?:(?:\./)?build/|\.\\)tihedus(?:\.exe)?(?=\s|$)", r"\1tihedus", command)
                tools = [t for t in ("jq", "sqlite3") if re.search(r"(^|[|&;]\s*)%s\b" % t, command)]
                absent = [t for t in tools if shutil.which(t) is None]
                if absent:
                    missing.update(absent)
                    break  # the session's later commands may need this one's output
                for name, data in example.files.items():
                    with open(os.path.join(cwd, name), "w", encoding="utf-8") as f:
                        f.write(data)
                script = command + '\nstatus=$?\npwd > "$EXAMPLE_PWD"\nexit $status\n'
                environment["EXAMPLE_PWD"] = where
                try:
                    for _ in range(4):
                        ran = subprocess.run(["sh", "-c", script], cwd=cwd, env=environment,
                                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE, timeout=120)
                        if not (host.emulator and (blackbox.WINE_START_FAILED in ran.stderr
                                                   or ran.stderr.startswith(blackbox.WINE_HOST_FAILED))):
                            break
                except subprocess.TimeoutExpired:
                    problems.append("$ %s\n  did not end in 120 s" % example.command)
                    break
                with open(where) as f:
                    cwd = f.read().strip() or cwd
                said = blackbox.silent_failure(["sh", "-c", command], ran.returncode, ran.stdout, ran.stderr)
                out = ran.stdout.replace(b"\r\n", b"\n")
                if example.output is None:
                    if ran.returncode != 0 or ran.stderr:
                        problems.append("$ %s\n  shows no output, but ended with status %d, stderr %r\n%s"
                                        % (example.command, ran.returncode, ran.stderr[:300], said))
                elif not shown_pattern(example.output).fullmatch(out):
                    problems.append("$ %s\n  the text shows:\n%s\n  the program prints (status %d):\n%s%s"
                                    % (example.command, "\n".join("    " + l for l in trimmed(example.output)),
                                       ran.returncode, "".join("    " + l + "\n" for l in
                                                               out.decode("utf-8", "replace").rstrip("\n").split("\n")[:40]),
                                       "  stderr: %r\n" % ran.stderr[:300] if ran.stderr else said))
    return problems, missing


def examples_case(host, path, blocks_of, prompt, sample_beside, quoted=False):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        text = f.read()
    unknown = set()
    try:
        blocks = blocks_of(text, unknown) if blocks_of is roff_blocks else blocks_of(text)
        sessions = examples_of(blocks, prompt, quoted)
    except LookupError as e:
        return "%s: %s" % (path, e)
    if unknown:
        return "%s: escapes the case cannot read: %s" % (path, " ".join(sorted(unknown)))
    count = sum(len(s) for s in sessions)
    if count == 0:
        return "%s: no example found: the texts' conventions have changed" % path
    problems, missing = run_sessions(host, sessions, sample_beside)
    print("%s: %d commands in %d blocks" % (path, count, len(sessions)))
    if problems:
        return "%s, %d of its examples:\n%s" % (path, len(problems), "\n".join(problems))
    if missing:
        print("skipped: the examples that need %s, which is not installed (CI installs it)" % ", ".join(sorted(missing)))
        return "%s is not installed" % ", ".join(sorted(missing)) if os.environ.get("CI") == "true" else None
    return ""


@case
def readme(host):
    """README.md's examples: the check, the forms (through jq too) and the
    report, each of the file the README gives."""
    return examples_case(host, "README.md", markdown_blocks, "$ ", sample_beside=True)


@case
def windows_readme(host):
    """README.txt's examples, in English and Estonian: the report of its
    two-country list and the check of that list with one area changed."""
    return examples_case(host, "doc/README.txt.in", indented_blocks, "> ", sample_beside=True, quoted=True)


@case
def manual(host):
    """The English manual page's examples: the sample run from two folders
    below it, the report of its two-country list and the check of it."""
    return examples_case(host, "doc/tihedus.1", roff_blocks, "$ ", sample_beside=False)


@case
def manual_et(host):
    """The Estonian manual page's examples, as the English page's."""
    return examples_case(host, "doc/tihedus.et.1", roff_blocks, "$ ", sample_beside=False)


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
