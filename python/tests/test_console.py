import gc
import weakref

import numpy as np

import brisca
from support import TempDirCase

PICTURE_CARTS = ["picture_tiles", "picture_sprite", "picture_scroll", "picture_grey", "save_battery", "mmc3_irq"]
# Pictures whose rows and columns differ: a line or a column off shows.
SHAPED = ["picture_tiles", "picture_sprite", "mmc3_irq"]


class ConsoleMatchesProgram(TempDirCase):
    """600 frames from Python give the program's exit RAM dump and picture."""

    def check(self, image, frames=600):
        dump, shot = self.run_program(image, frames)
        with brisca.Console(image) as c:
            c.step(frames)
            ram = c.ram.copy()
            wram = c.wram
            screen = c.screen
        self.assertEqual(len(dump), 2048 + 8192)
        np.testing.assert_array_equal(ram, np.frombuffer(dump[:2048], np.uint8), "RAM differs")
        np.testing.assert_array_equal(wram, np.frombuffer(dump[2048:], np.uint8), "$6000-$7FFF differs")
        self.assertEqual(shot.shape, (240, 320, 3))
        np.testing.assert_array_equal(screen[8:232], shot[8:232, 32:288], "picture differs")
        return screen, shot

    def test_test_cartridges(self):
        for name in PICTURE_CARTS:
            with self.subTest(cart=name):
                screen, shot = self.check(self.cart(name))
                if name in SHAPED:
                    self.assertFalse(np.array_equal(screen[7:231], shot[8:232, 32:288]))
                    self.assertFalse(np.array_equal(screen[8:232, 1:], shot[8:232, 32:287]))

    def test_shared_images(self):
        for name in ["nes15-NTSC.nes", "spritecans.nes"]:
            with self.subTest(image=name):
                self.check(self.shared_rom(name))


