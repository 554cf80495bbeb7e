#!/usr/bin/env python3
"""Same inputs, same machine: runs an image twice with one random input
sequence, and once more from a state saved halfway, comparing state hashes
frame by frame.

    PYTHONPATH=build/python python3 python/examples/determinism.py IMAGE [--frames 1200]

Exits 1 at the first frame where the runs differ.
"""

import argparse
import sys

import numpy as np

import brisca


def run(image, inputs, state=None, first=0):
    hashes = []
    with brisca.Console(image) as c:
        if state is not None:
            c.load_state(state)
        saved = None
        for i in range(first, len(inputs)):
            if i == len(inputs) // 2:
                saved = c.save_state()
            c.step(1, int(inputs[i, 0]), int(inputs[i, 1]))
            hashes.append(c.state_hash())
        return hashes, saved


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("image")
    p.add_argument("--frames", type=int, default=1200)
    p.add_argument("--seed", type=int, default=7)
    args = p.parse_args()

    inputs = np.random.default_rng(args.seed).integers(0, 256, (args.frames, 2), dtype=np.uint8)
    first, saved = run(args.image, inputs)
    second, _ = run(args.image, inputs)
    half = args.frames // 2
    resumed, _ = run(args.image, inputs, state=saved, first=half)
    for name, other, offset in (("second run", second, 0), ("run from the saved state", resumed, half)):
        for i, h in enumerate(other):
            if h != first[offset + i]:
                print(f"{name} differs at frame {offset + i + 1}: {h:016x} != {first[offset + i]:016x}")
                sys.exit(1)
    print(f"{args.frames} frames, identical: final hash {first[-1]:016x} "
          f"({len(set(first))} distinct states along the way)")


if __name__ == "__main__":
    main()
