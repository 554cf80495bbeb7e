#!/usr/bin/env python3
"""64 runs of one cartridge at once, each with its own inputs.

    PYTHONPATH=build/python python3 python/examples/batch64.py IMAGE [--threads 4] [--frames 600]

Every console holds its own random buttons, changed every 8 frames, and the
script prints how many different machine states and pictures the 64 runs
end in, and how fast the batch ran.
"""

import argparse
import os
import time

import numpy as np

import brisca


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("image")
    p.add_argument("--count", type=int, default=64)
    p.add_argument("--threads", type=int, default=min(4, os.cpu_count() or 1))
    p.add_argument("--frames", type=int, default=600)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args()

    with open(args.image, "rb") as f:
        image = f.read()
    rng = np.random.default_rng(args.seed)
    with brisca.ConsoleBatch([image] * args.count, threads=args.threads) as batch:
        start = time.perf_counter()
        done = 0
        while done < args.frames:
            n = min(8, args.frames - done)
            batch.step(rng.integers(0, 256, (len(batch), 2), dtype=np.uint8), frames=n, render=done + n >= args.frames)
            done += n
        seconds = time.perf_counter() - start
        ram, screen = batch.ram, batch.screen
        hashes = batch.state_hashes()
    pictures = len({s.tobytes() for s in screen})
    print(f"{args.count} consoles x {args.frames} frames on {args.threads} threads: {seconds:.2f} s, "
          f"{args.count * args.frames / seconds:.0f} frames/s")
    print(f"distinct states: {len(set(hashes))}, distinct RAM: {len({r.tobytes() for r in ram})}, "
          f"distinct pictures: {pictures}")


if __name__ == "__main__":
    main()
