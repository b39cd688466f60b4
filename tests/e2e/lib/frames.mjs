// Samples the frames of a desktop journey: captures the named window with xwd, one frame after the
// other, until the stop file appears, and sorts each frame by what it shows:
//
// - black: more than BLACK_SHARE of the tab-strip band (the top 44 pixels) or of the content area
//   (the rest) is exactly #000000. No page of the program has that much pure black (the strip's
//   own colour is #0f1115), while a view or window drawn before its page has painted is black.
// - plain: the content area is one colour (PLAIN_SHARE of it): a window with no page painted in
//   it, whether white, dark or the window's own background.
// - dark: a plain frame whose colour is dark (the window's and the blank tab page's near-black).
// - sidebar: the workspace's frame is painted: the band where even a collapsed sidebar sits (left
//   of the screen area, below the strip) holds drawn content (a logo, icons, text), not just a
//   background. A frame without it shows the window without the sidebar.
//
//   node frames.mjs WINDOW-NAME STOP-FILE OUT-PREFIX
//
// Frames taken while the window is not yet mapped (xwd finds no viewable window) are skipped. At
// the stop it prints one JSON line:
//   {frames, black, plain, dark, withoutSidebar, firstMs, firstSidebar: {frame, ms}|null,
//    worst: {area, share, frame}}
// with the times in milliseconds since the sampler started, and writes OUT-PREFIX-black.xwd (the
// worst black frame), OUT-PREFIX-plain.xwd (the first plain frame), OUT-PREFIX-nosidebar.xwd (the
// last frame without the sidebar) and OUT-PREFIX-first-sidebar.xwd (the first frame with it), where
// there is one, for the suite to keep as screenshots. With FRAMES_KEEP=DIR in the environment
// every frame is also written to DIR/<OUT-PREFIX's name>/<frame>-<ms>.xwd, to look at a journey
// frame by frame.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [name, stopFile, outPrefix] = process.argv.slice(2);
const STRIP = 44;
const BLACK_SHARE = 0.2;
const PLAIN_SHARE = 0.995;
// The sidebar band: inside the layout's 14-pixel margin and the collapsed sidebar's 80 pixels.
const SIDEBAR = { x0: 18, x1: 86, top: 16, bottom: 16 };
// A pixel is drawn content when it differs from the band's own commonest colour by more than this
// (the sum of the three channel differences): gradients do not, text, icons and images do.
const DRAWN_DIFFERENCE = 60;
const DRAWN_SHARE = 0.004;

function pixelsOf(buf) {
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
  const at = (x, y) => (read(data + y * bytesPerLine + x * step) & rgbMask) >>> 0;
  return { width, height, at };
}

const channels = (c) => [(c >>> 16) & 0xff, (c >>> 8) & 0xff, c & 0xff];
const difference = (a, b) => {
  const [r1, g1, b1] = channels(a);
  const [r2, g2, b2] = channels(b);
  return Math.abs(r1 - r2) + Math.abs(g1 - g2) + Math.abs(b1 - b2);
};

// The commonest colour of a rectangle (every `stride`-th pixel) and its share.
function commonest(px, x0, x1, y0, y1, stride) {
  const counts = new Map();
  let total = 0;
  for (let y = y0; y < y1; y += stride) {
    for (let x = x0; x < x1; x += stride) {
      const c = px.at(x, y);
      counts.set(c, (counts.get(c) || 0) + 1);
      total += 1;
    }
  }
  let colour = 0;
  let most = 0;
  for (const [c, n] of counts) if (n > most) [colour, most] = [c, n];
  return { colour, share: total ? most / total : 0 };
}

function classify(buf) {
  const px = pixelsOf(buf);
  if (!px) return null;
  const { width, height } = px;
  const band = Math.min(STRIP, height);
  // Every other pixel of every other row: a fifth of the time, the same shares to a few in a
  // thousand, so that the sampler keeps up with the screen on a busy machine.
  const blackShare = (y0, y1) => {
    let black = 0;
    let total = 0;
    for (let y = y0; y < y1; y += 2) {
      for (let x = 0; x < width; x += 2) {
        total += 1;
        if (px.at(x, y) === 0) black += 1;
      }
    }
    return total ? black / total : 0;
  };
  const content = commonest(px, 0, width, band, height, 3);
  const [r, g, b] = channels(content.colour);
  const plain = content.share >= PLAIN_SHARE;
  const y0 = band + SIDEBAR.top;
  const y1 = height - SIDEBAR.bottom;
  const x1 = Math.min(SIDEBAR.x1, width);
  const bandColour = commonest(px, SIDEBAR.x0, x1, y0, y1, 2).colour;
  let drawn = 0;
  let total = 0;
  for (let y = y0; y < y1; y += 2) {
    for (let x = SIDEBAR.x0; x < x1; x += 1) {
      total += 1;
      if (difference(px.at(x, y), bandColour) > DRAWN_DIFFERENCE) drawn += 1;
    }
  }
  return {
    strip: blackShare(0, band),
    content: blackShare(band, height),
    plain,
    dark: plain && 0.2126 * r + 0.7152 * g + 0.0722 * b < 60,
    sidebar: !plain && total > 0 && drawn / total >= DRAWN_SHARE,
  };
}

const keep = process.env.FRAMES_KEEP ? path.join(process.env.FRAMES_KEEP, path.basename(outPrefix)) : null;
if (keep) fs.mkdirSync(keep, { recursive: true });
const started = Date.now();
const summary = { frames: 0, black: 0, plain: 0, dark: 0, withoutSidebar: 0, firstMs: null, firstSidebar: null };
let worst = { area: null, share: 0, frame: null };
const images = {};
while (!fs.existsSync(stopFile)) {
  const shot = spawnSync('xwd', ['-silent', '-name', name], { maxBuffer: 64 * 1024 * 1024 });
  if (shot.status !== 0 || !shot.stdout || shot.stdout.length < 100) continue;
  const frame = classify(shot.stdout);
  if (!frame) continue;
  const ms = Date.now() - started;
  summary.frames += 1;
  if (keep) fs.writeFileSync(`${keep}/${String(summary.frames).padStart(3, '0')}-${ms}.xwd`, shot.stdout);
  summary.firstMs ??= ms;
  for (const area of ['strip', 'content']) {
    if (frame[area] > worst.share) {
      worst = { area, share: Number(frame[area].toFixed(3)), frame: summary.frames };
      if (frame[area] > BLACK_SHARE) images.black = shot.stdout;
    }
  }
  if (frame.strip > BLACK_SHARE || frame.content > BLACK_SHARE) summary.black += 1;
  if (frame.plain) {
    summary.plain += 1;
    images.plain ??= shot.stdout;
  }
  if (frame.dark) summary.dark += 1;
  if (frame.sidebar) {
    if (!summary.firstSidebar) {
      summary.firstSidebar = { frame: summary.frames, ms };
      images['first-sidebar'] = shot.stdout;
    }
  } else {
    summary.withoutSidebar += 1;
    images.nosidebar = shot.stdout;
  }
}
for (const [kind, image] of Object.entries(images)) fs.writeFileSync(`${outPrefix}-${kind}.xwd`, image);
console.log(JSON.stringify({ ...summary, worst }));
