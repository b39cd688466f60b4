// Samples the screen of a desktop journey for black frames: captures the named window with xwd,
// one frame after the other, until the stop file appears, and counts in each frame the pixels
// at exactly #000000 in the window's tab-strip band (the top 44 pixels) and in its content area
// (the rest). A frame is black when more than BLACK_SHARE of either area is black: no page the
// program shows has that much pure black (the strip's own colour is #0f1115), while a view or
// window drawn before its page has painted is black all over.
//
//   node black-frames.mjs WINDOW-NAME STOP-FILE OUT-PREFIX
//
// Frames taken while the window is not yet mapped (xwd finds no viewable window) are skipped. At
// the stop it prints one JSON line {frames, black, worst: {area, share, frame}} and, when a frame
// was black, writes the worst one to OUT-PREFIX.xwd for the suite to keep as a screenshot.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';

const [name, stopFile, outPrefix] = process.argv.slice(2);
const STRIP = 44;
const BLACK_SHARE = 0.2;

// The pixels of an XWD image (ZPixmap, 24 or 32 bits per pixel) and the share of pure black in
// the strip band and in the content area below it.
function blackShares(buf) {
  const field = (i) => buf.readUInt32BE(i * 4);
  const headerSize = field(0);
  const width = field(4);
  const height = field(5);
  const lsbFirst = field(7) === 0;
  const bpp = field(11);
  const bytesPerLine = field(12);
  const rgbMask = (field(14) | field(15) | field(16)) >>> 0;
  const ncolors = field(19);
  const data = headerSize + ncolors * 12;
  const step = bpp / 8;
  if ((bpp !== 32 && bpp !== 24) || buf.length < data + bytesPerLine * height) return null;
  const read = step === 4 ? (lsbFirst ? (o) => buf.readUInt32LE(o) : (o) => buf.readUInt32BE(o)) : (o) => buf.readUIntLE(o, 3);
  const count = (y0, y1) => {
    let black = 0;
    for (let y = y0; y < y1; y += 1) {
      const row = data + y * bytesPerLine;
      for (let x = 0; x < width; x += 1) if (((read(row + x * step) & rgbMask) >>> 0) === 0) black += 1;
    }
    const total = width * Math.max(0, y1 - y0);
    return total ? black / total : 0;
  };
  const band = Math.min(STRIP, height);
  return { strip: count(0, band), content: count(band, height) };
}

let frames = 0;
let black = 0;
let worst = { area: null, share: 0, frame: null };
let worstImage = null;
while (!fs.existsSync(stopFile)) {
  const shot = spawnSync('xwd', ['-silent', '-name', name], { maxBuffer: 64 * 1024 * 1024 });
  if (shot.status !== 0 || !shot.stdout || shot.stdout.length < 100) continue;
  const shares = blackShares(shot.stdout);
  if (!shares) continue;
  frames += 1;
  for (const area of ['strip', 'content']) {
    if (shares[area] > worst.share) {
      worst = { area, share: Number(shares[area].toFixed(3)), frame: frames };
      if (shares[area] > BLACK_SHARE) worstImage = shot.stdout;
    }
  }
  if (shares.strip > BLACK_SHARE || shares.content > BLACK_SHARE) black += 1;
}
if (worstImage) fs.writeFileSync(`${outPrefix}.xwd`, worstImage);
console.log(JSON.stringify({ frames, black, worst }));
