#!/usr/bin/env python3
"""A random agent in brisca.Env, rewarded by a RAM byte.

    PYTHONPATH=build/python python3 python/examples/random_agent.py IMAGE [--address 0x10] [--episodes 3]

The reward of a step is how much the byte at --address grew (mod 256), the
kind of reward a score counter in RAM gives; an episode ends when the byte
at --end-address equals --end-value, or is truncated after --steps steps.
"""

import argparse

import numpy as np

import brisca


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("image")
    p.add_argument("--address", type=lambda s: int(s, 0), default=0x10, help="RAM byte whose growth is the reward")
    p.add_argument("--end-address", type=lambda s: int(s, 0), default=None, help="RAM byte that ends an episode")
    p.add_argument("--end-value", type=lambda s: int(s, 0), default=0)
    p.add_argument("--episodes", type=int, default=3)
    p.add_argument("--steps", type=int, default=500, help="steps before an episode is truncated")
    p.add_argument("--frame-skip", type=int, default=4)
    p.add_argument("--seed", type=int, default=0)
    args = p.parse_args()

    def reward(previous, ram):
        return float((int(ram[args.address]) - int(previous[args.address])) & 0xFF)

    def terminated(ram):
        return args.end_address is not None and ram[args.end_address] == args.end_value

    actions = [0, brisca.A, brisca.B, brisca.LEFT, brisca.RIGHT, brisca.UP, brisca.DOWN, brisca.RIGHT | brisca.A,
               brisca.START]
    # Hold Start for a moment after power-on: many games wait for it.
    start = [(0, 60), (brisca.START, 5), (0, 30)]
    with brisca.Env(args.image, reward=reward, terminated=terminated, frame_skip=args.frame_skip, actions=actions,
                    observation="ram", max_episode_steps=args.steps, start=start, noop_max=30) as env:
        rng = np.random.default_rng(args.seed)
        for episode in range(args.episodes):
            obs, info = env.reset(seed=args.seed + episode)
            total, steps = 0.0, 0
            while True:
                obs, r, terminated_, truncated, info = env.step(int(rng.integers(env.action_space.n)))
                total += r
                steps += 1
                if terminated_ or truncated:
                    break
            end = "terminated" if terminated_ else "truncated"
            print(f"episode {episode}: {steps} steps, {info['frames']} frames, reward {total:g} ({end})")


if __name__ == "__main__":
    main()
