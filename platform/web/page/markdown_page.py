#!/usr/bin/env python3
"""Turns a Markdown text into a page of the web build, styled like the demo's.

usage: markdown_page.py DEMO_PAGE INPUT.md OUTPUT.html BACK_LINK

DEMO_PAGE is the demo's page (index.html): its <style> is taken as it stands,
so both pages keep one look, and a few rules for running text follow it.
BACK_LINK is the demo's page as seen from OUTPUT (e.g. ../index.html).
Headings get ids (their words in lower case joined by '-'), so links to
#a-heading work; every picture links to itself at full size. Written with
Debian's python3-markdown. OUTPUT is written whole or not at all; on any
error it prints why and ends with 1.
"""
import html
import os
import re
import sys

try:
    import markdown
    from markdown.extensions import Extension
    from xml.etree import ElementTree
    from markdown.treeprocessors import Treeprocessor
except ImportError:
    sys.exit('markdown_page.py: no Markdown library (apt-get install python3-markdown)')

# Running text, code and pictures, which the demo's page has none of.
TEXT_STYLE = """
  h1 { font-size: 1.6em; }
  h2 { font-size: 1.25em; margin-top: 1.6em; }
  code { font: 0.9em monospace; background: #f2f2f2; padding: 0 0.15em; }
  pre { background: #f2f2f2; padding: 0.6em; overflow-x: auto; }
  pre code { padding: 0; }
  img { display: block; max-width: 100%; height: auto; margin: 0.5em 0; }
  nav { margin-bottom: 1.5em; }
"""

PAGE = """<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{title} - Umbracast</title>
<link rel="icon" href="data:,">
<style>{style}{text_style}</style>
</head>
<body>
<nav><a href="{back}">Umbracast</a>: the demo in this browser.</nav>
{body}
</body>
</html>
"""


class PicturesAsLinks(Treeprocessor):
    """Wraps every picture in a link to itself: the pictures are wider than the
    text and shrink to its width, the link shows one at full size."""

    def run(self, root):
        pictures = [(parent, child) for parent in root.iter() for child in parent if child.tag == 'img']
        for parent, picture in pictures:
            link = ElementTree.Element('a', {'href': picture.get('src')})
            link.tail, picture.tail = picture.tail, None
            index = list(parent).index(picture)
            parent.remove(picture)
            link.append(picture)
            parent.insert(index, link)


class PicturesAsLinksExtension(Extension):
    def extendMarkdown(self, md):
        # After the inline patterns have made the <img> elements.
        md.treeprocessors.register(PicturesAsLinks(md), 'pictures_as_links', 0)


def DemoStyle(page):
    found = re.search(r'<style>(.*?)</style>', page, re.S)
    if not found:
        raise ValueError('no <style> in the demo\'s page')
    return found.group(1).rstrip()


def Main(argv):
    if len(argv) != 5:
        print(__doc__.split('\n\n')[1], file=sys.stderr)
        return 2
    demo, source, output, back = argv[1:]
    try:
        with open(demo, encoding='utf-8') as f:
            style = DemoStyle(f.read())
        with open(source, encoding='utf-8') as f:
            text = f.read()
        converter = markdown.Markdown(extensions=[
            'fenced_code', 'tables', 'toc', PicturesAsLinksExtension()])
        body = converter.convert(text)
        heading = re.search(r'^# (.+)$', text, re.M)
        title = heading.group(1).strip() if heading else os.path.basename(source)
        page = PAGE.format(title=html.escape(title), style=style, text_style=TEXT_STYLE.rstrip() + '\n',
                           back=html.escape(back), body=body)
        # Written whole or not at all: a build stopped halfway leaves no half page.
        partial = output + '.partial'
        with open(partial, 'w', encoding='utf-8') as f:
            f.write(page)
        os.replace(partial, output)
    except (OSError, ValueError) as e:
        print(f'markdown_page.py: {e}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(Main(sys.argv))
