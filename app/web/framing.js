// A page that can send pairing commands does not run inside another site's frame, where that
// site could lay its own page over the window and turn the user's clicks into its own. A static
// host sends no frame-ancestors header (scripts/serve-web does) and a meta policy cannot carry
// it, so the page looks for itself: framed, it shows why, with a link that opens it in a tab of
// its own, and never starts the program.
function refusedFramed() {
    let framed;
    try {
        framed = window.top !== window.self;
    } catch {
        framed = true; // a parent that will not even be compared is another site's
    }
    if (!framed) {
        return false;
    }
    const message = document.createElement('main');
    message.className = 'framed';
    message.setAttribute('role', 'alert');
    const title = document.createElement('h1');
    title.textContent = 'Lunafer does not run inside another page.';
    const text = document.createElement('p');
    text.textContent = 'It can send commands to your dongle, so it runs only in a tab of its own, at its own address. ';
    const link = document.createElement('a');
    link.href = location.href;
    link.target = '_blank';
    link.rel = 'noopener noreferrer';
    link.textContent = 'Open Lunafer in a new tab';
    text.append(link, '.');
    message.append(title, text);
    document.body.replaceChildren(message);
    return true;
}
