#!/usr/bin/python3
"""Regenerate the seven texture pictures and the contact sheet.

Vector drawings in assets/src/ are rendered with rsvg-convert; the
textures (water-stone, felt, rock, wood) are made procedurally with numpy
from fixed seeds; JPEGs are encoded with cjpeg. Running this twice gives
byte-identical files.

Usage: tools/make_pictures.sh   (or /usr/bin/python3 tools/make_pictures.py)
"""

import io
import math
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "assets", "src")
OUT = os.path.join(ROOT, "assets", "pictures")
SHEET = os.path.join(ROOT, "assets", "contact_sheet.png")

SYMBOLS = [
    "01_anglerfish.svg", "02_seahorse.svg", "03_clownfish.svg", "04_nine.svg",
    "05_mermaid.svg", "06_chest.svg", "07_scallop.svg", "08_ten.svg",
    "09_crab.svg", "10_king.svg",
]

CELL = 70            # a strip cell is CELL x CELL pixels
SYMBOL_PX = 66       # a symbol is drawn in a SYMBOL_PX square centred in its cell
STRIP_CELLS = 20     # the ten symbols, twice

# Byte budgets; the encoder picks the highest quality that stays within them.
BUDGET = {
    "ReelStripBlue.jpg": 121484,
    "ReelStripGreen.jpg": 103513,
    "FeltPanel.jpg": 28050,
    "RockWall.jpg": 39520,
    "WoodGrain.jpg": 44616,
    "BannerPicture.jpg": 3013,
}


# ----------------------------------------------------------------------------
# helpers

def render_svg(path, width, height):
    """Render an SVG to a straight-alpha RGBA float array (0..1)."""
    png = subprocess.run(
        ["rsvg-convert", "-w", str(width), "-h", str(height), path],
        check=True, capture_output=True).stdout
    img = Image.open(io.BytesIO(png)).convert("RGBA")
    return np.asarray(img, dtype=np.float64) / 255.0


def over(dst, src_rgba):
    """Alpha-composite an RGBA layer over an RGB image (floats 0..1)."""
    a = src_rgba[..., 3:4]
    return dst * (1.0 - a) + src_rgba[..., :3] * a


def to_u8(rgb):
    return np.clip(np.rint(rgb * 255.0), 0, 255).astype(np.uint8)


def fractal_noise(rng, h, w, beta, lo=1.0, hi=None):
    """Periodic noise with a 1/f^beta amplitude spectrum, normalised to
    zero mean and unit standard deviation. lo/hi limit the frequencies
    (in cycles per image along the longer side)."""
    fy = np.fft.fftfreq(h)[:, None] * h
    fx = np.fft.fftfreq(w)[None, :] * w
    # frequency in cycles over the longer side, so blobs stay round
    scale = max(h, w)
    f = np.sqrt((fy * scale / h) ** 2 + (fx * scale / w) ** 2)
    amp = np.zeros_like(f)
    band = f >= lo
    if hi is not None:
        band &= f <= hi
    amp[band] = f[band] ** (-beta)
    spectrum = np.fft.fft2(rng.standard_normal((h, w))) * amp
    n = np.real(np.fft.ifft2(spectrum))
    n -= n.mean()
    return n / (n.std() + 1e-12)


def blur(img, sigma, wrap_x=False):
    """Separable Gaussian blur of a 2D float array. Edges are mirrored,
    or wrapped along x when the picture repeats along x."""
    r = max(1, int(math.ceil(3 * sigma)))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2)
    k /= k.sum()
    mode_x = "wrap" if wrap_x else "reflect"
    p = np.pad(img, ((0, 0), (r, r)), mode=mode_x)
    img = sum(k[i] * p[:, i:i + img.shape[1]] for i in range(2 * r + 1))
    p = np.pad(img, ((r, r), (0, 0)), mode="reflect")
    return sum(k[i] * p[i:i + img.shape[0], :] for i in range(2 * r + 1))


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def write_jpeg(name, rgb_u8, sample):
    """Encode with cjpeg (baseline JFIF, given chroma sampling) at the
    highest quality whose file fits the byte budget."""
    path = os.path.join(OUT, name)
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "in.ppm")
        Image.fromarray(rgb_u8, "RGB").save(ppm)

        def encode(q):
            return subprocess.run(
                ["cjpeg", "-quality", str(q), "-sample", sample, "-baseline",
                 "-optimize", ppm], check=True, capture_output=True).stdout

        lo, hi, best = 10, 98, None
        while lo <= hi:
            mid = (lo + hi) // 2
            data = encode(mid)
            if len(data) <= BUDGET[name]:
                best = (mid, data)
                lo = mid + 1
            else:
                hi = mid - 1
        if best is None:
            best = (10, encode(10))
    with open(path, "wb") as f:
        f.write(best[1])
    print(f"{name}: {rgb_u8.shape[1]}x{rgb_u8.shape[0]} quality {best[0]} "
          f"sampling {sample} -> {len(best[1])} bytes (budget {BUDGET[name]})")


