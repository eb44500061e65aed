// The browser tests of the web build, in one browser engine: the demo's 60th
// frame against the native one, against its own unshadowed twin and against
// the page's screenshot, the frame with a texture missing, a browser without
// WebGL, an unknown program, the loop ending on a close request, every test
// program built beside the demo, the technique page (technique_page.js) and,
// in Chromium, the input test with its driver (input_driver.js) and the
// explorer's page (explorer_page.js), whose input goes through the DevTools
// protocol; in every page, nothing on the console but what
// console-allowed.txt lets through. One line per case, then "N passed, M
// failed"; the exit status is 1 when anything failed.
//
// usage: node run_tests.js --site DIR --native DIR --out DIR [--engine NAME] [--only GROUP,...] [--renderer NAME]
//   --site    the web build's output (index.html, umbracast.js, ...)
//   --native  the native 60th frames, as snapshot's raw buffers: frame.raw, and
//             no-<texture>.raw for each texture left out (drawn without it)
//   --out     where the screenshot and, on failure, the browser's frames go
//   --engine  chromium (the default), firefox or webkit (browser.js: the drivers)
//   --only    some of the groups: frame, missing, nowebgl, noprogram, programs,
//             technique, and in Chromium input and explorer (default all the
//             engine has)
//   --renderer Chromium's WebGL: swiftshader (its own, the default) or
//             llvmpipe (Mesa's, as the native frame is drawn); Firefox and
//             WebKit have Mesa's under X, which must be llvmpipe
'use strict';

const fs = require('fs');
const path = require('path');
const { Driver, DecodePng } = require('./browser');
const frames = require('./frames');
const { TestTechniquePage } = require('./technique_page');
const input = require('./input_driver');
const { TestExplorerPage } = require('./explorer_page');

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
        if (!/^--(site|native|out|only|renderer|engine)$/.test(argv[i]) || argv[i + 1] === undefined)
            throw new Error('usage: node run_tests.js --site DIR --native DIR --out DIR [--engine chromium|firefox|webkit] ' +
                            `[--only GROUP,...] [--renderer swiftshader|llvmpipe] (got ${argv[i]})`);
        const name = argv[i].slice(2);
        if (name === 'only')
            options.only = argv[i + 1].split(',');
        else if (name === 'renderer' || name === 'engine')
            options[name] = argv[i + 1];
        else
            options[name] = path.resolve(argv[i + 1]);
    }
    for (const name of ['site', 'native', 'out']) {
        if (!options[name])
            throw new Error(`--${name} is missing`);
    }
    options.engine = options.engine || 'chromium';
    // Chromium has a WebGL of its own; the others draw with the display's GL.
    options.renderer = options.renderer || (options.engine === 'chromium' ? 'swiftshader' : 'llvmpipe');
    return options;
}

const g_harness = fs.readFileSync(path.join(__dirname, 'harness.js'), 'utf8');
let g_engine = 'chromium';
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

// The console lines a page may show as warnings or errors (console-allowed.txt):
// "ENGINES | PATTERN | REASON" a line, ENGINES "*" or a comma-separated list.
const g_allowed = fs.readFileSync(path.join(__dirname, 'console-allowed.txt'), 'utf8')
                      .split('\n')
                      .filter((line) => line.trim() && !line.startsWith('#'))
                      .map((line) => {
                          const [engines, pattern, reason] = line.split(' | ').map((f) => f && f.trim());
                          if (!engines || !pattern || !reason)
                              throw new Error(`console-allowed.txt: not "ENGINES | PATTERN | REASON": ${line}`);
                          return { engines: engines.split(','), pattern: new RegExp(pattern), reason };
                      });

function Allowed(line)
{
    return g_allowed.some((a) => (a.engines.includes('*') || a.engines.includes(g_engine)) && a.pattern.test(line.text));
}

