#!/usr/bin/env python3
"""Runs every texmill-render command that README.md and the man pages show,
as a reader would type it, and checks the files it writes and their sizes.

    documented_commands_test.py TEXMILL_RENDER SOURCE_DIR

Each command found in the documents must have an entry in COMMANDS below:
a command added or changed in a document without one fails here, so the
documents and the program cannot drift apart. An entry may shrink what does
not matter to what the command shows (a 16384 x 16384 map renders at 256 x
256, a set of 8 x 8 tiles as its four corners), and names every file the
command makes with its width and height. Commands run in a fresh folder
holding the example projects, with texmill-render on PATH and a stand-in for
GNU parallel that runs the expanded commands one after another on this
machine.
"""

import itertools
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

# GNU parallel's options that take a value, which the stand-in skips (it
# runs every command here, so remote logins and file transfers mean nothing).
PARALLEL_STAND_IN = r'''#!/usr/bin/env python3
import itertools, subprocess, sys
args = sys.argv[1:]
with_value = {"--sshlogin", "-S", "--transferfile", "--return", "-j", "--jobs"}
while args and args[0].startswith("-"):
    option = args.pop(0)
    if option in with_value:
        args.pop(0)
command = []
while args and args[0] != ":::":
    command.append(args.pop(0))
lists = []
while args:
    args.pop(0)
    values = []
    while args and args[0] != ":::":
        values.append(args.pop(0))
    lists.append(values)
for values in itertools.product(*lists):
    line = []
    for word in command:
        for n, value in enumerate(values, 1):
            word = word.replace("{%d}" % n, value)
        line.append(word)
    if subprocess.call(line) != 0:
        sys.exit(1)
'''


def grid(pattern, columns, rows, width, height, xs=None, ys=None):
    """The files of a set of tiles all of one size: {x}/{y} replaced (with
    str.format's fields) for each column and row given."""
    return {pattern.format(x=x, y=y): (width, height)
            for x in (xs if xs is not None else range(columns))
            for y in (ys if ys is not None else range(rows))}


