// The technique page of the web build (docs/technique.html, made from
// docs/technique.md): loaded in the browser, every picture shown, every
// relative link and source of it and of the demo's page a file that is
// served (a #fragment an id in its page), every picture and link of the
// Markdown text on the page, and the pages linking to each other.
'use strict';

const fs = require('fs');
const path = require('path');

const kPage = 'docs/technique.html';
// The pages that link to it and that it links back to, read as HTML, not run
// (the demo's would start drawing).
const kPagesBeside = ['index.html'];
const kSource = path.join(__dirname, '..', '..', 'docs', 'technique.md');

// Runs in the page: for a document (this one, or another one's HTML parsed
// under its URL), each href and src with the URL it resolves to. Links out
// of the site are listed apart: nothing here serves them.
function LinksIn(documentUrl, html)
{
    const doc = html === null ? document : new DOMParser().parseFromString(html, 'text/html');
    const links = [];
    for (const element of doc.querySelectorAll('[href], [src]')) {
        for (const attribute of ['href', 'src']) {
            const value = element.getAttribute(attribute);
            if (value === null || /^(data|javascript|mailto):/i.test(value))
                continue;
            links.push({ tag: element.tagName.toLowerCase(), value, url: new URL(value, documentUrl).href });
        }
    }
    return links;
}

// Runs in the page: each link's target fetched (its status), and for a
// #fragment whether the document it points into has that id.
async function Resolve(links)
{
    const documents = new Map();
    async function Fetch(url)
    {
        if (!documents.has(url)) {
            documents.set(url, fetch(url, { cache: 'no-store' }).then(async (response) => ({
                status: response.status,
                text: /html/.test(response.headers.get('Content-Type') || '') ? await response.text() : null,
            })));
        }
        return documents.get(url);
    }
    const results = [];
    for (const link of links) {
        const url = new URL(link.url);
        const hash = decodeURIComponent(url.hash.slice(1));
        url.hash = '';
        const { status, text } = await Fetch(url.href);
        let anchored = true;
        if (hash && status === 200) {
            const doc = url.href === location.href.split('#')[0] ? document
                      : new DOMParser().parseFromString(text || '', 'text/html');
            anchored = doc.getElementById(hash) !== null;
        }
        results.push(Object.assign({ status, anchored }, link));
    }
    return results;
}

// The Markdown's own picture and link targets, as written: ![alt](target), [text](target).
function MarkdownTargets(text)
{
    const code = /```[\s\S]*?```|`[^`\n]*`/g;
    const prose = text.replace(code, '');
    const pictures = [...prose.matchAll(/!\[[^\]]*\]\(([^)\s]+)\)/g)].map((m) => m[1]);
    const links = [...prose.replace(/!\[[^\]]*\]\([^)]*\)/g, '').matchAll(/\[[^\]]*\]\(([^)\s]+)\)/g)].map((m) => m[1]);
    return { pictures, links };
}

async function Screenshot(page, file)
{
    const { cssContentSize } = await page.Send('Page.getLayoutMetrics');
    const { data } = await page.Send('Page.captureScreenshot', {
        format: 'png', captureBeyondViewport: true,
        clip: { x: 0, y: 0, width: cssContentSize.width, height: cssContentSize.height, scale: 1 },
    });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
}

// report(name, faults, figures) records a case, as the other groups do.
async function TestTechniquePage(browser, options, report)
{
    const page = await browser.OpenPage(options.site);
    try {
        await page.Navigate(kPage);
        const origin = new URL(await page.Evaluate('location.href')).origin;
        await Screenshot(page, path.join(options.out, 'technique.png'));

        // The load event waits for every picture: one not shown has no width.
        const pictures = await page.Evaluate(`[...document.images].map((i) => ({
            src: i.getAttribute('src'), shown: i.complete && i.naturalWidth > 0 }))`);
        report('the technique page shows every picture',
               [
                   ...(pictures.length ? [] : ['no picture on the page']),
                   ...pictures.filter((p) => !p.shown).map((p) => `not shown: ${p.src}`),
               ],
               `${pictures.length} pictures`);

        const links = await page.Evaluate(`(async () => {
            const links = (${LinksIn})(location.href, null).map((l) => Object.assign({ from: ${JSON.stringify(kPage)} }, l));
            for (const name of ${JSON.stringify(kPagesBeside)}) {
                const url = new URL(name, location.origin).href;
                const html = await fetch(url, { cache: 'no-store' }).then((r) => r.text());
                links.push(...(${LinksIn})(url, html).map((l) => Object.assign({ from: name }, l)));
            }
            const inside = links.filter((l) => new URL(l.url).origin === location.origin);
            return { outside: links.filter((l) => !inside.includes(l)), resolved: await (${Resolve})(inside) };
        })()`);
        const broken = links.resolved.filter((l) => l.status !== 200 || !l.anchored);
        report(`every relative link and source of ${[kPage, ...kPagesBeside].join(' and ')} resolves`,
               broken.map((l) => `${l.from}: <${l.tag}> ${l.value}: ` +
                                 (l.status !== 200 ? `${l.status}` : 'no such id in its page')),
               `${links.resolved.length} checked` +
                   (links.outside.length ? `; out of the site, not checked: ${links.outside.map((l) => l.value).join(', ')}` : ''));

        const targets = (from) => links.resolved.filter((l) => l.from === from && l.tag === 'a').map((l) => l.url.split('#')[0]);
        const unlinked = [];
        for (const name of kPagesBeside) {
            if (!targets(name).includes(`${origin}/${kPage}`))
                unlinked.push(`${name} has no link to ${kPage}`);
            if (!targets(kPage).includes(`${origin}/${name}`))
                unlinked.push(`${kPage} has no link to ${name}`);
        }
        report(`${kPage} and ${kPagesBeside.join(', ')} link to each other`, unlinked);

        // Nothing of the text lost on its way to the page, nor left as Markdown.
        const wanted = MarkdownTargets(fs.readFileSync(kSource, 'utf8'));
        const shown = pictures.map((p) => p.src);
        const linked = links.resolved.filter((l) => l.from === kPage && l.tag === 'a').map((l) => l.value);
        const raw = await page.Evaluate(`(document.body.innerText.match(/!?\\[[^\\]]*\\]\\([^)]*\\)|^#+ .*$/gm) || [])`);
        report('every picture and link of docs/technique.md is one on the page, none left as Markdown',
               [
                   ...wanted.pictures.filter((t) => !shown.includes(t)).map((t) => `picture ${t} not on the page`),
                   ...wanted.links.filter((t) => !linked.includes(t)).map((t) => `link ${t} not on the page`),
                   ...raw.map((r) => `shown as Markdown: ${r}`),
               ],
               `${wanted.pictures.length} pictures, ${wanted.links.length} links`);
        report('the technique page throws nothing', page.exceptions.map((e) => `thrown: ${e.split('\n')[0]}`));
    } catch (e) {
        report('the technique page', [e.message]);
    } finally {
        await page.Close().catch(() => {});
    }
}

module.exports = { TestTechniquePage };
