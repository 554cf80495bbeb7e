import os

import numpy as np

import brisca
from support import TempDirCase


class OpenErrors(TempDirCase):
    def assertRefused(self, image, *words):
        with self.assertRaises(brisca.Error) as cm:
            brisca.Console(image)
        self.assertIsInstance(cm.exception, RuntimeError)
        message = str(cm.exception)
        self.assertTrue(message.strip(), "no reason given")
        for w in words:
            self.assertIn(w, message)
        return message

    def test_missing_file(self):
        path = os.path.join(self.tmp, "missing.nes")
        self.assertRefused(path, "missing.nes")

    def test_directory(self):
        path = os.path.join(self.tmp, "folder.nes")
        os.mkdir(path)
        self.assertRefused(path, "folder.nes")

    def test_text_file(self):
        path = os.path.join(self.tmp, "notes.nes")
        with open(path, "w") as f:
            f.write("This is no cartridge image, only words.\n" * 40)
        self.assertRefused(path, "notes.nes")

    def test_text_in_memory(self):
        self.assertRefused(b"hello, no image here\n" * 100)

    def test_empty_memory(self):
        self.assertRefused(b"")

    def test_batch_with_a_bad_image(self):
        good = self.cart("picture_tiles")
        with self.assertRaises(brisca.Error):
            brisca.ConsoleBatch([good, os.path.join(self.tmp, "nothing.nes")], threads=2)


class DamagedStates(TempDirCase):
    def setUp(self):
        super().setUp()
        self.console = brisca.Console(self.cart("picture_sprite"))
        self.console.step(40)
        self.state = self.console.save_state()
        self.console.step(13, buttons=brisca.START)

    def tearDown(self):
        self.console.close()
        super().tearDown()

    def assertRefusedUnchanged(self, data):
        c = self.console
        before = (c.state_hash(), c.ram.copy(), c.save_state())
        with self.assertRaises(brisca.Error) as cm:
            c.load_state(data)
        self.assertTrue(str(cm.exception).strip(), "no reason given")
        self.assertEqual(c.state_hash(), before[0])
        np.testing.assert_array_equal(c.ram, before[1])
        self.assertEqual(c.save_state(), before[2])
        # It still runs as one never given the state.
        with brisca.Console(self.cart("picture_sprite")) as twin:
            twin.load_state(before[2])
            twin.step(5)
            c.step(5)
            self.assertEqual(c.state_hash(), twin.state_hash())

    def test_cut_short(self):
        self.assertRefusedUnchanged(self.state[: len(self.state) // 2])

    def test_empty(self):
        self.assertRefusedUnchanged(b"")

    def test_flipped_byte(self):
        damaged = bytearray(self.state)
        damaged[len(damaged) // 2] ^= 0x41
        self.assertRefusedUnchanged(bytes(damaged))

    def test_garbage(self):
        self.assertRefusedUnchanged(bytes(np.random.default_rng(5).integers(0, 256, len(self.state), np.uint8)))

    def test_state_of_another_image(self):
        with brisca.Console(self.cart("picture_tiles")) as other:
            other.step(10)
            foreign = other.save_state()
        self.assertRefusedUnchanged(foreign)

    def test_good_state_still_loads(self):
        self.console.load_state(self.state)
        self.console.load_state(bytearray(self.state))
        self.console.load_state(memoryview(self.state))
