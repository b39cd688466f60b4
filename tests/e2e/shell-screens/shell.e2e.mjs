// The shell screens and the account pages in headless Chromium against the stand-in service.
// Screenshots go to $SHELL_SCREENSHOTS (default: a temporary folder) for a look in both languages.
import path from 'node:path';
import zlib from 'node:zlib';
import { assert, clickSettled, launchPersistent, screenshots, settled, shutDown, startStandIn, storeSignIn, suite, suiteArgs, tempFolder, until } from '../lib/browser.mjs';

const { repo } = suiteArgs(import.meta.url);

// A PNG of the given size whose left half is red and right half blue (for the avatar cropper).
function twoColourPng(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8-bit RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = y * (width * 3 + 1) + 1 + x * 3;
      rows.set(x < width / 2 ? [220, 30, 30] : [30, 30, 220], at);
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const PORT = 18161;
const shots = process.env.SHELL_SCREENSHOTS ?? tempFolder('tsr-shell-shots-');
const shot = screenshots(shots);

const { test, finish } = suite('shell-screens');
// The signed-in user of the account journeys.
const ADA = { token: 't', user: { preferred_username: 'Ada Lovelace', user_id: 'u-1', team_id: 't-1' } };
const { server, url: origin } = await startStandIn(repo, { port: PORT, staticRoot: path.join(repo, 'web', 'dist') });
const userDataDir = tempFolder('tsr-e2e-shell-');
let browser;
try {
  browser = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 800 } });
  // The stand-in answers the first fixture of a path; the journey asks for the shell's ones.
  await browser.route(/\/api\/v1\/search\/sessions\/list$/, (route) =>
    route.continue({ headers: { ...route.request().headers(), 'x-fixture': 'shell-search-sessions' } }),
  );

  async function open(address, { width = 1280, lang } = {}) {
    const page = await browser.newPage();
    await page.setViewportSize({ width, height: 800 });
    if (lang) await page.addInitScript((code) => localStorage.setItem('tsr_lang', JSON.stringify({ value: code })), lang);
    await page.goto(`${origin}${address}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0, null, { timeout: 30_000 });
    return page;
  }

  for (const lang of ['en', 'zh']) {
    await test(`(${lang}) "/app/library" at 1280 px: sidebar with sign-in entries; collapse holds over a reload`, async () => {
      const page = await open('/app/library', { lang });
      await page.waitForSelector('.web-sidebar');
      const signIn = lang === 'en' ? 'Sign In' : '登录';
      assert(await page.locator('.web-sidebar').getByRole('button', { name: signIn, exact: true }).isVisible(), 'sign-in entry shown');
      assert((await page.locator('.ant-menu-item-selected').innerText()).includes(lang === 'en' ? 'My Library' : '知识库'), 'library selected');
      await shot(page, `library-1280-${lang}`);
      await page.getByRole('button', { name: lang === 'en' ? 'Collapse sidebar' : '收起侧边栏' }).click();
      await page.reload({ waitUntil: 'load' });
      await page.waitForSelector('.web-sidebar[data-collapsed="true"]');
      await shot(page, `library-collapsed-${lang}`);
      await page.getByRole('button', { name: lang === 'en' ? 'Expand sidebar' : '展开侧边栏' }).click();
      await page.close();
    });
  }

  await test('"/app/library" at 768 px shows the page alone', async () => {
    const page = await open('/app/library', { width: 768 });
    await page.waitForSelector('.tsr-my-library', { state: 'attached' });
    assert((await page.locator('.web-sidebar').count()) === 0, 'no sidebar');
    assert((await page.locator('header.tab-bar-container').count()) === 0, 'no header');
    await page.close();
  });

  for (const lang of ['en', 'zh']) {
    await test(`(${lang}) "/app/search" at 768 px: header and the recent-sessions drawer`, async () => {
      const page = await open('/app/search', { width: 768, lang });
      await page.waitForSelector('header.tab-bar-container');
      await page.getByRole('button', { name: lang === 'en' ? 'Recent' : '搜索历史' }).click();
      const drawer = page.locator('.mobile-recent-drawer .ant-drawer-content-wrapper');
      await settled(drawer);
      const box = await drawer.boundingBox();
      assert(Math.round(box.width) === 260, `drawer width ${box?.width}`);
      await shot(page, `search-768-drawer-${lang}`);
      await page.close();
    });
  }

  for (const lang of ['en', 'zh']) {
    await test(`(${lang}) "/scholar-search": landing header with two tabs, workspace link; narrow drop-down menu`, async () => {
      // A full load of "/scholar-search" goes to the site's language page; the workspace's landing
      // screen is reached from inside the page.
      const page = await open('/app/search', { lang });
      await page.evaluate(() => {
        history.pushState(null, '', '/scholar-search');
        dispatchEvent(new PopStateEvent('popstate'));
      });
      await page.waitForSelector('header.tab-bar-container');
      const tabs = await page.locator('.header-tab').allInnerTexts();
      const search = lang === 'en' ? 'Zudiver Oduzav' : '学术搜索';
      assert(JSON.stringify(tabs) === JSON.stringify([search, 'Agent']), `tabs ${JSON.stringify(tabs)}`);
      assert(await page.getByRole('link', { name: lang === 'en' ? 'Workspace' : '工作空间' }).isVisible(), 'workspace link');
      assert(await page.locator('footer.site-footer').isVisible(), 'footer');
      await shot(page, `landing-1280-${lang}`);
      await page.setViewportSize({ width: 700, height: 800 });
      await page.getByRole('button', { name: lang === 'en' ? 'More' : '更多' }).click();
      await page.getByRole('button', { name: 'Close menu' }).waitFor();
      // The menu's opening transitions have ended (endless ones, like a spinner's, aside).
      await page.waitForFunction(() =>
        document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
      );
      await shot(page, `landing-700-menu-${lang}`);
      await page.close();
    });
  }

  await test('desktop page API: the sign-in cover offers Cancel and goes on the return to the window', async () => {
    const page = await browser.newPage();
    await page.addInitScript(() => {
      localStorage.setItem('tsr_lang', JSON.stringify({ value: 'en' }));
      window.isTessarkaDesktop = true;
      window.__TESSARKA__ = { core: { invoke: () => Promise.resolve(null), convertFileSrc: (p) => p }, event: { listen: () => Promise.resolve(() => {}) } };
    });
    await page.goto(`${origin}/app/search`, { waitUntil: 'load' });
    await page.waitForSelector('.web-sidebar');
    await page.getByRole('button', { name: 'Sign In', exact: true }).click();
    await page.locator('#auth-redirect-overlay').waitFor({ state: 'attached' });
    await page.getByRole('button', { name: 'Cancel' }).waitFor();
    await shot(page, 'signin-cover-desktop-en');
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.locator('#auth-redirect-overlay').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Sign In', exact: true }).click();
    await page.locator('#auth-redirect-overlay').waitFor({ state: 'attached' });
    // Cancel shows once the address went to the system browser; only then does a return count.
    await page.getByRole('button', { name: 'Cancel' }).waitFor();
    await page.evaluate(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    await page.locator('#auth-redirect-overlay').waitFor({ state: 'detached' });
    await page.close();
  });

  await test('"/institution": a foreign return address is replaced by the own search page', async () => {
    const page = await open(`/institution?app_redirect_uri=${encodeURIComponent('https://evil.example.org/steal')}`);
    await page.getByRole('textbox').fill('xichuan');
    await shot(page, 'institution-en');
    const [request] = await Promise.all([
      page.waitForRequest((r) => r.url().includes('/oidc/auth')),
      page.getByRole('button', { name: /西川大学/ }).click(),
    ]);
    const url = new URL(request.url());
    assert(url.searchParams.get('redirect_uri') === `${origin}/app/search`, `redirect_uri ${url.searchParams.get('redirect_uri')}`);
    assert(url.searchParams.get('direct_sign_in') === 'social:xichuan', 'connector');
    assert(url.searchParams.get('state'), 'state sent');
    await page.close();
  });

  for (const [lang, expected] of [
    [undefined, '/en/scholar-search'],
    ['zh', '/zh/scholar-search'],
  ]) {
    await test(`account "/logout" (stored language ${lang ?? 'none'}) ends on ${expected} with the user gone`, async () => {
      const page = await browser.newPage();
      await page.addInitScript((code) => {
        if (!sessionStorage.getItem('seeded')) {
          sessionStorage.setItem('seeded', '1');
          localStorage.setItem('tsr_user_data', JSON.stringify({ value: { token: 't' } }));
          if (code) localStorage.setItem('tsr_lang', JSON.stringify({ value: code }));
          else localStorage.removeItem('tsr_lang');
        }
      }, lang ?? null);
      await page.goto(`${origin}/base/index.html?__tessarka_route=%2Flogout`, { waitUntil: 'load' });
      await page.waitForURL((u) => u.pathname === expected, { timeout: 30_000 });
      assert((await page.evaluate(() => localStorage.getItem('tsr_user_data'))) === null, 'stored user removed');
      await page.close();
    });
  }

  for (const lang of ['en', 'zh']) {
    await test(`(${lang}) account "/user" for nobody shows "--" twice`, async () => {
      const page = await open('/base/index.html?__tessarka_route=%2Fuser', { lang });
      await page.getByText(lang === 'en' ? 'Connections' : '账号绑定').waitFor();
      assert((await page.getByText('--', { exact: true }).count()) === 2, 'two placeholders');
      await shot(page, `account-user-${lang}`);
      await page.close();
    });
  }

  await test('signed in: avatar menu, rename in the profile dialog, notification drawer, Trash', async () => {
    const page = await browser.newPage();
    // A stored session as sign-in leaves it; the start refreshes it once against the stand-in.
    await storeSignIn(page, ADA);
    const updates = [];
    page.on('request', (request) => {
      if (request.url().endsWith('/api/v1/auth/user/update')) updates.push(request.postDataJSON());
    });
    await page.route(/\/api\/v1\/auth\/user\/info$/, (route) =>
      route.continue({ headers: { ...route.request().headers(), 'x-fixture': 'user-info' } }),
    );
    await page.goto(`${origin}/app/library`, { waitUntil: 'load' });
    const avatar = page.locator('.sidebar-bottom .avatar-trigger');
    await avatar.waitFor({ timeout: 30_000 });

    // The avatar opens the user menu with its entries.
    await avatar.click();
    for (const entry of ['My Account', 'Contact Us', 'Sign Out']) await page.getByText(entry, { exact: true }).first().waitFor();
    await shot(page, 'signed-in-user-menu');

    // "My Account" opens the profile dialog; the name is renamed, trimmed, and the stand-in's answer
    // shown. The menu and the dialog zoom open: each is clicked once its opening has ended.
    await clickSettled(page.getByText('My Account', { exact: true }).first());
    const dialog = page.locator('.ant-modal-wrap:visible .ant-modal');
    await clickSettled(dialog.getByRole('button', { name: 'Edit' }));
    await dialog.getByRole('textbox', { name: 'My Account' }).fill('  Ada L.  ');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await dialog.locator('.avatar-name-field__name').getByText('Ada Lovelace').waitFor();
    assert(updates.length === 1, `one update sent, got ${updates.length}`);
    assert(updates[0].preferred_username.trim() === 'Ada L.', `update body ${JSON.stringify(updates[0])}`);
    await shot(page, 'signed-in-profile');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden' });

    // The bell opens the notification drawer with the stand-in's notices.
    await page.getByRole('button', { name: 'Notifications' }).first().click();
    await page.getByText('Notice 1', { exact: true }).waitFor({ timeout: 30_000 });
    await shot(page, 'signed-in-notifications');
    await page.keyboard.press('Escape');

    // "Trash" in the sidebar's library section leads to the trash page.
    await page.locator('.web-sidebar').getByText('Trash', { exact: true }).click();
    await page.waitForURL((u) => u.pathname === '/app/library/trash', { timeout: 30_000 });
    await shot(page, 'signed-in-trash');
    await page.close();
  });

  await test('the avatar cropper: wheel zoom and drag choose the part of the picture that is uploaded', async () => {
    const page = await browser.newPage();
    await storeSignIn(page, ADA);
    await page.route(/\/api\/v1\/auth\/user\/info$/, (route) =>
      route.continue({ headers: { ...route.request().headers(), 'x-fixture': 'user-info' } }),
    );
    const uploads = [];
    await page.route(/\/api\/v1\/auth\/user\/avatar\/upload$/, (route) => {
      const body = route.request().postDataBuffer();
      const start = body.indexOf(Buffer.from([0x89, 0x50, 0x4e, 0x47]));
      const end = body.indexOf(Buffer.from('IEND')) + 8;
      uploads.push(body.subarray(start, end).toString('base64'));
      return route.continue({ headers: { ...route.request().headers(), 'x-fixture': 'avatar-upload' } });
    });
    await page.goto(`${origin}/app/library`, { waitUntil: 'load' });
    await page.locator('.sidebar-bottom .avatar-trigger').click();
    await clickSettled(page.getByText('My Account', { exact: true }).first());
    const picture = twoColourPng(400, 400);
    // The red, middle and blue share of the uploaded crop's middle row.
    const middleRow = (base64) =>
      page.evaluate(async (data) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
        const canvas = Object.assign(document.createElement('canvas'), { width: bitmap.width, height: bitmap.height });
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const y = Math.floor(bitmap.height / 2);
        return [0.25, 0.5, 0.75].map((f) => {
          const [r, , b] = context.getImageData(Math.floor(bitmap.width * f), y, 1, 1).data;
          return r > b ? 'red' : 'blue';
        });
      }, base64);
    const crop = async (dragBy) => {
      // The avatar is pressed once the profile dialog's opening has ended: pressed while the dialog
      // is about to zoom, the click is released elsewhere and no file chooser opens.
      const chooser = page.waitForEvent('filechooser');
      await clickSettled(page.locator('.ant-modal-wrap:visible .avatar-name-field .avatar-image'));
      await (await chooser).setFiles({ name: 'two.png', mimeType: 'image/png', buffer: picture });
      const stage = page.locator('.image-cropper canvas');
      // The picture is drawn (the canvas gets its stage size) and the cropper's opening has ended.
      await until(() => stage.evaluate((canvas) => canvas.style.width !== ''), 'the cropper draws the picture');
      await settled(stage);
      const box = await stage.boundingBox();
      const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.wheel(0, -5000);  // as far in as the cropper goes
      await page.mouse.down();
      await page.mouse.move(centre.x + dragBy, centre.y, { steps: 8 });
      await page.mouse.up();
      await shot(page, `cropper-drag-${dragBy > 0 ? 'right' : 'left'}`);
      const before = uploads.length;
      await page.getByRole('button', { name: 'Confirm' }).last().click();
      await stage.waitFor({ state: 'detached' });
      // The upload goes out after the dialog closes.
      await until(() => uploads.length > before, `an upload after crop ${before + 1}`, 30_000);
    };
    await crop(2000);
    await crop(-2000);
    assert(uploads.length === 2, `two uploads, got ${uploads.length}`);
    // Zoomed in and dragged right, the circle holds the picture's left (red) part; dragged left, its right (blue) part.
    assert((await middleRow(uploads[0])).join() === 'red,red,red', `after a drag right: ${await middleRow(uploads[0])}`);
    assert((await middleRow(uploads[1])).join() === 'blue,blue,blue', `after a drag left: ${await middleRow(uploads[1])}`);
    await page.close();
  });

  // The document's first frame (painted before any of its code runs) stands where the screen's
  // frame will be: the sidebar as wide as the stored choice leaves it, or the narrow header.
  const frameCases = [
    { name: 'sidebar', width: 1280, collapsed: false, booted: '#boot-frame .boot-sidebar', real: 'aside.web-sidebar' },
    { name: 'collapsed', width: 1280, collapsed: true, booted: '#boot-frame .boot-sidebar', real: 'aside.web-sidebar' },
    { name: 'header', width: 700, collapsed: false, booted: '#boot-frame .boot-header', real: 'header.tab-bar-container' },
  ];
  for (const { name, width, collapsed, booted, real } of frameCases) {
    await test(`"/app/search" at ${width} px: the first frame's ${name} is where the screen's is`, async () => {
      const box = (page, selector) =>
        page.locator(selector).evaluate((el) => {
          const r = el.getBoundingClientRect();
          return [r.left, r.top, r.width, r.height].map(Math.round);
        });
      const prepare = async (page) => {
        await page.setViewportSize({ width, height: 800 });
        await page.addInitScript((value) => localStorage.setItem('tsr_sidebar_collapsed_custom', JSON.stringify({ value })), collapsed);
      };
      // The document alone: its scripts never arrive.
      const bare = await browser.newPage();
      await prepare(bare);
      await bare.route(/\/assets\/.*\.js$/, (route) => route.abort());
      await bare.goto(`${origin}/app/search`, { waitUntil: 'load' });
      const first = await box(bare, booted);
      await shot(bare, `first-frame-${width}-${name}`);
      await bare.close();

      const page = await browser.newPage();
      await prepare(page);
      await page.goto(`${origin}/app/search`, { waitUntil: 'load' });
      await page.waitForSelector(real);
      // The sidebar's width transition has ended.
      await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity));
      const screen = await box(page, real);
      assert(JSON.stringify(first) === JSON.stringify(screen), `first frame ${JSON.stringify(first)}, screen ${JSON.stringify(screen)}`);
      assert((await page.locator('#boot-frame').count()) === 0, 'the first frame is gone');
      await page.close();
    });
  }

  await test('an unknown path shows the not-found page', async () => {
    const page = await open('/no-such-page', { lang: 'zh' });
    await page.getByText('糟糕，出错了').waitFor();
    await shot(page, 'not-found-zh');
    await page.close();
  });
} finally {
  await shutDown(browser, server, userDataDir);
}

console.log(`screenshots: ${shots}`);
finish();
