// Runs in the workspace page of the journey's program (TESSARKA_E2E_APP_SCRIPT). It reports what
// the screen shows as "[journey] ..." lines in the program's log: the library table's row titles
// whenever they change, the PDF addresses the page loaded, the reader's page label and the
// selected text. With window.journeyRead set (by the suite's start script) it also clicks the
// read button of the row with that title, and once the reader shows the PDF it adds the quoted
// passage (window.journeyPassage = { from, to }) to the reader's address. With window.journeyZoom
// set, once the passage is selected it zooms in once and reports the zoom label and the scale the
// first page is drawn at. With window.journeySort set, once the library lists both imported and
// service rows it reports them ("listed"), sorts the table by its Title column and reports the rows
// again ("sorted") once the sorted table has loaded, before any read button is clicked.
// With window.journeyPaging set (the number of rows page 2 holds), once the library lists more
// than one page it sorts the table by Title, goes to page 2 and reports that page once it shows
// that many rows ("page2"), opens the reader from the first row of it that has a read button,
// goes back with the reader's Back button, and reports the library's view each time it changes
// from then on ("returned").
// With window.journeyScopes set (a collection's name), once My Library lists both imported and
// service rows it reports them ("scopes-home"), opens that collection from the sidebar's folders,
// reports its rows once they show in place of My Library's ("scopes-collection"), goes back by the folders' "My Library"
// link, and reports the library's view each time it changes from then on ("scopes-back").
// With window.journeyScroll set it reports how far the library page is scrolled ("scroll": the
// pane's scroll offset, the rows (or a narrow window's entries), whether the last one and the pager
// lie wholly in the window, and the width the pane's scrollbar takes).
(() => {
  const report = (what, value) => console.info(`[journey] ${what} ${JSON.stringify(value)}`);
  const seen = { rows: '', messages: '', menu: '', selection: '', pages: '', zoom: '', sorted: '', scroll: '' };
  let sortClicked = false;
  let clicked = false;
  let quoted = false;
  let zoomed = false;
  setInterval(() => {
    const rows = Array.from(document.querySelectorAll('.ant-table-row')).map((row) =>
      (row.querySelector('td:nth-child(2)')?.textContent ?? '').trim());
    if (JSON.stringify(rows) !== seen.rows) {
      seen.rows = JSON.stringify(rows);
      report('rows', rows);
    }
    const messages = Array.from(document.querySelectorAll('.ant-message-notice'))
      .map((notice) => (notice.textContent ?? '').trim());
    if (JSON.stringify(messages) !== seen.messages) {
      seen.messages = JSON.stringify(messages);
      if (messages.length) report('messages', messages);
    }
    const menu = Array.from(document.querySelectorAll('.ant-dropdown:not(.ant-dropdown-hidden) .ant-dropdown-menu-item'))
      .map((item) => (item.textContent ?? '').trim());
    if (JSON.stringify(menu) !== seen.menu) {
      seen.menu = JSON.stringify(menu);
      if (menu.length) report('menu', menu);
    }
    const label = Array.from(document.querySelectorAll('span, div'))
      .map((node) => node.childElementCount === 0 ? (node.textContent ?? '').trim() : '')
      .find((text) => /^Page \d+ of \d+$/.test(text)) ?? '';
    const pages = label && `${location.pathname} ${label} ${document.querySelectorAll('.tsr-reader__page canvas').length}`;
    if (pages !== seen.pages) {
      seen.pages = pages;
      if (pages) report('reader', pages);
    }
    const selection = String(window.getSelection() ?? '');
    if (selection !== seen.selection) {
      seen.selection = selection;
      if (selection) report('selection', selection);
    }
    if (window.journeyZoom && !zoomed && selection) {
      const zoomIn = document.querySelector('button[aria-label="Zoom in"]');
      if (zoomIn) {
        zoomed = true;
        zoomIn.click();
      }
    }
    if (zoomed) {
      const step = document.querySelector('.tsr-reader__zoom')?.textContent ?? '';
      const drawn = document.querySelector('.tsr-reader__page[data-page="1"] canvas')?.dataset.scale ?? '';
      const zoom = `${step} ${drawn}`;
      if (zoom !== seen.zoom) {
        seen.zoom = zoom;
        report('zoom', zoom);
      }
    }
    const titleHeader = () => Array.from(document.querySelectorAll('th.ant-table-column-has-sorters'))
      .find((th) => (th.textContent ?? '').trim() === 'Title');
    if (window.journeySort && !sortClicked && location.pathname === '/app/library'
      && rows.some((row) => row.endsWith('Zotero')) && rows.some((row) => row && !row.endsWith('Zotero'))) {
      const header = titleHeader();
      if (header) {
        sortClicked = true;
        report('listed', rows);
        header.click();
      }
    }
    if (sortClicked) {
      const order = titleHeader()?.getAttribute('aria-sort') ?? '';
      const loading = !!document.querySelector('.ant-table .ant-spin-spinning');
      const sorted = order && !loading && rows.length ? JSON.stringify([order, rows]) : '';
      if (sorted && sorted !== seen.sorted) {
        seen.sorted = sorted;
        report('sorted', { order, rows });
      }
    }
    // Scrolling: where the library pane is and what of its end is in the window.
    if (window.journeyScroll && location.pathname === '/app/library') {
      const pane = document.querySelector('.main-layout-outlet');
      const inWindow = (element) => {
        const box = element?.getBoundingClientRect();
        return !!box && box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
      };
      // The table's rows, or in a narrow window the list's entries.
      const tableRows = document.querySelectorAll('.ant-table-row, .tsr-narrow-library__item');
      const scroll = pane && JSON.stringify({
        top: Math.round(pane.scrollTop),
        rows: tableRows.length,
        narrow: window.innerWidth <= 768,
        lastInWindow: inWindow(tableRows[tableRows.length - 1]),
        pagerInWindow: inWindow(document.querySelector('.ant-pagination')),
        bar: pane.offsetWidth - pane.clientWidth,
      });
      if (scroll && scroll !== seen.scroll) {
        seen.scroll = scroll;
        console.info(`[journey] scroll ${scroll}`);
      }
    }
    // With a sort asked for, the read button waits until the sorted rows were reported.
    if (window.journeyRead && !clicked && location.pathname === '/app/library' && (!window.journeySort || seen.sorted)) {
      const row = Array.from(document.querySelectorAll('.ant-table-row'))
        .find((r) => (r.querySelector('td:nth-child(2)')?.textContent ?? '').includes(window.journeyRead));
      const read = row?.querySelector('button[aria-label="Read"]');
      if (read) {
        clicked = true;
        read.click();
      }
    }
    if (window.journeyPaging) paging(rows, titleHeader);
    if (window.journeyScopes) visitScopes(rows);
    if (window.journeyPassage && !quoted && label && location.pathname.startsWith('/app/library/files/')) {
      quoted = true;
      const query = new URLSearchParams(location.search);
      query.set('from', window.journeyPassage.from);
      query.set('to', window.journeyPassage.to);
      history.pushState(null, '', `${location.pathname}?${query}`);
      window.dispatchEvent(new PopStateEvent('popstate'));
    }
  }, 250);

  // The walk through the scopes: My Library, the collection, My Library again.
  const scopes = { step: 'home', home: '', back: '' };
  function visitScopes(rows) {
    const loading = !!document.querySelector('.ant-table .ant-spin-spinning');
    const textOf = (element) => (element.textContent ?? '').trim();
    if (scopes.step === 'home' && location.pathname === '/app/library' && !loading
      && rows.some((row) => row.endsWith('Zotero')) && rows.some((row) => row && !row.endsWith('Zotero'))) {
      const folder = Array.from(document.querySelectorAll('.tsr-folder-row__name')).find((name) => textOf(name) === window.journeyScopes);
      if (folder) {
        scopes.step = 'collection';
        scopes.home = JSON.stringify(rows);
        report('scopes-home', rows);
        folder.click();
      }
    } else if (scopes.step === 'collection' && location.pathname.startsWith('/app/library/') && !loading && rows.length
      && JSON.stringify(rows) !== scopes.home) {
      const home = Array.from(document.querySelectorAll('.tsr-root-folders__head a')).find((link) => textOf(link) === 'My Library');
      if (home) {
        scopes.step = 'back';
        report('scopes-collection', rows);
        home.click();
      }
    } else if (scopes.step === 'back' && location.pathname === '/app/library') {
      const now = JSON.stringify({ loading, rows });
      if (now !== scopes.back) {
        scopes.back = now;
        report('scopes-back', { loading, rows });
      }
    }
  }

  // The paging walk: sort by Title, page 2, the reader and back. The view is the sort order of
  // the Title column, the pager's current page, whether the table shows its loading mark, and the
  // row titles.
  const walk = { step: 'sort', page2: '', returned: '' };
  function paging(rows, titleHeader) {
    const inLibrary = location.pathname === '/app/library';
    const view = () => ({
      order: titleHeader()?.getAttribute('aria-sort') ?? '',
      page: document.querySelector('.ant-pagination-item-active')?.textContent ?? '',
      loading: !!document.querySelector('.ant-table .ant-spin-spinning'),
      rows,
    });
    const pageTwo = document.querySelector('.ant-pagination-item-2');
    if (walk.step === 'sort' && inLibrary && pageTwo && rows.some((row) => row.endsWith('Zotero'))) {
      const header = titleHeader();
      if (header) {
        walk.step = 'page';
        header.click();
      }
    } else if (walk.step === 'page' && inLibrary) {
      const now = view();
      if (now.order === 'ascending' && !now.loading && pageTwo) {
        walk.step = 'page2';
        pageTwo.click();
      }
    } else if (walk.step === 'page2' && inLibrary) {
      const now = view();
      // The table paints its first rows a frame before the rest: the page is there once it shows
      // the number of rows the suite expects (window.journeyPaging).
      if (now.page === '2' && !now.loading && rows.length === window.journeyPaging) {
        walk.page2 = JSON.stringify(now);
        report('page2', now);
        const row = Array.from(document.querySelectorAll('.ant-table-row')).find((r) => r.querySelector('button[aria-label="Read"]'));
        if (row) {
          walk.step = 'reader';
          report('paging-read', (row.querySelector('td:nth-child(2)')?.textContent ?? '').trim());
          row.querySelector('button[aria-label="Read"]').click();
        }
      }
    } else if (walk.step === 'reader' && location.pathname.startsWith('/app/library/files/')) {
      const back = Array.from(document.querySelectorAll('.tsr-reader__bar button'))
        .find((button) => (button.textContent ?? '').trim() === 'Back');
      if (back) {
        walk.step = 'back';
        back.click();
      }
    } else if (walk.step === 'back' && inLibrary) {
      const now = JSON.stringify(view());
      if (now !== walk.returned) {
        walk.returned = now;
        report('returned', view());
      }
    }
  }
})();
