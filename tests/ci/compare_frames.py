#!/usr/bin/env python3
# Compares a frame of the demo with the one it must match, under the rules of
# the CI step that drew it: the arm64 build's and the Windows build's 60th
# frame against the native one, the browser's against the native one, and the
# browser's shadowed frame against its twin drawn without the shadow. Every
# step that compares frames calls this, so each rule lives here once and its
# tests (compare_frames_test.py) feed it known differences. Relies on Python 3 only.
#
# A frame is what `snapshot OUT.png BUFFERS` writes as BUFFERS: 640 x 480 RGB
# bytes, then as many stencil bytes, both with rows from the bottom as GL reads
# them. A file of another length is a frame of the wrong size: that fails.
#
# usage: compare_frames.py STEP [OPTIONS] REFERENCE FRAME
#   arm64    the native frame, the arm64 build's: stencil byte for byte, each
#            colour channel within 2 % of full scale (llvmpipe generates its
#            code for each processor, and rounds a little differently there)
#   wine     the native frame, the Windows build's under Wine: colour and
#            stencil byte for byte (the same Mesa draws both)
#   browser  --renderer swiftshader|llvmpipe [--missing-texture]: the native
#            frame, the browser's: the stencil of every pixel off the native
#            regions' edges, colour within 2 and 6 levels on floors of pixels
#   shadow   the browser's frame drawn without the shadow, the one with it:
#            every shadowed pixel half the unshadowed floor, all else the same
# Prints the figures on stdout, each failed check on stderr. Exit status: 0 when
# the frames match under the step's rules, 1 when they do not, 2 when they
# cannot be compared (usage, a file that cannot be read).
import sys

WIDTH, HEIGHT = 640, 480
PIXELS = WIDTH * HEIGHT

# The browser's colour against the native frame: the share of pixels within 2
# and within 6 levels. The aim is 99 % and 99.9 %. On Mesa's llvmpipe, the
# renderer of the native frame, the browser's frames reach it (100.000 %).
# SwiftShader rounds every vertex to a 1/16-pixel grid and interpolates the
# texture coordinates from the rounded positions, which GL allows; where a
# texture is minified (several texels a pixel on the far floor) or wraps (the
# cube's face edges) that lands on other texels, and the textured frame stands
# at 98.95 % and 99.84 % there, a frame with a texture missing at 99.99 %. On
# SwiftShader the textured frame is held to floors just under that, so any real
# fault (a shadow 10 % darker already falls to 93 %) still fails.
AIM = (0.99, 0.999)
SWIFTSHADER_TEXTURED_FRAME = (0.985, 0.9975)
RENDERERS = ("swiftshader", "llvmpipe")

# The arm64 frame's colour: at most 2 % of full scale apart in any channel.
ARM64_STEP = 255 * 0.02

# Stencil values of the demo's frame: the lit floor, the floor under the
# shadow; in the frame drawn without the shadow the cube marks 8 and more.
FLOOR, SHADOW, CUBE = 1, 2, 8


class Verdict:
    """Collects the failed checks, each a line of text."""

    def __init__(self):
        self.faults = []

    def Expect(self, ok, text):
        if not ok:
            self.faults.append(text)
        return ok


def Percent(part, whole):
    return "%.3f" % (100 * part / whole)


def SizesRight(verdict, frames):
    """Each of the (path, data) frames holds a 640 x 480 frame."""
    right = True
    for path, data in frames:
        right &= verdict.Expect(len(data) == 4 * PIXELS,
                                f"{path} holds {len(data)} bytes, not those of a {WIDTH} x {HEIGHT} frame")
    return right


