// Frames as the browser tests see them: width, height, RGBA (4 bytes a pixel)
// and stencil (1 byte), rows from the bottom as GL reads them; and their
// comparisons, which tests/ci/compare_frames.py makes under the rules of the
// browser step, as it does for every CI step that compares frames.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const kTool = path.join(__dirname, '..', 'ci', 'compare_frames.py');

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

// Writes the frame as `snapshot OUT.png BUFFERS` writes BUFFERS, the form the
// comparison reads: RGB bytes, then the stencil bytes.
function WriteFrame(frame, file)
{
    const pixels = frame.width * frame.height;
    const rgb = Buffer.alloc(pixels * 3);
    for (let i = 0; i < pixels; ++i)
        frame.rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
    fs.writeFileSync(file, Buffer.concat([rgb, frame.stencil.subarray(0, pixels)]));
}

// Runs the comparison on the files, after writing the frames given as objects.
// Returns { faults: [line...], figures: line }.
function Compare(words, reference, frame)
{
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'umbracast-frames-'));
    try {
        const files = [reference, frame].map((f, i) => {
            if (typeof f === 'string')
                return f;
            const file = path.join(folder, `${['reference', 'frame'][i]}.buffers`);
            WriteFrame(f, file);
            return file;
        });
        const run = spawnSync('python3', [kTool, ...words, ...files], { encoding: 'utf8' });
        const figures = (run.stdout || '').trim();
        if (run.status !== 0 && run.status !== 1)
            return { faults: [`the frame comparison did not run: ${(run.error || run.stderr || '').toString().trim()}`], figures };
        const prefix = `compare_frames: ${words[0]}: `;
        const faults = (run.stderr || '').split('\n').filter((l) => l).map((l) => l.startsWith(prefix) ? l.slice(prefix.length) : l);
        if (run.status === 1 && faults.length === 0)
            faults.push('the frame comparison failed without saying why');
        return { faults, figures };
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// The browser frame against the native one (a file as snapshot writes it),
// held to the floors of the browser's renderer; `missingTexture` for a frame
// drawn with a texture left out.
function CompareWithNative(web, nativeFile, { renderer, missingTexture = false })
{
    return Compare(['browser', '--renderer', renderer, ...(missingTexture ? ['--missing-texture'] : [])],
                   nativeFile, web);
}

// The shadowed frame against its twin drawn without the shadow.
function CompareWithUnshadowed(frame, reference)
{
    return Compare(['shadow'], reference, frame);
}

module.exports = { FromReport, CompareWithNative, CompareWithUnshadowed };
