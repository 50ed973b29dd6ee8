// How the tests find things in the page: the web front end's DOM, in one place.
export const CONTROL = '[data-control-id]';

export const ID = Object.freeze({
    STATUS: 1000,
    GET_INFO: 1001,
    ENTER_PAIRING: 1002,
    INFO1: 1003,
    INFO2: 1004,
    DONGLE_PAR1: 1062,
    DONGLE_STATE: 1063,
    KEYBOARD_PAR1: 1064,
    DONGLE_PAR2: 1066,
    KEYBOARD_STATE: 1067,
    KEYBOARD_PAR2: 1068,
    CHANGE_ADDRESS: 1069,
});

export const TEXT_IDS = [1000, 1003, 1004, 1062, 1063, 1064, 1066, 1067, 1068];

export const CONNECT_BUTTON = '[data-action="connect"]';
export const VIRTUAL_BUTTON = '[data-action="virtual"]';
export const NOTICE = '.notice[role="status"]';
// What the notice offers: buttons and links after it.
export const NOTICE_BUTTON = '.notice-actions button';
export const NOTICE_LINK = '.notice-actions a[href]';
export const MENU_BUTTON = '[data-action="menu"]';
export const MENU = '[role="menu"]';
export const FILE_INPUT = 'input[type="file"]';

// A message box: an open <dialog role="alertdialog"> with its caption, text and data-icon.
export const BOX = Object.freeze({
    open: 'dialog[role="alertdialog"][open]',
    read: function (b) {
        const box = document.querySelector(b.open);
        if (!box) {
            return null;
        }
        const byId = (attr) => {
            const ids = (box.getAttribute(attr) || '').split(/\s+/).filter(Boolean);
            return ids.map((id) => document.getElementById(id)?.textContent ?? '').join(' ');
        };
        return {
            caption: byId('aria-labelledby'),
            text: byId('aria-describedby'),
            icon: box.dataset.icon ?? null,
            focused: box.contains(document.activeElement),
        };
    },
});

// The window is ready once its status line has its first text.
export function READY() {
    const status = document.querySelector('[data-control-id="1000"]');
    return status !== null && status.textContent !== '' && status.textContent !== 'Default';
}

// The menu's entries, by how their texts begin.
export const MENU_ITEMS = Object.freeze({
    about: '关于 Lunafer',
    unplug: 'Unplug',
    plug: 'Plug in',
    save: 'Save a recording',
    open: 'Open a recording',
});