// Runs `body(page)` on a fresh tab whose documents get the harness with `wishes`;
// a throw from it fails the case `name`. Exceptions nobody caught in the page
// fail it too, and so do warnings and errors on its console that came after
// the case's last look (PageFaults).
async function WithPage(browser, options, name, wishes, body)
{
    const page = await browser.OpenPage(options.site);
    try {
        await page.BeforeEveryDocument(`window.umbracastHarness = ${JSON.stringify(wishes)};\n${g_harness}`);
        await body(page);
        const late = PageFaults(page);
        if (late.length)
            Report(`${name}: nothing more on the console`, late);
    } catch (e) {
        Report(name, [e.message, ...PageFaults(page)]);
    } finally {
        await page.Close().catch(() => {});
    }
    return page;
}

// Exceptions nobody caught in the page, and the console's warnings and errors
// not allowed, each told once.
function PageFaults(page)
{
    const seen = page.faultsTold || { exceptions: 0, console: 0 };
    page.faultsTold = { exceptions: page.exceptions.length, console: page.console.length };
    return [
        ...page.exceptions.slice(seen.exceptions).map((e) => `thrown in the page and not caught: ${e.split('\n')[0]}`),
        ...page.console.slice(seen.console)
            .filter((c) => /^(warn|warning|error|assert)$/.test(c.type) && !Allowed(c))
            .map((c) => `on the console (${c.type}): ${c.text.split('\n')[0]}`),
    ];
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

// The frame as the page shows it (the screenshot, cut to the canvas) against
// the frame read from WebGL, where the frame before it is the same (`still`,
// see harness.js): the black background (stencil 0 in the frame) and the
// floor (stencil 1 and 2), each within 2 levels on 99.9 % of those pixels.
// A canvas given an alpha channel shows the page through its background and
// floor; a canvas of another size puts the frame elsewhere.
function CompareWithScreenshot(frame, still, shot, canvas)
{
    const faults = [];
    if (canvas.ratio !== 1 || canvas.width !== frame.width || canvas.height !== frame.height)
        faults.push(`the canvas is shown ${canvas.width} x ${canvas.height} at ${canvas.ratio} pixels a CSS pixel, ` +
                    `the frame is ${frame.width} x ${frame.height}`);
    const left = Math.round(canvas.left), top = Math.round(canvas.top);
    if (left < 0 || top < 0 || left + frame.width > shot.width || top + frame.height > shot.height)
        faults.push(`the canvas at (${left}, ${top}) is not inside the ${shot.width} x ${shot.height} screenshot`);
    if (faults.length)
        return { faults, figures: '' };
    const regions = { background: { pixels: 0, near: 0, first: null }, floor: { pixels: 0, near: 0, first: null } };
    for (let y = 0; y < frame.height; ++y) {
        for (let x = 0; x < frame.width; ++x) {
            const i = y * frame.width + x;
            const region = frame.stencil[i] === 0 ? regions.background : frame.stencil[i] <= 2 ? regions.floor : null;
            if (!region || !still[i])
                continue;
            const j = (top + frame.height - 1 - y) * shot.width + left + x;
            let d = 0;
            for (let c = 0; c < 3; ++c)
                d = Math.max(d, Math.abs(shot.rgba[j * 4 + c] - frame.rgba[i * 4 + c]));
            ++region.pixels;
            if (d <= 2)
                ++region.near;
            else if (!region.first)
                region.first = `(${x}, ${y}) shown ${Array.from(shot.rgba.subarray(j * 4, j * 4 + 3))} for ` +
                               `${Array.from(frame.rgba.subarray(i * 4, i * 4 + 3))}`;
        }
    }
    const figures = [];
    for (const [name, r] of Object.entries(regions)) {
        const share = r.pixels ? (100 * r.near / r.pixels).toFixed(3) : '0';
        figures.push(`${name} within 2 levels on ${share} % of ${r.pixels} unmoving pixels`);
        if (r.pixels < 10000 || r.near < 0.999 * r.pixels)
            faults.push(`${name}: ${r.near} of ${r.pixels} pixels shown within 2 levels of the frame, first apart: ${r.first}`);
    }
    return { faults, figures: figures.join(', ') };
}

async function TestDemoFrame(browser, options)
{
    const native = path.join(options.native, 'frame.raw');
    let shadowed = null;
    let fetched = [];
    await WithPage(browser, options, 'the 60th frame', { capture: kCapture, hold: true }, async (page) => {
        const captured = page.WaitForReport('frame', kFrameSeconds);
        shadowed = await CaptureFrame(page, '');
        const still = Buffer.from((await captured).still, 'base64');
        const result = frames.CompareWithNative(shadowed, native, { renderer: options.renderer });
        if (result.faults.length)
            SaveFrame(options, 'web-frame', shadowed);
        Report(`the 60th frame against the native one`, result.faults.concat(PageFaults(page)), result.figures);

        // The harness holds the program after the captured frame: the page
        // shows that frame until released. The canvas has the keyboard focus,
        // whose ring some engines draw over its edge: the frame is looked at
        // without it.
        await page.Evaluate('document.activeElement && document.activeElement.blur()');
        await page.Evaluate('umbracastHarnessShown()');
        const png = await page.Screenshot();
        fs.writeFileSync(path.join(options.out, `${g_engine}.png`), png);
        const canvas = await page.Evaluate(`(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return { left: r.left, top: r.top, width: r.width, height: r.height, ratio: devicePixelRatio };
        })()`);
        const shown = CompareWithScreenshot(shadowed, still, DecodePng(png), canvas);
        Report('the page shows the frame the program drew: background and floor as read',
               shown.faults.concat(PageFaults(page)), shown.figures);
        await page.Evaluate('umbracastHarnessRelease()');

        fetched = page.requests.slice();

        // The loop ends on a close request, and the page shows its code.
        const exit = page.WaitForReport('exit', kFrameSeconds);
        await page.Evaluate('Module.umbracastRequestClose()');
        const { code, text } = await exit;
        Report('a close request ends the loop with code 0, shown on the page',
               [...(code === 0 ? [] : [`exit code ${code}`]), ...PageFaults(page)], text);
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
                              result.faults.concat(PageFaults(page)), result.figures);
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
            Report(name, result.faults.concat(PageFaults(page)), result.figures);
        });
    }
}

