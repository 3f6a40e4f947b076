# What the Python module's tests share: texmill-render run as a process,
# its files read back with GDAL, the example projects and the project with
# a module of every type.
import os
import pathlib
import subprocess

import numpy as np
import pytest
from osgeo import gdal

gdal.UseExceptions()

RENDER = os.environ["TEXMILL_RENDER"]
SOURCE_DIR = pathlib.Path(os.environ["TEXMILL_SOURCE_DIR"])
EXAMPLES = sorted((SOURCE_DIR / "data" / "examples").glob("*.xml"))


def run_render(*arguments, expect=0):
    """Runs texmill-render with no display; returns its result."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([RENDER, *map(str, arguments)], capture_output=True, text=True, env=env, timeout=600)
    if expect is not None:
        assert result.returncode == expect, result.stderr
    return result


def render_line(*arguments, expect):
    """The line texmill-render prints when it refuses, without its prefix."""
    lines = run_render("--quiet", *arguments, expect=expect).stderr.strip().splitlines()
    line = lines[0]
    return line[len("texmill-render: "):] if line.startswith("texmill-render: ") else line


def read_raster(path):
    """A picture as (height, width, bands), a one-band height map as (height, width)."""
    data = gdal.Open(str(path)).ReadAsArray()
    if data.ndim == 2:
        return data
    data = data.transpose(1, 2, 0)
    if data.shape[2] == 3:
        # An opaque picture is written without its alpha channel.
        data = np.concatenate([data, np.full(data.shape[:2] + (1,), 255, dtype=data.dtype)], axis=2)
    return np.ascontiguousarray(data)


@pytest.fixture(scope="session")
def every_module(tmp_path_factory):
    path = tmp_path_factory.mktemp("every") / "every.xml"
    subprocess.run([os.environ["TEXMILL_MAKE_EVERY_MODULE_PROJECT"], str(path)], check=True)
    return path
