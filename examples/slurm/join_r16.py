#!/usr/bin/env python3
"""Joins R16 tiles (16-bit little-endian samples, row after row, no header)
into one R16 map: tile (i, j) of an NX x NY split of a W x H map spans the
columns i * W // NX up to (i + 1) * W // NX, the rows likewise, as
texmill-render splits it.

    join_r16.py WxH NX NY TILEDIR OUTPUT.r16

reads TILEDIR/tile_x{i}_y{j}.r16 and writes OUTPUT through a temporary file,
so that a failure never leaves half a map."""

import os
import sys


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    width, height = (int(v) for v in argv[1].split("x"))
    nx, ny = int(argv[2]), int(argv[3])
    tiles, output = argv[4], argv[5]
    temporary = output + ".part"
    with open(temporary, "wb") as out:
        for j in range(ny):
            y0, y1 = j * height // ny, (j + 1) * height // ny
            rows = []
            for i in range(nx):
                x0, x1 = i * width // nx, (i + 1) * width // nx
                name = os.path.join(tiles, "tile_x%d_y%d.r16" % (i, j))
                with open(name, "rb") as tile:
                    data = tile.read()
                row_bytes = (x1 - x0) * 2
                if len(data) != row_bytes * (y1 - y0):
                    sys.exit("%s: %d bytes instead of %d" % (name, len(data), row_bytes * (y1 - y0)))
                rows.append([data[r * row_bytes:(r + 1) * row_bytes] for r in range(y1 - y0)])
            for r in range(y1 - y0):
                for tile_rows in rows:
                    out.write(tile_rows[r])
    os.replace(temporary, output)


if __name__ == "__main__":
    main(sys.argv)