def ColourSteps(reference, frame):
    """{pixel: largest channel difference} of every pixel whose colour differs.
    Rows alike byte for byte are passed over whole: most of them are."""
    steps = {}
    row = 3 * WIDTH
    for start in range(0, 3 * PIXELS, row):
        if reference[start:start + row] == frame[start:start + row]:
            continue
        for i in range(start, start + row, 3):
            step = max(abs(reference[i] - frame[i]), abs(reference[i + 1] - frame[i + 1]),
                       abs(reference[i + 2] - frame[i + 2]))
            if step:
                steps[i // 3] = step
    return steps


def StencilApart(reference, frame):
    """The pixels whose stencil values differ."""
    a, b = reference[3 * PIXELS:], frame[3 * PIXELS:]
    if a == b:
        return []
    return [i for i in range(PIXELS) if a[i] != b[i]]


def Where(pixel):
    return f"({pixel % WIDTH}, {pixel // WIDTH})"


def ExpectSameStencil(verdict, apart):
    """Byte for byte; apart: the pixels whose stencil values differ."""
    verdict.Expect(not apart, f"stencil differs in {len(apart)} pixels, first at {Where(apart[0]) if apart else ''}")


def CompareArm64(reference, frame):
    verdict = Verdict()
    steps = ColourSteps(reference, frame)
    beyond = sum(step > ARM64_STEP for step in steps.values())
    stencil = StencilApart(reference, frame)
    print(f"   colour: {len(steps)} of {PIXELS} pixels differ, by at most {max(steps.values(), default=0)} of 255 "
          f"({beyond} beyond 2 %); stencil: {len(stencil)} of {PIXELS} pixels differ")
    verdict.Expect(beyond == 0, f"colour beyond 2 % of full scale in {beyond} pixels")
    ExpectSameStencil(verdict, stencil)
    return verdict.faults


def CompareWine(reference, frame):
    verdict = Verdict()
    colour = sum(a != b for a, b in zip(reference[:3 * PIXELS], frame[:3 * PIXELS]))
    stencil = StencilApart(reference, frame)
    print(f"   colour: {colour} of {3 * PIXELS} bytes differ; stencil: {len(stencil)} of {PIXELS} bytes differ")
    verdict.Expect(colour == 0, f"colour differs in {colour} bytes")
    ExpectSameStencil(verdict, stencil)
    return verdict.faults


def OnStencilEdge(stencil, pixel):
    """The pixel's 3 x 3 neighbourhood holds more than one stencil value: it lies
    on an edge between regions, where rasterisers may differ by a pixel."""
    x, y = pixel % WIDTH, pixel // WIDTH
    value = stencil[pixel]
    for ny in range(max(y - 1, 0), min(y + 2, HEIGHT)):
        for nx in range(max(x - 1, 0), min(x + 2, WIDTH)):
            if stencil[ny * WIDTH + nx] != value:
                return True
    return False


def CompareBrowser(reference, frame, renderer, missing_texture):
    verdict = Verdict()
    within2, within6 = SWIFTSHADER_TEXTURED_FRAME if renderer == "swiftshader" and not missing_texture else AIM
    native_stencil = reference[3 * PIXELS:]
    wrong, edges = [], 0
    for pixel in StencilApart(reference, frame):
        if OnStencilEdge(native_stencil, pixel):
            edges += 1
        else:
            wrong.append(pixel)
    steps = ColourSteps(reference, frame)
    near2 = PIXELS - sum(step > 2 for step in steps.values())
    near6 = PIXELS - sum(step > 6 for step in steps.values())
    aim = near2 >= AIM[0] * PIXELS and near6 >= AIM[1] * PIXELS
    print(f"within 2: {Percent(near2, PIXELS)} %, within 6: {Percent(near6, PIXELS)} % (aim 99 % and 99.9 %: "
          f"{'met' if aim else 'not met'}), worst {max(steps.values(), default=0)}, "
          f"stencil apart on {edges} edge pixels")
    first = ", ".join(f"{Where(p)} {frame[3 * PIXELS + p]} for {native_stencil[p]}" for p in wrong[:5])
    verdict.Expect(not wrong, f"stencil differs off the edges in {len(wrong)} pixels, first: {first}")
    verdict.Expect(native_stencil.count(FLOOR) > 1000 and native_stencil.count(SHADOW) > 1000,
                   "the native frame has too little floor or shadow for the comparison to mean anything")
    verdict.Expect(near2 >= within2 * PIXELS, f"colour within 2 levels on only {Percent(near2, PIXELS)} % of pixels")
    verdict.Expect(near6 >= within6 * PIXELS, f"colour within 6 levels on only {Percent(near6, PIXELS)} % of pixels")
    return verdict.faults


def CompareShadow(reference, frame):
    """REFERENCE drawn without the shadow, FRAME with it: under the shadow
    (stencil 2, no cube) every channel half the unshadowed floor, within 1;
    everywhere else the very same colour; the same stencil outside the cube."""
    verdict = Verdict()
    shadowed = not_half = changed = stencil_apart = 0
    first = []
    for i in range(PIXELS):
        want_stencil = reference[3 * PIXELS + i]
        if want_stencil >= CUBE:
            continue
        got_stencil = frame[3 * PIXELS + i]
        stencil_apart += got_stencil != want_stencil
        got, want = frame[3 * i:3 * i + 3], reference[3 * i:3 * i + 3]
        if got_stencil == SHADOW:
            shadowed += 1
            if any(abs(2 * g - w) > 2 for g, w in zip(got, want)):
                not_half += 1
                if len(first) < 5:
                    first.append(f"{Where(i)} {list(got)} for {list(want)}")
        elif got != want:
            changed += 1
    print(f"{shadowed} shadowed pixels")
    verdict.Expect(shadowed > 1000, f"only {shadowed} shadowed pixels: too few for the check to mean anything")
    verdict.Expect(not_half == 0, f"{not_half} shadowed pixels not half the unshadowed floor, first: {', '.join(first)}")
    verdict.Expect(changed == 0, f"{changed} pixels outside the shadow differ from the unshadowed frame")
    verdict.Expect(stencil_apart == 0,
                   f"{stencil_apart} pixels with another stencil value than in the unshadowed frame")
    return verdict.faults


USAGE = "usage: compare_frames.py arm64|wine|shadow REFERENCE FRAME\n" \
        "       compare_frames.py browser --renderer swiftshader|llvmpipe [--missing-texture] REFERENCE FRAME"


def main(argv):
    step, renderer, missing_texture, files = (argv[0] if argv else None), None, False, []
    rest = argv[1:]
    while rest:
        word = rest.pop(0)
        if word == "--renderer" and rest:
            renderer = rest.pop(0)
        elif word == "--missing-texture":
            missing_texture = True
        elif word.startswith("--"):
            files = []
            break
        else:
            files.append(word)
    browser = step == "browser"
    if step not in ("arm64", "wine", "browser", "shadow") or len(files) != 2 or \
            (renderer is not None or missing_texture) != browser or (browser and renderer not in RENDERERS):
        print(USAGE, file=sys.stderr)
        return 2
    frames = []
    for path in files:
        try:
            with open(path, "rb") as file:
                frames.append((path, file.read()))
        except OSError as error:
            print(f"compare_frames: {step}: {error}", file=sys.stderr)
            return 2
    verdict = Verdict()
    if SizesRight(verdict, frames):
        reference, frame = frames[0][1], frames[1][1]
        if step == "arm64":
            verdict.faults = CompareArm64(reference, frame)
        elif step == "wine":
            verdict.faults = CompareWine(reference, frame)
        elif step == "browser":
            verdict.faults = CompareBrowser(reference, frame, renderer, missing_texture)
        else:
            verdict.faults = CompareShadow(reference, frame)
    for fault in verdict.faults:
        print(f"compare_frames: {step}: {fault}", file=sys.stderr)
    return 1 if verdict.faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
