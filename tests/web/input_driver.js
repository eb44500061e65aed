// The driver of input_test.cpp: real input through the browser's own input
// pipeline (the DevTools protocol's Input.dispatchKeyEvent and
// Input.dispatchMouseEvent on the page), made when the program asks. The
// program says what to make, and checks the messages it gets itself; it asks
// with a report {kind: 'input', request}, where request is
//   name     what the program is doing meanwhile, for the driver's own lines
//   probe    before the input: the page must answer the driver and draw
//            frames while the program waits (it is inside a waiting call)
//   pause    milliseconds to let pass before the input
//   actions  the input, in order:
//     {key: 'down' | 'repeat' | 'up', code, text}   a key by KeyboardEvent.code;
//         text is its `key` (the character, or a name such as 'Escape')
//     {mouse: 'move' | 'press' | 'release', x, y, button, clicks, page}
//         at client coordinates of the canvas (viewport coordinates with
//         page: true); button 'left', 'right', 'middle', 'back' or 'forward'
//     {wheel: true, x, y, dx, dy}                   in pixels, as the browser has it
//   close    false: no close request after the input (by default one follows
//            it, so that the program knows where the input ends)
// The modifier keys held and the buttons held are tracked from the actions.
'use strict';

// Programs that need this driver: the plain run of test programs leaves them out.
const kPrograms = ['input_test'];
// A bound for the page to take one event or answer: a page held by a program
// that never lets the browser run fails here instead of at the end of the run.
const kEventSeconds = 20;
// A bound for the program to go on (ask again, or end) once its input was made:
// a program waiting for good fails here.
const kNextSeconds = 60;

const kModifiers = { AltLeft: 1, AltRight: 1, ControlLeft: 2, ControlRight: 2, MetaLeft: 4, MetaRight: 4,
                     ShiftLeft: 8, ShiftRight: 8 };
const kButtons = { left: 1, right: 2, middle: 4, back: 8, forward: 16 };

function Bounded(what, promise, seconds = kEventSeconds)
{
    let timer;
    const late = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error(`the page did not take ${what} within ${seconds} s`)), seconds * 1000);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

class Driver {
    constructor(page)
    {
        this.m_page = page;
        this.m_modifiers = 0;
        this.m_buttons = 0;
        this.m_lastPress = null;
    }

    async Key(action)
    {
        const text = action.text || '';
        const printable = [...text].length === 1;
        const type = action.key === 'up' ? 'keyUp' : printable ? 'keyDown' : 'rawKeyDown';
        const flag = kModifiers[action.code] || 0;
        if (action.key !== 'up')
            this.m_modifiers |= flag;
        const params = { type, code: action.code, key: text, modifiers: this.m_modifiers,
                         autoRepeat: action.key === 'repeat' };
        if (printable && type === 'keyDown')
            params.text = params.unmodifiedText = text;
        await Bounded(`key ${action.key} ${action.code}`, this.m_page.Send('Input.dispatchKeyEvent', params));
        if (action.key === 'up')
            this.m_modifiers &= ~flag;
    }

    async Mouse(action, origin)
    {
        const x = action.page ? action.x : origin.x + action.x;
        const y = action.page ? action.y : origin.y + action.y;
        const button = action.button || 'left';
        const type = { move: 'mouseMoved', press: 'mousePressed', release: 'mouseReleased' }[action.mouse];
        const params = { type, x, y, modifiers: this.m_modifiers };
        if (action.mouse === 'move') {
            // The browser's pointer capture needs a button named on moves with one held.
            const held = Object.keys(kButtons).find((b) => this.m_buttons & kButtons[b]);
            params.button = held || 'none';
        } else {
            params.button = button;
            if (action.mouse === 'press')
                this.m_buttons |= kButtons[button];
            else
                this.m_buttons &= ~kButtons[button];
            params.clickCount = action.clicks || 1;
        }
        params.buttons = this.m_buttons;
        await Bounded(`mouse ${action.mouse} at ${x},${y}`, this.m_page.Send('Input.dispatchMouseEvent', params));
    }

    async Wheel(action, origin)
    {
        await Bounded('a wheel event', this.m_page.Send('Input.dispatchMouseEvent', {
            type: 'mouseWheel', x: origin.x + action.x, y: origin.y + action.y, deltaX: action.dx || 0,
            deltaY: action.dy || 0, modifiers: this.m_modifiers, buttons: this.m_buttons,
        }));
    }

