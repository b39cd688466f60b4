import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { JSDOM, VirtualConsole } from 'jsdom';
import { describe, expect, it } from 'vitest';

const pages = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'pages');
const html = fs.readFileSync(path.join(pages, 'blank.html'), 'utf8');

// The blank page loaded in the given visibility; `frame()` runs the animation frames it asked for,
// as the engine does before it paints the page's next frame (never while the page is hidden).
function blankPage(visibility) {
  let state = visibility;
  let frames = [];
  const dom = new JSDOM(html, {
    url: 'http://localhost/shell/blank.html?v=1',
    runScripts: 'dangerously',
    virtualConsole: new VirtualConsole(),
    beforeParse(win) {
      Object.defineProperty(win.document, 'visibilityState', { get: () => state });
      win.requestAnimationFrame = (callback) => frames.push(callback);
    },
  });
  const win = dom.window;
  return {
    win,
    look: () => ({
      background: win.getComputedStyle(win.document.body).backgroundColor,
      label: win.getComputedStyle(win.document.querySelector('.label')).visibility,
    }),
    setVisibility: (next) => {
      state = next;
    },
    frame: () => {
      const due = frames;
      frames = [];
      due.forEach((callback) => callback(0));
    },
  };
}

const dark = { background: 'rgb(11, 15, 20)', label: 'visible' };
const light = { background: 'rgb(255, 255, 255)', label: 'hidden' };

describe('blank tab page', () => {
  it("waits hidden in its dark look, and paints its first frame once shown in a page's light colour", () => {
    const page = blankPage('hidden');
    expect(page.look()).toEqual(dark);
    page.frame(); // a frame run while still hidden changes nothing
    expect(page.look()).toEqual(dark);
    page.setVisibility('visible');
    page.frame();
    expect(page.look()).toEqual(light);
    expect(page.win.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__).toBe(true);
  });

  it('keeps its dark look where it is shown from the start', () => {
    const page = blankPage('visible');
    page.frame();
    expect(page.look()).toEqual(dark);
  });
});
