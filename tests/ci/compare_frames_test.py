#!/usr/bin/env python3
# compare_frames.py fed pairs of frames with a known difference, one per rule
# of each CI step: a stencil pixel apart, colour beyond the step's tolerance
# and just within it, a frame of the wrong size, and pairs that must pass.
# The frames are made here: a patterned floor with a shadow on it and a cube.
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "compare_frames.py")
WIDTH, HEIGHT = 640, 480
PIXELS = WIDTH * HEIGHT
FLOOR_ROWS = 240                                   # rows 0..239: the floor (stencil 1)
SHADOW_BOX = (200, 300, 100, 150)                  # x0, x1, y0, y1: the shadow on the floor (stencil 2)
CUBE_BOX = (300, 400, 250, 350)                    # the cube, above the floor


def Inside(box, x, y):
    return box[0] <= x < box[1] and box[2] <= y < box[3]


def Frame(dimmed=True, cube_stencil=0, shadow_box=SHADOW_BOX):
    """A frame as snapshot writes it: even colours from 20 to 218 (so that halving
    and small steps stay in range), then the stencil. The shadow's region is
    marked in the stencil; dimmed, it is drawn at half the floor's colour."""
    data = bytearray(4 * PIXELS)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            i = y * WIDTH + x
            colour = [20 + 2 * ((x * 7 + y) % 100), 20 + 2 * ((y * 3) % 100), 20 + 2 * ((x + 5 * y) % 100)]
            stencil = 1 if y < FLOOR_ROWS else 0
            if Inside(shadow_box, x, y):
                colour = [c // 2 for c in colour] if dimmed else colour
                stencil = 2
            if Inside(CUBE_BOX, x, y):
                colour, stencil = [200, 40, 40], cube_stencil
            data[3 * i:3 * i + 3] = bytes(colour)
            data[3 * PIXELS + i] = stencil
    return data


def Pixel(x, y):
    return y * WIDTH + x


def WithStencil(frame, pixel, value):
    frame[3 * PIXELS + pixel] = value
    return frame


def Brighter(frame, pixels, step, channel=0):
    """The given pixels' channel raised by step; the rest untouched."""
    for pixel in pixels:
        frame[3 * pixel + channel] += step
    return frame


def Spread(count):
    """count pixels spread over the frame, off the shadow's and cube's edges
    (colour alone changes there)."""
    return [(n * 7919) % PIXELS for n in range(count)]


class Fixture:
    native = Frame()
    # The twin drawn without the shadow marks the cube with 8; the shadowed
    # frame's cube has another value there, and that is no fault.
    unshadowed = Frame(dimmed=False, cube_stencil=8)
    shadowed = Frame(dimmed=True, cube_stencil=3)


def Copy(frame):
    return bytearray(frame)


def Short(frame):
    """One row of colour and one of stencil fewer: a 640 x 479 frame."""
    return frame[:3 * WIDTH * (HEIGHT - 1)] + frame[3 * PIXELS:3 * PIXELS + WIDTH * (HEIGHT - 1)]


F = Fixture
EDGE_PIXEL = Pixel(SHADOW_BOX[0], SHADOW_BOX[2] + 10)   # the shadow's left edge, on the floor
INNER_PIXEL = Pixel(50, 50)                             # lit floor far from any edge
NO_SHADOW = Frame(shadow_box=(0, 0, 0, 0))
SMALL_SHADOW = (200, 230, 100, 130)

# (what, step and options, reference, frame, exit status, a piece of the fault it must name)
CASES = [
    ("arm64: the same frame", ["arm64"], F.native, Copy(F.native), 0, None),
    ("arm64: every pixel 5 of 255 apart, within 2 %", ["arm64"], F.native,
     Brighter(Copy(F.native), range(PIXELS), 5, 1), 0, None),
    ("arm64: one pixel 6 of 255 apart, beyond 2 %", ["arm64"], F.native,
     Brighter(Copy(F.native), [INNER_PIXEL], 6, 2), 1, "colour beyond 2 %"),
    ("arm64: one stencil pixel apart", ["arm64"], F.native,
     WithStencil(Copy(F.native), INNER_PIXEL, 0), 1, "stencil differs in 1 pixels, first at (50, 50)"),
    ("arm64: a frame one row short", ["arm64"], F.native, Short(F.native), 1, "not those of a 640 x 480 frame"),

    ("wine: the same frame", ["wine"], F.native, Copy(F.native), 0, None),
    ("wine: one channel of one pixel 1 apart", ["wine"], F.native,
     Brighter(Copy(F.native), [INNER_PIXEL], 1), 1, "colour differs in 1 bytes"),
    ("wine: one stencil pixel apart", ["wine"], F.native,
     WithStencil(Copy(F.native), INNER_PIXEL, 0), 1, "stencil differs in 1 pixels"),
    ("wine: a frame one row short", ["wine"], F.native, Short(F.native), 1, "not those of a 640 x 480 frame"),
    ("wine: a reference one row short", ["wine"], Short(F.native), F.native, 1, "not those of a 640 x 480 frame"),

    ("browser on llvmpipe: the same frame", ["browser", "--renderer", "llvmpipe"], F.native, Copy(F.native), 0, None),
    ("browser: one stencil pixel apart off the edges", ["browser", "--renderer", "llvmpipe"], F.native,
     WithStencil(Copy(F.native), INNER_PIXEL, 2), 1, "stencil differs off the edges in 1 pixels, first: (50, 50) 2 for 1"),
    ("browser on SwiftShader: one stencil pixel apart off the edges", ["browser", "--renderer", "swiftshader"],
     F.native, WithStencil(Copy(F.native), INNER_PIXEL, 2), 1, "stencil differs off the edges"),
    ("browser: a stencil pixel apart on a region's edge", ["browser", "--renderer", "llvmpipe"], F.native,
     WithStencil(Copy(F.native), EDGE_PIXEL, 1), 0, None),
    ("browser: a frame one row short", ["browser", "--renderer", "llvmpipe"], F.native, Short(F.native), 1,
     "not those of a 640 x 480 frame"),
    ("browser: a native frame without a shadow", ["browser", "--renderer", "llvmpipe"], NO_SHADOW,
     Copy(NO_SHADOW), 1, "too little floor or shadow"),

    ("shadow: half the unshadowed floor, the cube's pixels aside", ["shadow"], F.unshadowed, Copy(F.shadowed), 0,
     None),
    ("shadow: a shadowed pixel 1 level above half", ["shadow"], F.unshadowed,
     Brighter(Copy(F.shadowed), [Pixel(250, 120)], 1), 0, None),
    ("shadow: a shadowed pixel 2 levels above half", ["shadow"], F.unshadowed,
     Brighter(Copy(F.shadowed), [Pixel(250, 120)], 2), 1, "1 shadowed pixels not half the unshadowed floor, "
     "first: (250, 120)"),
    ("shadow: a lit pixel 1 level apart", ["shadow"], F.unshadowed,
     Brighter(Copy(F.shadowed), [INNER_PIXEL], 1), 1, "1 pixels outside the shadow differ"),
    ("shadow: one stencil pixel apart outside the cube", ["shadow"], F.unshadowed,
     WithStencil(Copy(F.shadowed), Pixel(50, 300), 1), 1, "1 pixels with another stencil value"),
    ("shadow: too small a shadow", ["shadow"], Frame(dimmed=False, cube_stencil=8, shadow_box=SMALL_SHADOW),
     Frame(dimmed=True, cube_stencil=3, shadow_box=SMALL_SHADOW), 1, "only 900 shadowed pixels"),
    ("shadow: a frame one row short", ["shadow"], F.unshadowed, Short(F.shadowed), 1,
     "not those of a 640 x 480 frame"),
]

# The browser's colour floors: (renderer, pixels apart, levels apart, within the floors?).
# The aim: 99 % within 2 levels (3072 pixels may be further off), 99.9 % within 6
# (307 may); SwiftShader's textured frame: 98.5 % (4608) and 99.75 % (768).
LLVMPIPE, SWIFTSHADER = ["--renderer", "llvmpipe"], ["--renderer", "swiftshader"]
FLOORS = [
    (LLVMPIPE, 3000, 3, True), (LLVMPIPE, 4000, 3, False),
    (SWIFTSHADER, 4000, 3, True), (SWIFTSHADER, 5000, 3, False), (SWIFTSHADER + ["--missing-texture"], 4000, 3, False),
    (LLVMPIPE, 300, 7, True), (LLVMPIPE, 400, 7, False),
    (SWIFTSHADER, 700, 7, True), (SWIFTSHADER, 800, 7, False),
]
CASES += [(f"browser {' '.join(renderer)}: {count} pixels {levels} levels apart", ["browser"] + renderer, F.native,
           Brighter(Copy(F.native), Spread(count), levels), 0 if within else 1,
           None if within else f"within {2 if levels <= 6 else 6} levels on only {100 * (PIXELS - count) / PIXELS:.3f} %")
          for renderer, count, levels, within in FLOORS]

# Calls that compare nothing: exit status 2 and the usage. (what, words, how many frames follow)
MISUSES = [
    ("no step", [], 2),
    ("an unknown step", ["arm65"], 2),
    ("a browser frame without its renderer", ["browser"], 2),
    ("a renderer of no known floors", ["browser", "--renderer", "webkit"], 2),
    ("a renderer for a step without floors", ["wine", "--renderer", "llvmpipe"], 2),
    ("one frame only", ["wine"], 1),
    ("an option of no step", ["arm64", "--tolerance", "3"], 2),
]


class CompareFramesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def Run(self, words):
        return subprocess.run([sys.executable, TOOL] + words, capture_output=True, text=True, timeout=60)

    def Write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as file:
            file.write(data)
        return path

    def test_each_rule_of_each_step(self):
        for what, words, reference, frame, status, fault in CASES:
            with self.subTest(what):
                result = self.Run(words + [self.Write("reference", reference), self.Write("frame", frame)])
                self.assertEqual(result.returncode, status, f"stdout: {result.stdout}stderr: {result.stderr}")
                if fault:
                    self.assertIn(fault, result.stderr)
                else:
                    self.assertEqual(result.stderr, "")
                    self.assertNotEqual(result.stdout, "", "no figures printed")

    def test_calls_that_compare_nothing(self):
        both = [self.Write("reference", F.native), self.Write("frame", F.native)]
        for what, words, frames in MISUSES:
            with self.subTest(what):
                result = self.Run(words + both[:frames])
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("usage:", result.stderr)

    def test_a_missing_file_is_no_comparison(self):
        result = self.Run(["wine", self.Write("reference", F.native), os.path.join(self.folder.name, "absent")])
        self.assertEqual(result.returncode, 2)
        self.assertIn("absent", result.stderr)


if __name__ == "__main__":
    unittest.main()
