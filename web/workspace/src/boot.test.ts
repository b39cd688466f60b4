import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// Each preparation step records what the page looks like when it runs, so the test sees the order
// and what the earlier steps have already done. The steps themselves run for real.
const seen: { step: string; path: string; osClass: string; twitterImage: string | null }[] = [];
const snapshot = (step: string) =>
  seen.push({
    step,
    path: window.location.pathname + window.location.search,
    osClass: ['os-mac', 'os-win'].filter((name) => document.documentElement.classList.contains(name)).join(' '),
    twitterImage: document.getElementById('twitter-image-meta')?.getAttribute('content') ?? null,
  });

vi.mock('@tessarka/common/desktop', async (importOriginal) => {
  const real = await importOriginal<typeof import('@tessarka/common/desktop')>();
  return {
    ...real,
    normalizeInitialRouteFromQuery: () => {
      snapshot('route');
      return real.normalizeInitialRouteFromQuery();
    },
    installDesktopWindowOpenBridge: () => {
      snapshot('window-open bridge');
      return real.installDesktopWindowOpenBridge();
    },
    installDesktopConsoleFileLogging: () => {
      snapshot('console logging');
      return real.installDesktopConsoleFileLogging();
    },
  };
});
vi.mock('./utils/page', async (importOriginal) => {
  const real = await importOriginal<typeof import('./utils/page')>();
  return {
    ...real,
    setupViewportHeight: () => {
      snapshot('viewport');
      real.setupViewportHeight();
    },
  };
});

const { applyOsClass, preparePage, setupDynamicMetaTags } = await import('./boot');

const SITE = 'https://site.example.test';

function documentTags() {
  document.head.innerHTML = `
    <link rel="canonical" id="canonical-link" href="https://old.example.test" />
    <meta name="twitter:image" id="twitter-image-meta" content="https://old.example.test/assets/logo.png" />
    <meta property="og:image" id="og-image-meta" content="https://old.example.test/og.png" />`;
}

beforeEach(() => {
  seen.length = 0;
  documentTags();
  document.documentElement.className = '';
});
afterEach(() => {
  vi.unstubAllEnvs();
  window.history.replaceState(null, '', '/');
  document.documentElement.className = '';
});

describe('operating-system class', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15', 'os-mac'],
    ['a lower-case macintosh agent', 'os-mac'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36', 'os-win'],
    ['an agent on windows in lower case', 'os-win'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', ''],
  ])('%s → "%s", replacing an earlier class', (agent, expected) => {
    document.documentElement.classList.add('os-mac', 'os-win', 'keep-me');
    applyOsClass(agent);
    const classes = document.documentElement.classList;
    expect(['os-mac', 'os-win'].filter((name) => classes.contains(name)).join(' ')).toBe(expected);
    expect(classes.contains('keep-me')).toBe(true);
  });
});

describe('meta tags', () => {
  it('with a public site address: the social picture and the canonical link point at the site', () => {
    vi.stubEnv('VITE_DOMAIN_URL', SITE);
    setupDynamicMetaTags();
    expect(document.getElementById('twitter-image-meta')?.getAttribute('content')).toBe(`${SITE}/assets/logo.png`);
    expect(document.getElementById('canonical-link')?.getAttribute('href')).toBe(SITE);
    expect(document.querySelector('meta[property="og:image"]')?.getAttribute('content')).toBe(`${SITE}/assets/logo.png`);
  });

  it('an og:image without its own id is left alone', () => {
    vi.stubEnv('VITE_DOMAIN_URL', SITE);
    document.getElementById('og-image-meta')?.removeAttribute('id');
    setupDynamicMetaTags();
    expect(document.querySelector('meta[property="og:image"]')?.getAttribute('content')).toBe('https://old.example.test/og.png');
  });

  it('without a site address (the desktop build) the document keeps its own tags', () => {
    vi.stubEnv('VITE_DOMAIN_URL', '');
    setupDynamicMetaTags();
    expect(document.getElementById('twitter-image-meta')?.getAttribute('content')).toBe('https://old.example.test/assets/logo.png');
    expect(document.getElementById('canonical-link')?.getAttribute('href')).toBe('https://old.example.test');
  });

  it('missing tags stop nothing', () => {
    vi.stubEnv('VITE_DOMAIN_URL', SITE);
    document.head.innerHTML = '';
    expect(() => setupDynamicMetaTags()).not.toThrow();
  });
});

describe('page preparation', () => {
  it('takes the route from the query first, marks the system before the tags, then the desktop hooks', () => {
    vi.stubEnv('VITE_DOMAIN_URL', SITE);
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (Windows NT 10.0; Win64; x64)');
    window.history.replaceState(null, '', '/index.html?__tessarka_route=%2Fapp%2Flibrary');
    preparePage();
    expect(seen.map(({ step }) => step)).toEqual(['route', 'viewport', 'window-open bridge', 'console logging']);
    const [route, viewport, bridge] = seen;
    // The route step sees the shell's address; every later step sees the route in its place.
    expect(route.path).toBe('/index.html?__tessarka_route=%2Fapp%2Flibrary');
    expect(viewport).toMatchObject({ path: '/app/library', osClass: '', twitterImage: 'https://old.example.test/assets/logo.png' });
    // The system class and the tags are in place before the desktop hooks run.
    expect(bridge).toMatchObject({ path: '/app/library', osClass: 'os-win', twitterImage: `${SITE}/assets/logo.png` });
  });
});
