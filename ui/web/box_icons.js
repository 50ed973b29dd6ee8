// The message boxes' icons, drawn in SVG: their own colours survive a forced-colours (high
// contrast) theme, which erases backgrounds, and they need nothing fetched, also offline.
const SVG_NS = 'http://www.w3.org/2000/svg';

function svgElement(tag, attributes) {
    const el = document.createElementNS(SVG_NS, tag);
    for (const [name, value] of Object.entries(attributes)) {
        el.setAttribute(name, value);
    }
    return el;
}

// `kind`: 'error' (a red disc with a white cross) or 'warning' (a yellow triangle with a black
// exclamation mark), 32 by 32.
function boxIcon(kind) {
    const isError = kind === 'error';
    const icon = svgElement('svg', {
        class: `box-icon ${kind}`,
        viewBox: '0 0 32 32',
        width: '32',
        height: '32',
        role: 'img',
        'aria-label': isError ? 'Error' : 'Warning',
    });
    if (isError) {
        icon.append(
            svgElement('circle', {
                cx: '16',
                cy: '16',
                r: '15',
                fill: '#c42b1c',
                stroke: '#8f1f14',
                'stroke-width': '1',
            }),
            svgElement('path', {
                d: 'M10 10 L22 22 M22 10 L10 22',
                stroke: '#fff',
                'stroke-width': '3',
                'stroke-linecap': 'round',
            }),
        );
    } else {
        icon.append(
            svgElement('path', {
                d: 'M16 2 L31 29 L1 29 Z',
                fill: '#f7c600',
                stroke: '#7a6200',
                'stroke-width': '1',
                'stroke-linejoin': 'round',
            }),
            svgElement('path', { d: 'M16 11 L16 19', stroke: '#000', 'stroke-width': '3', 'stroke-linecap': 'round' }),
            svgElement('circle', { cx: '16', cy: '24', r: '2', fill: '#000' }),
        );
    }
    return icon;
}
