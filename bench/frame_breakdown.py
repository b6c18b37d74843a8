#!/usr/bin/python3
"""Where a frame's time goes, before and after: from what bench/ab_spin.sh
collects for both builds and each what-if, the instructions per frame that
callgrind counted (raw/instructions.jsonl; exact, whatever the machine's load)
or, without them, the median process CPU time per frame of the `scene_probe
loop` rounds (raw/breakdown.jsonl), and the parts they give:

  by object: what leaving each object out saves (the reels are the rest), and
             the frame with nothing drawn (clear, camera, lights, finish);
  by kind:   texture sampling (all textures off), the reels' fine tessellation
             (50 against 5 slices), the text's 4,400 triangles, the axis lines,
             the banner's two-fold anisotropic picture, clearing and finishing;
             the rest is lit, depth-tested shading of the reels and panels.

The kinds overlap a little (a texture sampled in a small triangle counts in
both), so they are estimates; the objects add up exactly to the frame.

    frame_breakdown.py <results dir>   writes frame_breakdown.json and .png there
"""
import json
import statistics
import sys

from PIL import Image, ImageDraw, ImageFont

out = sys.argv[1]
rows = [json.loads(l) for l in open(f"{out}/raw/breakdown.jsonl") if l.strip()]
cpu = {}
for side in ("base", "head"):
    for what in {r["what"] for r in rows}:
        v = [r["cpu_ms"] for r in rows if r["side"] == side and r["what"] == what]
        if v:
            cpu[(side, what)] = statistics.median(v)
try:
    counted = [json.loads(l) for l in open(f"{out}/raw/instructions.jsonl") if l.strip()]
except OSError:
    counted = []
if counted:
    med = {(r["side"], r["what"]): r["instructions_per_frame"] / 1e6 for r in counted}
    unit, unit_long = "M", "million instructions per frame (callgrind)"
else:
    med = cpu
    unit, unit_long = "ms", "process CPU ms per frame, median of the rounds"


def parts(side):
    m = lambda w: med[(side, w)]
    full = m("full")
    saved = lambda w: full - m(w)
    objects = {
        "nothing drawn (clear, finish)": m("floor"),
        "back panel pisw": saved("hide_pisw"),
        "bottom panel katw": saved("hide_katw"),
        "top panel panw": saved("hide_panw"),
        "text GLSpaceText2": saved("hide_GLSpaceText2"),
        "banner GLSprite1 + axis lines": saved("hide_GLSprite1"),
    }
    objects = {"nine reels": full - sum(objects.values()), **objects}
    kinds = {
        "clear and finish": m("floor"),
        "texture sampling": saved("notex"),
        "reels' tessellation (50 vs 5 slices)": saved("slices5"),
        "text triangles": saved("hide_GLSpaceText2"),
        "banner (anisotropic) + axis lines": saved("hide_GLSprite1"),
    }
    kinds["lit, depth-tested shading (rest)"] = full - sum(kinds.values())
    return full, objects, kinds


result = {}
for side in ("base", "head"):
    if (side, "full") in med:
        full, objects, kinds = parts(side)
        result[side] = {"frame": full, "unit": unit_long, "by_object": objects, "by_kind": kinds}
result["cpu_ms_medians"] = {f"{s}/{w}": v for (s, w), v in sorted(cpu.items())}
result["measured"] = {f"{s}/{w}": v for (s, w), v in sorted(med.items())}
json.dump(result, open(f"{out}/frame_breakdown.json", "w"), indent=1)

# ---- the plot: two stacked bars (before, after) for each view of the frame ----
colours = [(70, 110, 170), (220, 140, 50), (90, 160, 90), (200, 80, 80), (150, 110, 190), (140, 100, 80),
           (120, 120, 120)]
W, H = 1100, 480
img = Image.new("RGB", (W, H), "white")
d = ImageDraw.Draw(img)
try:
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13)
    bold = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 15)
except OSError:
    font = bold = ImageFont.load_default()
sides = [s for s in ("base", "head") if s in result]
scale_max = max(result[s]["frame"] for s in sides) * 1.05
x0, x1 = 150, W - 30
px = lambda ms: x0 + (x1 - x0) * ms / scale_max
d.text((20, 12), f"Where a frame's time goes: {unit_long}, 1280 x 1024, offscreen", fill="black", font=bold)
for panel, (key, title) in enumerate((("by_object", "by object"), ("by_kind", "by kind (estimates)"))):
    top = 50 + panel * 212
    d.text((20, top), title, fill="black", font=bold)
    names = list(result[sides[0]][key].keys())
    for i, side in enumerate(sides):
        y = top + 28 + i * 42
        label = {"base": "before", "head": "after"}[side]
        d.text((20, y + 8), f"{label}: {result[side]['frame']:.1f} {unit}", fill="black", font=font)
        at = 0.0
        for k, name in enumerate(names):
            v = max(0.0, result[side][key][name])
            if v <= 0:
                continue
            d.rectangle([px(at), y, px(at + v), y + 30], fill=colours[k % len(colours)], outline="white")
            if px(at + v) - px(at) > 34:
                d.text((px(at) + 4, y + 8), f"{v:.1f}", fill="white", font=font)
            at += v
    # Legend under the bars.
    lx, ly = 20, top + 28 + len(sides) * 42 + 8
    for k, name in enumerate(names):
        w = d.textlength(name, font=font) + 36
        if lx + w > W - 20:
            lx, ly = 20, ly + 20
        d.rectangle([lx, ly + 2, lx + 14, ly + 14], fill=colours[k % len(colours)])
        d.text((lx + 20, ly), name, fill="black", font=font)
        lx += w
# Axis ticks.
step = 2 if scale_max < 30 else 10
for ms in range(0, int(scale_max) + 1, step):
    d.line([px(ms), H - 28, px(ms), H - 22], fill="black")
    d.text((px(ms) - 6, H - 20), str(ms), fill="black", font=font)
d.line([x0, H - 28, x1, H - 28], fill="black")
img.save(f"{out}/frame_breakdown.png")

for side in sides:
    r = result[side]
    print(f"{side}: {r['frame']:.2f} {unit} per frame")
    for key in ("by_object", "by_kind"):
        print("  " + ", ".join(f"{n} {v:.2f}" for n, v in r[key].items()))
