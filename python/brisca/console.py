"""One console over libbrisca."""

import ctypes
import os

import numpy as np

from . import _lib
from ._lib import lib, RAM_SIZE, WRAM_SIZE, WIDTH, HEIGHT

A, B, SELECT, START, UP, DOWN, LEFT, RIGHT = (1 << i for i in range(8))

_ERROR_SIZE = 1024

# A bytes object of a given size whose contents are still to be written.
_new_bytes = ctypes.pythonapi.PyBytes_FromStringAndSize
_new_bytes.restype = ctypes.py_object
_new_bytes.argtypes = (ctypes.c_void_p, ctypes.c_ssize_t)


class Error(RuntimeError):
    """A failure reported by libbrisca; the message is the library's reason."""


def _open(image):
    err = ctypes.create_string_buffer(_ERROR_SIZE)
    if isinstance(image, (bytes, bytearray, memoryview)):
        data = bytes(image)
        handle = lib.brisca_open_memory(data, len(data), err, _ERROR_SIZE)
    else:
        path = os.fsencode(os.fspath(image))
        handle = lib.brisca_open_file(path, err, _ERROR_SIZE)
    if not handle:
        raise Error(err.value.decode("utf-8", "replace") or "cannot open the image")
    return handle


class Console:
    """A console with an image loaded and powered on.

    `image` is a path (str, bytes path or os.PathLike) to an iNES file or the
    image's bytes (bytes, bytearray, memoryview). Frames run in the library
    without the GIL, so consoles on several Python threads run at once.

    The `ram` view points into the console: it is valid until close().
    """

    def __init__(self, image):
        self._handle = None
        self._handle = _open(image)
        self._state_size = None

    # Life cycle

    def close(self):
        """Frees the console; views of its RAM are invalid afterwards."""
        if self._handle:
            lib.brisca_close(self._handle)
        self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    @property
    def closed(self):
        return not self._handle

    @property
    def handle(self):
        """The brisca_console pointer, as an int."""
        if not self._handle:
            raise ValueError("the console is closed")
        return self._handle

    def _fail(self):
        raise Error(lib.brisca_error(self.handle).decode("utf-8", "replace"))

    # Running

    def reset(self):
        """The console's reset button."""
        lib.brisca_reset(self.handle)

    def step(self, frames=1, buttons=0, buttons2=0, render=True, sound=True):
        """Runs `frames` frames holding `buttons` on port 1, `buttons2` on port 2.

        Without `render` the picture is not converted and without `sound`
        the sound is not kept; the machine runs the same either way.
        """
        lib.brisca_step(self.handle, int(frames), int(buttons) & 0xFF, int(buttons2) & 0xFF, int(bool(render)),
                        int(bool(sound)))

    # Memory

    @property
    def ram(self):
        """CPU $0000-$07FF: a writable uint8 view of the console's RAM."""
        buf = (ctypes.c_uint8 * RAM_SIZE).from_address(lib.brisca_ram(self.handle))
        buf.console = self  # the view keeps the console from being collected
        return np.ctypeslib.as_array(buf)

    @property
    def wram(self):
        """CPU $6000-$7FFF as the CPU reads it: a copy, (8192,) uint8."""
        ptr = lib.brisca_wram(self.handle)
        return np.frombuffer(ctypes.string_at(ptr, WRAM_SIZE), dtype=np.uint8)

    def peek(self, address):
        """A CPU read without side effects (registers read as 0)."""
        return lib.brisca_peek(self.handle, address & 0xFFFF)

    def poke(self, address, value):
        """A write as the CPU would make it."""
        lib.brisca_poke(self.handle, address & 0xFFFF, value & 0xFF)

    # Picture and sound

    @property
    def screen(self):
        """The last rendered frame as RGB: a new (240, 256, 3) uint8 array."""
        out = np.empty((HEIGHT, WIDTH, 3), dtype=np.uint8)
        lib.brisca_rgb(self.handle, out.ctypes.data)
        return out

    @property
    def indices(self):
        """The last rendered frame as palette indices: (240, 256) uint8."""
        out = np.empty((HEIGHT, WIDTH), dtype=np.uint8)
        lib.brisca_indices(self.handle, out.ctypes.data)
        return out

    def colours(self, mask=0):
        """The RGB of the 64 colour numbers under a mask register ($2001)
        value (its grey bit 0 and emphasis bits 5-7): (64, 3) uint8, so that
        colours(mask)[indices] is a picture drawn under that mask."""
        out = np.empty((64, 3), dtype=np.uint8)
        lib.brisca_colours(self.handle, mask & 0xFF, out.ctypes.data)
        return out

    @property
    def audio(self):
        """The last frame's sound: a new int16 array, 44100 Hz mono."""
        ptr = ctypes.POINTER(ctypes.c_int16)()
        n = lib.brisca_audio(self.handle, ctypes.byref(ptr))
        if n <= 0:
            return np.zeros(0, dtype=np.int16)
        return np.ctypeslib.as_array(ptr, shape=(n,)).copy()

    # States

    @property
    def state_size(self):
        if self._state_size is None:
            self._state_size = lib.brisca_state_size(self.handle)
        return self._state_size

    def save_state(self):
        """The whole machine's state as bytes."""
        size = self.state_size
        # Written straight into a new bytes object, before anything else
        # can see it: one pass over the state, not a buffer and a copy.
        data = _new_bytes(None, size)
        if lib.brisca_save_state(self.handle, data, size) != 0:
            self._fail()
        return data

    def load_state(self, data):
        """Restores a state; a damaged or foreign one raises Error and changes nothing."""
        data = bytes(data)
        if lib.brisca_load_state(self.handle, data, len(data)) != 0:
            self._fail()

    def state_hash(self):
        """A 64-bit hash of the whole machine's state."""
        return lib.brisca_state_hash(self.handle)

    # Battery RAM

    @property
    def battery(self):
        """The battery RAM's contents (b"" when the board keeps none); settable."""
        size = lib.brisca_battery_size(self.handle)
        if size == 0:
            return b""
        buf = ctypes.create_string_buffer(size)
        if lib.brisca_get_battery(self.handle, buf, size) != 0:
            self._fail()
        return buf.raw

    @battery.setter
    def battery(self, data):
        data = bytes(data)
        if lib.brisca_set_battery(self.handle, data, len(data)) != 0:
            self._fail()
