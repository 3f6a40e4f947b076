# Arrays equal texmill-render's files bit for bit; tiles join into the
# whole map; write() writes texmill-render's files; statistics are its
# --stats.
import json

import numpy as np
import pytest

import texmill
from conftest import EXAMPLES, render_line, run_render, read_raster

PICTURES = ["texture", "normals", "grayscale"]


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.stem)
def test_examples_equal_texmill_renders_files(tmp_path, example):
    project = texmill.Project.load(example)
    run_render("--quiet", "--size", "40x30", example, tmp_path / "t.png")
    run_render("--quiet", "--size", "40x30", "--mode", "height", example, tmp_path / "h.tif")
    texture = project.texture(40, 30, surface=None)
    heights = project.heights(40, 30, surface=None)
    assert texture.dtype == np.uint8 and heights.dtype == np.float32
    assert texture.shape[2] == 4 and texture.shape[:2] == heights.shape
    assert np.array_equal(texture, read_raster(tmp_path / "t.png"))
    assert heights.tobytes() == read_raster(tmp_path / "h.tif").astype(np.float32).tobytes()


@pytest.mark.parametrize("surface", ["plane", "cylinder", "sphere"])
def test_every_module_project_equals_texmill_renders_files(tmp_path, every_module, surface):
    project = texmill.Project.load(every_module)
    common = ["--quiet", "--size", "36x20", "--surface", surface, "--seamless"]
    for mode in PICTURES:
        run_render(*common, "--mode", mode, every_module, tmp_path / f"{mode}.png")
        array = getattr(project, mode)(36, 20, surface=surface, seamless=True)
        assert array.shape == (20, 72 if surface == "sphere" else 36, 4)
        assert np.array_equal(array, read_raster(tmp_path / f"{mode}.png")), mode
    run_render(*common, "--mode", "height", every_module, tmp_path / "h.tif")
    heights = project.heights(36, 20, surface=surface, seamless=True)
    assert heights.tobytes() == read_raster(tmp_path / "h.tif").tobytes()


def test_the_defaults_are_a_plane_and_the_projects_seamless_and_module(tmp_path, every_module):
    project = texmill.Project.load(every_module)
    last = len(project.modules) - 1
    assert np.array_equal(project.heights(30, 20), project.heights(30, 20, surface="plane", module=last))
    run_render("--quiet", "--size", "30x20", "--module", "2", "--mode", "grayscale", every_module, tmp_path / "m.png")
    assert np.array_equal(project.grayscale(30, 20, module=2), read_raster(tmp_path / "m.png"))
    label = project.modules[2].label
    assert np.array_equal(project.grayscale(30, 20, module=label), project.grayscale(30, 20, module=2))
    assert np.array_equal(project.heights(30, 20, threads=1), project.heights(30, 20, threads=3))
    assert np.array_equal(project.heights(30, 20, evaluator="libnoise"), project.heights(30, 20))


def join(tiles):
    return np.concatenate([np.concatenate(row, axis=1) for row in tiles], axis=0)


@pytest.mark.parametrize("kind", ["heights", *PICTURES])
@pytest.mark.parametrize("surface", ["plane", "sphere"])
def test_tiles_joined_equal_the_whole_map(every_module, kind, surface):
    project = texmill.Project.load(every_module)
    render = getattr(project, kind)
    options = dict(surface=surface, seamless=True)
    whole = render(37, 23, **options)
    tiles = [[render(37, 23, tile=(i, j), tiles=(3, 2), **options) for i in range(3)] for j in range(2)]
    assert np.array_equal(join(tiles), whole)


