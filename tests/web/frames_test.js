// The browser tests' comparisons (frames.js) fed the native 60th frame and
// copies of it with a known difference, before any browser runs: a frame the
// comparison must pass, and frames it must fail, each fault named. This shows
// that frames.js hands the tool the frames as it reads them and reports what
// the tool finds; compare_frames_test.py tests the rules themselves.
//
// usage: node frames_test.js NATIVE.raw (snapshot's buffers: RGB, then stencil)
'use strict';

const fs = require('fs');
const frames = require('./frames');

const kWidth = 640, kHeight = 480;

// The native frame as the harness reports a browser's: RGBA and stencil.
function AsBrowserFrame(file)
{
    const data = fs.readFileSync(file);
    const pixels = kWidth * kHeight;
    const rgba = Buffer.alloc(pixels * 4, 255);
    for (let i = 0; i < pixels; ++i)
        data.copy(rgba, i * 4, i * 3, i * 3 + 3);
    return { width: kWidth, height: kHeight, rgba, stencil: Buffer.from(data.subarray(pixels * 3, pixels * 4)) };
}

function Copy(frame)
{
    return { width: frame.width, height: frame.height, rgba: Buffer.from(frame.rgba), stencil: Buffer.from(frame.stencil) };
}

// A pixel of the lit floor (stencil 1) whose 3 x 3 neighbourhood is floor too.
function InnerFloorPixel(frame)
{
    for (let y = 1; y < kHeight - 1; ++y) {
        for (let x = 1; x < kWidth - 1; ++x) {
            let floor = true;
            for (let dy = -1; dy <= 1 && floor; ++dy)
                for (let dx = -1; dx <= 1 && floor; ++dx)
                    floor = frame.stencil[(y + dy) * kWidth + x + dx] === 1;
            if (floor)
                return y * kWidth + x;
        }
    }
    throw new Error('the native frame has no lit floor');
}

function Main()
{
    const native = process.argv[2];
    const frame = AsBrowserFrame(native);
    const inner = InnerFloorPixel(frame);
    const oneStencilPixel = Copy(frame);
    oneStencilPixel.stencil[inner] = 0;
    // 4000 pixels 3 levels brighter (or darker where bright): within SwiftShader's floors, beyond the aim.
    const darker = Copy(frame);
    for (let n = 0; n < 4000; ++n) {
        const i = ((n * 7919) % (kWidth * kHeight)) * 4;
        darker.rgba[i] = darker.rgba[i] > 127 ? darker.rgba[i] - 3 : darker.rgba[i] + 3;
    }
    const oneRowShort = { width: kWidth, height: kHeight - 1, rgba: frame.rgba.subarray(0, kWidth * (kHeight - 1) * 4),
                          stencil: frame.stencil.subarray(0, kWidth * (kHeight - 1)) };
    const llvmpipe = { renderer: 'llvmpipe' };
    const cases = [
        ['the native frame itself', frames.CompareWithNative(frame, native, llvmpipe), null],
        ['one stencil pixel apart', frames.CompareWithNative(oneStencilPixel, native, llvmpipe),
         /^stencil differs off the edges in 1 pixels/],
        ['4000 pixels 3 levels apart, on llvmpipe', frames.CompareWithNative(darker, native, llvmpipe),
         /^colour within 2 levels on only 98\.698 %/],
        ['4000 pixels 3 levels apart, on SwiftShader', frames.CompareWithNative(darker, native, { renderer: 'swiftshader' }),
         null],
        ['a frame one row short', frames.CompareWithNative(oneRowShort, native, llvmpipe), /not those of a 640 x 480 frame/],
        ['a frame as its own unshadowed twin', frames.CompareWithUnshadowed(frame, frame),
         /shadowed pixels not half the unshadowed floor/],
    ];
    let failed = 0;
    for (const [name, result, fault] of cases) {
        const ok = fault ? result.faults.length === 1 && fault.test(result.faults[0]) : result.faults.length === 0;
        failed += !ok;
        console.log(`${ok ? 'PASS' : 'FAIL'} the comparison of ${name}: ${fault ? 'fails' : 'passes'} ` +
                    `(${result.faults.length ? result.faults.join('; ') : result.figures})`);
    }
    console.log(`${cases.length - failed} passed, ${failed} failed`);
    process.exitCode = failed ? 1 : 0;
}

Main();
