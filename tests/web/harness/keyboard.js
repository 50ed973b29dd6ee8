// The page worked with the keyboard alone.
import { MENU, MENU_BUTTON } from './contract.js';

// Presses `key` until the focus is on what `selector` matches and, if given, reads `text`; at
// most a full round of the page.
export async function tabTo(s, selector, { text, key = 'Tab' } = {}) {
    for (let i = 0; i < 30; i += 1) {
        const there = await s.peek(
            (sel, wanted) => {
                const el = document.activeElement;
                const text = el?.textContent.replace(/[\u2068\u2069]/g, '').trim();
                return Boolean(el?.matches(sel)) && (wanted === null || text === wanted);
            },
            selector,
            text ?? null,
        );
        if (there) {
            return;
        }
        await s.page.keyboard.press(key);
    }
    throw new Error(`${key} never reached ${selector}${text ? ` reading "${text}"` : ''}`);
}

// Opens the window menu from its button with Enter and gives its entries' texts (without the
// isolates the page quotes a dongle's text in).
export async function openMenuByKeyboard(s) {
    await tabTo(s, MENU_BUTTON);
    await s.page.keyboard.press('Enter');
    await s.waitFor((m) => document.querySelector(m)?.contains(document.activeElement), [MENU], {
        what: 'the menu to open with the focus in it',
    });
    return s.peek(
        (m) =>
            [...document.querySelectorAll(`${m} [role="menuitem"]`)]
                .filter((i) => !i.hidden)
                .map((i) => i.textContent.replace(/[\u2068\u2069]/g, '').trim()),
        MENU,
    );
}
