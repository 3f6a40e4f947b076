# The example under examples/python runs as its users run it.
import subprocess
import sys

import numpy as np

import texmill
from conftest import SOURCE_DIR
from osgeo import gdal

EXAMPLE = SOURCE_DIR / "examples" / "python" / "render_tiles.py"


def test_the_tile_example_writes_tiles_gdal_opens_as_the_whole_map(tmp_path):
    project = SOURCE_DIR / "data" / "examples" / "terrain.xml"
    subprocess.run([sys.executable, str(EXAMPLE), "--size", "60x40", "--tiles", "3,2", str(project), str(tmp_path)],
                   check=True, timeout=600)
    tiles = sorted(tmp_path.glob("*.tif"))
    assert len(tiles) == 6
    mosaic = gdal.Open(str(tmp_path / "terrain.vrt"))
    assert (mosaic.RasterXSize, mosaic.RasterYSize) == (60, 40)
    whole = texmill.Project.load(project).heights(60, 40, surface=None)
    assert np.array_equal(mosaic.ReadAsArray(), whole)
