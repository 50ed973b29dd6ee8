// The page's menu, used as a pointing user uses it: a click to open it, a click on the entry.
import { MENU, MENU_BUTTON, MENU_ITEMS } from './contract.js';

export { MENU_ITEMS };

// Reads the entries without lending the page a gesture (an element handle's evaluate would).
export async function chooseMenuItem(s, prefix) {
    await s.click(MENU_BUTTON);
    const selector = `${MENU} [role="menuitem"]`;
    await s.page.waitForSelector(selector, { visible: true, timeout: 5000 });
    const texts = await s.peek(
        (sel) => [...document.querySelectorAll(sel)].map((el) => el.textContent.trim()),
        selector,
    );
    const index = texts.findIndex((t) => t.startsWith(prefix));
    if (index < 0) {
        throw new Error(`no menu entry starting "${prefix}": ${texts.join(' | ')}`);
    }
    const items = await s.page.$$(selector);
    await items[index].click();
}