// No WebGL: one line that says so, the loop's failure code, no frame, nothing thrown.
async function TestNoWebgl(browser, options)
{
    const name = 'without WebGL: one line saying so instead of a blank canvas, exit code 1, nothing thrown';
    await WithPage(browser, options, name, { reportSwaps: 1 }, async (page) => {
        // The end, or a frame drawn after all, whichever comes first.
        const ended = page.WaitForReport(['exit', 'swap'], kFrameSeconds);
        await page.Navigate('index.html?nowebgl');
        const report = await ended;
        const { faults, line } = await FailedStart(page, report, /WebGL/);
        Report(name, [...faults, ...PageFaults(page)], JSON.stringify(line));
    });
}

// What a page that could not start its program shows: one line (matching
// `pattern`), the failure's exit code 1, no frame, no blank canvas and no live
// button. `report` is the first exit or swap report.
async function FailedStart(page, report, pattern)
{
    const code = report.kind === 'exit' ? report.code : 'none: a frame was drawn';
    const shown = await page.Evaluate(`({
        lines: document.getElementById('lines').textContent,
        canvasHidden: document.getElementById('canvas').hidden,
        buttonDisabled: document.getElementById('close').disabled,
    })`);
    const lines = shown.lines.split('\n').filter((l) => l.trim());
    const swapped = page.reports.some((r) => r.kind === 'swap');
    return {
        faults: [
            ...(code === 1 ? [] : [`exit code ${code}`]),
            ...(lines.length === 1 ? [] : [`${lines.length} lines shown: ${JSON.stringify(shown.lines)}`]),
            ...(pattern.test(shown.lines) ? [] : [`the line does not match ${pattern}: ${JSON.stringify(shown.lines)}`]),
            ...(swapped ? ['a frame was swapped'] : []),
            ...(shown.canvasHidden ? [] : ['the blank canvas is still shown']),
            ...(shown.buttonDisabled ? [] : ['the button to end the demo is still live']),
        ],
        line: lines[0] || '',
    };
}

