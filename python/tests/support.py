"""What the Python tests share: where the test cartridges and the program
are, temporary copies of images, and a PNG reader."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

import numpy as np

CARTS = os.environ.get("BRISCA_CARTS", "")
PROGRAM = os.environ.get("BRISCA_PROGRAM", "")
SHARED_ROMS = os.environ.get("BRISCA_SHARED_ROMS", "")


class TempDirCase(unittest.TestCase):
    """A test case with a fresh temporary folder for its files."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="brisca-py-")
        self.tmp = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def cart(self, name):
        """A copy of test cartridge NAME.nes in the temporary folder."""
        src = os.path.join(CARTS, name + ".nes")
        if not CARTS or not os.path.isfile(src):
            self.skipTest(f"test cartridge {name} not built (BRISCA_CARTS={CARTS!r})")
        return self.copy(src)

    def shared_rom(self, name):
        src = os.path.join(SHARED_ROMS, name)
        if not SHARED_ROMS or not os.path.isfile(src):
            self.skipTest(f"shared image {name} absent")
        return self.copy(src)

    def copy(self, src):
        dst = os.path.join(self.tmp, os.path.basename(src))
        if not os.path.exists(dst):
            shutil.copyfile(src, dst)
        return dst

    def run_program(self, image, frames):
        """The program's exit RAM dump (bytes) and screenshot ((240, 320, 3))."""
        if not PROGRAM or not os.path.isfile(PROGRAM):
            self.skipTest("the program is not built (BRISCA_PROGRAM)")
        stem = os.path.join(self.tmp, os.path.basename(image) + f".{frames}")
        ram, shot = stem + ".ram.bin", stem + ".png"
        subprocess.run([PROGRAM, "--headless", "--frames", str(frames), "--dump-ram", ram, "--screenshot", shot,
                        image], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
        with open(ram, "rb") as f:
            dump = f.read()
        return dump, read_png(shot)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """An 8-bit RGB, non-interlaced PNG as a (height, width, 3) uint8 array."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise ValueError(f"{path}: bad CRC in {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 2 or interlace != 0:
        raise ValueError(f"{path}: only 8-bit RGB without interlace is read here")
    raw = zlib.decompress(b"".join(idat))
    bpp, stride = 3, width * 3
    out = bytearray(height * stride)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], upleft)) & 0xFF
        elif kind != 0:
            raise ValueError(f"{path}: unknown filter {kind}")
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return np.frombuffer(bytes(out), dtype=np.uint8).reshape(height, width, 3)