class ConsoleBehaviour(TempDirCase):
    def test_shapes_and_types(self):
        with brisca.Console(self.cart("picture_tiles")) as c:
            c.step(3)
            self.assertEqual((c.ram.shape, c.ram.dtype), ((2048,), np.uint8))
            self.assertEqual((c.wram.shape, c.wram.dtype), ((8192,), np.uint8))
            self.assertEqual((c.screen.shape, c.screen.dtype), ((240, 256, 3), np.uint8))
            self.assertEqual((c.indices.shape, c.indices.dtype), ((240, 256), np.uint8))
            self.assertLess(int(c.indices.max()), 64)
            self.assertEqual(c.audio.dtype, np.int16)
            self.assertIsInstance(c.state_hash(), int)

    def test_indices_through_the_colours_give_the_picture(self):
        # picture_tiles draws with the mask register's emphasis and grey bits clear.
        with brisca.Console(self.cart("picture_tiles")) as c:
            c.step(30)
            colours = c.colours(0x1E)
            self.assertEqual(colours.shape, (64, 3))
            np.testing.assert_array_equal(colours[c.indices][8:232], c.screen[8:232])
            self.assertFalse(np.array_equal(c.colours(0x1E | 0xE0), colours))

    def test_picture_is_drawn(self):
        with brisca.Console(self.cart("picture_tiles")) as c:
            c.step(30)
            self.assertGreater(len(np.unique(c.screen.reshape(-1, 3), axis=0)), 1)

    def test_ram_view_is_the_consoles_memory(self):
        with brisca.Console(self.cart("picture_tiles")) as c:
            c.step(2)
            c.ram[0x345] = 0x5A
            self.assertEqual(c.peek(0x0345), 0x5A)
            self.assertEqual(c.peek(0x0B45), 0x5A)  # the mirror
            c.poke(0x0123, 0xA5)
            self.assertEqual(c.ram[0x123], 0xA5)

    def test_wram_is_not_writable_through_python(self):
        with brisca.Console(self.cart("save_battery")) as c:
            c.step(10)
            w = c.wram
            with self.assertRaises(ValueError):
                w[0] = 1

    def test_image_from_memory_runs_as_from_file(self):
        path = self.cart("picture_sprite")
        with open(path, "rb") as f:
            data = f.read()
        with brisca.Console(path) as a, brisca.Console(data) as b:
            for i in range(5):
                a.step(20, buttons=i * 17)
                b.step(20, buttons=i * 17)
            self.assertEqual(a.state_hash(), b.state_hash())
            np.testing.assert_array_equal(a.screen, b.screen)

    def test_state_replays_exactly(self):
        with brisca.Console(self.cart("picture_sprite")) as c:
            c.step(100)
            state = c.save_state()
            self.assertIsInstance(state, bytes)

            def run():
                out = []
                for i in range(40):
                    c.step(1, buttons=(i * 37) & 0xFF, buttons2=i)
                    out.append((c.state_hash(), c.ram.copy(), c.screen, c.audio))
                return out

            first = run()
            c.load_state(state)
            self.assertEqual(c.save_state(), state)
            second = run()
            for (h1, r1, s1, a1), (h2, r2, s2, a2) in zip(first, second):
                self.assertEqual(h1, h2)
                np.testing.assert_array_equal(r1, r2)
                np.testing.assert_array_equal(s1, s2)
                np.testing.assert_array_equal(a1, a2)
            self.assertNotEqual(first[0][0], first[-1][0])

    def test_state_moves_to_another_console(self):
        path = self.cart("picture_scroll")
        with brisca.Console(path) as a, brisca.Console(path) as b:
            a.step(77, buttons=brisca.RIGHT)
            b.load_state(a.save_state())
            self.assertEqual(a.state_hash(), b.state_hash())
            a.step(10)
            b.step(10)
            self.assertEqual(a.state_hash(), b.state_hash())

    def test_reset_is_deterministic(self):
        path = self.cart("picture_tiles")
        with brisca.Console(path) as a, brisca.Console(path) as b:
            a.step(30)
            b.step(30)
            a.reset()
            b.reset()
            a.step(5)
            b.step(5)
            self.assertEqual(a.state_hash(), b.state_hash())

    def test_sound(self):
        with brisca.Console(self.cart("sound_square_steady")) as c:
            c.step(30)
            a = c.audio
            self.assertTrue(700 <= len(a) <= brisca.SAMPLE_RATE // 60 + 1, len(a))
            self.assertGreater(int(a.max()) - int(a.min()), 0)
            c.step(1, sound=False)
            self.assertEqual(len(c.audio), 0)

    def test_battery(self):
        with brisca.Console(self.cart("save_battery")) as c:
            c.step(30)
            battery = c.battery
            self.assertGreater(len(battery), 0)
            new = bytes((i * 7) & 0xFF for i in range(len(battery)))
            c.battery = new
            self.assertEqual(c.battery, new)
            with self.assertRaises(brisca.Error):
                c.battery = b"\0" * (len(battery) + 1)
            self.assertEqual(c.battery, new)
        with brisca.Console(self.cart("picture_tiles")) as c:
            self.assertEqual(c.battery, b"")

    def test_ram_view_keeps_the_console_and_nothing_else_does(self):
        gc.disable()
        try:
            c = brisca.Console(self.cart("picture_tiles"))
            c.step(2)
            ref = weakref.ref(c)
            view = c.ram
            del c
            self.assertIsNotNone(ref(), "the view outlived its console")
            view[0x40] = 9
            self.assertEqual(ref().peek(0x40), 9)
            del view
            self.assertIsNone(ref(), "the console waits for the cycle collector")
        finally:
            gc.enable()

    def test_closed_console_refuses(self):
        c = brisca.Console(self.cart("picture_tiles"))
        c.close()
        c.close()
        with self.assertRaises(ValueError):
            c.step()
        with self.assertRaises(ValueError):
            c.save_state()