def write_bmp8(name, rgb_u8, colours=255):
    """Windows BMP, 8 bits per pixel, `colours`-entry palette, BI_RGB,
    rows stored bottom-up."""
    img = Image.fromarray(rgb_u8, "RGB")
    q = img.quantize(colors=colours, method=Image.Quantize.MEDIANCUT,
                     dither=Image.Dither.NONE)
    idx = np.asarray(q, dtype=np.uint8)
    pal = (q.getpalette() or [])[:3 * colours]
    pal += [0] * (3 * colours - len(pal))
    h, w = idx.shape
    stride = (w + 3) & ~3
    pixels = bytearray()
    for row in idx[::-1]:                      # bottom-up
        pixels += row.tobytes() + b"\0" * (stride - w)
    palette = b"".join(bytes((pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 0))
                       for i in range(colours))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels),
                       2835, 2835, colours, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    data = head + info + palette + bytes(pixels)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
    print(f"{name}: {w}x{h} 8 bpp, {colours} colours -> {len(data)} bytes")


# ----------------------------------------------------------------------------
# reel strips

def symbol_layer():
    """RGBA layer 10 cells long (700 x 70) holding the ten symbols, each
    centred in its cell and turned a quarter turn counter-clockwise so
    that its top faces the strip's left edge."""
    layer = np.zeros((CELL, CELL * 10, 4))
    off = (CELL - SYMBOL_PX) // 2
    for k, name in enumerate(SYMBOLS):
        sym = render_svg(os.path.join(SRC, "symbols", name), SYMBOL_PX, SYMBOL_PX)
        sym = np.rot90(sym, 1)                  # counter-clockwise
        x0 = k * CELL + off
        layer[off:off + SYMBOL_PX, x0:x0 + SYMBOL_PX] = sym
    return layer


def blue_background(layer):
    """Mottled steel blue, like rough water or stone, with a soft pale-blue
    glow around each symbol. Periodic along the strip."""
    rng = np.random.default_rng(20240601)
    h, w = CELL, CELL * 10
    broad = fractal_noise(rng, h, w, 1.4, lo=8, hi=220)
    fine = fractal_noise(rng, h, w, 0.6, lo=60)
    streak = fractal_noise(rng, h, w, 1.8, lo=4, hi=60)
    m = 0.55 * broad + 0.25 * fine + 0.2 * streak
    m = m / m.std()
    base = np.array([75, 123, 147]) / 255.0
    light = np.array([0.10, 0.12, 0.11])       # lighter spots turn greyer
    dark = np.array([0.10, 0.11, 0.10])
    rgb = base + np.where(m[..., None] > 0, m[..., None] * light * 0.55,
                          m[..., None] * dark * 0.55)
    # glow: blurred, widened symbol silhouette
    a = layer[..., 3]
    glow = np.clip(blur(a, 3.0, wrap_x=True) * 2.0, 0, 1) * 0.85
    glow_col = np.array([205, 232, 250]) / 255.0
    rgb = rgb * (1 - glow[..., None]) + glow_col * glow[..., None]
    return rgb


def green_band_profile():
    """Colour of each of the 70 rows of the green drum band."""
    top = np.array([186, 79, 35]) / 255.0
    bottom = np.array([206, 61, 32]) / 255.0
    green = np.array([96, 229, 75]) / 255.0
    white = np.array([249, 255, 253]) / 255.0
    rows = np.zeros((CELL, 3))
    for y in range(CELL):
        if y < 2:
            rows[y] = top
        elif y >= CELL - 2:
            rows[y] = bottom
        elif 32 <= y <= 34:
            rows[y] = white
        else:
            # distance from the edge of the green to the white middle
            t = (y - 2) / 30.0 if y < 32 else (67 - y) / 32.0
            t = t ** 1.6                        # light falls off toward the rims
            rows[y] = green + (white - green) * t
    return rows


def make_strips():
    layer = symbol_layer()
    blue = over(blue_background(layer), layer)
    rows = green_band_profile()
    green = over(np.repeat(rows[:, None, :], CELL * 10, axis=1), layer)
    for name, half in (("ReelStripBlue.jpg", blue), ("ReelStripGreen.jpg", green)):
        strip = np.concatenate([half, half], axis=1)       # cells 11-20 = 1-10
        write_jpeg(name, to_u8(strip), "2x2")


