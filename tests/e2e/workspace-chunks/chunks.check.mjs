// The workspace build's module graph: the start-up loads the layouts and the first route's screen,
// and every other screen and every heavy library loads only when it is needed.
import { assert, suite, suiteArgs } from '../lib/browser.mjs';
import { firstRouteChunks, heavyIn, rawBytes, readModuleGraph, screenChunk } from '../lib/module-graph.mjs';

const { repo } = suiteArgs(import.meta.url);
const { test, crashed, finish } = suite('workspace-chunks');

// A guard against the start-up growing back; the goal the start-up benchmark reports is 600 KB.
const FIRST_ROUTE_LIMIT = 980_000;

// Screens of other routes, each a module of its own that the start-up does not load.
const LATER_SCREENS = [
  'src/features/reader/views/FileViewer.tsx',
  'src/features/survey/views/Survey.tsx',
  'src/features/scholarChat/views/ScholarAnswer.tsx',
  'src/features/searchSession/views/SearchSessionPage.tsx',
  'src/features/library/views/MyLibrary.tsx',
  'src/features/tavrix/views/TavrixDetailPage.tsx',
  'src/features/inspiration/views/InspirationDetailPage.tsx',
  // Parts of the layouts that other routes or the narrow layout show.
  'src/features/library/views/RootFolders.tsx',
  'src/app/layouts/NarrowRecentDrawer.tsx',
  // Dialogs and drawers the first screen does not show, loaded when first opened.
  'src/shell/notifications/NotificationDrawer.tsx',
  'src/shell/profile/MyProfile.tsx',
  'src/shell/profile/ImageCropper.tsx',
  'src/entities/session/views/RenameSessionModal.tsx',
  'src/entities/session/views/DelSessionModal.tsx',
  'src/entities/session/views/ClearAllModal.tsx',
  'src/features/upload/GlobalUploadIndicator.tsx',
  // The history lists of the library chat, library review and inspiration pages.
  'src/features/libraryChat/views/LibraryChatSession.tsx',
  'src/features/survey/views/LibrarySurveySession.tsx',
  'src/features/inspiration/views/InspirationSession.tsx',
  // The narrow window's search tools, and the frame of the landing and shared pages.
  'src/shell/header/NarrowSearchTools.tsx',
  'src/app/layouts/MainLayout.tsx',
  'src/shell/header/LandingPageHeader.tsx',
];

// Libraries that the first screen does not use, loaded with the first screen or action that does:
// the date library, the upload's hash, the form library the kit's input context names, and the
// resize observer polyfill (the browser's own is used).
const LATER_PACKAGES = ['dayjs', 'md5', 'rc-field-form', '@rc-component/async-validator', 'resize-observer-polyfill', 'copy-to-clipboard'];
const LATER_SOURCES = ['src/dates.ts'];

try {
  const graph = readModuleGraph(repo);
  const first = firstRouteChunks(graph);
  const loaded = new Set(first.chunks.map((chunk) => chunk.file));

  await test('the first route loads none of the heavy libraries', () => {
    const found = heavyIn(first.chunks);
    assert(found.length === 0, `loaded before the first screen: ${found.join(', ')}`);
  });

  await test('the other screens are modules of their own, loaded on demand', () => {
    for (const screen of LATER_SCREENS) {
      const chunk = screenChunk(graph, screen);
      assert(chunk, `${screen} has no module of its own`);
      assert(!loaded.has(chunk.file), `${screen} loads with the first route`);
    }
  });

  await test('the libraries the first screen does not use load on demand', () => {
    const packages = first.chunks.flatMap((chunk) => Object.keys(chunk.packages));
    const sources = first.chunks.flatMap((chunk) => chunk.sources);
    const found = [...LATER_PACKAGES.filter((name) => packages.includes(name)), ...LATER_SOURCES.filter((source) => sources.includes(source))];
    assert(found.length === 0, `loaded before the first screen: ${found.join(', ')}`);
  });

  await test('the first route holds the English texts only; the others load when their language is current', () => {
    const sources = first.chunks.flatMap((chunk) => chunk.sources);
    const languages = new Set(sources.map((source) => /^src\/i18n\/locales\/([^/]+)\//.exec(source)?.[1]).filter(Boolean));
    assert(languages.size === 1 && languages.has('en'), `texts before the first screen: ${[...languages].join(', ')}`);
    const chinese = graph.chunks.find((chunk) => chunk.sources.includes('src/i18n/locales/zh/index.ts'));
    assert(chinese?.isDynamicEntry, 'the Chinese texts have no module of their own');
  });

  await test(`the first route's code stays within ${FIRST_ROUTE_LIMIT} bytes`, () => {
    const bytes = rawBytes(first.chunks);
    console.log(`    first route: ${bytes} bytes in ${first.chunks.length} modules (entry ${first.entry.size})`);
    assert(bytes <= FIRST_ROUTE_LIMIT, `${bytes} bytes`);
  });
} catch (error) {
  crashed(error);
}
finish();
