// Reads a .hidrec recording into its event lines, enough for the tests to compare conversations.
export function parseRecording(text) {
    const events = [];
    text.split('\n').forEach((line, index) => {
        if (line === '' || line.startsWith('#')) {
            return;
        }
        const [tag, ...fields] = line.split(' ');
        const event = { line: index + 1, tag: tag.replace(':', ''), fields };
        if (event.tag === 'W' || event.tag === 'E') {
            // W: time device timeout wait ok|failed 64 bytes...; E: time device timeout wait outcome n bytes...
            event.device = Number(fields[1]);
            event.outcome = fields[4];
            event.bytes = Uint8Array.from(fields.slice(6), (h) => parseInt(h, 16));
        }
        events.push(event);
    });
    return events;
}

export const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');

// The text of an identification reply: positions 6..55 up to the first zero byte.
export function infoText(bytes) {
    const text = bytes.subarray(6, 56);
    const end = text.indexOf(0);
    return end === -1 ? text : text.subarray(0, end);
}