# ----------------------------------------------------------------------------
# felt panel

def make_felt():
    W, H = 354, 290
    rng = np.random.default_rng(7101)
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)
    u = x / (W - 1)
    # light: centre bright, two soft shadow bands, darker top edge
    light = 0.5 + 0.6 * np.exp(-((u - 0.5) / 0.2) ** 2)
    for c in (0.2, 0.8):
        light -= 0.42 * np.exp(-((u - c) / 0.06) ** 2)
    light -= 0.55 * np.exp(-y / 14.0)
    light += 0.10 * fractal_noise(rng, H, W, 1.3, lo=2, hi=30)
    # fine felt grain: speckle plus short fibres
    speck = fractal_noise(rng, H, W, 0.2, lo=60)
    fibre = blur(rng.standard_normal((H, W)), 0.6)
    fibre /= fibre.std()
    light += 0.09 * speck + 0.05 * fibre
    dark = np.array([0, 75, 0]) / 255.0
    bright = np.array([23, 131, 20]) / 255.0
    rgb = dark + (bright - dark) * light[..., None]

    # match the overall felt colour
    target = np.array([13, 102, 9]) / 255.0

    # wooden rim along the bottom: 12 px at the corners, none in the middle
    rim_h = 12.0 * ((x - (W - 1) / 2) / ((W - 1) / 2)) ** 2
    depth = (H - y) - rim_h                     # <0 inside the rim
    cover = np.clip(0.5 - depth, 0, 1)          # anti-aliased edge
    grain = fractal_noise(rng, H, W, 1.0, lo=3)
    grain = blur(grain, 0.5)
    streaks = np.sin(y * 2.1 + 3.0 * fractal_noise(rng, H, W, 1.8, lo=1, hi=12))
    wood = (np.array([180, 55, 11]) / 255.0 * 0.92) * (1.0 + 0.10 * grain[..., None]
                                               + 0.07 * streaks[..., None])
    # lit top lip and shade at the lower edge of the rim
    wood *= (1.0 + 0.25 * np.exp(-((-depth) - 1.0) ** 2 / 1.5))[..., None]
    rim_mask = cover[..., None]
    felt_mask = 1 - rim_mask
    # the felt darkens just above the rim (cast shadow)
    rgb *= (1 - 0.35 * np.exp(-np.clip(depth, 0, None) / 3.0) * (rim_h > 0.6))[..., None]
    felt_mean = (rgb * felt_mask).sum((0, 1)) / felt_mask.sum()
    rgb = rgb + (target - felt_mean)            # felt mean on target
    out = rgb * felt_mask + wood * rim_mask
    write_jpeg("FeltPanel.jpg", to_u8(out), "1x1")


# ----------------------------------------------------------------------------
# rock wall

def crack_path(rng, pts, jitter, steps=5):
    """Jagged polyline through the given points by midpoint displacement."""
    path = [np.array(p, dtype=np.float64) for p in pts]
    for s in range(steps):
        new = [path[0]]
        for a, b in zip(path[:-1], path[1:]):
            d = b - a
            n = np.array([-d[1], d[0]]) / (np.hypot(*d) + 1e-9)
            mid = (a + b) / 2 + n * rng.normal(0, jitter / (1.6 ** s))
            new += [mid, b]
        path = new
    return [tuple(p) for p in path]


