// Frames as the browser tests see them: width, height, RGBA (4 bytes a pixel)
// and stencil (1 byte), rows from the bottom as GL reads them; and the checks of
// a browser frame against the native one and against its own unshadowed twin.
'use strict';

const fs = require('fs');

// The native frame as `snapshot OUT.png BUFFERS` writes BUFFERS: 640 x 480 RGB
// bytes, then as many stencil bytes, both rows from the bottom.
function ReadNativeFrame(file, width = 640, height = 480)
{
    const data = fs.readFileSync(file);
    const pixels = width * height;
    if (data.length !== pixels * 4)
        throw new Error(`${file}: ${data.length} bytes, expected ${pixels * 4} (RGB and stencil of ${width} x ${height})`);
    const rgba = Buffer.alloc(pixels * 4);
    for (let i = 0; i < pixels; ++i) {
        data.copy(rgba, i * 4, i * 3, i * 3 + 3);
        rgba[i * 4 + 3] = 255;
    }
    return { width, height, rgba, stencil: data.subarray(pixels * 3) };
}

// The harness's report of a captured frame.
function FromReport(report)
{
    return {
        width: report.width,
        height: report.height,
        rgba: Buffer.from(report.rgba, 'base64'),
        stencil: Buffer.from(report.stencil, 'base64'),
    };
}

// Collects failed checks: each a line of text.
class Verdict {
    constructor() { this.faults = []; }
    Expect(ok, text)
    {
        if (!ok)
            this.faults.push(text);
        return ok;
    }
}

function Percent(part, whole) { return (100 * part / whole).toFixed(3); }

// A pixel whose 3 x 3 neighbourhood in the native stencil holds more than one
// value lies on an edge between regions, where rasterisers may differ by a pixel.
function OnStencilEdge(frame, x, y)
{
    const value = frame.stencil[y * frame.width + x];
    for (let dy = -1; dy <= 1; ++dy) {
        for (let dx = -1; dx <= 1; ++dx) {
            const nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= frame.width || ny >= frame.height)
                continue;
            if (frame.stencil[ny * frame.width + nx] !== value)
                return true;
        }
    }
    return false;
}

// The browser frame against the native one: the same stencil region in every
// pixel off the native regions' edges; colour within 2 levels on at least
// `within2` of the pixels and within 6 on at least `within6`. Returns the
// figures, with `faults` listing what failed.
function CompareWithNative(web, native, { within2, within6 })
{
    const verdict = new Verdict();
    if (!verdict.Expect(web.width === native.width && web.height === native.height,
                        `size ${web.width}x${web.height}, native ${native.width}x${native.height}`))
        return { faults: verdict.faults };
    const pixels = web.width * web.height;
    let stencilWrong = 0, edges = 0, near2 = 0, near6 = 0, worst = 0;
    const firstWrong = [];
    const regions = {};
    for (let y = 0; y < web.height; ++y) {
        for (let x = 0; x < web.width; ++x) {
            const i = y * web.width + x;
            const want = native.stencil[i];
            regions[want] = (regions[want] || 0) + 1;
            if (web.stencil[i] !== want) {
                if (OnStencilEdge(native, x, y)) {
                    ++edges;
                } else {
                    ++stencilWrong;
                    if (firstWrong.length < 5)
                        firstWrong.push(`(${x}, ${y}) ${web.stencil[i]} for ${want}`);
                }
            }
            let d = 0;
            for (let c = 0; c < 3; ++c)
                d = Math.max(d, Math.abs(web.rgba[i * 4 + c] - native.rgba[i * 4 + c]));
            worst = Math.max(worst, d);
            if (d <= 2)
                ++near2;
            if (d <= 6)
                ++near6;
        }
    }
    verdict.Expect(stencilWrong === 0, `stencil differs off the edges in ${stencilWrong} pixels, first: ${firstWrong.join(', ')}`);
    verdict.Expect((regions[1] || 0) > 1000 && (regions[2] || 0) > 1000,
                   'the native frame has too little floor or shadow for the comparison to mean anything');
    verdict.Expect(near2 >= within2 * pixels, `colour within 2 levels on only ${Percent(near2, pixels)} % of pixels`);
    verdict.Expect(near6 >= within6 * pixels, `colour within 6 levels on only ${Percent(near6, pixels)} % of pixels`);
    return {
        faults: verdict.faults,
        within2: Percent(near2, pixels),
        within6: Percent(near6, pixels),
        worst,
        stencilEdgeDifferences: edges,
        stencilRegions: regions,
    };
}

// The shadowed frame against its twin drawn without the shadow (whose stencil
// marks the cube with values of 8 and more): under the shadow (stencil 2, no
// cube) every channel half the unshadowed floor, within 1; everywhere else the
// very same colour; and the same stencil in both outside the cube.
function CompareWithUnshadowed(frame, reference)
{
    const verdict = new Verdict();
    const pixels = frame.width * frame.height;
    let shadowed = 0, notHalf = 0, changed = 0, stencilApart = 0;
    const first = [];
    for (let i = 0; i < pixels; ++i) {
        if (reference.stencil[i] >= 8)
            continue;
        if (frame.stencil[i] !== reference.stencil[i])
            ++stencilApart;
        const got = frame.rgba.subarray(i * 4, i * 4 + 3), want = reference.rgba.subarray(i * 4, i * 4 + 3);
        if (frame.stencil[i] === 2) {
            ++shadowed;
            if ([0, 1, 2].some((c) => Math.abs(2 * got[c] - want[c]) > 2)) {
                ++notHalf;
                if (first.length < 5)
                    first.push(`(${i % frame.width}, ${Math.floor(i / frame.width)}) ${Array.from(got)} for ${Array.from(want)}`);
            }
        } else if ([0, 1, 2].some((c) => got[c] !== want[c])) {
            ++changed;
        }
    }
    verdict.Expect(shadowed > 1000, `only ${shadowed} shadowed pixels: too few for the check to mean anything`);
    verdict.Expect(notHalf === 0, `${notHalf} shadowed pixels not half the unshadowed floor, first: ${first.join(', ')}`);
    verdict.Expect(changed === 0, `${changed} pixels outside the shadow differ from the unshadowed frame`);
    verdict.Expect(stencilApart === 0, `${stencilApart} pixels with another stencil value than in the unshadowed frame`);
    return { faults: verdict.faults, shadowed };
}

module.exports = { ReadNativeFrame, FromReport, CompareWithNative, CompareWithUnshadowed };
