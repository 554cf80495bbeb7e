import numpy as np

import brisca
from support import TempDirCase

ACTIONS = [0, brisca.A, brisca.RIGHT, brisca.LEFT | brisca.B, brisca.START]


class EnvShapes(TempDirCase):
    def make(self, **kw):
        args = dict(reward=lambda ram: float(ram[0x10]), terminated=None, frame_skip=4, actions=ACTIONS,
                    observation="ram", max_episode_steps=None)
        args.update(kw)
        return brisca.Env(self.cart("picture_sprite"), **args)

    def test_ram_observation(self):
        with self.make() as env:
            obs, info = env.reset(seed=3)
            self.assertEqual((obs.shape, obs.dtype), ((2048,), np.uint8))
            self.assertIsInstance(info, dict)
            self.assertEqual(env.action_space.n, len(ACTIONS))
            self.assertEqual(env.observation_space.shape, (2048,))
            obs, reward, terminated, truncated, info = env.step(1)
            self.assertEqual(obs.shape, (2048,))
            self.assertIsInstance(reward, float)
            self.assertIs(terminated, False)
            self.assertIs(truncated, False)
            self.assertEqual(info["frames"], 4)

    def test_screen_observation(self):
        with self.make(observation="screen") as env:
            obs, _ = env.reset()
            self.assertEqual((obs.shape, obs.dtype), ((240, 256, 3), np.uint8))
            obs = env.step(2)[0]
            self.assertEqual(obs.shape, (240, 256, 3))
            np.testing.assert_array_equal(obs, env.console.screen)
            self.assertTrue(env.observation_space.contains(obs))

    def test_frame_skip_runs_the_frames(self):
        path = self.cart("picture_sprite")
        with self.make(frame_skip=3) as env, brisca.Console(path) as c:
            env.reset()
            for a in [1, 2, 2, 3, 0]:
                env.step(a)
                c.step(3, ACTIONS[a], sound=False)
            self.assertEqual(env.console.state_hash(), c.state_hash())

    def test_truncation(self):
        with self.make(max_episode_steps=5) as env:
            env.reset()
            flags = [env.step(0)[3] for _ in range(5)]
            self.assertEqual(flags, [False] * 4 + [True])
            env.reset()
            self.assertFalse(env.step(0)[3])

    def test_termination_and_reward_see_the_ram(self):
        seen = []

        def terminated(ram):
            seen.append(ram.copy())
            return len(seen) >= 3

        with self.make(terminated=terminated, reward=lambda prev, ram: 1.0 + (prev is not None)) as env:
            env.reset()
            results = [env.step(1) for _ in range(3)]
            self.assertEqual([r[2] for r in results], [False, False, True])
            self.assertEqual([r[1] for r in results], [2.0, 2.0, 2.0])
            np.testing.assert_array_equal(seen[-1], env.console.ram)
            self.assertFalse(results[-1][3])

    def test_reset_returns_to_the_start(self):
        with self.make(start=[(0, 30), brisca.START, (0, 5)]) as env:
            first, _ = env.reset()
            start_hash = env.console.state_hash()
            for a in [1, 2, 3, 4, 2]:
                env.step(a)
            self.assertNotEqual(env.console.state_hash(), start_hash)
            again, info = env.reset()
            self.assertEqual(info["steps"], 0)
            self.assertEqual(env.console.state_hash(), start_hash)
            np.testing.assert_array_equal(first, again)
        with brisca.Console(self.cart("picture_sprite")) as c:
            c.step(30, 0)
            c.step(1, brisca.START)
            c.step(5, 0)
            self.assertEqual(c.state_hash(), start_hash)

    def test_deterministic(self):
        def episode(seed):
            with self.make(observation="screen", max_episode_steps=30, noop_max=8) as env:
                obs, _ = env.reset(seed=seed)
                out = [obs]
                for _ in range(30):
                    obs, reward, terminated, truncated, _ = env.step(env.action_space.sample())
                    out.append((obs, reward, terminated, truncated))
                return out, env.console.state_hash()

        a, ha = episode(11)
        b, hb = episode(11)
        self.assertEqual(ha, hb)
        np.testing.assert_array_equal(a[0], b[0])
        for x, y in zip(a[1:], b[1:]):
            np.testing.assert_array_equal(x[0], y[0])
            self.assertEqual(x[1:], y[1:])

    def test_bad_arguments(self):
        with self.assertRaises(ValueError):
            self.make(observation="sound")
        with self.assertRaises(ValueError):
            self.make(frame_skip=0)

    def test_actions_reach_the_controller(self):
        # program_probe records controller 1 at $0400 + frame, A in bit 7.
        with brisca.Env(self.cart("program_probe"), frame_skip=2, actions=ACTIONS) as env:
            env.reset()
            env.step(1)
            env.step(1)
            obs = env.step(2)[0]
            self.assertEqual(obs[0x403], 0x80)  # A
            self.assertEqual(obs[0x406], 0x01)  # Right
