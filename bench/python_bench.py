#!/usr/bin/env python3
"""The Python package's speed and size.

    /usr/bin/python3 bench/python_bench.py [--build build] [--frames 3000] [--runs 9] [IMAGE]

IMAGE defaults to the build's demo cartridge. Reports:
  - one console stepped from Python, one call a frame (picture and sound on),
    in frames per second, against `brisca-bench frames IMAGE` on the same
    image (goal: at least 90 %);
  - a batch of 64 consoles on 4 threads against 1 thread, 4 and 60 frames
    a step (goal: 3.5 x);
  - save_state + load_state, in microseconds;
  - memory per console: resident memory grown per console opened and run
    (goal: at most 1.5 MB).
Each timing is the best of --runs runs; the image runs from a temporary copy.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rss_bytes():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


def best(runs, f):
    return min(f() for _ in range(runs))


def main():
    p = argparse.ArgumentParser(description="The Python package's speed and size.")
    p.add_argument("image", nargs="?")
    p.add_argument("--build", default=os.path.join(TOP, "build"))
    p.add_argument("--frames", type=int, default=3000)
    p.add_argument("--runs", type=int, default=9)
    p.add_argument("--batch", type=int, default=64)
    p.add_argument("--batch-frames", type=int, default=480, help="frames each console of the batch runs")
    p.add_argument("--consoles", type=int, default=200, help="consoles opened for the memory figure")
    args = p.parse_args()

    sys.path.insert(0, os.path.join(args.build, "python"))
    import numpy as np
    import brisca

    source = args.image or os.path.join(args.build, "demo.nes")
    tmp = tempfile.mkdtemp(prefix="brisca-pybench-")
    try:
        image = os.path.join(tmp, os.path.basename(source))
        shutil.copyfile(source, image)
        with open(image, "rb") as f:
            data = f.read()
        print(f"image: {source}")

        # One console, one Python call a frame, against the C++ bench.
        bench = os.path.join(args.build, "bench", "brisca-bench")

        def native():
            out = subprocess.run([bench, "frames", image, str(args.frames)], check=True, capture_output=True,
                                 text=True).stdout
            return 1.0 / float(re.search(r"frames_per_second=([0-9.]+)", out).group(1))

        def python_frames():
            with brisca.Console(data) as c:
                step = c.step
                start = time.perf_counter()
                for _ in range(args.frames):
                    step()
                return (time.perf_counter() - start) / args.frames

        # Alternate the two so that both see the same machine load.
        n_best, p_best = float("inf"), float("inf")
        for _ in range(args.runs):
            n_best = min(n_best, native())
            p_best = min(p_best, python_frames())
        print(f"one console: python {1 / p_best:.0f} frames/s, brisca-bench {1 / n_best:.0f} frames/s, "
              f"{100 * n_best / p_best:.1f} % (goal >= 90 %)")

        # A batch of 64 on 4 threads and on 1, a few frames a step (as an
        # agent steps) and many: each step moves every console's memory
        # through the caches again, which threads share. Each batch steps on
        # its own, as a user's would; the two take turns run by run, so that
        # both see the machine's load drift alike.
        def batch_time(threads, per_step):
            with brisca.ConsoleBatch([data] * args.batch, threads=threads) as batch:
                rng = np.random.default_rng(1)
                steps = max(1, args.batch_frames // per_step)
                buttons = rng.integers(0, 256, (steps, args.batch, 2), dtype=np.uint8)
                batch.step(0, frames=2)
                start = time.perf_counter()
                for i in range(steps):
                    batch.step(buttons[i], frames=per_step)
                return (time.perf_counter() - start) / (steps * per_step * args.batch)

        def batch_times(per_step):
            return batch_time(1, per_step), batch_time(4, per_step)

        for per_step in (4, 60):
            t1, t4 = float("inf"), float("inf")
            for _ in range(args.runs):
                a, b = batch_times(per_step)
                t1, t4 = min(t1, a), min(t4, b)
            print(f"batch of {args.batch}, {per_step} frames a step: 1 thread {1 / t1:.0f} frames/s, "
                  f"4 threads {1 / t4:.0f} frames/s, {t1 / t4:.2f} x (goal >= 3.5 x)")

        # save_state + load_state.
        with brisca.Console(data) as c:
            c.step(120)
            n = 2000

            def states():
                start = time.perf_counter()
                for _ in range(n):
                    c.load_state(c.save_state())
                return (time.perf_counter() - start) / n

            print(f"save_state + load_state: {best(args.runs, states) * 1e6:.1f} us "
                  f"(state of {c.state_size} bytes)")

        # Memory per console.
        warm = brisca.Console(data)
        warm.step(2)
        before = rss_bytes()
        consoles = []
        for _ in range(args.consoles):
            c = brisca.Console(data)
            c.step(2)
            consoles.append(c)
        grown = rss_bytes() - before
        for c in consoles:
            c.close()
        warm.close()
        print(f"memory per console: {grown / args.consoles / 1e6:.2f} MB "
              f"({args.consoles} consoles, goal <= 1.5 MB)")
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
