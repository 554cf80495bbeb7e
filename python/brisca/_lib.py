"""Finds and loads libbrisca and declares its functions for ctypes.

The library is looked for, in order: at $BRISCA_LIBRARY (a file), next to
this package (the build copies it there), in the folder the install
recorded in _installed.py, then by its soname through the system loader.
"""

import ctypes
import os

SONAME = "libbrisca.so.0"

_here = os.path.dirname(os.path.abspath(__file__))


def _candidates():
    env = os.environ.get("BRISCA_LIBRARY")
    if env:
        yield env
        return
    for name in (SONAME, "libbrisca.so"):
        yield os.path.join(_here, name)
    try:
        from . import _installed
    except ImportError:
        _installed = None
    if _installed is not None:
        libdir = os.path.normpath(os.path.join(_here, _installed.LIBDIR))
        yield os.path.join(libdir, SONAME)
    yield SONAME


def _load():
    tried = []
    env = os.environ.get("BRISCA_LIBRARY")
    for path in _candidates():
        # A bare soname goes to the system loader; a path must exist.
        if os.sep in path and not os.path.exists(path):
            tried.append(path + " (missing)")
            continue
        try:
            return ctypes.CDLL(path)
        except OSError as e:
            tried.append(f"{path} ({e})")
            if env:
                break
    raise ImportError("libbrisca not found: " + "; ".join(tried))


lib = _load()

_p = ctypes.c_void_p
_u8p = ctypes.POINTER(ctypes.c_uint8)
_size = ctypes.c_size_t
_int = ctypes.c_int


def _declare(name, restype, *argtypes):
    f = getattr(lib, name)
    f.restype = restype
    f.argtypes = list(argtypes)


_declare("brisca_version", _int)
_declare("brisca_open_file", _p, ctypes.c_char_p, ctypes.c_char_p, _size)
_declare("brisca_open_memory", _p, ctypes.c_char_p, _size, ctypes.c_char_p, _size)
_declare("brisca_close", None, _p)
_declare("brisca_error", ctypes.c_char_p, _p)
_declare("brisca_reset", None, _p)
_declare("brisca_set_buttons", None, _p, ctypes.c_uint8, ctypes.c_uint8)
_declare("brisca_run", None, _p, _int, _int, _int)
_declare("brisca_step", None, _p, _int, ctypes.c_uint8, ctypes.c_uint8, _int, _int)
_declare("brisca_ram", _p, _p)
_declare("brisca_wram", _p, _p)
_declare("brisca_peek", ctypes.c_uint8, _p, ctypes.c_uint16)
_declare("brisca_poke", None, _p, ctypes.c_uint16, ctypes.c_uint8)
_declare("brisca_indices", None, _p, _p)
_declare("brisca_rgb", None, _p, _p)
_declare("brisca_colours", None, _p, ctypes.c_uint8, _p)
_declare("brisca_audio", _int, _p, ctypes.POINTER(ctypes.POINTER(ctypes.c_int16)))
_declare("brisca_state_size", _size, _p)
_declare("brisca_save_state", _int, _p, _p, _size)
_declare("brisca_load_state", _int, _p, ctypes.c_char_p, _size)
_declare("brisca_state_hash", ctypes.c_uint64, _p)
_declare("brisca_run_batch", None, _p, _int, _int, _p, _int, _int, _int)
_declare("brisca_pool_open", _p, _int)
_declare("brisca_pool_close", None, _p)
_declare("brisca_pool_threads", _int, _p)
_declare("brisca_pool_run", None, _p, _p, _int, _int, _p, _int, _int)
_declare("brisca_batch_ram", None, _p, _int, _p)
_declare("brisca_batch_rgb", None, _p, _int, _p)
_declare("brisca_battery_size", _size, _p)
_declare("brisca_get_battery", _int, _p, _p, _size)
_declare("brisca_set_battery", _int, _p, ctypes.c_char_p, _size)

WIDTH = 256
HEIGHT = 240
RAM_SIZE = 0x800
WRAM_SIZE = 0x2000
SAMPLE_RATE = 44100
MAX_SAMPLES = 734
