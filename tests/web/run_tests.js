// The browser tests of the web build, in headless Chromium: the demo's 60th
// frame against the native one and against its own unshadowed twin, the frame
// with a texture missing, a browser without WebGL, the loop ending on a close
// request, every test program built beside the demo, and the technique page
// (technique_page.js). One line per case, then "N passed, M failed"; the exit
// status is 1 when anything failed.
//
// usage: node run_tests.js --site DIR --native DIR --out DIR [--only GROUP,...] [--renderer NAME]
//   --site    the web build's output (index.html, umbracast.js, ...)
//   --native  the native 60th frames, as snapshot's raw buffers: frame.raw, and
//             no-<texture>.raw for each texture left out (drawn without it)
//   --out     where the screenshot and, on failure, the browser's frames go
//   --only    some of the groups: frame, missing, nowebgl, programs, technique (default all)
//   --renderer the browser's WebGL: swiftshader (its own, the default) or
//             llvmpipe (Mesa's, as the native frame is drawn)
'use strict';

const fs = require('fs');
const path = require('path');
const { Browser } = require('./chromium');
const frames = require('./frames');
const { TestTechniquePage } = require('./technique_page');

const kCapture = 60;
// The comparisons' rules, the floors of each renderer included, are those of
// tests/ci/compare_frames.py (frames.js runs it).
const kTextures = ['marble.bmp', 'cubetexture.bmp'];
// Generous bounds for slow machines; each wait ends as soon as its event comes.
const kFrameSeconds = 180;
const kProgramSeconds = 300;

function Options(argv)
{
    const options = {};
    for (let i = 0; i < argv.length; i += 2) {
        if (!/^--(site|native|out|only|renderer)$/.test(argv[i]) || argv[i + 1] === undefined)
            throw new Error('usage: node run_tests.js --site DIR --native DIR --out DIR [--only GROUP,...] ' +
                            `[--renderer swiftshader|llvmpipe] (got ${argv[i]})`);
        const name = argv[i].slice(2);
        if (name === 'only')
            options.only = argv[i + 1].split(',');
        else if (name === 'renderer')
            options.renderer = argv[i + 1];
        else
            options[name] = path.resolve(argv[i + 1]);
    }
    for (const name of ['site', 'native', 'out']) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    options.renderer = options.renderer || 'swiftshader';
    return options;
}

const g_harness = fs.readFileSync(path.join(__dirname, 'harness.js'), 'utf8');
let g_passed = 0, g_failed = 0;
const g_started = Date.now();

function Report(name, faults, figures)
{
    const seconds = ((Date.now() - g_started) / 1000).toFixed(1);
    const extra = (figures ? ` (${figures})` : '') + ` [${seconds} s]`;
    if (faults.length === 0) {
        ++g_passed;
        console.log(`PASS ${name}${extra}`);
    } else {
        ++g_failed;
        console.log(`FAIL ${name}${extra}`);
        for (const fault of faults)
            console.log(`     ${fault}`);
    }
}

// Runs `body(page)` on a fresh tab whose documents get the harness with `wishes`;
// a throw from it fails the case `name`. Exceptions nobody caught in the page
// fail it too.
async function WithPage(browser, options, name, wishes, body)
{
    const page = await browser.OpenPage(options.site);
    try {
        await page.BeforeEveryDocument(`window.umbracastHarness = ${JSON.stringify(wishes)};\n${g_harness}`);
        await body(page);
    } catch (e) {
        Report(name, [e.message]);
    } finally {
        await page.Close().catch(() => {});
    }
    return page;
}

function NoExceptions(page)
{
    return page.exceptions.map((e) => `thrown in the page and not caught: ${e.split('\n')[0]}`);
}

function SaveFrame(options, name, frame)
{
    const rgb = Buffer.alloc(frame.width * frame.height * 3);
    const grey = Buffer.alloc(frame.width * frame.height);
    for (let y = 0; y < frame.height; ++y) {
        for (let x = 0; x < frame.width; ++x) {
            const from = (frame.height - 1 - y) * frame.width + x, to = y * frame.width + x;
            frame.rgba.copy(rgb, to * 3, from * 4, from * 4 + 3);
            grey[to] = frame.stencil[from];
        }
    }
    const header = (magic) => Buffer.from(`${magic}\n${frame.width} ${frame.height}\n255\n`);
    fs.writeFileSync(path.join(options.out, `${name}.ppm`), Buffer.concat([header('P6'), rgb]));
    fs.writeFileSync(path.join(options.out, `${name}.pgm`), Buffer.concat([header('P5'), grey]));
}