# Every documented command: replacements that shrink it, and the files it
# makes with their sizes. "covered" names the test that runs a command this
# one cannot run here.
COMMANDS = [
    {
        "command": "texmill-render planet.xml planet.png",
        # A sphere's map is twice as wide as the project's 256 x 256.
        "files": {"planet.png": (512, 256)},
    },
    {
        "command": "texmill-render --mode normals planet.xml planet_normals.png",
        "files": {"planet_normals.png": (512, 256)},
    },
    {
        "command": "parallel texmill-render --quiet --size 16384x16384 --tile {1},{2} --tiles 8,8 terrain.xml "
                   "tile_{2}_{1}.png ::: 0 1 2 3 4 5 6 7 ::: 0 1 2 3 4 5 6 7",
        "shrink": [("16384x16384", "256x256"), ("::: 0 1 2 3 4 5 6 7 ::: 0 1 2 3 4 5 6 7", "::: 0 7 ::: 0 7")],
        "files": grid("tile_{y}_{x}.png", 8, 8, 32, 32, xs=[0, 7], ys=[0, 7]),
    },
    {
        "command": "parallel --sshlogin 8/render1,8/render2,: --transferfile terrain.xml --return tile_{2}_{1}.png "
                   "--cleanup texmill-render --quiet --size 16384x16384 --tile {1},{2} --tiles 8,8 terrain.xml "
                   "tile_{2}_{1}.png ::: 0 1 2 3 4 5 6 7 ::: 0 1 2 3 4 5 6 7",
        "shrink": [("16384x16384", "256x256"), ("::: 0 1 2 3 4 5 6 7 ::: 0 1 2 3 4 5 6 7", "::: 0 7 ::: 0 7")],
        "files": grid("tile_{y}_{x}.png", 8, 8, 32, 32, xs=[0, 7], ys=[0, 7]),
    },
    {
        "command": "texmill-render --size 16384x16384 --tiles 8,8 --tile all "
                   "terrain.xml tiles/terrain_{x:02}_{y:02}.png",
        "setup": ["mkdir -p tiles"],
        "shrink": [("16384x16384", "256x256")],
        "files": grid("tiles/terrain_{x:02}_{y:02}.png", 8, 8, 32, 32),
    },
    {
        # Unreal's tile size is the point: fewer tiles of the same 505.
        "command": "texmill-render --size 4033x4033 --tiles 8,8 --tile all --tile-overlap 1 "
                   "--mode height --height-range -1,1 terrain.xml terrain_x{x}_y{y}.png",
        "shrink": [("--size 4033x4033 --tiles 8,8", "--size 1009x1009 --tiles 2,2")],
        "files": grid("terrain_x{x}_y{y}.png", 2, 2, 505, 505),
    },
    {
        "command": "texmill-render --size 4033x4033 --tiles 8,8 --tile all --tile-overlap 1 "
                   "--mode height --height-range -1,1 terrain.xml terrain_x{x}_y{y}.r16",
        "shrink": [("--size 4033x4033 --tiles 8,8", "--size 1009x1009 --tiles 2,2")],
        "files": grid("terrain_x{x}_y{y}.r16", 2, 2, 505, 505),
    },
    {
        "command": "texmill-render --size 4097x4097 --tiles 4,4 --tile all --tile-overlap 1 "
                   "--mode height --height-range -1,1 terrain.xml terrain_{x}_{yr}.raw",
        # One tile of 1025 of a 2 x 2 set: the top right, which counts as
        # row 1 from the bottom.
        "shrink": [("--size 4097x4097 --tiles 4,4 --tile all", "--size 2049x2049 --tiles 2,2 --tile 1,0")],
        "files": {"terrain_1_1.raw": (1025, 1025)},
    },
    {
        "command": "texmill-render --size 8192x8192 --tiles 8,8 --tile all --vrt planet.vrt "
                   "--mode height planet.xml tiles/planet_{x}_{y}.tif",
        "setup": ["mkdir -p tiles"],
        # Twice as wide: 8192 gives 16384 x 8192, tiles of 2048 x 1024.
        "shrink": [("8192x8192", "128x128")],
        "files": dict(grid("tiles/planet_{x}_{y}.tif", 8, 8, 32, 16), **{"planet.vrt": (256, 128)}),
    },
    {
        "command": "texmill-render --tiles 4,4 --tile all --vrt planet.vrt "
                   "--mode height planet.xml tiles/planet_{x:02}_{y:02}.tif",
        "setup": ["mkdir -p tiles"],
        "files": dict(grid("tiles/planet_{x:02}_{y:02}.tif", 4, 4, 128, 64), **{"planet.vrt": (512, 256)}),
    },
    {
        "command": 'for n in $(seq 0 99); do texmill-render --quiet --seed-offset "$n" '
                   '--set Perlin.OctaveCount=8 planet.xml "planet_$n.png"; done',
        "shrink": [("seq 0 99", "seq 98 99")],
        "files": {"planet_98.png": (512, 256), "planet_99.png": (512, 256)},
    },
    {
        "command": "for n in $(seq 0 9); do texmill-render --seed-offset $n --set Perlin.Frequency=2 "
                   "planet.xml planet_$n.png; done",
        "shrink": [("seq 0 9", "seq 8 9")],
        "files": {"planet_8.png": (512, 256), "planet_9.png": (512, 256)},
    },
    {
        "command": "examples/slurm/submit.sh terrain.xml 16384x16384 8 8 -1,1 /shared/terrain.r16",
        "covered": "slurm_job_array",
    },
]