    async Run(request, Report, NoExceptions)
    {
        if (request.probe) {
            // The program is inside its waiting call now: the page must still
            // answer, run its timers and draw frames.
            const faults = [];
            try {
                const answer = await Bounded('a question', this.m_page.Evaluate('6 * 7'));
                if (answer !== 42)
                    faults.push(`answered ${answer}`);
                await Bounded('two animation frames', this.m_page.Evaluate(
                    'new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))'));
            } catch (e) {
                faults.push(e.message);
            }
            Report(`the page answers and draws while the program waits in ${request.name}`,
                   faults.concat(NoExceptions(this.m_page)));
            if (faults.length)
                throw new Error(`the page is held in ${request.name}`);
        }
        if (request.pause)
            await new Promise((resolve) => setTimeout(resolve, request.pause));
        for (const action of request.actions || []) {
            // Where the canvas is now (the page may have scrolled).
            // Whole pixels at or just past the canvas's corner: the client
            // point is then the one asked for.
            const origin = await Bounded('a question', this.m_page.Evaluate(
                '(() => { const b = Module.canvas.getBoundingClientRect(); ' +
                'return { x: Math.ceil(b.left), y: Math.ceil(b.top) }; })()'));
            if (action.key)
                await this.Key(action);
            else if (action.mouse)
                await this.Mouse(action, origin);
            else if (action.wheel)
                await this.Wheel(action, origin);
            else
                throw new Error(`no such input: ${JSON.stringify(action)}`);
        }
        if (request.close !== false)
            await Bounded('the close request', this.m_page.Evaluate('Module.umbracastRequestClose()'));
    }
}

// Runs each program of kPrograms with its driver: a case for the program's
// own result (its FAIL lines), and the driver's cases on the way; then the
// page's button with the browser's input.
async function TestInput(browser, options, helpers)
{
    const { Report, WithPage, NoExceptions, seconds } = helpers;
    for (const program of kPrograms) {
        const name = `test program ${program}, driven with the browser's input`;
        await WithPage(browser, options, name, {}, async (page) => {
            const driver = new Driver(page);
            const ended = page.WaitForReport('exit', seconds);
            // The program's requests, taken from the page's reports in order;
            // the first that fails ends the run.
            let taken = 0, running = false, stopped = false, fail, last = null;
            const failed = new Promise((resolve, reject) => { fail = reject; });
            const Stop = (error) => {
                stopped = true;
                fail(error);
            };
            const poll = setInterval(async () => {
                if (running || stopped)
                    return;
                const requests = page.reports.filter((r) => r.kind === 'input');
                if (taken >= requests.length) {
                    if (last && Date.now() - last.done > kNextSeconds * 1000 && !page.reports.some((r) => r.kind === 'exit'))
                        Stop(new Error(`the program did not go on within ${kNextSeconds} s of the input for ${last.name}`));
                    return;
                }
                running = true;
                const request = requests[taken++].request;
                try {
                    await driver.Run(request, Report, NoExceptions);
                    last = { name: request.name, done: Date.now() };
                } catch (e) {
                    Stop(e);
                }
                running = false;
            }, 20);
            try {
                await page.Navigate(`index.html?program=${program}`);
                const { code } = await Promise.race([ended, failed]);
                const line = await page.WaitForConsole(/^\d+ passed, \d+ failed$/, seconds);
                const failures = page.console.filter((c) => /^FAIL\b/.test(c.text)).map((c) => c.text);
                Report(name, [
                    ...failures,
                    ...(code === 0 ? [] : [`exit code ${code}`]),
                    ...NoExceptions(page),
                ], line);
            } finally {
                stopped = true;
                clearInterval(poll);
            }
        });
    }
    await TestEndButton(browser, options, helpers);
}

// The page's own button, clicked with the browser's input once the demo
// draws, ends the demo's loop as a close box does.
async function TestEndButton(browser, options, { Report, WithPage, NoExceptions, seconds })
{
    const name = 'a click on the page\'s "End the demo" ends the demo with code 0';
    await WithPage(browser, options, name, { reportSwaps: 1 }, async (page) => {
        const drawn = page.WaitForReport('swap', seconds);
        await page.Navigate('index.html');
        await drawn;
        const box = await page.Evaluate(
            '(() => { const b = document.getElementById("close").getBoundingClientRect(); ' +
            'return { x: b.left + b.width / 2, y: b.top + b.height / 2 }; })()');
        const ended = page.WaitForReport('exit', kNextSeconds);
        for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
            await Bounded('a click', page.Send('Input.dispatchMouseEvent',
                                               { type, x: box.x, y: box.y, button: 'left', clickCount: 1 }));
        }
        const { code, text } = await ended;
        Report(name, [...(code === 0 ? [] : [`exit code ${code}`]), ...NoExceptions(page)], text);
    });
}

module.exports = { kPrograms, TestInput, Driver };