// Loads the page with the harness's wishes and returns the captured frame.
async function CaptureFrame(page, query)
{
    const captured = page.WaitForReport('frame', kFrameSeconds);
    await page.Navigate(`index.html${query}`);
    const report = await captured;
    if (report.stencilBits < 8)
        throw new Error(`${report.stencilBits} stencil bits`);
    return frames.FromReport(report);
}

async function TestDemoFrame(browser, options)
{
    const native = path.join(options.native, 'frame.raw');
    let shadowed = null;
    let fetched = [];
    await WithPage(browser, options, 'the 60th frame', { capture: kCapture }, async (page) => {
        shadowed = await CaptureFrame(page, '');
        const result = frames.CompareWithNative(shadowed, native, { renderer: options.renderer });
        if (result.faults.length)
            SaveFrame(options, 'web-frame', shadowed);
        Report(`the 60th frame against the native one`, result.faults.concat(NoExceptions(page)), result.figures);

        await page.Screenshot(path.join(options.out, 'chromium.png'));

        fetched = page.requests.slice();

        // The loop ends on a close request, and the page shows its code.
        const exit = page.WaitForReport('exit', kFrameSeconds);
        await page.Evaluate('Module.umbracastRequestClose()');
        const { code, text } = await exit;
        Report('a close request ends the loop with code 0, shown on the page',
               [...(code === 0 ? [] : [`exit code ${code}`]), ...NoExceptions(page)], text);
    });

    // Nothing fetched that the page does not use, and everything it uses found.
    const names = fetched.map((r) => new URL(r.url).pathname);
    const expected = ['/index.html', '/umbracast.js', '/umbracast.wasm', '/umbracast.data'];
    Report('the page fetches its page, .js, .wasm and .data and nothing else',
           [
               ...fetched.filter((r) => r.status !== 200).map((r) => `${r.url}: ${r.status}`),
               ...names.filter((n) => !expected.includes(n)).map((n) => `fetched ${n}`),
               ...expected.filter((n) => !names.includes(n)).map((n) => `never fetched ${n}`),
           ],
           fetched.map((r) => `${new URL(r.url).pathname} ${r.bytes} B`).join(', '));

    await WithPage(browser, options, 'the 60th frame without its shadow', { capture: kCapture, unshadowed: true },
                   async (page) => {
                       const reference = await CaptureFrame(page, '');
                       const result = frames.CompareWithUnshadowed(shadowed, reference);
                       Report('every shadowed pixel half the lit floor under it, nothing else changed',
                              result.faults.concat(NoExceptions(page)), result.figures);
                   });
}

async function TestMissingTextures(browser, options)
{
    for (const texture of kTextures) {
        const name = `the 60th frame without ${texture}, against the native one`;
        await WithPage(browser, options, name, { capture: kCapture }, async (page) => {
            const native = path.join(options.native, `no-${texture}.raw`);
            const frame = await CaptureFrame(page, `?missing=${texture}`);
            const result = frames.CompareWithNative(frame, native, { renderer: options.renderer, missingTexture: true });
            if (result.faults.length)
                SaveFrame(options, `web-no-${texture}`, frame);
            Report(name, result.faults.concat(NoExceptions(page)), result.figures);
        });
    }
}

// No WebGL: one line that says so, the loop's failure code, no frame, nothing thrown.
async function TestNoWebgl(browser, options)
{
    const name = 'without WebGL: one line saying so instead of a blank canvas, exit code 1, nothing thrown';
    await WithPage(browser, options, name, { reportSwaps: 1 }, async (page) => {
        // The end, or a frame drawn after all, whichever comes first.
        const ended = page.WaitFor('the program\'s end', (method, params) => {
            if (method !== 'Runtime.bindingCalled' || params.name !== 'umbracastReport')
                return undefined;
            const report = JSON.parse(params.payload);
            return report.kind === 'exit' || report.kind === 'swap' ? report : undefined;
        }, kFrameSeconds);
        await page.Navigate('index.html?nowebgl');
        const report = await ended;
        const code = report.kind === 'exit' ? report.code : 'none: a frame was drawn';
        const lines = await page.Evaluate('document.getElementById("lines").textContent');
        const shown = lines.split('\n').filter((l) => l.trim());
        const swapped = page.reports.some((r) => r.kind === 'swap');
        const blankCanvas = !(await page.Evaluate('document.getElementById("canvas").hidden'));
        Report(name, [
            ...(code === 1 ? [] : [`exit code ${code}`]),
            ...(shown.length === 1 ? [] : [`${shown.length} lines shown: ${JSON.stringify(lines)}`]),
            ...(/WebGL/.test(lines) ? [] : [`the line does not name WebGL: ${JSON.stringify(lines)}`]),
            ...(swapped ? ['a frame was swapped'] : []),
            ...(blankCanvas ? ['the blank canvas is still shown'] : []),
            ...NoExceptions(page),
        ], JSON.stringify(shown[0] || ''));
    });
}

