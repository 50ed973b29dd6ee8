#!/usr/bin/env python3
"""Writes the site's install.html from the README's Install section: where the page sends those
whose browser cannot reach the dongle. The README stays the one text; this renders the little
Markdown that section uses (paragraphs, lists, code blocks, **bold**, `code`, links).

    install_page.py README.md OUTPUT.html
"""
import html
import re
import sys

SECTION = "## Install"

PAGE = """<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; style-src 'self'; img-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light dark">
<title>Lunafer: the desktop programs</title>
<link rel="icon" href="lunafer.svg" type="image/svg+xml">
<link rel="stylesheet" href="lunafer.css">
</head>
<body class="install">
<main>
<h1>Lunafer: the desktop programs</h1>
<p>The desktop programs do what the page does, without a browser: a window for Linux and for
Windows, and the command-line tool <code>lunaferctl</code>. Their packages are made from Lunafer's
source with <code>scripts/package</code>; whoever serves this page can give them to you. This is
the Install section of Lunafer's README.</p>
{body}
<p><a href="index.html">Back to the page</a></p>
</main>
</body>
</html>
"""


def section(readme):
    """The lines of the Install section, without its heading."""
    lines = readme.splitlines()
    start = lines.index(SECTION) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def inline(text):
    """One paragraph's Markdown as HTML: links within the README become their text alone."""
    out = []
    for part in re.split(r"(`[^`]*`)", text):
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append(f"<code>{html.escape(part[1:-1], quote=False)}</code>")
            continue
        part = html.escape(part, quote=False)
        part = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", part)
        part = re.sub(r"\[([^\]]+)\]\(#[^)]*\)", r"\1", part)
        part = re.sub(r"\[([^\]]+)\]\((https?://[^)\s]+)\)", r'<a href="\2">\1</a>', part)
        out.append(part)
    return "".join(out)


def render(lines):
    """The section's blocks: paragraphs, lists of "- " items, fenced code."""
    blocks = []
    code = None  # the lines of the code block being read
    kind = None  # "p" or "ul": the block being read
    texts = []  # its paragraph, or its list's items
    text = []  # the lines of the paragraph or item being read

    def end_text():
        if text:
            texts.append(" ".join(text))
            text.clear()

    def end_block():
        nonlocal kind
        end_text()
        if kind == "p":
            blocks.extend(f"<p>{inline(t)}</p>" for t in texts)
        elif kind == "ul":
            blocks.append("<ul>" + "".join(f"<li>{inline(t)}</li>" for t in texts) + "</ul>")
        texts.clear()
        kind = None

    for line in lines:
        if code is not None:
            if line.startswith("```"):
                blocks.append(f"<pre><code>{html.escape(chr(10).join(code), quote=False)}</code></pre>")
                code = None
            else:
                code.append(line)
        elif line.startswith("```"):
            end_block()
            code = []
        elif not line.strip():
            end_block()
        elif line.startswith("- "):
            if kind != "ul":
                end_block()
                kind = "ul"
            end_text()
            text.append(line[2:].strip())
        else:
            kind = kind or "p"
            text.append(line.strip())
    end_block()
    if code is not None:
        raise ValueError("a code block in the Install section is not closed")
    return "\n".join(blocks)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        readme = f.read()
    try:
        body = render(section(readme))
    except ValueError as e:
        sys.exit(f"install_page.py: {sys.argv[1]}: {e}")
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(PAGE.replace("{body}", body))


if __name__ == "__main__":
    main()
