// What the browser tests need of a browser, whichever engine it is: one driver
// a engine (chromium.js, firefox.js, webkit.js) gives a Browser with
//   Launch(options)          (static) starts it; options.renderer picks a WebGL where the engine has a choice
//   Renderer()               the renderer behind its WebGL, as the engine names it (and the real one where it hides it)
//   OpenPage(root)           a new page serving the files of the folder `root`
//   Close()
// and pages derived from Page below, with
//   BeforeEveryDocument(source)  script run in every document before its own scripts; it may call
//                                window.umbracastReport(JSON), which arrives as a report
//   Navigate(where)          loads a path below the served folder and waits for the page's load
//   Evaluate(expression)     its value (JSON-like, promises awaited); a throw rejects
//   Screenshot({ fullPage }) the page as shown (all of it with fullPage), PNG bytes
//   Close()
// Each driver feeds the page's events into Page.Note: console lines, reports,
// exceptions nobody caught, loads; the files are served by Serve below.
'use strict';

const fs = require('fs');
const path = require('path');

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.md': 'text/plain; charset=utf-8',
    '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8',
};

// The answer to a request for `pathname` (as in the URL, still encoded) from
// the folder `root`: anything outside it, or not there, is a 404.
function Serve(root, pathname)
{
    let body = null;
    try {
        const file = path.resolve(root, '.' + decodeURIComponent(pathname));
        if (file.startsWith(root + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile())
            body = fs.readFileSync(file);
    } catch (e) {
        // A malformed escape: not a file of ours.
    }
    const type = (body && kTypes[path.extname(pathname)]) || 'application/octet-stream';
    return { status: body ? 200 : 404, type, body: body || Buffer.from('not found') };
}

// Wraps an expression so that its value travels as JSON text in every engine.
function AsJson(expression)
{
    return `Promise.resolve((${expression})).then((v) => JSON.stringify({ v }))`;
}

function FromJson(text)
{
    return JSON.parse(text).v;
}

class Page {
    constructor(root)
    {
        this.m_root = root && path.resolve(root);
        this.console = [];    // { type, text }: type 'log', 'info', 'warning', 'error', ...
        this.exceptions = []; // texts of exceptions nobody caught
        this.requests = [];   // { url, status, bytes }
        this.reports = [];    // what the page sent through umbracastReport, but frames
        this.m_waiters = [];
    }

    // The file a request asks for, recorded.
    Answer(url)
    {
        const answer = Serve(this.m_root, new URL(url).pathname);
        this.requests.push({ url, status: answer.status, bytes: answer.status === 200 ? answer.body.length : 0 });
        return answer;
    }

    // event: { kind: 'console', type, text } | { kind: 'report', report } |
    //        { kind: 'exception', text } | { kind: 'load' }
    Note(event)
    {
        if (event.kind === 'console') {
            this.console.push({ type: event.type, text: event.text });
        } else if (event.kind === 'report') {
            if (event.report.kind !== 'frame')
                this.reports.push(event.report);
        } else if (event.kind === 'exception') {
            // What the page was waited for will not come after this.
            this.exceptions.push(event.text);
            for (const waiter of this.m_waiters.splice(0))
                waiter.reject(new Error(`thrown in the page and not caught: ${event.text.split('\n')[0]}`));
            return;
        }
        for (const waiter of this.m_waiters.slice()) {
            const result = waiter.test(event);
            if (result !== undefined) {
                this.m_waiters = this.m_waiters.filter((w) => w !== waiter);
                waiter.resolve(result);
            }
        }
    }

    // Resolves with the first non-undefined test(event) of a later event;
    // rejects when the page throws without catching, or after `seconds` (a
    // generous bound, never a pace).
    WaitFor(what, test, seconds = 60)
    {
        return new Promise((resolve, reject) => {
            const waiter = {
                test,
                resolve: (value) => { clearTimeout(timer); resolve(value); },
                reject: (error) => { clearTimeout(timer); reject(error); },
            };
            const timer = setTimeout(() => {
                this.m_waiters = this.m_waiters.filter((w) => w !== waiter);
                reject(new Error(`no ${what} within ${seconds} s`));
            }, seconds * 1000);
            this.m_waiters.push(waiter);
        });
    }

    // The next report the page sends of one of the given kinds (a name or a list).
    WaitForReport(kinds, seconds)
    {
        const wanted = [].concat(kinds);
        return this.WaitFor(`report "${wanted.join('" or "')}"`, (event) => {
            return event.kind === 'report' && wanted.includes(event.report.kind) ? event.report : undefined;
        }, seconds);
    }

    WaitForConsole(pattern, seconds)
    {
        const seen = this.console.find((c) => pattern.test(c.text));
        if (seen)
            return Promise.resolve(seen.text);
        return this.WaitFor(`console line ${pattern}`, (event) => {
            return event.kind === 'console' && pattern.test(event.text) ? event.text : undefined;
        }, seconds);
    }

    // Waits until the expression is true in the page, checking every 100 ms.
    async WaitUntil(what, expression, seconds = 60)
    {
        const deadline = Date.now() + seconds * 1000;
        for (;;) {
            if (await this.Evaluate(expression))
                return;
            if (Date.now() > deadline)
                throw new Error(`${what}: not so within ${seconds} s`);
            await new Promise((r) => setTimeout(r, 100));
        }
    }

    WaitForLoad(seconds)
    {
        return this.WaitFor('page load', (event) => (event.kind === 'load' ? true : undefined), seconds);
    }
}

// A PNG as the browsers write their screenshots (8 bits a channel, grey, RGB
// or RGBA, not interlaced), as RGBA rows from the top.
function DecodePng(png)
{
    const zlib = require('zlib');
    if (png.readUInt32BE(0) !== 0x89504e47)
        throw new Error('not a PNG');
    let offset = 8, width = 0, height = 0, channels = 0;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString('latin1', offset + 4, offset + 8);
        const chunk = png.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            width = chunk.readUInt32BE(0);
            height = chunk.readUInt32BE(4);
            const depth = chunk[8], colour = chunk[9], interlace = chunk[12];
            channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colour];
            if (depth !== 8 || !channels || interlace !== 0)
                throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}: not read here`);
        } else if (type === 'IDAT') {
            data.push(chunk);
        }
        offset += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? rows[y * stride + i - channels] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
            const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
            let predicted = 0;
            if (filter === 1)
                predicted = a;
            else if (filter === 2)
                predicted = b;
            else if (filter === 3)
                predicted = (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            rows[y * stride + i] = (line[i] + predicted) & 0xff;
        }
    }
    const rgba = Buffer.alloc(width * height * 4);
    for (let i = 0; i < width * height; ++i) {
        const p = rows.subarray(i * channels, (i + 1) * channels);
        const grey = channels <= 2;
        rgba[i * 4] = p[0];
        rgba[i * 4 + 1] = grey ? p[0] : p[1];
        rgba[i * 4 + 2] = grey ? p[0] : p[2];
        rgba[i * 4 + 3] = channels === 4 ? p[3] : channels === 2 ? p[1] : 255;
    }
    return { width, height, rgba };
}

// The renderer behind the browser's WebGL, as WEBGL_debug_renderer_info names it.
const kWebglRenderer = `(() => {
    const gl = document.createElement('canvas').getContext('webgl');
    if (!gl)
        return 'no WebGL';
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
})()`;

// The renderer a browser's WebGL names, asked on a page of its own.
async function WebglRenderer(browser)
{
    const page = await browser.OpenPage(null);
    try {
        return await page.Evaluate(kWebglRenderer);
    } finally {
        await page.Close().catch(() => {});
    }
}

// The calls a driver has sent and not yet had answered, by id.
class Calls {
    constructor() { this.m_pending = new Map(); }

    // The answer's promise for call `id`, named `name` in a failure.
    Expect(id, name)
    {
        return new Promise((resolve, reject) => this.m_pending.set(id, { resolve, reject, name }));
    }

    // Settles call `id` with its result, or rejects it when `error` is a text.
    Answer(id, error, result)
    {
        const waiting = this.m_pending.get(id);
        if (!waiting)
            return;
        this.m_pending.delete(id);
        if (error !== undefined)
            waiting.reject(new Error(`${waiting.name}: ${error}`));
        else
            waiting.resolve(result);
    }

    FailAll(why)
    {
        for (const { reject } of this.m_pending.values())
            reject(why);
        this.m_pending.clear();
    }
}

// Ends a browser's process: asked with `ask()` (a promise), then, when it
// has not gone within 10 s, killed.
async function EndProcess(child, exited, ask)
{
    try {
        await Promise.race([ask(), exited]);
    } catch (e) {
        // Already gone: nothing left to ask.
    }
    let timer;
    const ended = await Promise.race([exited, new Promise((r) => { timer = setTimeout(() => r(null), 10000); })]);
    clearTimeout(timer);
    if (!ended)
        child.kill('SIGKILL');
    await exited;
}

// The driver of an engine by its name.
function Driver(engine)
{
    const drivers = { chromium: './chromium', firefox: './firefox', webkit: './webkit' };
    if (!drivers[engine])
        throw new Error(`no driver for ${engine} (${Object.keys(drivers).join(', ')})`);
    return require(drivers[engine]).Browser;
}

module.exports = { Page, Serve, AsJson, FromJson, DecodePng, Driver, WebglRenderer, Calls, EndProcess, kWebglRenderer };