def make_rock():
    W, H = 731, 298
    rng = np.random.default_rng(3317)
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)
    # rock forms: broad lumps, ridged facets and a little surface grit
    lumps = fractal_noise(rng, H, W, 2.1, lo=2)
    ridges = 1.0 - np.abs(fractal_noise(rng, H, W, 1.6, lo=6, hi=120))
    grit = blur(fractal_noise(rng, H, W, 0.8, lo=80), 0.7)
    height = 1.0 * lumps + 0.55 * (ridges - ridges.mean()) / ridges.std() + 0.08 * grit
    # lighting from the upper left
    gy, gx = np.gradient(blur(height, 1.0) * 9.0)
    shade = np.clip(0.75 - 0.45 * (gx + gy) / np.sqrt(2), 0.1, 1.2)
    # broad lighting, brightest toward the middle-top, and edges that
    # fade to near black
    lamp = 0.8 + 0.3 * np.exp(-(((x - 380) / 330) ** 2 + ((y - 110) / 190) ** 2))
    vign = (smoothstep(0, 32, x) * smoothstep(0, 32, W - 1 - x)
            * smoothstep(0, 24, y) * smoothstep(0, 24, H - 1 - y))
    lum = np.clip(1.0 + 0.28 * height, 0.05, None) * shade * lamp * vign ** 0.8
    lum /= np.percentile(lum, 99.7)
    # colour ramp from black through reddish brown to lit orange-red
    stops = np.array([0.0, 0.3, 0.62, 0.85, 1.0])
    cols = np.array([[0, 0, 0], [52, 15, 5], [112, 36, 12],
                     [160, 57, 30], [195, 73, 50]]) / 255.0

    def ramp(L):
        return np.stack([np.interp(L, stops, cols[:, c]) for c in range(3)], -1)

    # pick the contrast curve that gives the intended mean red
    lo_g, hi_g = 0.2, 5.0
    for _ in range(40):
        gam = (lo_g + hi_g) / 2
        if ramp(np.clip(lum, 0, 1) ** gam)[..., 0].mean() > 110 / 255.0:
            lo_g = gam
        else:
            hi_g = gam
    rgb = ramp(np.clip(lum, 0, 1) ** gam)
    # patches drift between orange-red and a browner red
    hue = fractal_noise(rng, H, W, 2.0, lo=2, hi=40)
    rgb[..., 1] *= 1 + 0.12 * hue
    rgb[..., 2] *= 1 + 0.10 * hue

    # dark green patch at the top edge, x 345..390
    across = np.clip(1 - ((x - 367.5) / 24.0) ** 2, 0, 1)
    edge = across ** 0.8 * (30 + 7 * np.sin((x - 345) / 6.0)
                              + 6 * fractal_noise(rng, H, W, 1.5, lo=3, hi=40))
    patch = (1 - smoothstep(edge - 4, edge + 2, y)) * (across > 0)
    moss = np.array([20, 50, 16]) / 255.0 * (0.75 + 0.3 * shade[..., None])
    rgb = rgb * (1 - patch[..., None]) + moss * patch[..., None]
    # yellowish highlight just below and right of it
    hl = np.exp(-(((x - 440) / 24) ** 2 + ((y - 40) / 10) ** 2))
    yellow = np.array([200, 160, 70]) / 255.0 * np.clip(shade, 0.6, 1.1)[..., None]
    rgb = rgb * (1 - 0.7 * hl[..., None]) + yellow * 0.7 * hl[..., None]

    # cracks
    mask = Image.new("L", (W, H), 0)
    halo = Image.new("L", (W, H), 0)
    dm, dh = ImageDraw.Draw(mask), ImageDraw.Draw(halo)
    cracks = [
        crack_path(rng, [(80, -2), (122, 70), (160, 140), (190, 190)], 9),
        crack_path(rng, [(487, 70), (478, 130), (462, 200), (445, 255), (435, 300)], 8),
        crack_path(rng, [(489, 130), (560, 170), (640, 215), (733, 265)], 8),
    ]
    for c in cracks:
        dh.line(c, fill=110, width=5, joint="curve")
        dm.line(c, fill=255, width=2, joint="curve")
    m = np.asarray(mask, dtype=np.float64) / 255.0
    hm = blur(np.asarray(halo, dtype=np.float64) / 255.0, 1.5)
    rgb *= (1 - np.clip(m + hm, 0, 1))[..., None]

    write_jpeg("RockWall.jpg", to_u8(rgb), "2x2")


# ----------------------------------------------------------------------------
# wood grain

def make_wood():
    W, H = 200, 200
    rng = np.random.default_rng(5903)
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)
    warp = 3.0 * fractal_noise(rng, H, W, 2.4, lo=1, hi=8)
    v = y + warp
    # growth rings cut lengthwise: uneven spacing, sharp dark late wood
    phase = 2 * np.pi * v / 7.5 + 2.2 * np.sin(2 * np.pi * v / 53.0) + 1.2 * np.sin(2 * np.pi * v / 23.0)
    late = np.clip(np.sin(phase), 0, 1) ** 6
    # fine fibre streaks, long along x
    fib = rng.standard_normal((H, W))
    k = 17
    c = np.cumsum(np.concatenate([fib[:, -k:], fib], axis=1), axis=1)
    fib = (c[:, k:] - c[:, :-k]) / k            # running mean along x
    fib = (fib - fib.mean()) / fib.std()
    light = np.array([192, 148, 106]) / 255.0
    darkc = np.array([128, 86, 52]) / 255.0
    t = np.clip(0.15 + 0.55 * late + 0.12 * fib
                + 0.08 * fractal_noise(rng, H, W, 1.5, lo=1, hi=20), 0, 1)
    rgb = light + (darkc - light) * t[..., None]
    # a few cracks along the grain
    for _ in range(5):
        y0 = rng.uniform(15, 185)
        x0 = rng.uniform(-20, 140)
        length = rng.uniform(35, 90)
        along = np.clip(1 - np.abs((x - x0 - length / 2) / (length / 2)), 0, 1)
        width = 0.5 + 0.8 * along
        xm = int(np.clip(x0 + length / 2, 0, W - 1))
        d = np.abs(v - (y0 + warp[int(y0), xm]))
        c = np.clip(1 - d / width, 0, 1) * (along > 0)
        rgb *= (1 - 0.6 * c)[..., None]
    target = np.array([167, 126, 88]) / 255.0
    rgb *= target / rgb.mean((0, 1))
    write_jpeg("WoodGrain.jpg", to_u8(rgb), "2x2")


