// The window is a fixed dialog; in a viewport narrower than it (a small browser window, or a high
// zoom) it is scaled down to the viewport's width, never below three quarters of its size (its
// 9-point text stays at least 9 CSS pixels high, and so legible). Narrower still, the page scrolls
// to it as any page does, and the keyboard's focus brings each control whole into view (the
// browser scrolls only to a control that is wholly out of view). Its height is never scaled: a page
// scrolls down. The style sheet scales it (lunafer.css), from its first frame on; a browser that
// cannot divide lengths there has it scaled here.
const MIN_WINDOW_SCALE = 0.75;
const CSS_FITS = CSS_PLACES && CSS.supports('zoom', 'calc(1px / 1px)');

function fitWindowToWidth(root) {
    root.addEventListener('focusin', (e) => e.target.scrollIntoView?.({ block: 'nearest', inline: 'nearest' }));
    if (CSS_FITS) {
        return;
    }
    const fit = () => {
        const body = getComputedStyle(document.body);
        const room =
            document.documentElement.clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
        const natural = root.offsetWidth; // as laid out before the zoom
        const scale = natural > 0 ? Math.min(1, Math.max(MIN_WINDOW_SCALE, room / natural)) : 1;
        root.style.zoom = scale < 1 ? String(Math.floor(scale * 1000) / 1000) : '';
    };
    window.addEventListener('resize', fit);
    // A window's size is known once it is placed, and again once it is shown.
    root.addEventListener('lunafer:placed', fit);
    root.addEventListener('lunafer:shown', fit);
    fit();
}
