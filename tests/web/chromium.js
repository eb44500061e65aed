// A headless Chromium driven over the DevTools protocol on a pipe (file
// descriptors 3 and 4, messages ended by a NUL byte): no network port, no
// package. Pages are served from a folder by the browser itself answering its
// own requests (the Fetch domain), so nothing listens on any address either;
// every request is recorded with its size.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Two software WebGLs that give 8 stencil bits headless: the browser's own
// (SwiftShader), and Mesa's llvmpipe through EGL, which needs no display but is
// on Chromium's block list. Without a usable EGL Chromium quietly falls back to
// SwiftShader, so a caller checks the renderer it got.
const kWebglFlags = {
    swiftshader: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    llvmpipe: ['--use-angle=gl-egl', '--ignore-gpu-blocklist'],
};
const kQuietFlags = [
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-extensions', '--disable-default-apps', '--metrics-recording-only', '--mute-audio',
    '--disable-features=Translate,MediaRouter,OptimizationHints'
];

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.md': 'text/plain; charset=utf-8',
    '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8',
};

// The origin pages are served under; its requests never reach a network.
const kOrigin = 'http://umbracast.localhost';

class Browser {
    // options.extraFlags: more command line flags; options.binary: the browser;
    // options.renderer: 'swiftshader' (the default) or 'llvmpipe'.
    static async Launch(options = {}) {
        const webgl = kWebglFlags[options.renderer || 'swiftshader'];
        if (!webgl)
            throw new Error(`no WebGL renderer ${options.renderer} (swiftshader, llvmpipe)`);
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'umbracast-chromium-'));
        const args = [
            '--headless=new', '--no-sandbox', ...webgl, ...kQuietFlags, `--user-data-dir=${profile}`,
            '--remote-debugging-pipe', ...(options.extraFlags || []), 'about:blank'
        ];
        const child = spawn(options.binary || 'chromium', args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
        const browser = new Browser(child, profile);
        await browser.Send('Target.setDiscoverTargets', { discover: false });
        return browser;
    }

    constructor(child, profile)
    {
        this.m_child = child;
        this.m_profile = profile;
        this.m_nextId = 1;
        this.m_pending = new Map();
        this.m_listeners = [];
        this.m_stderr = '';
        this.m_exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
        child.stderr.on('data', (chunk) => {
            // Only the tail is kept, for a failure's report.
            this.m_stderr = (this.m_stderr + chunk.toString()).slice(-4000);
        });
        let buffered = Buffer.alloc(0);
        child.stdio[4].on('data', (chunk) => {
            buffered = Buffer.concat([buffered, chunk]);
            let end;
            while ((end = buffered.indexOf(0)) >= 0) {
                const message = JSON.parse(buffered.subarray(0, end).toString('utf8'));
                buffered = buffered.subarray(end + 1);
                this.Dispatch(message);
            }
        });
        this.m_exited.then(({ code, signal }) => {
            const why = new Error(`chromium ended (code ${code}, signal ${signal}): ${this.m_stderr}`);
            for (const { reject } of this.m_pending.values())
                reject(why);
            this.m_pending.clear();
        });
    }

    Dispatch(message)
    {
        if (message.id !== undefined) {
            const waiting = this.m_pending.get(message.id);
            if (!waiting)
                return;
            this.m_pending.delete(message.id);
            if (message.error)
                waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
            else
                waiting.resolve(message.result);
            return;
        }
        for (const listener of this.m_listeners.slice())
            listener(message);
    }

    Send(method, params = {}, sessionId = undefined)
    {
        const id = this.m_nextId++;
        const message = { id, method, params };
        if (sessionId)
            message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.m_pending.set(id, { resolve, reject, method });
            this.m_child.stdio[3].write(JSON.stringify(message) + '\0');
        });
    }

    // listener(message) gets every event; returns the function that removes it.
    Listen(listener)
    {
        this.m_listeners.push(listener);
        return () => { this.m_listeners = this.m_listeners.filter((l) => l !== listener); };
    }

    // A new tab serving the files of `root` (null: fetching from the network as
    // a browser does), with the page's events collected.
    async OpenPage(root)
    {
        const { targetId } = await this.Send('Target.createTarget', { url: 'about:blank' });
        const { sessionId } = await this.Send('Target.attachToTarget', { targetId, flatten: true });
        const page = new Page(this, targetId, sessionId, root);
        await page.Start();
        return page;
    }

    async Close()
    {
        try {
            await Promise.race([this.Send('Browser.close'), this.m_exited]);
        } catch (e) {
            // Already gone: nothing left to close.
        }
        let timer;
        const ended = await Promise.race([this.m_exited, new Promise((r) => { timer = setTimeout(() => r(null), 10000); })]);
        clearTimeout(timer);
        if (!ended)
            this.m_child.kill('SIGKILL');
        await this.m_exited;
        fs.rmSync(this.m_profile, { recursive: true, force: true });
    }
}

class Page {
    constructor(browser, targetId, sessionId, root)
    {
        this.m_browser = browser;
        this.m_targetId = targetId;
        this.m_sessionId = sessionId;
        this.m_root = root && path.resolve(root);
        this.console = [];    // { type, text }
        this.exceptions = []; // texts of exceptions nobody caught
        this.requests = [];   // { url, status, bytes }
        this.reports = [];    // what the page sent through umbracastReport, but frames
        this.m_waiters = [];
        this.m_remove = browser.Listen((message) => {
            if (message.sessionId === sessionId)
                this.OnEvent(message.method, message.params);
        });
    }

