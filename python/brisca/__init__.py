"""Brisca, the NES / Famicom emulator, from Python.

Console runs one console, ConsoleBatch many at once on the library's
threads, Env wraps a console as a learning environment. Frames run in
libbrisca without the GIL; pictures, RAM and sound come back as numpy
arrays. Failures raise brisca.Error (a RuntimeError) with the library's
reason.
"""

__license__ = "MIT"

from ._lib import WIDTH, HEIGHT, RAM_SIZE, WRAM_SIZE, SAMPLE_RATE, lib as _clib
from .console import Console, Error, A, B, SELECT, START, UP, DOWN, LEFT, RIGHT
from .batch import ConsoleBatch
from .env import Env, Discrete, Box


def library_version():
    """libbrisca's version as (major, minor, patch)."""
    v = _clib.brisca_version()
    return (v // 10000, v // 100 % 100, v % 100)


__version__ = "0.1.0"

__all__ = [
    "Console", "ConsoleBatch", "Env", "Error", "Discrete", "Box", "library_version",
    "A", "B", "SELECT", "START", "UP", "DOWN", "LEFT", "RIGHT",
    "WIDTH", "HEIGHT", "RAM_SIZE", "WRAM_SIZE", "SAMPLE_RATE",
]
