// The web build in headless Chromium, measured (a benchmark: it asserts
// nothing). The page is served over HTTP on 127.0.0.1 by this script, as
// scripts/web.sh serves it; each figure is taken from fresh page loads:
//   - time from navigation start to the first frame's SwapBuffers (and to the
//     page's load event), over `loads` loads;
//   - frames per second under requestAnimationFrame, and with the browser's
//     frame rate limit off (--disable-gpu-vsync --disable-frame-rate-limit);
//   - the time our code takes per frame: each animation frame's callback, from
//     the program resuming to its next wait (the loop pass, the GL emulation and
//     WebGL's command recording, not the GPU process's rendering);
//   - the bytes fetched, each file raw and gzipped, and anything fetched that
//     the page does not use.
// Prints the figures as JSON; with --readme FILE it also writes them as a table
// between FILE's results markers, with --native-fps the native demo's frame rate
// measured in the same run beside them.
// usage: node bench.js --site DIR [--loads N] [--seconds S] [--native-fps F] [--readme FILE]
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { Browser } = require('../../tests/web/chromium');

const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const kUsed = ['/index.html', '/umbracast.js', '/umbracast.wasm', '/umbracast.data'];

function Options(argv)
{
    const options = { loads: 7, seconds: 5 };
    for (let i = 0; i < argv.length; i += 2) {
        const name = /^--(site|loads|seconds|native-fps|readme)$/.exec(argv[i]);
        if (!name || argv[i + 1] === undefined)
            throw new Error('usage: node bench.js --site DIR [--loads N] [--seconds S] [--native-fps F] [--readme FILE]');
        const key = name[1].replace('-f', 'F');
        options[key] = /^(site|readme)$/.test(key) ? path.resolve(argv[i + 1]) : Number(argv[i + 1]);
    }
    if (!options.site)
        throw new Error('--site is missing');
    return options;
}