// The C++ test programs built beside the demo: each prints a line per case and
// "N passed, M failed", and reports exit code 0 on success.
async function TestPrograms(browser, options)
{
    const programs = fs.readdirSync(options.site)
                         .filter((f) => f.endsWith('.wasm') && f !== 'umbracast.wasm')
                         .map((f) => f.slice(0, -'.wasm'.length))
                         .filter((name) => fs.existsSync(path.join(options.site, `${name}.js`)))
                         .sort();
    Report('test programs found beside the demo', programs.length ? [] : ['none'], programs.join(', '));
    for (const program of programs) {
        const name = `test program ${program}`;
        await WithPage(browser, options, name, {}, async (page) => {
            const ended = Promise.all([
                page.WaitForConsole(/^\d+ passed, \d+ failed$/, kProgramSeconds),
                page.WaitForReport('exit', kProgramSeconds),
            ]);
            await page.Navigate(`index.html?program=${program}`);
            const [line, { code }] = await ended;
            const failed = Number(/, (\d+) failed/.exec(line)[1]);
            const failures = page.console.filter((c) => /^FAIL\b/.test(c.text)).map((c) => c.text);
            // The layer's lines carry the running program's name, never the demo's.
            const demoNamed = page.console.filter((c) => /^umbracast: /.test(c.text)).map((c) => c.text);
            const ownNamed = page.console.some((c) => c.text.startsWith(`${program}: SetPixelFormat: `));
            Report(name, [
                ...(failed === 0 ? [] : failures.length ? failures : [line]),
                ...(code === 0 ? [] : [`exit code ${code}`]),
                ...demoNamed.map((text) => `a line under the demo's name: ${text}`),
                ...(program !== 'nowebgl_test' || ownNamed ? [] : ['no "nowebgl_test: SetPixelFormat: " line']),
                ...NoExceptions(page),
            ], line);
        });
    }
}

// The renderer behind the browser's WebGL, as WEBGL_debug_renderer_info names it.
async function RendererName(browser, options)
{
    const page = await browser.OpenPage(options.site);
    try {
        return await page.Evaluate(`(() => {
            const gl = document.createElement('canvas').getContext('webgl');
            if (!gl)
                return 'no WebGL';
            const info = gl.getExtension('WEBGL_debug_renderer_info');
            return String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
        })()`);
    } finally {
        await page.Close().catch(() => {});
    }
}

async function Main()
{
    const options = Options(process.argv.slice(2));
    fs.mkdirSync(options.out, { recursive: true });
    const renderer = options.renderer;
    const browser = await Browser.Launch({ extraFlags: ['--window-size=800,800'], renderer });
    try {
        // Chromium falls back to SwiftShader without a word when it cannot use
        // Mesa: the figures would then be SwiftShader's under the wrong aim.
        const name = await RendererName(browser, options);
        const wanted = renderer === 'llvmpipe' ? /llvmpipe/i : /swiftshader/i;
        Report(`the browser's WebGL is ${renderer}`, wanted.test(name) ? [] : [`it is ${name}`], name);
        const groups = { frame: TestDemoFrame, missing: TestMissingTextures, nowebgl: TestNoWebgl, programs: TestPrograms,
                         technique: (b, o) => TestTechniquePage(b, o, Report) };
        const chosen = options.only || Object.keys(groups);
        for (const group of chosen) {
            if (!groups[group])
                throw new Error(`no test group ${group}`);
            await groups[group](browser, options);
        }
    } finally {
        await browser.Close();
    }
    console.log(`${g_passed} passed, ${g_failed} failed`);
    process.exitCode = g_failed === 0 && g_passed > 0 ? 0 : 1;
}

Main().catch((e) => {
    console.log(`FAIL the browser tests could not run: ${e.stack || e.message}`);
    console.log(`${g_passed} passed, ${g_failed + 1} failed`);
    process.exitCode = 1;
});
