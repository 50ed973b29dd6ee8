// Colours as the eye reads them: relative luminance and contrast ratio of CSS rgb() colours.
export const luminance = (rgb) => {
    const [r, g, b] = rgb
        .match(/\d+(\.\d+)?/g)
        .slice(0, 3)
        .map((v) => {
            const c = Number(v) / 255;
            return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

export const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
};

// The hue of an 'rgb(r, g, b)' colour in degrees; -1 for a grey.
export function hue(rgb) {
    const [r, g, b] = rgb
        .match(/\d+(\.\d+)?/g)
        .slice(0, 3)
        .map(Number);
    const high = Math.max(r, g, b);
    const low = Math.min(r, g, b);
    if (high === low) {
        return -1;
    }
    const d = high - low;
    const h = high === r ? ((g - b) / d + 6) % 6 : high === g ? (b - r) / d + 2 : (r - g) / d + 4;
    return h * 60;
}