// Serves the folder on 127.0.0.1 (a port the system picks) and records each request.
function Serve(root)
{
    const requests = [];
    const server = http.createServer((request, response) => {
        const pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
        const file = path.resolve(root, '.' + (pathname === '/' ? '/index.html' : pathname));
        let body = null;
        if (file.startsWith(root + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile())
            body = fs.readFileSync(file);
        requests.push({ path: pathname, status: body ? 200 : 404, bytes: body ? body.length : 0 });
        response.writeHead(body ? 200 : 404, {
            'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
            'Cache-Control': 'no-store',
        });
        response.end(body || 'not found');
    });
    return new Promise((resolve) => {
        server.listen(0, '127.0.0.1', () => resolve({ server, requests, origin: `http://127.0.0.1:${server.address().port}` }));
    });
}

// Runs in the page before its scripts: records each animation frame callback's
// duration and each swap's time, in performance.now() milliseconds.
const kRecorder = `(function () {
    var record = window.umbracastBench = { callbacks: [], swaps: [] };
    var raf = window.requestAnimationFrame;
    window.requestAnimationFrame = function (callback) {
        return raf.call(window, function (time) {
            var start = performance.now();
            try {
                callback(time);
            } finally {
                record.callbacks.push(performance.now() - start);
            }
        });
    };
    window.Module = {
        umbracastBeforeSwap: function () { record.swaps.push(performance.now()); },
    };
})();`;

function Median(values)
{
    const sorted = values.slice().sort((a, b) => a - b);
    return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}

function Quantile(values, q)
{
    const sorted = values.slice().sort((a, b) => a - b);
    return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
}

async function LoadPage(browser, url)
{
    const page = await browser.OpenPage(null);
    await page.BeforeEveryDocument(kRecorder);
    await page.Navigate(url);
    return page;
}

// Navigation start to the first swap and to the load event, over fresh loads.
async function StartUp(browser, url, loads)
{
    const firstFrame = [], loaded = [];
    for (let i = 0; i < loads; ++i) {
        const page = await LoadPage(browser, url);
        await page.WaitUntil('the first frame', 'window.Module && Module.umbracastFirstFrame !== undefined', 120);
        firstFrame.push(await page.Evaluate('Module.umbracastFirstFrame'));
        loaded.push(await page.Evaluate('performance.getEntriesByType("navigation")[0].loadEventStart'));
        await page.Close();
    }
    return { firstFrameMs: firstFrame, loadEventMs: loaded };
}

// Frames per second over `seconds` after the first 60 frames, and the callbacks' durations.
async function FrameRate(browser, url, seconds)
{
    const page = await LoadPage(browser, url);
    await page.WaitUntil('60 frames', 'umbracastBench.swaps.length >= 60', 120);
    const from = await page.Evaluate('[umbracastBench.swaps.length, umbracastBench.callbacks.length, performance.now()]');
    await new Promise((r) => setTimeout(r, seconds * 1000)); // the measuring span itself
    const to = await page.Evaluate('[umbracastBench.swaps.length, performance.now()]');
    const callbacks = await page.Evaluate(`umbracastBench.callbacks.slice(${from[1]})`);
    const swaps = await page.Evaluate(`umbracastBench.swaps.slice(${from[0]}, ${to[0]})`);
    await page.Close();
    const gaps = swaps.slice(1).map((t, i) => t - swaps[i]);
    return {
        fps: (to[0] - from[0]) / ((to[1] - from[2]) / 1000),
        longestGapMs: Math.max(...gaps),
        gapsOver25Ms: gaps.filter((g) => g > 25).length,
        codeMsMedian: Median(callbacks),
        codeMs95: Quantile(callbacks, 0.95),
    };
}

function Sizes(site, requests)
{
    const files = {};
    for (const name of kUsed) {
        const file = path.join(site, name.slice(1));
        const bytes = fs.readFileSync(file);
        files[name] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
    }
    return {
        files,
        codeGzipped: files['/umbracast.js'].gzipped + files['/umbracast.wasm'].gzipped,
        fetched: requests.map((r) => `${r.path} ${r.status} ${r.bytes}`),
        unused: requests.filter((r) => !kUsed.includes(r.path) || r.status !== 200).map((r) => r.path),
        fetchedBytes: requests.reduce((sum, r) => sum + r.bytes, 0),
    };
}

function Fixed(value, digits) { return Number.isFinite(value) ? value.toFixed(digits) : '—'; }

// The figures as the README's table, with the machine and the commit.
function Table(result, options)
{
    const s = result.startUp, a = result.animationFrame, u = result.uncapped, z = result.sizes;
    const kb = (bytes) => (bytes / 1024).toFixed(1);
    const met = (ok) => (ok ? 'yes' : 'no');
    const first = Median(s.firstFrameMs), firstMax = Math.max(...s.firstFrameMs);
    const rows = [
        ['Navigation start to the first frame (SwapBuffers), ms', `${Fixed(first, 0)} median, ${Fixed(firstMax, 0)} worst of ${s.firstFrameMs.length}`, '≤ 500', met(firstMax <= 500)],
        ['Navigation start to the page\'s load event, ms', `${Fixed(Median(s.loadEventMs), 0)} median`, '—', '—'],
        ['Frames per second under requestAnimationFrame', `${Fixed(a.fps, 1)}; longest gap between swaps ${Fixed(a.longestGapMs, 1)} ms, ${a.gapsOver25Ms} gaps over 25 ms`, '60 held', met(a.fps >= 59 && a.gapsOver25Ms === 0)],
        ['Our code per animation frame (callback), ms', `${Fixed(a.codeMsMedian, 1)} median, ${Fixed(a.codeMs95, 1)} at 95 %`, '—', '—'],
        ['Frames per second, frame rate limit off', Fixed(u.fps, 0), '—', '—'],
        ['Our code per frame, frame rate limit off, ms', `${Fixed(u.codeMsMedian, 1)} median, ${Fixed(u.codeMs95, 1)} at 95 %`, '—', '—'],
        ['Native demo, frames per second (frame_bench, Mesa llvmpipe under Xvfb)', Fixed(options.nativeFps, 0), '—', '—'],
        ['.js + .wasm gzipped, KB', `${kb(z.codeGzipped)} (${kb(z.files['/umbracast.js'].gzipped)} + ${kb(z.files['/umbracast.wasm'].gzipped)})`, '≤ 80', met(z.codeGzipped <= 80 * 1024)],
        ['Bytes fetched by one visit, KB (raw: served without compression)', `${kb(z.fetchedBytes)}: ${z.fetched.join(', ')}`, '—', '—'],
        ['Fetched and not used by the page', z.unused.length ? z.unused.join(', ') : 'nothing', 'nothing', met(z.unused.length === 0)],
    ];
    return rows.map((r) => `| ${r.join(' | ')} |`);
}

function WriteReadme(file, result, options, machine)
{
    const text = fs.readFileSync(file, 'utf8');
    const begin = '<!-- results:begin -->', end = '<!-- results:end -->';
    const a = text.indexOf(begin), b = text.indexOf(end);
    if (a < 0 || b < a)
        throw new Error(`${file}: no results markers`);
    const table = [
        begin,
        machine,
        '',
        '| Figure | Measured | Target | Met |',
        '|---|---|---|---|',
        ...Table(result, options),
        '',
    ].join('\n');
    fs.writeFileSync(file, text.slice(0, a) + table + text.slice(b));
}

async function Main()
{
    const options = Options(process.argv.slice(2));
    const { server, requests, origin } = await Serve(options.site);
    const url = `${origin}/index.html`;
    const result = {};
    try {
        let browser = await Browser.Launch();
        try {
            result.browser = (await browser.Send('Browser.getVersion')).product;
            // One load alone first, for the bytes of exactly one visit.
            const page = await LoadPage(browser, url);
            await page.WaitUntil('the first frame', 'window.Module && Module.umbracastFirstFrame !== undefined', 120);
            await page.Close();
            result.sizes = Sizes(options.site, requests);
            result.startUp = await StartUp(browser, url, options.loads);
            result.animationFrame = await FrameRate(browser, url, options.seconds);
        } finally {
            await browser.Close();
        }
        browser = await Browser.Launch({ extraFlags: ['--disable-gpu-vsync', '--disable-frame-rate-limit'] });
        try {
            result.uncapped = await FrameRate(browser, url, options.seconds);
        } finally {
            await browser.Close();
        }
    } finally {
        server.close();
    }
    console.log(JSON.stringify(result, null, 2));
    if (options.readme) {
        const cpus = require('os').cpus();
        const when = new Date().toISOString().slice(0, 16).replace('T', ' ');
        WriteReadme(options.readme, result, options,
                    `Last run: ${when} UTC, ${process.env.BENCH_COMMIT || 'working tree'}, ${cpus.length} cores ` +
                        `(${cpus[0].model.trim()}), load average ${require('os').loadavg()[0].toFixed(1)} at the end, ` +
                        `headless ${result.browser} with SwiftShader WebGL; ` +
                        `${options.loads} loads, each frame rate over ${options.seconds} s.`);
    }
}

Main().catch((e) => {
    console.error(`bench.js: ${e.stack || e.message}`);
    process.exitCode = 1;
});