# ----------------------------------------------------------------------------
# dragon and banner

def make_dragon():
    rgba = render_svg(os.path.join(SRC, "dragon.svg"), 120, 110)
    rgb = over(np.ones(rgba.shape[:2] + (3,)), rgba)
    write_bmp8("DragonPicture.bmp", to_u8(rgb))


def make_banner():
    rgba = render_svg(os.path.join(SRC, "banner_lettering.svg"), 200, 40)
    rgb = over(np.ones(rgba.shape[:2] + (3,)) * np.array([54, 193, 40]) / 255.0, rgba)
    write_jpeg("BannerPicture.jpg", to_u8(rgb), "2x2")


# ----------------------------------------------------------------------------
# contact sheet

def make_contact_sheet():
    pics = {n: Image.open(os.path.join(OUT, n)).convert("RGB") for n in
            ["ReelStripBlue.jpg", "ReelStripGreen.jpg", "FeltPanel.jpg",
             "RockWall.jpg", "WoodGrain.jpg", "DragonPicture.bmp",
             "BannerPicture.jpg"]}
    pad = 12
    big = 128
    rows = []
    # 1. the drawings, upright, large
    r = Image.new("RGB", (10 * (big + pad) + pad, big + 2 * pad), (60, 64, 70))
    for k, name in enumerate(SYMBOLS):
        s = render_svg(os.path.join(SRC, "symbols", name), big, big)
        tile = Image.fromarray(to_u8(over(np.ones((big, big, 3)) * 0.29, s)))
        r.paste(tile, (pad + k * (big + pad), pad))
    rows.append(r)
    # 2. the same cells cut from both encoded strips, turned upright, at 2x
    for strip in ("ReelStripBlue.jpg", "ReelStripGreen.jpg"):
        r = Image.new("RGB", (10 * (2 * CELL + pad) + pad, 2 * CELL + 2 * pad), (60, 64, 70))
        for k in range(10):
            cell = pics[strip].crop((k * CELL, 0, (k + 1) * CELL, CELL))
            cell = cell.transpose(Image.Transpose.ROTATE_270)   # a quarter turn clockwise
            r.paste(cell.resize((2 * CELL, 2 * CELL), Image.NEAREST),
                    (pad + k * (2 * CELL + pad), pad))
        rows.append(r)
    # 3. every picture at 2x
    def x2(im):
        return im.resize((im.width * 2, im.height * 2), Image.NEAREST)
    for n in ("ReelStripBlue.jpg", "ReelStripGreen.jpg"):
        rows.append(x2(pics[n]))
    line = [x2(pics[n]) for n in ("FeltPanel.jpg", "RockWall.jpg", "WoodGrain.jpg")]
    line2 = [x2(pics[n]) for n in ("DragonPicture.bmp", "BannerPicture.jpg")]
    for group in (line, line2):
        w = sum(i.width for i in group) + pad * (len(group) + 1)
        h = max(i.height for i in group) + 2 * pad
        r = Image.new("RGB", (w, h), (60, 64, 70))
        xx = pad
        for i in group:
            r.paste(i, (xx, pad))
            xx += i.width + pad
        rows.append(r)
    W = max(r.width for r in rows) + 2 * pad
    H = sum(r.height for r in rows) + pad * (len(rows) + 1)
    sheet = Image.new("RGB", (W, H), (40, 42, 46))
    yy = pad
    for r in rows:
        sheet.paste(r, (pad, yy))
        yy += r.height + pad
    sheet.save(SHEET, optimize=True)
    print(f"contact sheet: {W}x{H}")


def main():
    os.makedirs(OUT, exist_ok=True)
    make_strips()
    make_felt()
    make_rock()
    make_wood()
    make_dragon()
    make_banner()
    make_contact_sheet()


if __name__ == "__main__":
    sys.exit(main())