def join_lines(lines):
    """Lines of a code block as commands: a line that ends in a backslash
    goes on in the next, and a for loop's lines run to its "done", joined
    as one line."""
    commands = []
    current = ""
    loop = None
    for line in lines:
        text = line.strip()
        if not text:
            continue
        if text.endswith("\\"):
            current += text[:-1].strip() + " "
            continue
        current = re.sub(r"\s+", " ", current + text).strip()
        if loop is not None:
            if current == "done":
                commands.append(loop[0] + " " + "; ".join(loop[1:]) + "; done")
                loop = None
            else:
                loop.append(current)
        elif current.startswith("for ") and current.endswith("do"):
            loop = [current]
        else:
            commands.append(current)
        current = ""
    return commands


def readme_blocks(text):
    """The indented code blocks of a Markdown text."""
    blocks = []
    block = None
    previous_blank = True
    for line in text.splitlines():
        if line.startswith("    ") and (block is not None or previous_blank):
            if block is None:
                block = []
            block.append(line)
        elif line.strip() == "" and block is not None:
            block.append("")
        else:
            if block is not None:
                blocks.append(block)
            block = None
        previous_blank = line.strip() == ""
    if block is not None:
        blocks.append(block)
    return blocks


def unescape_roff(line):
    line = line.replace("\\-", "-").replace("\\e", "\\").replace("\\(mu", "x")
    return re.sub(r"\\f[BIRP]", "", line)


def man_blocks(text):
    """The .nf ... .fi blocks of a man page, as plain text."""
    blocks = []
    block = None
    for line in text.splitlines():
        if line.startswith(".nf"):
            block = []
        elif line.startswith(".fi"):
            if block is not None:
                blocks.append(block)
            block = None
        elif block is not None and not line.startswith("."):
            block.append(unescape_roff(line))
    return blocks


def documented_commands(source):
    """(document, command, the block's other commands) for every command
    that runs texmill-render."""
    found = []
    documents = [("README.md", readme_blocks)]
    man = os.path.join(source, "man")
    documents += [(os.path.join("man", name), man_blocks) for name in sorted(os.listdir(man)) if name.endswith(".1")]
    for name, blocks in documents:
        with open(os.path.join(source, name), encoding="utf-8") as f:
            text = f.read()
        for block in blocks(text):
            commands = join_lines(block)
            for command in commands:
                runs_program = re.search(r"(^|\s|/)texmill-render(\s|$)", command) or "submit.sh" in command
                # The synopsis shows the form, not a command.
                if runs_program and "[options]" not in command:
                    found.append((name, command))
    return found


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    return struct.unpack(">II", head[16:24])


def tiff_size(path):
    with open(path, "rb") as f:
        data = f.read(1 << 16)
    order = {b"II": "<", b"MM": ">"}[data[:2]]
    magic = struct.unpack(order + "H", data[2:4])[0]
    tags = {}
    if magic == 42:
        offset = struct.unpack(order + "I", data[4:8])[0]
        with open(path, "rb") as f:
            f.seek(offset)
            ifd = f.read(2 + 12 * 512)
        count = struct.unpack(order + "H", ifd[:2])[0]
        for k in range(count):
            tag, kind, _, value = struct.unpack(order + "HHI4s", ifd[2 + 12 * k:14 + 12 * k])
            tags[tag] = struct.unpack(order + ("H" if kind == 3 else "I"), value[:2 if kind == 3 else 4])[0]
    elif magic == 43:
        offset = struct.unpack(order + "Q", data[8:16])[0]
        with open(path, "rb") as f:
            f.seek(offset)
            ifd = f.read(8 + 20 * 512)
        count = struct.unpack(order + "Q", ifd[:8])[0]
        for k in range(count):
            tag, kind, _, value = struct.unpack(order + "HHQ8s", ifd[8 + 20 * k:28 + 20 * k])
            size = {3: 2, 4: 4, 16: 8}.get(kind, 4)
            fmt = {2: "H", 4: "I", 8: "Q"}[size]
            tags[tag] = struct.unpack(order + fmt, value[:size])[0]
    else:
        raise ValueError("not a TIFF")
    return tags[256], tags[257]


def vrt_size(path):
    root = ElementTree.parse(path).getroot()
    return int(root.get("rasterXSize")), int(root.get("rasterYSize"))


