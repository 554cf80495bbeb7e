import numpy as np

import brisca
from support import TempDirCase

CARTS = ["picture_tiles", "picture_sprite", "picture_scroll", "picture_grey", "save_battery", "sound_square_steady",
         "cpu_adc_sbc", "program_probe"]


class BatchEqualsSingleRuns(TempDirCase):
    def inputs(self, n, steps):
        rng = np.random.default_rng(1234)
        return rng.integers(0, 256, (steps, n, 2), dtype=np.uint8)

    def test_different_carts_on_four_threads(self):
        paths = [self.cart(name) for name in CARTS] * 2
        n, steps, frames = len(paths), 12, 5
        inputs = self.inputs(n, steps)
        with brisca.ConsoleBatch(paths, threads=4) as batch:
            self.assertEqual(len(batch), n)
            self.assertEqual(batch.threads, 4)
            for s in range(steps):
                batch.step(inputs[s], frames=frames)
            ram, screen, hashes = batch.ram, batch.screen, batch.state_hashes()
            self.assertEqual(ram.shape, (n, 2048))
            self.assertEqual(screen.shape, (n, 240, 256, 3))
            for i in range(n):
                self.assertIsInstance(batch[i], brisca.Console)
                np.testing.assert_array_equal(batch[i].ram, ram[i])
        for i, path in enumerate(paths):
            with self.subTest(console=i), brisca.Console(path) as c:
                for s in range(steps):
                    c.step(frames, int(inputs[s, i, 0]), int(inputs[s, i, 1]), sound=False)
                self.assertEqual(c.state_hash(), hashes[i])
                np.testing.assert_array_equal(c.ram, ram[i])
                np.testing.assert_array_equal(c.screen, screen[i])

    def test_port_one_only_and_thread_counts_agree(self):
        paths = [self.cart("picture_sprite")] * 6
        buttons = np.array([0, brisca.RIGHT, brisca.LEFT, brisca.START, brisca.A | brisca.UP, 0xFF], np.uint8)
        results = []
        for threads in (1, 3, 6):
            with brisca.ConsoleBatch(paths, threads=threads) as batch:
                for _ in range(10):
                    batch.step(buttons, frames=6)
                results.append((batch.state_hashes(), batch.ram))
        for hashes, ram in results[1:]:
            self.assertEqual(hashes, results[0][0])
            np.testing.assert_array_equal(ram, results[0][1])
        with brisca.ConsoleBatch(paths, threads=2) as batch:
            for _ in range(10):
                batch.step(np.stack([buttons, np.zeros(6, np.uint8)], axis=1), frames=6)
            self.assertEqual(batch.state_hashes(), results[0][0])

    def test_bad_button_shape(self):
        with brisca.ConsoleBatch([self.cart("picture_tiles")] * 3, threads=2) as batch:
            with self.assertRaises(ValueError):
                batch.step(np.zeros(4, np.uint8))
            with self.assertRaises(ValueError):
                batch.step(np.zeros((3, 3), np.uint8))

    def test_a_console_only_once(self):
        with brisca.Console(self.cart("picture_tiles")) as c:
            with self.assertRaises(ValueError):
                brisca.ConsoleBatch([c, c], threads=2)
            with brisca.ConsoleBatch([c], threads=2) as batch:
                self.assertIs(batch[0], c)
                batch.step(0, frames=2)

    def test_closed_batch_or_member_refuses_to_run(self):
        paths = [self.cart("picture_tiles")] * 3
        batch = brisca.ConsoleBatch(paths, threads=3)
        batch[1].close()
        with self.assertRaises(ValueError):
            batch.step(0)
        batch.close()
        with self.assertRaises(ValueError):
            batch.step(0)
        batch.close()  # twice is harmless

    def test_states(self):
        paths = [self.cart(name) for name in CARTS[:4]]
        with brisca.ConsoleBatch(paths, threads=4) as batch:
            batch.step(0, frames=20)
            states = batch.save_states()
            hashes = batch.state_hashes()
            batch.step(brisca.START, frames=20)
            after = batch.state_hashes()
            batch.load_states(states)
            self.assertEqual(batch.state_hashes(), hashes)
            batch.step(brisca.START, frames=20)
            self.assertEqual(batch.state_hashes(), after)
            # One damaged state: none is loaded.
            bad = list(states)
            bad[2] = bad[2][:100]
            with self.assertRaises(brisca.Error):
                batch.load_states(bad)
            self.assertEqual(batch.state_hashes(), after)
            with self.assertRaises(ValueError):
                batch.load_states(states[:2])


def _reversed_bits(b):
    return int(f"{b:08b}"[::-1], 2)


class BatchButtons(TempDirCase):
    """program_probe records controller 1's buttons each frame at $0400 + n,
    A in bit 7, and the $4017 byte at $0500 + n."""

    def test_each_console_gets_its_own_buttons(self):
        n = 8
        buttons = np.array([(i * 37 + 5) & 0xFF for i in range(n)], np.uint8)
        port2 = np.array([brisca.A if i % 2 else 0 for i in range(n)], np.uint8)
        with brisca.ConsoleBatch([self.cart("program_probe")] * n, threads=4) as batch:
            batch.step(np.stack([buttons, port2], axis=1), frames=10)
            ram = batch.ram
        for i in range(n):
            self.assertEqual(ram[i, 0x405], _reversed_bits(int(buttons[i])), f"console {i}")
        # Port 2 shows in the $4017 bytes: the same for the same buttons.
        with brisca.ConsoleBatch([self.cart("program_probe")] * n, threads=4) as batch:
            batch.step(np.stack([np.zeros(n, np.uint8), port2], axis=1), frames=10)
            ram = batch.ram
        odd, even = ram[1::2, 0x500:0x50A], ram[0::2, 0x500:0x50A]
        for r in odd[1:]:
            np.testing.assert_array_equal(r, odd[0])
        for r in even[1:]:
            np.testing.assert_array_equal(r, even[0])
        self.assertFalse(np.array_equal(odd[0], even[0]), "port 2 does not reach the consoles")