def test_overlapping_tiles_hold_the_whole_maps_cells(every_module):
    project = texmill.Project.load(every_module)
    whole = project.heights(33, 17)
    for j in range(2):
        for i in range(4):
            tile = project.heights(33, 17, tile=(i, j), tiles=(4, 2), overlap=1)
            x = (33 - 1) * i // 4
            y = (17 - 1) * j // 2
            assert np.array_equal(tile, whole[y : y + tile.shape[0], x : x + tile.shape[1]])
            assert tile.shape == ((17 - 1) * (j + 1) // 2 - y + 1, (33 - 1) * (i + 1) // 4 - x + 1)


@pytest.mark.parametrize("surface", ["plane", "cylinder", "sphere"])
def test_statistics_are_texmill_renders_stats(every_module, surface):
    project = texmill.Project.load(every_module)
    stats = project.statistics(50, 40, surface=surface, seamless=True)
    cli = json.loads(run_render("--quiet", "--stats", "--size", "50x40", "--surface", surface, "--seamless",
                                every_module).stdout)
    assert (stats["width"], stats["height"], stats["cells"], stats["non_finite"]) == (
        cli["width"], cli["height"], cli["cells"], cli["nonFinite"])
    assert stats["histogram"] == cli["histogram"] and len(stats["histogram"]) == 16
    for ours, theirs in [("minimum", "min"), ("maximum", "max"), ("mean", "mean"), ("standard_deviation", "stddev")]:
        assert stats[ours] == pytest.approx(cli[theirs], rel=1e-8, abs=1e-12)
    heights = project.heights(50, 40, surface=surface, seamless=True).astype(np.float64)
    assert stats["minimum"] == heights.min() and stats["maximum"] == heights.max()


WRITES = [
    ("out.png", "texture", []),
    ("out.jpg", "grayscale", []),
    ("out.bmp", "normals", []),
    ("out.tif", "texture", []),
    ("out.gif", "texture", []),
    ("out.ter", "texture", []),
    ("out.raw", "texture", []),
    ("out.r16", "texture", []),
    ("out.exr", "texture", []),
    ("h.png", "height", []),
    ("h.png", "height", ["--height-range", "-0.5,0.75"]),
    ("h.r16", "height", []),
    ("h.tif", "height", []),
    ("h.exr", "height", []),
]


@pytest.mark.parametrize("name, mode, extra", WRITES)
def test_write_writes_texmill_renders_file(tmp_path, every_module, name, mode, extra):
    project = texmill.Project.load(every_module)
    (tmp_path / "cli").mkdir()
    (tmp_path / "py").mkdir()
    result = run_render("--size", "30x18", "--mode", mode, *extra, every_module, tmp_path / "cli" / name)
    height_range = (-0.5, 0.75) if extra else None
    line = project.write(tmp_path / "py" / name, 30, 18, mode=mode, height_range=height_range)
    assert (tmp_path / "py" / name).read_bytes() == (tmp_path / "cli" / name).read_bytes()
    assert line == result.stderr.strip().splitlines()[-1]
    assert line.startswith("Done.")


def test_write_makes_a_tile_set_and_its_mosaic(tmp_path, every_module):
    project = texmill.Project.load(every_module)
    for folder in ("cli", "py"):
        (tmp_path / folder).mkdir()
    run_render("--quiet", "--size", "40x24", "--tiles", "2,2", "--tile", "all", "--mode", "height",
               "--vrt", tmp_path / "cli" / "m.vrt", every_module, tmp_path / "cli" / "t_{x}_{y}.tif")
    project.write(tmp_path / "py" / "t_{x}_{y}.tif", 40, 24, tile="all", tiles=(2, 2), mode="height",
                  vrt=tmp_path / "py" / "m.vrt")
    names = sorted(p.name for p in (tmp_path / "cli").iterdir())
    assert names == sorted(p.name for p in (tmp_path / "py").iterdir())
    assert len(names) == 5
    for name in names:
        assert (tmp_path / "py" / name).read_bytes() == (tmp_path / "cli" / name).read_bytes(), name


@pytest.mark.parametrize(
    "call, options",
    [
        (dict(surface="torus"), ["--surface", "torus"]),
        (dict(tile=(2, 0), tiles=(2, 2)), ["--tile", "2,0", "--tiles", "2,2"]),
        (dict(tile=(0, 0)), ["--tile", "0,0"]),
        (dict(overlap=1), ["--tile-overlap", "1"]),
        (dict(threads=5000), ["--threads", "5000"]),
        (dict(evaluator="fast"), ["--evaluator", "fast"]),
        (dict(tile="all", tiles=(2, 2)), None),
    ],
)
def test_refused_options_raise_value_error_with_texmill_renders_line(tmp_path, every_module, call, options):
    project = texmill.Project.load(every_module)
    with pytest.raises(ValueError) as refused:
        project.heights(30, 20, **call)
    if options is not None:
        assert str(refused.value) == render_line("--size", "30x20", *options, every_module, tmp_path / "x.tif",
                                                 expect=1)


@pytest.mark.parametrize(
    "call, options, code",
    [
        (dict(width=0, height=10), ["--size", "0x10"], 1),
        (dict(width=30, height=20, module="Nothing"), ["--size", "30x20", "--module", "Nothing"], 1),
        (dict(width=40000, height=20), ["--size", "40000x20"], 3),
        (dict(width=30, height=20, tiles=(40, 1), tile=(0, 0)),
         ["--size", "30x20", "--tiles", "40,1", "--tile", "0,0"], 1),
    ],
)
def test_refused_renders_raise_value_error_with_texmill_renders_line(tmp_path, every_module, call, options, code):
    project = texmill.Project.load(every_module)
    line = render_line(*options, every_module, tmp_path / "x.png", expect=code)
    for kind in ("heights", "texture", "statistics"):
        with pytest.raises(ValueError) as refused:
            getattr(project, kind)(**call)
        assert str(refused.value) == line


def test_write_refusals_raise_with_texmill_renders_line(tmp_path, every_module):
    project = texmill.Project.load(every_module)
    missing = tmp_path / "no-folder" / "x.png"
    with pytest.raises(OSError) as refused:
        project.write(missing, 20, 10)
    assert str(refused.value) == render_line("--size", "20x10", every_module, missing, expect=4)
    unknown = tmp_path / "x.unknown"
    with pytest.raises(ValueError) as refused:
        project.write(unknown, 20, 10)
    assert str(refused.value) == render_line("--size", "20x10", every_module, unknown, expect=1)
    with pytest.raises(TypeError):
        project.write(tmp_path / "x.png", 20, 10, colour="red")


def test_strict_refuses_what_is_otherwise_a_warning(tmp_path, every_module):
    # A renderer number that is no number is read as 0, with a note.
    text = every_module.read_text().replace("LightAzimuth=45.0", "LightAzimuth=x", 1)
    assert "LightAzimuth=x" in text
    project = texmill.Project.from_xml(text)
    with pytest.warns(UserWarning, match="Done"):
        project.heights(20, 10)
    with pytest.raises(ValueError, match="--strict"):
        project.heights(20, 10, strict=True)
