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
const base = require('./browser');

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
        this.m_calls = new base.Calls();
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
            this.m_calls.FailAll(new Error(`chromium ended (code ${code}, signal ${signal}): ${this.m_stderr}`));
        });
    }

    Dispatch(message)
    {
        if (message.id !== undefined) {
            this.m_calls.Answer(message.id, message.error ? message.error.message : undefined, message.result);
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
        const answered = this.m_calls.Expect(id, method);
        this.m_child.stdio[3].write(JSON.stringify(message) + '\0');
        return answered;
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

    Renderer() { return base.WebglRenderer(this); }

    async Close()
    {
        await base.EndProcess(this.m_child, this.m_exited, () => this.Send('Browser.close'));
        fs.rmSync(this.m_profile, { recursive: true, force: true });
    }
}

class Page extends base.Page {
    constructor(browser, targetId, sessionId, root)
    {
        super(root);
        this.m_browser = browser;
        this.m_targetId = targetId;
        this.m_sessionId = sessionId;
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
        // The browser's own messages about the page (WebGL's among them).
        await this.Send('Log.enable');
        await this.Send('Page.enable');
        // The page's reports to the test arrive as binding calls.
        await this.Send('Runtime.addBinding', { name: 'umbracastReport' });
    }

    OnEvent(method, params)
    {
        if (method === 'Fetch.requestPaused') {
            this.Fulfil(params).catch(() => {
                // The page went away while its request was answered.
            });
        } else if (method === 'Runtime.consoleAPICalled') {
            const text = params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
            this.Note({ kind: 'console', type: params.type, text });
        } else if (method === 'Log.entryAdded') {
            const e = params.entry;
            this.Note({ kind: 'console', type: e.level, text: `${e.source}: ${e.text}${e.url ? ` (${e.url})` : ''}` });
        } else if (method === 'Runtime.bindingCalled' && params.name === 'umbracastReport') {
            this.Note({ kind: 'report', report: JSON.parse(params.payload) });
        } else if (method === 'Runtime.exceptionThrown') {
            const d = params.exceptionDetails;
            this.Note({ kind: 'exception', text: (d.exception && d.exception.description) || d.text });
        } else if (method === 'Page.loadEventFired') {
            this.Note({ kind: 'load' });
        }
    }

    // Answers a request from the folder; anything outside it is a 404.
    async Fulfil(params)
    {
        const url = new URL(params.request.url);
        const answer = url.origin === kOrigin ? this.Answer(params.request.url) : { status: 404, type: 'text/plain', body: Buffer.from('not found') };
        await this.Send('Fetch.fulfillRequest', {
            requestId: params.requestId,
            responseCode: answer.status,
            responseHeaders: [{ name: 'Content-Type', value: answer.type }, { name: 'Cache-Control', value: 'no-store' }],
            body: answer.body.toString('base64'),
        });
    }

    async BeforeEveryDocument(source) { await this.Send('Page.addScriptToEvaluateOnNewDocument', { source }); }

    // A path below the served folder, or a whole URL.
    async Navigate(where)
    {
        const url = /^https?:/.test(where) ? where : `${kOrigin}/${where}`;
        const loaded = this.WaitForLoad();
        const result = await this.Send('Page.navigate', { url });
        if (result.errorText)
            throw new Error(`navigation to ${url}: ${result.errorText}`);
        await loaded;
    }

    async Evaluate(expression)
    {
        const result = await this.Send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
        if (result.exceptionDetails) {
            const d = result.exceptionDetails;
            throw new Error(`in the page: ${(d.exception && d.exception.description) || d.text}`);
        }
        return result.result.value;
    }

    async Screenshot({ fullPage = false } = {})
    {
        let whole = {};
        if (fullPage) {
            const { cssContentSize } = await this.Send('Page.getLayoutMetrics');
            whole = { captureBeyondViewport: true,
                      clip: { x: 0, y: 0, width: cssContentSize.width, height: cssContentSize.height, scale: 1 } };
        }
        const { data } = await this.Send('Page.captureScreenshot', { format: 'png', ...whole });
        return Buffer.from(data, 'base64');
    }

    async Close()
    {
        this.m_remove();
        await this.m_browser.Send('Target.closeTarget', { targetId: this.m_targetId });
    }
}

module.exports = { Browser, kOrigin };
