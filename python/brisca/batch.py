"""Many consoles stepped together by the library's threads."""

import ctypes
import os

import numpy as np

from ._lib import lib, RAM_SIZE, WIDTH, HEIGHT
from .console import Console, Error


class ConsoleBatch:
    """A list of consoles that run their frames together.

    `images` is a list whose items are each an image path, the image's bytes
    or a Console (which the batch then owns; each at most once). `threads` is how many threads
    share the consoles out in each step (default: the machine's cores).
    """

    def __init__(self, images, threads=None):
        self._pool = None
        self._consoles = []
        try:
            for image in images:
                self._consoles.append(image if isinstance(image, Console) else Console(image))
        except BaseException:
            self.close()
            raise
        n = len(self._consoles)
        if len({id(c) for c in self._consoles}) != n:
            # Two threads would run the same console at once.
            raise ValueError("a console appears twice in the batch")
        if threads is None:
            threads = os.cpu_count() or 1
        self.threads = max(1, min(int(threads), max(n, 1)))
        self._pool = lib.brisca_pool_open(self.threads)
        if not self._pool:
            self.close()
            raise MemoryError("no threads could be started for the batch")
        self.threads = lib.brisca_pool_threads(self._pool)
        self._handles = (ctypes.c_void_p * max(n, 1))(*[c.handle for c in self._consoles])
        self._buttons = np.zeros((n, 2), dtype=np.uint8)

    def close(self):
        pool, self._pool = self._pool, None
        if pool:
            lib.brisca_pool_close(pool)
        for c in self._consoles:
            c.close()

    def __del__(self):
        # The consoles close themselves when collected; the threads go now.
        pool, self._pool = getattr(self, "_pool", None), None
        if pool:
            lib.brisca_pool_close(pool)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __len__(self):
        return len(self._consoles)

    def __getitem__(self, i):
        return self._consoles[i]

    def __iter__(self):
        return iter(self._consoles)

    def _check_open(self):
        if not self._pool:
            raise ValueError("the batch is closed")
        if not all(c._handle for c in self._consoles):
            # A console closed on its own: the library must not run it.
            for c in self._consoles:
                c.handle  # raises

    def step(self, buttons=0, frames=1, render=True, sound=False):
        """Runs `frames` frames on every console at once.

        `buttons` is a byte for all, an (n,) array of port 1 bytes or an
        (n, 2) array of port 1 and port 2 bytes.
        """
        self._check_open()
        n = len(self._consoles)
        b = np.asarray(buttons)
        if b.ndim == 0:
            self._buttons[:, 0] = b
            self._buttons[:, 1] = 0
        elif b.shape == (n,):
            self._buttons[:, 0] = b
            self._buttons[:, 1] = 0
        elif b.shape == (n, 2):
            self._buttons[:] = b
        else:
            raise ValueError(f"buttons must have shape ({n},) or ({n}, 2), not {b.shape}")
        lib.brisca_pool_run(self._pool, self._handles, n, int(frames), self._buttons.ctypes.data, bool(render),
                            bool(sound))

    @property
    def ram(self):
        """Every console's CPU RAM: a new (n, 2048) uint8 array."""
        self._check_open()
        out = np.empty((len(self._consoles), RAM_SIZE), dtype=np.uint8)
        lib.brisca_batch_ram(self._handles, len(self._consoles), out.ctypes.data)
        return out

    @property
    def screen(self):
        """Every console's last picture: a new (n, 240, 256, 3) uint8 array."""
        self._check_open()
        out = np.empty((len(self._consoles), HEIGHT, WIDTH, 3), dtype=np.uint8)
        lib.brisca_batch_rgb(self._handles, len(self._consoles), out.ctypes.data)
        return out

    def save_states(self):
        """Every console's state, as a list of bytes."""
        return [c.save_state() for c in self._consoles]

    def load_states(self, states):
        """Loads one state per console; if any is refused, none is changed."""
        states = list(states)
        if len(states) != len(self._consoles):
            raise ValueError(f"{len(states)} states for {len(self._consoles)} consoles")
        before = self.save_states()
        for i, (c, s) in enumerate(zip(self._consoles, states)):
            try:
                c.load_state(s)
            except Error as e:
                for c2, s2 in zip(self._consoles[:i], before[:i]):
                    c2.load_state(s2)
                raise Error(f"console {i}: {e}") from None

    def state_hashes(self):
        return [c.state_hash() for c in self._consoles]
