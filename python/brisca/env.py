"""A learning environment over one console, with no learning library needed.

It has the usual shape: reset(seed) -> (observation, info) and
step(action) -> (observation, reward, terminated, truncated, info), with
action_space and observation_space objects that describe the spaces.
"""

import inspect

import numpy as np

from ._lib import RAM_SIZE, WIDTH, HEIGHT
from .console import Console


class Discrete:
    """Actions 0 .. n-1."""

    def __init__(self, n, rng=None):
        self.n = int(n)
        self.shape = ()
        self.dtype = np.int64
        self._rng = rng or np.random.default_rng()

    def seed(self, seed=None):
        self._rng = np.random.default_rng(seed)

    def sample(self):
        return int(self._rng.integers(self.n))

    def contains(self, x):
        return isinstance(x, (int, np.integer)) and 0 <= x < self.n

    def __repr__(self):
        return f"Discrete({self.n})"


class Box:
    """Arrays of one shape and dtype between low and high."""

    def __init__(self, low, high, shape, dtype):
        self.low = low
        self.high = high
        self.shape = tuple(shape)
        self.dtype = np.dtype(dtype)

    def contains(self, x):
        x = np.asarray(x)
        return x.shape == self.shape and x.dtype == self.dtype

    def __repr__(self):
        return f"Box({self.low}, {self.high}, {self.shape}, {self.dtype})"


def _arity(f):
    try:
        params = inspect.signature(f).parameters.values()
    except (TypeError, ValueError):
        return 1
    positional = [p for p in params if p.kind in (p.POSITIONAL_ONLY, p.POSITIONAL_OR_KEYWORD)]
    if any(p.kind == p.VAR_POSITIONAL for p in params):
        return 2
    return len(positional)


class Env:
    """One console as an environment.

    image        a path or the image's bytes
    reward       reward(ram) -> float, or reward(previous_ram, ram); the
                 RAM is a read-only uint8 (2048,) array after the step
    terminated   terminated(ram) -> bool; None never ends an episode
    frame_skip   frames each action is held for
    actions      the action set: a list of port 1 button bytes
    observation  "ram" (uint8 (2048,)), "screen" (uint8 (240, 256, 3)) or
                 "indices" (uint8 (240, 256))
    max_episode_steps  steps after which an episode is truncated (None: never)
    start        frames run after power-on before the episode's start
                 state is taken: button bytes held one frame each, or
                 (buttons, frames) pairs
    noop_max     reset runs a random 0 .. noop_max idle frames (drawn from
                 the seed) after loading the start state
    """

    OBSERVATIONS = ("ram", "screen", "indices")

    def __init__(self, image, reward=None, terminated=None, frame_skip=4, actions=None, observation="ram",
                 max_episode_steps=None, start=(), noop_max=0):
        if observation not in self.OBSERVATIONS:
            raise ValueError(f"observation must be one of {self.OBSERVATIONS}, not {observation!r}")
        if frame_skip < 1:
            raise ValueError("frame_skip must be at least 1")
        self.console = Console(image)
        self.reward_fn = reward
        self._reward_arity = _arity(reward) if reward is not None else 1
        self.terminated_fn = terminated
        self.frame_skip = int(frame_skip)
        self.actions = list(actions) if actions is not None else [0]
        if not self.actions:
            raise ValueError("the action set is empty")
        self.observation = observation
        self.max_episode_steps = max_episode_steps
        self.noop_max = int(noop_max)
        self.action_space = Discrete(len(self.actions))
        shape = {"ram": (RAM_SIZE,), "screen": (HEIGHT, WIDTH, 3), "indices": (HEIGHT, WIDTH)}[observation]
        self.observation_space = Box(0, 255 if observation != "indices" else 63, shape, np.uint8)
        self._rng = np.random.default_rng()

        for item in start:
            buttons, frames = (item, 1) if isinstance(item, (int, np.integer)) else item
            self.console.step(frames, buttons, render=observation != "ram", sound=False)
        self._start_state = self.console.save_state()
        self._start_observation = self._observe()
        self._steps = 0
        self._frames = 0
        self._previous_ram = None

    def close(self):
        self.console.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _ram(self):
        ram = self.console.ram.copy()
        ram.flags.writeable = False
        return ram

    def _observe(self):
        if self.observation == "ram":
            return self.console.ram.copy()
        if self.observation == "screen":
            return self.console.screen
        return self.console.indices

    def _info(self):
        return {"steps": self._steps, "frames": self._frames}

    def reset(self, seed=None, options=None):
        """Back to the start state; returns (observation, info)."""
        if seed is not None:
            self._rng = np.random.default_rng(seed)
            self.action_space.seed(seed)
        self.console.load_state(self._start_state)
        self._steps = 0
        self._frames = 0
        render = self.observation != "ram"
        if self.noop_max > 0:
            n = int(self._rng.integers(self.noop_max + 1))
            if n:
                self.console.step(n, 0, render=render, sound=False)
                self._frames += n
            self._previous_ram = self._ram()
            return self._observe(), self._info()
        self._previous_ram = self._ram()
        # A state holds no picture: the start's is the one kept when it was taken.
        return self._start_observation.copy(), self._info()

    def step(self, action):
        """Holds actions[action] for frame_skip frames."""
        buttons = self.actions[action]
        render = self.observation != "ram"
        c = self.console
        if render and self.frame_skip > 1:
            c.step(self.frame_skip - 1, buttons, render=False, sound=False)
            c.step(1, buttons, render=True, sound=False)
        else:
            c.step(self.frame_skip, buttons, render=render, sound=False)
        self._steps += 1
        self._frames += self.frame_skip
        ram = self._ram()
        if self.reward_fn is None:
            reward = 0.0
        elif self._reward_arity >= 2:
            reward = float(self.reward_fn(self._previous_ram, ram))
        else:
            reward = float(self.reward_fn(ram))
        terminated = bool(self.terminated_fn(ram)) if self.terminated_fn is not None else False
        truncated = (not terminated and self.max_episode_steps is not None
                     and self._steps >= self.max_episode_steps)
        self._previous_ram = ram
        return self._observe(), reward, terminated, truncated, self._info()
