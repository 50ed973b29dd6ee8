// What the page painted, read from Chromium's screenshots: a PNG decoded here (8-bit grey, RGB or
// RGBA, not interlaced, as Chromium writes them) into rows of [r, g, b].
import zlib from 'node:zlib';

function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function decodePng(png) {
    let at = 8;
    let width = 0;
    let height = 0;
    let channels = 0;
    const data = [];
    while (at < png.length) {
        const length = png.readUInt32BE(at);
        const type = png.toString('latin1', at + 4, at + 8);
        const body = png.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const [depth, colourType, , , interlace] = body.subarray(8);
            channels = { 0: 1, 2: 3, 6: 4 }[colourType];
            if (depth !== 8 || !channels || interlace !== 0) {
                throw new Error(`decodePng: depth ${depth}, colour type ${colourType}, interlace ${interlace}`);
            }
        } else if (type === 'IDAT') {
            data.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const out = Buffer.alloc(height * stride);
    for (let y = 0; y < height; y += 1) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; x += 1) {
            const a = x >= channels ? out[y * stride + x - channels] : 0;
            const b = y > 0 ? out[(y - 1) * stride + x] : 0;
            const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
            const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
            out[y * stride + x] = (line[x] + predictor) & 0xff;
        }
    }
    const pixel = (x, y) => {
        const i = y * stride + x * channels;
        return channels === 1 ? [out[i], out[i], out[i]] : [out[i], out[i + 1], out[i + 2]];
    };
    return { width, height, pixel };
}

// The page's pixels in `rect` (CSS pixels of the viewport), painted as they are now.
export async function paintedIn(page, rect) {
    const clip = {
        x: Math.floor(rect.x),
        y: Math.floor(rect.y),
        width: Math.max(1, Math.ceil(rect.width)),
        height: Math.max(1, Math.ceil(rect.height)),
    };
    return decodePng(Buffer.from(await page.screenshot({ clip, encoding: 'binary', captureBeyondViewport: false })));
}

// How many pixels of `image` differ from `background` ([r, g, b]) by more than `tolerance` in a
// channel: what was drawn on it.
export function inkOn(image, background, tolerance = 24) {
    let ink = 0;
    for (let y = 0; y < image.height; y += 1) {
        for (let x = 0; x < image.width; x += 1) {
            const p = image.pixel(x, y);
            if (p.some((v, i) => Math.abs(v - background[i]) > tolerance)) {
                ink += 1;
            }
        }
    }
    return ink;
}
