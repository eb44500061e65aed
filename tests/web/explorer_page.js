// The explorer's page in the browser (index.html?program=explorer): its 60th
// frame at the start (the spin running, the whole frame) against the native
// demo's, which natively is the explorer's too, under the floors the demo's
// frame is held to here; its keys beside the canvas, not under it; and, with
// keys sent through the DevTools protocol, its caption in the page, whose
// warning line stands there exactly while the light is at or below the cube's
// top (height 3), and the step onto the floor refused.
'use strict';

const path = require('path');
const frames = require('./frames');

const kWarning = "light at or below the cube's top";
const kRefused = 'the light stays above the floor: not moved';

async function Key(page, code, key)
{
    await page.Send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code, key });
    await page.Send('Input.dispatchKeyEvent', { type: 'keyUp', code, key });
}

async function TestExplorerPage(browser, options, { Report, WithPage, CaptureFrame, NoExceptions })
{
    const native = path.join(options.native, 'frame.raw');
    await WithPage(browser, options, "the explorer's 60th frame", { capture: 60 }, async (page) => {
        const frame = await CaptureFrame(page, '?program=explorer');
        const result = frames.CompareWithNative(frame, native, { renderer: options.renderer });
        Report("the explorer's 60th frame against the native one", result.faults.concat(NoExceptions(page)),
               result.figures);
    });

    await WithPage(browser, options, "the explorer's keys and its light", {}, async (page) => {
        await page.Navigate('index.html?program=explorer');
        await page.WaitUntil('the explorer up', "document.getElementById('caption').textContent !== ''", 60);
        const faults = [];
        const layout = await page.Evaluate(`(() => {
            const canvas = document.getElementById('canvas').getBoundingClientRect();
            const legend = document.getElementById('legend');
            const box = legend.getBoundingClientRect();
            return { shown: !legend.hidden && box.height > 0, beside: box.left >= canvas.right && box.top < canvas.bottom,
                     keys: legend.textContent };
        })()`);
        if (!layout.shown || !layout.beside)
            faults.push(`the keys are not shown beside the canvas (${JSON.stringify(layout).slice(0, 120)})`);
        for (const key of ['Space', 'PgUp, PgDn', 'Home', 'drag'])
            if (!layout.keys.includes(key))
                faults.push(`the keys beside the canvas leave out ${key}`);

        // The canvas takes the keyboard once clicked.
        const at = await page.Evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
                                                 return { x: r.left + 10, y: r.top + 10 }; })()`);
        for (const type of ['mousePressed', 'mouseReleased'])
            await page.Send('Input.dispatchMouseEvent', { type, x: at.x, y: at.y, button: 'left', clickCount: 1 });
        await Key(page, 'Home', 'Home');
        await page.WaitUntil('frame 60, paused', "document.getElementById('caption').textContent.includes('frame 60 (48.0 deg), paused')", 20);

        // From 3.1 down to the lowest light, 0.1, and one step further.
        for (let tenths = 30; tenths >= 0; --tenths) {
            await Key(page, 'PageDown', 'PageDown');
            const height = Math.max(tenths, 1) / 10;
            const light = `light (2.00, ${height.toFixed(2)}, 2.00)`;
            const refused = tenths === 0;
            const expression = `document.getElementById('caption').textContent.includes(${JSON.stringify(light)})` +
                (refused ? ` && document.getElementById('caption').textContent.includes(${JSON.stringify(kRefused)})` : '');
            try {
                await page.WaitUntil(light, expression, 20);
            } catch (e) {
                faults.push(`after ${31 - tenths} presses of Page Down: ${e.message}`);
                break;
            }
            const caption = await page.Evaluate("document.getElementById('caption').textContent");
            if (caption.includes(kWarning) !== (height <= 3))
                faults.push(`at light height ${height} the caption reads: ${caption}`);
        }
        Report("the explorer's keys beside its canvas, and its light's warning", faults.concat(NoExceptions(page)));
    });
}

module.exports = { TestExplorerPage };
