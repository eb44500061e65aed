// Firefox driven over WebDriver BiDi: its WebSocket on a loopback port (Node's
// own WebSocket, no package), the pages served by a small HTTP server of ours
// on the same loopback. Both belong inside a private network namespace
// (`unshare -n`, loopback up), where no other program reaches them and the
// browser reaches nothing else. Firefox has WebGL only with a display
// (headless it has none): DISPLAY names an X server, Xvfb in CI, where WebGL
// runs on Mesa's llvmpipe.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const base = require('./browser');

if (typeof WebSocket === 'undefined')
    throw new Error('the Firefox driver needs a WebSocket: run node with --experimental-websocket');

// A first start asks for updates, telemetry, remote settings and more; in the
// namespace each would fail with a console line of its own.
const kPreferences = {
    'app.normandy.enabled': false,
    'app.update.auto': false,
    'browser.aboutwelcome.enabled': false,
    'browser.newtabpage.enabled': false,
    'browser.safebrowsing.downloads.enabled': false,
    'browser.safebrowsing.malware.enabled': false,
    'browser.safebrowsing.phishing.enabled': false,
    'browser.shell.checkDefaultBrowser': false,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.tabs.warnOnClose': false,
    'datareporting.healthreport.uploadEnabled': false,
    'datareporting.policy.dataSubmissionEnabled': false,
    'extensions.update.enabled': false,
    'network.captive-portal-service.enabled': false,
    'network.connectivity-service.enabled': false,
    'toolkit.telemetry.enabled': false,
    'toolkit.telemetry.reportingpolicy.firstRun': false,
};

class Browser {
    static async Launch(options = {})
    {
        if (!process.env.DISPLAY)
            throw new Error('Firefox needs DISPLAY (an X server such as Xvfb): headless, it offers no WebGL');
        // Its port and the pages' server would be open to the machine's
        // network, and the browser would reach out to it at its first start.
        const networks = Object.keys(os.networkInterfaces()).filter((name) => name !== 'lo');
        if (networks.length)
            throw new Error(`the Firefox driver runs in a private network namespace (unshare -n, loopback up); ` +
                            `here are ${networks.join(', ')}`);
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'umbracast-firefox-'));
        fs.writeFileSync(path.join(profile, 'user.js'),
                         Object.entries(kPreferences).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
        const args = ['--no-remote', '--new-instance', '--profile', profile, '--remote-debugging-port=0',
                      ...(options.extraFlags || []), 'about:blank'];
        const child = spawn(options.binary || 'firefox-esr', args, { stdio: ['ignore', 'ignore', 'pipe'] });
        const browser = new Browser(child, profile);
        const address = await browser.m_address;
        await browser.Connect(address);
        return browser;
    }

    constructor(child, profile)
    {
        this.m_child = child;
        this.m_profile = profile;
        this.m_nextId = 1;
        this.m_calls = new base.Calls();
        this.m_pages = new Map(); // context id -> Page
        this.m_stderr = '';
        this.m_exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
        // The port it listens on is printed once it is ready.
        this.m_address = new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error(`firefox did not listen within 60 s: ${this.m_stderr}`)), 60000);
            let buffered = '';
            child.stderr.on('data', (chunk) => {
                this.m_stderr = (this.m_stderr + chunk.toString()).slice(-4000);
                const listening = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(this.m_stderr);
                if (listening) {
                    clearTimeout(timer);
                    resolve(listening[1]);
                }
                buffered += chunk.toString();
                let end;
                while ((end = buffered.indexOf('\n')) >= 0) {
                    this.OnStderrLine(buffered.slice(0, end));
                    buffered = buffered.slice(end + 1);
                }
            });
            this.m_exited.then(({ code, signal }) => {
                clearTimeout(timer);
                reject(new Error(`firefox ended (code ${code}, signal ${signal}): ${this.m_stderr}`));
            });
        });
        this.m_server = http.createServer((request, response) => {
            const page = [...this.m_pages.values()].find((p) => p.m_serving);
            const answer = page ? page.Answer(`${this.m_origin}${request.url}`) : { status: 404, type: 'text/plain', body: Buffer.from('not found') };
            response.writeHead(answer.status, { 'Content-Type': answer.type, 'Cache-Control': 'no-store' });
            response.end(answer.body);
        });
    }

    async Connect(address)
    {
        await new Promise((resolve) => this.m_server.listen(0, '127.0.0.1', resolve));
        this.m_origin = `http://127.0.0.1:${this.m_server.address().port}`;
        this.m_socket = new WebSocket(`${address}/session`);
        await new Promise((resolve, reject) => {
            this.m_socket.onopen = resolve;
            this.m_socket.onerror = () => reject(new Error(`no WebDriver BiDi at ${address}`));
        });
        this.m_socket.onmessage = (message) => this.Dispatch(JSON.parse(message.data));
        this.m_socket.onclose = () => {
            this.m_calls.FailAll(new Error(`firefox's connection closed: ${this.m_stderr}`));
        };
        await this.Send('session.new', { capabilities: {} });
        await this.Send('session.subscribe', { events: ['log.entryAdded', 'script.message', 'browsingContext.load'] });
    }

    Dispatch(message)
    {
        if (message.id !== undefined) {
            this.m_calls.Answer(message.id, message.type === 'error' ? `${message.error}: ${message.message}` : undefined,
                                message.result);
            return;
        }
        const params = message.params || {};
        const context = params.context || (params.source && params.source.context);
        const page = this.m_pages.get(context);
        if (page)
            page.OnEvent(message.method, params);
    }

    // The engine's own warnings and errors about a page (WebGL's among them)
    // reach BiDi's log only in part; Firefox writes them all to stderr as
    // "JavaScript warning: URL, line N: message", with the page's URL or none
    // (its own code's have theirs). They are the one page's open at a time.
    OnStderrLine(line)
    {
        const message = /^JavaScript (warning|error): (.*?), line \d+: (.*)$/.exec(line);
        const pages = [...this.m_pages.values()];
        if (message && pages.length && (message[2] === '' || message[2].startsWith(`${this.m_origin}/`)))
            pages[pages.length - 1].Note({ kind: 'console', type: message[1], text: message[3] });
    }

    Send(method, params = {})
    {
        const id = this.m_nextId++;
        const answered = this.m_calls.Expect(id, method);
        this.m_socket.send(JSON.stringify({ id, method, params }));
        return answered;
    }

    Renderer() { return base.WebglRenderer(this); }

    async OpenPage(root)
    {
        const { context } = await this.Send('browsingContext.create', { type: 'tab' });
        const page = new Page(this, context, root);
        this.m_pages.set(context, page);
        return page;
    }

    async Close()
    {
        await base.EndProcess(this.m_child, this.m_exited, () => this.Send('browser.close'));
        this.m_server.close();
        fs.rmSync(this.m_profile, { recursive: true, force: true });
    }
}

