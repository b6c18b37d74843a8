#!/usr/bin/python3
"""Regenerate the program's icons in app/desktop/icons/.

The icon is one cell of the green reel strip as it shows on a reel: the
treasure chest drawn from its own source (assets/src/symbols/06_chest.svg)
on the green drum band with its white middle and red rims, the same
drawing and band as in ReelStripGreen.jpg but rendered at each icon size
rather than scaled up from the 70-pixel cell. Corners are rounded with an
antialiased mask. Running this twice gives byte-identical files.

Needs what tools/make_pictures.sh needs (./tools/install_packages.sh --assets).
Usage: /usr/bin/python3 tools/make_icons.py
"""

import os
import shutil
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_pictures as pictures  # noqa: E402  (the strips' drawing code)

ICON_ID = "com.veltranolabs.quarlendemo"
SIZES = (48, 128, 256)
SYMBOL = "06_chest.svg"
OUT = os.path.join(pictures.ROOT, "app", "desktop", "icons", "hicolor")
SUPERSAMPLE = 4      # the corner mask is drawn at 4x and box-filtered down


def band(width, height):
    """The green drum band across `width` columns: a strip cell turned
    upright puts the band's rows side by side."""
    rows = pictures.green_band_profile()                   # CELL x 3
    # column centres mapped onto the band's rows, nearest row: the rims and
    # the white middle keep hard edges as on the strip
    x = (np.arange(width) + 0.5) * pictures.CELL / width
    idx = np.clip(x.astype(int), 0, pictures.CELL - 1)
    return np.repeat(rows[idx][None, :, :], height, axis=0)


def rounded_mask(size, margin, radius):
    """Coverage (0..1) of a square of side size - 2 margin with round corners."""
    n = size * SUPERSAMPLE
    c = (np.arange(n) + 0.5) / SUPERSAMPLE                 # pixel-space centres
    lo, hi = margin + radius, size - margin - radius
    dx = np.maximum(np.maximum(lo - c, c - hi), 0)[None, :]
    dy = np.maximum(np.maximum(lo - c, c - hi), 0)[:, None]
    inside = (np.hypot(dx, dy) <= radius).astype(np.float64)
    return inside.reshape(size, SUPERSAMPLE, size, SUPERSAMPLE).mean(axis=(1, 3))


def make_icon(size):
    margin = max(1, round(size / 32))
    tile = size - 2 * margin
    radius = size * 0.14
    rgb = np.zeros((size, size, 3))
    rgb[margin:margin + tile, margin:margin + tile] = band(tile, tile)
    # the symbol fills the same share of the tile as of a strip cell
    sym_px = round(tile * pictures.SYMBOL_PX / pictures.CELL)
    off = margin + (tile - sym_px) // 2
    layer = np.zeros((size, size, 4))
    layer[off:off + sym_px, off:off + sym_px] = pictures.render_svg(
        os.path.join(pictures.SRC, "symbols", SYMBOL), sym_px, sym_px)
    rgb = pictures.over(rgb, layer)
    alpha = rounded_mask(size, margin, radius)
    rgba = np.dstack([pictures.to_u8(rgb), pictures.to_u8(alpha)])
    folder = os.path.join(OUT, f"{size}x{size}", "apps")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, ICON_ID + ".png")
    Image.fromarray(rgba, "RGBA").save(path, optimize=True)
    print(f"{os.path.relpath(path, pictures.ROOT)}: {size}x{size}")


def main():
    if not shutil.which("rsvg-convert"):
        print("missing rsvg-convert (./tools/install_packages.sh --assets)", file=sys.stderr)
        return 1
    for size in SIZES:
        make_icon(size)
    return 0


if __name__ == "__main__":
    sys.exit(main())