// A program the page does not have: a name it refuses, and a name of no file.
async function TestNoProgram(browser, options)
{
    const cases = [
        { query: 'program=../x', line: /^No such program: \.\.\/x$/ },
        { query: 'program=nosuch', line: /^Could not load nosuch\.js\.$/ },
    ];
    for (const c of cases) {
        const name = `?${c.query}: its line instead of a blank canvas, exit code 1, the button off`;
        await WithPage(browser, options, name, { reportSwaps: 1 }, async (page) => {
            // Nothing to load: the page ends at once.
            const ended = page.WaitForReport(['exit', 'swap'], 30);
            await page.Navigate(`index.html?${c.query}`);
            const { faults, line } = await FailedStart(page, await ended, c.line);
            // Loading a file that is not there is the one request that fails.
            const missing = page.requests.filter((r) => r.status !== 200 && !/\/nosuch\.js$/.test(r.url));
            Report(name, [...faults, ...missing.map((r) => `${r.url}: ${r.status}`), ...PageFaults(page)], JSON.stringify(line));
        });
    }
}

// The C++ test programs built beside the demo: each prints a line per case and
// "N passed, M failed", and reports exit code 0 on success.
async function TestPrograms(browser, options)
{
    const programs = fs.readdirSync(options.site)
                         // The demo and the explorer are programs of their own, not tests.
                         .filter((f) => f.endsWith('.wasm') && f !== 'umbracast.wasm' && f !== 'explorer.wasm')
                         .map((f) => f.slice(0, -'.wasm'.length))
                         .filter((name) => fs.existsSync(path.join(options.site, `${name}.js`)))
                         .filter((name) => !input.kPrograms.includes(name))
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
                ...PageFaults(page),
            ], line);
        });
    }
}

async function Main()
{
    const options = Options(process.argv.slice(2));
    fs.mkdirSync(options.out, { recursive: true });
    g_engine = options.engine;
    const renderer = options.renderer;
    if (g_engine !== 'chromium' && renderer !== 'llvmpipe')
        throw new Error(`${g_engine} draws with the display's GL, llvmpipe here: no --renderer ${renderer}`);
    const launched = Date.now();
    const browser = await Driver(g_engine).Launch({ extraFlags: g_engine === 'chromium' ? ['--window-size=800,800'] : [], renderer });
    try {
        // A browser may fall back to another WebGL without a word (Chromium
        // to SwiftShader when it cannot use Mesa; any engine to a GPU where
        // there is one): the figures would then be another renderer's.
        const name = await browser.Renderer();
        const wanted = renderer === 'llvmpipe' ? /llvmpipe/i : /swiftshader/i;
        Report(`${g_engine}'s WebGL is ${renderer}`, wanted.test(name) ? [] : [`it is ${name}`],
               `${name}; started in ${((Date.now() - launched) / 1000).toFixed(1)} s`);
        const groups = { frame: TestDemoFrame, missing: TestMissingTextures, nowebgl: TestNoWebgl, noprogram: TestNoProgram,
                         programs: TestPrograms,
                         technique: (b, o) => TestTechniquePage(b, o, Report, PageFaults) };
        // Their input is the DevTools protocol's, which Chromium alone speaks.
        if (g_engine === 'chromium') {
            groups.input = (b, o) => input.TestInput(b, o, { Report, WithPage, NoExceptions: PageFaults, seconds: kProgramSeconds });
            groups.explorer = (b, o) => TestExplorerPage(b, o, { Report, WithPage, CaptureFrame, NoExceptions: PageFaults });
        }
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
