# Projects read, changed and saved; each refusal raises with
# texmill-render's own line.
import numpy as np
import pytest

import texmill
from conftest import EXAMPLES, SOURCE_DIR, render_line, run_render, read_raster

MARBLE = SOURCE_DIR / "data" / "examples" / "marble.xml"


def test_load_names_the_modules_and_the_size():
    project = texmill.Project.load(MARBLE)
    assert project.name == "Marble"
    assert project.size == (512, 512)
    assert [(m.index, m.label, m.type) for m in project.modules] == [
        (0, "RidgedMulti", "RidgedMulti"),
        (1, "Turbulence", "Turbulence"),
    ]
    assert project.modules[1].parameters["SourceModule"] == "0 RidgedMulti"
    assert project.modules[0].parameters["Seed"] == "3"
    assert "Marble" in repr(project)
    assert texmill.__version__ == run_render("--version").stdout.split()[-1]


def test_from_xml_reads_the_same_project_as_load():
    text = MARBLE.read_text()
    a = texmill.Project.from_xml(text).texture(24, 16)
    b = texmill.Project.load(str(MARBLE)).texture(24, 16)
    assert np.array_equal(a, b)


def test_save_writes_a_file_texmill_render_renders_the_same(tmp_path):
    project = texmill.Project.load(MARBLE)
    project.set("Turbulence.Power", 0.45)
    project.set("0.Seed", 11)
    project.seed_offset(2)
    saved = tmp_path / "saved.xml"
    project.save(saved)
    run_render("--quiet", "--size", "32x24", saved, tmp_path / "saved.png")
    assert np.array_equal(project.texture(32, 24), read_raster(tmp_path / "saved.png"))
    again = texmill.Project.load(saved)
    assert again.modules[0].parameters["Seed"] == "13"
    assert again.modules[1].parameters["Power"] == "0.45"


@pytest.mark.parametrize(
    "name, value, options",
    [
        ("Turbulence.Power", 0.75, ["--set", "Turbulence.Power=0.75"]),
        ("1.Frequency", 3, ["--set", "1.Frequency=3"]),
        ("RidgedMulti.Quality", "QUALITY_FAST", ["--set", "RidgedMulti.Quality=QUALITY_FAST"]),
        ("RidgedMulti.Frequency", np.float32(0.5), ["--set", "RidgedMulti.Frequency=0.5"]),
    ],
)
def test_set_renders_as_texmill_render_with_set(tmp_path, name, value, options):
    project = texmill.Project.load(MARBLE)
    project.set(name, value)
    out = tmp_path / "set.png"
    run_render("--quiet", "--size", "32x24", *options, MARBLE, out)
    assert np.array_equal(project.texture(32, 24), read_raster(out))


def test_seed_offset_renders_as_texmill_render_with_seed_offset(tmp_path):
    project = texmill.Project.load(MARBLE)
    project.seed_offset(5)
    out = tmp_path / "offset.tif"
    run_render("--quiet", "--size", "32x24", "--mode", "height", "--seed-offset", "5", MARBLE, out)
    assert np.array_equal(project.heights(32, 24), read_raster(out))


@pytest.mark.parametrize(
    "name, value",
    [
        ("Nothing.Frequency", 1.0),
        ("RidgedMulti.Nothing", 1.0),
        ("RidgedMulti.Frequency", "abc"),
        ("RidgedMulti.OctaveCount", 99999),
        ("7.Seed", 1),
        ("Frequency", 1.0),
    ],
)
def test_a_refused_set_raises_value_error_and_changes_nothing(tmp_path, name, value):
    project = texmill.Project.load(MARBLE)
    before = project.heights(16, 16)
    text = "true" if value is True else str(value)
    line = render_line("--set", f"{name}={text}", MARBLE, tmp_path / "x.png", expect=1)
    with pytest.raises(ValueError) as refused:
        project.set(name, value)
    assert str(refused.value) == line
    assert np.array_equal(project.heights(16, 16), before)


def test_a_seed_pushed_out_of_range_raises_as_texmill_render_says(tmp_path):
    project = texmill.Project.load(MARBLE)
    line = render_line("--seed-offset", "-4", MARBLE, tmp_path / "x.png", expect=1)
    with pytest.raises(ValueError) as refused:
        project.seed_offset(-4)
    assert str(refused.value) == line


def test_values_of_other_types_are_refused():
    project = texmill.Project.load(MARBLE)
    with pytest.raises(TypeError):
        project.set("RidgedMulti.Frequency", [1.0])
    with pytest.raises(TypeError):
        project.seed_offset(1.5)


def test_a_missing_file_raises_file_not_found_with_texmill_renders_line(tmp_path):
    missing = tmp_path / "missing.xml"
    line = render_line(missing, tmp_path / "x.png", expect=2)
    with pytest.raises(FileNotFoundError) as refused:
        texmill.Project.load(missing)
    assert str(refused.value) == line == f"Settings file not found: {missing}"


@pytest.mark.parametrize(
    "content",
    [
        "this is no XML",
        '<?xml version="1.0"?><TexmillSettings Data="Project A 8x8">'
        + f'<Item Data="{"x" * 70000}"/></TexmillSettings>',
        '<?xml version="1.0"?><TexmillSettings Data="Nothing"><Item Data="Modules"/></TexmillSettings>',
    ],
    ids=["not-xml", "attribute-too-long", "no-project-label"],
)
def test_a_refused_project_raises_value_error_with_texmill_renders_line(tmp_path, content):
    path = tmp_path / "refused.xml"
    path.write_text(content)
    result = run_render("--quiet", path, tmp_path / "x.png", expect=None)
    assert result.returncode in (2, 3)
    line = result.stderr.strip().splitlines()[0]
    with pytest.raises(ValueError) as refused:
        texmill.Project.load(path)
    assert str(refused.value) == line
    with pytest.raises(ValueError):
        texmill.Project.from_xml(content)


def test_a_file_that_cannot_be_written_raises_os_error(tmp_path):
    project = texmill.Project.load(MARBLE)
    with pytest.raises(OSError):
        project.save(tmp_path / "no" / "such" / "folder.xml")


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.stem)
def test_every_example_loads(example):
    project = texmill.Project.load(example)
    assert project.modules and all(m.type == m.label for m in project.modules)
