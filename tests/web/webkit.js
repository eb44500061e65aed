// WebKitGTK driven through a view of our own (webkit_view.py, run by Debian's
// python3 with GObject introspection): JSON lines on two pipes, the pages
// served by the view's own URI scheme with every request answered here, so no
// port is opened and nothing goes to a network. WebKit has WebGL only with a
// display: DISPLAY names an X server, Xvfb in CI, where WebGL runs on Mesa.
'use strict';

const { spawn } = require('child_process');
const path = require('path');
const base = require('./browser');

const kOrigin = 'umbracast://site';

// Uncaught exceptions come to the driver as reports of their own.
const kExceptions = `
window.addEventListener('error', (e) => window.umbracastReport(JSON.stringify({
    kind: 'exception', text: String(e.error && e.error.stack ? e.error + '\\n' + e.error.stack : e.message) })));
window.addEventListener('unhandledrejection', (e) => window.umbracastReport(JSON.stringify({
    kind: 'exception', text: 'Uncaught (in promise) ' + String(e.reason) })));
`;

class Browser {
    static async Launch(options = {})
    {
        if (!process.env.DISPLAY)
            throw new Error('WebKit needs DISPLAY (an X server such as Xvfb) for its WebGL');
        // The system's python, which has the GObject bindings.
        const child = spawn(options.python || '/usr/bin/python3', [path.join(__dirname, 'webkit_view.py')], {
            stdio: ['ignore', 'pipe', 'pipe', 'pipe', 'pipe'],
        });
        const browser = new Browser(child);
        await browser.m_ready;
        return browser;
    }

    constructor(child)
    {
        this.m_child = child;
        this.m_nextId = 1;
        this.m_nextPage = 1;
        this.m_calls = new base.Calls();
        this.m_pages = new Map();
        this.m_stderr = '';
        this.m_exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
        // WebKit writes the console there too: "[URL:LINE:COLUMN: ]CONSOLE LEVEL message".
        Lines(child.stderr, (line) => {
            this.m_stderr = (this.m_stderr + line + '\n').slice(-4000);
            this.OnConsoleLine(line);
        });
        this.m_ready = new Promise((resolve, reject) => {
            this.m_onReady = resolve;
            this.m_exited.then(({ code, signal }) => reject(new Error(`the WebKit view ended (code ${code}, signal ${signal}): ${this.m_stderr}`)));
        });
        Lines(child.stdio[4], (line) => this.Dispatch(JSON.parse(line)));
        child.stdout.resume();
        this.m_exited.then(({ code, signal }) => {
            this.m_calls.FailAll(new Error(`the WebKit view ended (code ${code}, signal ${signal}): ${this.m_stderr}`));
        });
    }

    Dispatch(message)
    {
        if (message.id !== undefined) {
            this.m_calls.Answer(message.id, message.error, message.result);
            return;
        }
        if (message.event === 'ready') {
            this.m_onReady();
            return;
        }
        const page = this.m_pages.get(message.page);
        if (message.event === 'request') {
            const answer = page && message.uri.startsWith(kOrigin + '/') ? page.Answer(message.uri)
                                                                        : { status: 404, type: 'text/plain', body: Buffer.from('not found') };
            this.Send('respond', { request: message.request, status: answer.status, type: answer.type,
                                   body: answer.body.toString('base64') }, false);
            return;
        }
        if (page)
            page.OnEvent(message);
    }

    // The console of the one page open at a time.
    OnConsoleLine(line)
    {
        const console = /^(?:\S+:\d+:\d+: )?CONSOLE (\S+) (.*)$/.exec(line);
        const pages = [...this.m_pages.values()];
        if (!console || !pages.length)
            return;
        const levels = { WARN: 'warning', WARNING: 'warning' };
        pages[pages.length - 1].Note({ kind: 'console', type: levels[console[1]] || console[1].toLowerCase(), text: console[2] });
    }

    Send(command, params = {}, answered = true)
    {
        const id = this.m_nextId++;
        this.m_child.stdio[3].write(JSON.stringify({ id, command, ...params }) + '\n');
        return answered ? this.m_calls.Expect(id, command) : Promise.resolve();
    }

    // WebKit names its WebGL "Apple GPU" whatever draws it; its GPU page names the real renderer.
    async Renderer()
    {
        const page = await this.OpenPage(null);
        try {
            const webgl = await page.Evaluate(base.kWebglRenderer);
            const loaded = page.WaitForLoad();
            await this.Send('navigate', { page: page.m_number, url: 'webkit://gpu' });
            await loaded;
            // Its table: each name on a line, its value on the next.
            const lines = (await page.Evaluate('document.body.innerText')).split('\n').map((l) => l.trim());
            const at = lines.indexOf('GL_RENDERER');
            return `${webgl}; webkit://gpu: GL_RENDERER ${at >= 0 ? lines[at + 1] : 'not named'}`;
        } finally {
            await page.Close().catch(() => {});
        }
    }

    async OpenPage(root)
    {
        const number = this.m_nextPage++;
        const page = new Page(this, number, root);
        this.m_pages.set(number, page);
        await this.Send('open', { page: number });
        await page.BeforeEveryDocument(kExceptions);
        return page;
    }

    async Close()
    {
        await base.EndProcess(this.m_child, this.m_exited, () => this.Send('quit'));
    }
}

// Calls `take(line)` for each line of a stream.
function Lines(stream, take)
{
    let buffered = '';
    stream.on('data', (chunk) => {
        buffered += chunk.toString('utf8');
        let end;
        while ((end = buffered.indexOf('\n')) >= 0) {
            const line = buffered.slice(0, end);
            buffered = buffered.slice(end + 1);
            if (line)
                take(line);
        }
    });
}

class Page extends base.Page {
    constructor(browser, number, root)
    {
        super(root);
        this.m_browser = browser;
        this.m_number = number;
    }

    OnEvent(message)
    {
        if (message.event === 'report') {
            const report = JSON.parse(message.payload);
            if (report.kind === 'exception')
                this.Note({ kind: 'exception', text: report.text });
            else
                this.Note({ kind: 'report', report });
        } else if (message.event === 'load') {
            this.Note({ kind: 'load' });
        } else if (message.event === 'load-failed') {
            this.m_loadFailed = `${message.uri}: ${message.error}`;
        }
    }

    async BeforeEveryDocument(source)
    {
        const binding = 'window.umbracastReport = (json) => window.webkit.messageHandlers.umbracastReport.postMessage(json);\n';
        await this.m_browser.Send('script', { page: this.m_number, source: binding + source });
    }

    async Navigate(where)
    {
        const loaded = this.WaitForLoad();
        this.m_loadFailed = null;
        await this.m_browser.Send('navigate', { page: this.m_number, url: `${kOrigin}/${where}` });
        await loaded;
        if (this.m_loadFailed)
            throw new Error(`navigation to ${where}: ${this.m_loadFailed}`);
    }

    async Evaluate(expression)
    {
        try {
            return base.FromJson(await this.m_browser.Send('evaluate', { page: this.m_number, expression: base.AsJson(expression) }));
        } catch (e) {
            throw new Error(`in the page: ${e.message}`);
        }
    }

    async Screenshot({ fullPage = false } = {})
    {
        return Buffer.from(await this.m_browser.Send('screenshot', { page: this.m_number, fullPage }), 'base64');
    }

    async Close()
    {
        this.m_browser.m_pages.delete(this.m_number);
        await this.m_browser.Send('close', { page: this.m_number });
    }
}

module.exports = { Browser };
