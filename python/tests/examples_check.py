"""The examples run as the README shows them, on a test cartridge."""

import os
import subprocess
import sys

from support import TempDirCase

EXAMPLES = os.environ.get("BRISCA_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "examples"))


class Examples(TempDirCase):
    def run_example(self, name, *args):
        image = self.cart("picture_sprite")
        result = subprocess.run([sys.executable, os.path.join(EXAMPLES, name + ".py"), image, *args],
                                capture_output=True, text=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_random_agent(self):
        out = self.run_example("random_agent", "--episodes", "2", "--steps", "50")
        self.assertIn("episode 1: 50 steps", out)

    def test_batch64(self):
        out = self.run_example("batch64", "--frames", "40", "--threads", "4")
        self.assertIn("64 consoles x 40 frames on 4 threads", out)

    def test_determinism(self):
        out = self.run_example("determinism", "--frames", "200")
        self.assertIn("200 frames, identical", out)