class Page extends base.Page {
    constructor(browser, context, root)
    {
        super(root);
        this.m_browser = browser;
        this.m_context = context;
        this.m_serving = !!root;
        this.m_scripts = [];
    }

    OnEvent(method, params)
    {
        if (method === 'script.message' && params.channel === 'umbracastReport') {
            this.Note({ kind: 'report', report: JSON.parse(params.data.value) });
        } else if (method === 'log.entryAdded') {
            if (params.type === 'javascript' && params.level === 'error')
                this.Note({ kind: 'exception', text: params.text });
            else
                this.Note({ kind: 'console', type: params.type === 'console' ? params.method : params.level, text: params.text });
        } else if (method === 'browsingContext.load') {
            this.Note({ kind: 'load' });
        }
    }

    // The report binding comes through a channel handed to the script.
    async BeforeEveryDocument(source)
    {
        const { script } = await this.m_browser.Send('script.addPreloadScript', {
            functionDeclaration: `(umbracastChannel) => {\nwindow.umbracastReport = (json) => umbracastChannel(json);\n${source}\n}`,
            arguments: [{ type: 'channel', value: { channel: 'umbracastReport' } }],
            contexts: [this.m_context],
        });
        this.m_scripts.push(script);
    }

    async Navigate(where)
    {
        await this.m_browser.Send('browsingContext.navigate',
                                  { context: this.m_context, url: `${this.m_browser.m_origin}/${where}`, wait: 'complete' });
    }

    async Evaluate(expression)
    {
        const result = await this.m_browser.Send('script.evaluate', {
            expression: base.AsJson(expression), target: { context: this.m_context }, awaitPromise: true,
            resultOwnership: 'none',
        });
        if (result.type === 'exception')
            throw new Error(`in the page: ${result.exceptionDetails.text}`);
        return base.FromJson(result.result.value);
    }

    async Screenshot({ fullPage = false } = {})
    {
        const { data } = await this.m_browser.Send('browsingContext.captureScreenshot',
                                                   { context: this.m_context, origin: fullPage ? 'document' : 'viewport' });
        return Buffer.from(data, 'base64');
    }

    async Close()
    {
        this.m_browser.m_pages.delete(this.m_context);
        for (const script of this.m_scripts)
            await this.m_browser.Send('script.removePreloadScript', { script }).catch(() => {});
        await this.m_browser.Send('browsingContext.close', { context: this.m_context });
    }
}

module.exports = { Browser };
