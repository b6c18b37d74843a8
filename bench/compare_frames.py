#!/usr/bin/python3
"""Compares two sets of frames written by `scene_probe frames` pixel by pixel.

    compare_frames.py <reference dir> <candidate dir> [--max N] [--mean M] [--json FILE]

For every frame of the reference set: the largest difference of any channel of
any pixel (0-255), the mean difference over all channels of all pixels, and the
number of pixels that differ at all. Exits 1 when a frame is missing or goes
beyond either limit (default: max 48, mean 0.2, the tolerance of the golden-picture
test), 0 otherwise.
"""
import argparse
import json
import os
import sys

import numpy as np
from PIL import Image


def load(path):
    return np.asarray(Image.open(path).convert("RGB"), dtype=np.int16)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("reference")
    ap.add_argument("candidate")
    ap.add_argument("--max", type=int, default=48)
    ap.add_argument("--mean", type=float, default=0.2)
    ap.add_argument("--json")
    args = ap.parse_args()

    names = sorted(n for n in os.listdir(args.reference) if n.endswith(".ppm"))
    if not names:
        print(f"no frames in {args.reference}", file=sys.stderr)
        return 1
    rows, ok = [], True
    for name in names:
        other = os.path.join(args.candidate, name)
        if not os.path.exists(other):
            print(f"{name}: missing from {args.candidate}")
            ok = False
            continue
        a, b = load(os.path.join(args.reference, name)), load(other)
        if a.shape != b.shape:
            print(f"{name}: size {b.shape[1]}x{b.shape[0]}, expected {a.shape[1]}x{a.shape[0]}")
            ok = False
            continue
        d = np.abs(a - b)
        row = {
            "frame": name[:-4],
            "max": int(d.max()),
            "mean": float(d.mean()),
            "pixels_differing": int((d.max(axis=2) > 0).sum()),
        }
        row["within"] = row["max"] <= args.max and row["mean"] <= args.mean
        ok = ok and row["within"]
        rows.append(row)
        print(f"{row['frame']:<20} max {row['max']:3d}  mean {row['mean']:.5f}  "
              f"pixels differing {row['pixels_differing']:6d}  {'ok' if row['within'] else 'BEYOND LIMIT'}")
    summary = {
        "frames": len(rows),
        "max": max((r["max"] for r in rows), default=0),
        "mean_of_worst_frame": max((r["mean"] for r in rows), default=0.0),
        "limit_max": args.max,
        "limit_mean": args.mean,
        "within": ok,
    }
    print(f"{len(rows)} frames: worst max {summary['max']}, worst mean {summary['mean_of_worst_frame']:.5f} "
          f"(limits {args.max}, {args.mean}): {'within' if ok else 'BEYOND'}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"summary": summary, "frames": rows}, f, indent=1)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