    Send(method, params = {}) { return this.m_browser.Send(method, params, this.m_sessionId); }

    async Start()
    {
        if (this.m_root)
            await this.Send('Fetch.enable', { patterns: [{ urlPattern: '*', requestStage: 'Request' }] });
        await this.Send('Runtime.enable');
        await this.Send('Page.enable');
        // The page's reports to the test arrive as binding calls.
        await this.Send('Runtime.addBinding', { name: 'umbracastReport' });
    }

    OnEvent(method, params)
    {
        if (method === 'Fetch.requestPaused') {
            this.Serve(params).catch(() => {
                // The page went away while its request was answered.
            });
            return;
        }
        if (method === 'Runtime.consoleAPICalled') {
            const text = params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
            this.console.push({ type: params.type, text });
        } else if (method === 'Runtime.bindingCalled' && params.name === 'umbracastReport') {
            const report = JSON.parse(params.payload);
            if (report.kind !== 'frame')
                this.reports.push(report);
        } else if (method === 'Runtime.exceptionThrown') {
            // What the page was waited for will not come after this.
            const d = params.exceptionDetails;
            const text = (d.exception && d.exception.description) || d.text;
            this.exceptions.push(text);
            for (const waiter of this.m_waiters.splice(0))
                waiter.reject(new Error(`thrown in the page and not caught: ${text.split('\n')[0]}`));
            return;
        }
        for (const waiter of this.m_waiters.slice()) {
            const result = waiter.test(method, params);
            if (result !== undefined) {
                this.m_waiters = this.m_waiters.filter((w) => w !== waiter);
                waiter.resolve(result);
            }
        }
    }

    // Answers a request from the folder; anything outside it, or not there, is a 404.
    async Serve(params)
    {
        const url = new URL(params.request.url);
        let body = null;
        if (url.origin === kOrigin) {
            const file = path.resolve(this.m_root, '.' + decodeURIComponent(url.pathname));
            if (file.startsWith(this.m_root + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile())
                body = fs.readFileSync(file);
        }
        const status = body ? 200 : 404;
        this.requests.push({ url: params.request.url, status, bytes: body ? body.length : 0 });
        const type = (body && kTypes[path.extname(url.pathname)]) || 'application/octet-stream';
        await this.Send('Fetch.fulfillRequest', {
            requestId: params.requestId,
            responseCode: status,
            responseHeaders: [{ name: 'Content-Type', value: type }, { name: 'Cache-Control', value: 'no-store' }],
            body: (body || Buffer.from('not found')).toString('base64'),
        });
    }

    // Resolves with the first non-undefined test(method, params) of a later
    // event; rejects when the page throws without catching, or after `seconds`
    // (a generous bound, never a pace).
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

    // The next report the page sends through umbracastReport(JSON), of the given kind.
    WaitForReport(kind, seconds)
    {
        return this.WaitFor(`report "${kind}"`, (method, params) => {
            if (method !== 'Runtime.bindingCalled' || params.name !== 'umbracastReport')
                return undefined;
            const report = JSON.parse(params.payload);
            return report.kind === kind ? report : undefined;
        }, seconds);
    }

    WaitForConsole(pattern, seconds)
    {
        const seen = this.console.find((c) => pattern.test(c.text));
        if (seen)
            return Promise.resolve(seen.text);
        return this.WaitFor(`console line ${pattern}`, (method) => {
            if (method !== 'Runtime.consoleAPICalled')
                return undefined;
            const last = this.console[this.console.length - 1];
            return pattern.test(last.text) ? last.text : undefined;
        }, seconds);
    }

    // Script run in every document of this tab before its own scripts.
    async BeforeEveryDocument(source) { await this.Send('Page.addScriptToEvaluateOnNewDocument', { source }); }

    // Loads a page: a path below the served folder, or a whole URL.
    async Navigate(where)
    {
        const url = /^https?:/.test(where) ? where : `${kOrigin}/${where}`;
        const loaded = this.WaitFor('page load', (method) => (method === 'Page.loadEventFired' ? true : undefined));
        const result = await this.Send('Page.navigate', { url });
        if (result.errorText)
            throw new Error(`navigation to ${url}: ${result.errorText}`);
        await loaded;
    }

    // The value of an expression in the page (promises awaited); a throw rejects.
    async Evaluate(expression)
    {
        const result = await this.Send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
        if (result.exceptionDetails) {
            const d = result.exceptionDetails;
            throw new Error(`in the page: ${(d.exception && d.exception.description) || d.text}`);
        }
        return result.result.value;
    }

    // Waits until the expression is true in the page, checking on each console
    // line or binding call (the page's own signs of progress) and every 100 ms.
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

    async Screenshot(file)
    {
        const { data } = await this.Send('Page.captureScreenshot', { format: 'png' });
        fs.writeFileSync(file, Buffer.from(data, 'base64'));
    }

    async Close()
    {
        this.m_remove();
        await this.m_browser.Send('Target.closeTarget', { targetId: this.m_targetId });
    }
}

module.exports = { Browser, kOrigin };
