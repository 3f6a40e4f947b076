#!/usr/bin/env python3
"""Renders a Texmill project's height map as a set of float GeoTIFF tiles,
written with GDAL's Python bindings, and a virtual raster (VRT) that GDAL,
QGIS and every tool built on GDAL open as one map.

    render_tiles.py [--size WxH] [--tiles NX,NY] PROJECT.xml FOLDER
"""
import argparse
import pathlib

from osgeo import gdal

import texmill


def pair(text, separator):
    a, b = text.split(separator)
    return int(a), int(b)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", default="1024x1024", help="the whole map, WIDTHxHEIGHT (default 1024x1024)")
    parser.add_argument("--tiles", default="4,4", help="tiles across and down, NX,NY (default 4,4)")
    parser.add_argument("project")
    parser.add_argument("folder")
    args = parser.parse_args()
    width, height = pair(args.size, "x")
    nx, ny = pair(args.tiles, ",")
    folder = pathlib.Path(args.folder)
    folder.mkdir(parents=True, exist_ok=True)
    gdal.UseExceptions()

    project = texmill.Project.load(args.project)
    stem = pathlib.Path(args.project).stem
    driver = gdal.GetDriverByName("GTiff")
    names = []
    top = 0
    for j in range(ny):
        left = 0
        for i in range(nx):
            # The project's own surface; a sphere's map is twice as wide.
            heights = project.heights(width, height, surface=None, tile=(i, j), tiles=(nx, ny))
            rows, columns = heights.shape
            name = str(folder / f"{stem}_{i}_{j}.tif")
            tile = driver.Create(name, columns, rows, 1, gdal.GDT_Float32, options=["COMPRESS=DEFLATE"])
            # One unit a cell, north up: the tiles sit side by side.
            tile.SetGeoTransform((left, 1.0, 0.0, -top, 0.0, -1.0))
            tile.GetRasterBand(1).WriteArray(heights)
            tile = None  # written and closed
            names.append(name)
            left += columns
        top += rows
    gdal.BuildVRT(str(folder / f"{stem}.vrt"), names).FlushCache()
    print(f"{len(names)} tiles and {stem}.vrt in {folder}")


if __name__ == "__main__":
    main()
