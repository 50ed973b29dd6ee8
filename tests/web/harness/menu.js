// The page's menu, used as a pointing user uses it: a click to open it, a click on the entry.
import { MENU, MENU_BUTTON, MENU_ITEMS } from './contract.js';

export { MENU_ITEMS };

export async function chooseMenuItem(s, prefix) {
    await s.click(MENU_BUTTON);
    await s.page.waitForSelector(`${MENU} [role="menuitem"]`, { visible: true, timeout: 5000 });
    const items = await s.page.$$(`${MENU} [role="menuitem"]`);
    for (const item of items) {
        const text = (await item.evaluate((el) => el.textContent)).trim();
        if (text.startsWith(prefix)) {
            await item.click();
            return;
        }
    }
    throw new Error(`no menu entry starting "${prefix}"`);
}