def file_size_matches(path, width, height):
    """Whether the file holds a width x height map or picture; a line why
    not."""
    extension = os.path.splitext(path)[1].lower()
    try:
        if extension == ".png":
            got = png_size(path)
        elif extension in (".tif", ".tiff"):
            got = tiff_size(path)
        elif extension == ".vrt":
            got = vrt_size(path)
        elif extension in (".r16", ".raw"):
            samples = os.path.getsize(path) // 2
            return (samples == width * height,
                    "%d samples, not %d x %d" % (samples, width, height))
        else:
            return False, "no reader for " + extension
    except (OSError, ValueError, KeyError, struct.error, ElementTree.ParseError) as error:
        return False, str(error)
    return tuple(got) == (width, height), "%d x %d, not %d x %d" % (got[0], got[1], width, height)


def files_under(folder):
    names = set()
    for root, _, files in os.walk(folder):
        for name in files:
            names.add(os.path.relpath(os.path.join(root, name), folder))
    return names


def main():
    program = os.path.abspath(sys.argv[1])
    source = os.path.abspath(sys.argv[2])
    failures = []
    passed = 0
    expected = {entry["command"]: entry for entry in COMMANDS}
    documented = documented_commands(source)
    if not documented:
        failures.append("no texmill-render command found in the documents")
    seen = set()
    for document, command in documented:
        if command not in expected:
            failures.append("%s: a command with no entry in this test: %s" % (document, command))
            continue
        seen.add(command)
    for command in sorted(set(expected) - seen):
        failures.append("an entry no document shows any more: " + command)

    with tempfile.TemporaryDirectory(prefix="texmill_docs_") as scratch:
        tools = os.path.join(scratch, "bin")
        os.mkdir(tools)
        os.symlink(program, os.path.join(tools, "texmill-render"))
        with open(os.path.join(tools, "parallel"), "w") as f:
            f.write(PARALLEL_STAND_IN)
        os.chmod(os.path.join(tools, "parallel"), 0o755)
        environment = dict(os.environ)
        environment["PATH"] = tools + os.pathsep + environment.get("PATH", "")
        environment.pop("DISPLAY", None)
        environment.pop("WAYLAND_DISPLAY", None)

        for number, entry in enumerate(COMMANDS):
            command = entry["command"]
            if command not in seen or "covered" in entry:
                continue
            folder = os.path.join(scratch, "run%d" % number)
            os.mkdir(folder)
            examples = os.path.join(source, "data", "examples")
            for name in os.listdir(examples):
                if name.endswith(".xml"):
                    shutil.copy(os.path.join(examples, name), folder)
            before = files_under(folder)
            shrunk = command
            for old, new in entry.get("shrink", []):
                if old not in shrunk:
                    failures.append("%s: the shrink '%s' no longer applies" % (command, old))
                shrunk = shrunk.replace(old, new)
            script = "set -e\n" + "\n".join(entry.get("setup", [])) + "\n" + shrunk + "\n"
            run = subprocess.run(["bash", "-c", script], cwd=folder, env=environment, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, universal_newlines=True)
            if run.returncode != 0:
                failures.append("%s\n  exit %d: %s" % (shrunk, run.returncode, run.stderr.strip()[-2000:]))
                continue
            made = files_under(folder) - before
            promised = entry["files"]
            if made != set(promised):
                failures.append("%s\n  made %s\n  promised %s" % (shrunk, sorted(made), sorted(promised)))
                continue
            wrong = []
            for name, (width, height) in sorted(promised.items()):
                ok, why = file_size_matches(os.path.join(folder, name), width, height)
                if not ok:
                    wrong.append("%s: %s" % (name, why))
            if wrong:
                failures.append("%s\n  %s" % (shrunk, "\n  ".join(wrong)))
                continue
            passed += 1
            print("ok: " + shrunk)

    for failure in failures:
        print("FAILED: " + failure)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
