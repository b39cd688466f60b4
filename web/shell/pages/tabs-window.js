// The window frame the tab strip stands in for: the platform class, the window commands (each
// with the window interface as fallback), the drawn minimise/maximise/close buttons, and the drag
// area with double click to maximise.

// The shell's built-in drag command, last resort when both the native command and the window
// interface's drag are unavailable.
export const BUILTIN_START_DRAGGING = 'tessarka:window.start_dragging';

// A press or double click on any of these is the element's own, never a window gesture.
const NO_DRAG_SELECTOR = '.tab, .tab-close, .win-controls, .win-btn';

const noop = () => {};
const offers = (target, ...names) => !!target && names.every((name) => typeof target[name] === 'function');

// Marks the document os-mac or os-win; the Mac keeps its own window buttons and gets room for them.
export function detectPlatform(win, windowControls, log) {
  const doc = win.document;
  try {
    const userAgent = (win.navigator && win.navigator.userAgent) || '';
    const isMac = /mac/i.test(userAgent);
    const isWin = /windows/i.test(userAgent);
    // The Linux window has no frame either: it gets the same drawn window buttons as Windows.
    const isLinux = /linux/i.test(userAgent);
    const html = doc.documentElement;
    html.classList.remove('os-mac', 'os-win');
    log.info('platform detection', { isMac, isWin, isLinux, userAgent });
    if (isMac) {
      html.classList.add('os-mac');
      if (windowControls) windowControls.hidden = true;
      if (!win.getComputedStyle(html).getPropertyValue('--tabs-pad-left').trim()) {
        html.style.setProperty('--tabs-pad-left', '92px');
      }
    } else if (isWin || isLinux) {
      html.classList.add('os-win');
      log.info('windows class enabled');
    }
  } catch {
    // a platform we cannot tell keeps no class
  }
}

// The native command first, then the window interface (`currentWindow()`); each answers what it
// managed (a boolean, or null when nothing could tell).
export function createWindowCommands({ invoke, currentWindow, log }) {
  // Runs the native command; on failure, the window interface's fallback with its own answer.
  async function either(command, fallback, failed) {
    try {
      log.info(`invoke ${command}:start`);
      await invoke(command);
      log.info(`invoke ${command}:done`);
      return true;
    } catch {
      // fall back to the window interface
    }
    try {
      return await fallback(currentWindow());
    } catch {
      return failed;
    }
  }

  async function getWindowMaximized() {
    try {
      const result = await invoke('get_window_maximized');
      log.info('get_window_maximized', { result });
      return result;
    } catch {
      // fall back to the window interface
    }
    try {
      const current = currentWindow();
      if (!offers(current, 'isMaximized')) return null;
      const result = await current.isMaximized();
      log.info('window.isMaximized', { result });
      return result;
    } catch {
      return null;
    }
  }

  const minimizeWindow = () =>
    either(
      'minimize_window',
      async (current) => {
        if (!offers(current, 'minimize')) return false;
        log.info('window.minimize:start');
        await current.minimize();
        log.info('window.minimize:done');
        return true;
      },
      false,
    );

  const closeWindow = () =>
    either(
      'close_window',
      async (current) => {
        if (!offers(current, 'close')) return false;
        log.info('window.close:start');
        await current.close();
        log.info('window.close:done');
        return true;
      },
      false,
    );

  async function toggleWindowMaximize() {
    try {
      log.info('invoke toggle_window_maximize:start');
      const result = await invoke('toggle_window_maximize');
      log.info('invoke toggle_window_maximize:done', { result });
      return result;
    } catch {
      // fall back to the window interface
    }
    try {
      const current = currentWindow();
      if (offers(current, 'toggleMaximize')) {
        log.info('window.toggleMaximize:start');
        await current.toggleMaximize();
        log.info('window.toggleMaximize:done');
      } else if (offers(current, 'isMaximized', 'maximize', 'unmaximize')) {
        const isMax = await current.isMaximized();
        log.info('window.isMaximized before toggle', { isMax });
        if (isMax) await current.unmaximize();
        else await current.maximize();
      } else if (offers(current, 'maximize')) {
        log.info('window.maximize:start');
        await current.maximize();
        log.info('window.maximize:done');
      } else {
        return null;
      }
    } catch {
      return null;
    }
    return getWindowMaximized();
  }

  async function requestStartDragging() {
    // The native command first: page-side drags are unreliable in a window of child web views.
    try {
      await invoke('start_window_drag');
      return;
    } catch {
      // fall back to the window interface
    }
    const current = currentWindow();
    if (offers(current, 'startDragging')) return current.startDragging();
    const label = (current && typeof current.label === 'string' && current.label) || 'main';
    try {
      await invoke(BUILTIN_START_DRAGGING, { label });
    } catch (error) {
      log.warn('start_dragging failed', error);
    }
  }

  return { getWindowMaximized, minimizeWindow, toggleWindowMaximize, closeWindow, requestStartDragging };
}

// The drawn window buttons, on a window of the os-win class.
export function installWindowControls(doc, commands, log) {
  const windowControls = doc.getElementById('windowControls');
  const winMin = doc.getElementById('winMin');
  const winMax = doc.getElementById('winMax');
  const winClose = doc.getElementById('winClose');
  const setMaximizeTitle = (maximized) => {
    if (typeof maximized === 'boolean') winMax.title = maximized ? 'Restore' : 'Maximize';
  };
  try {
    if (!doc.documentElement.classList.contains('os-win') || !windowControls || !winMin || !winMax || !winClose) return;
    windowControls.hidden = false;
    log.info('installWindowControls', { hidden: windowControls.hidden });
    const onClick = (button, text, action) => {
      button.addEventListener('click', (event) => {
        event.preventDefault();
        event.stopPropagation();
        log.info(text);
        Promise.resolve(action()).catch(noop);
      });
    };
    onClick(winMin, 'winMin click', commands.minimizeWindow);
    onClick(winMax, 'winMax click', async () => {
      const result = await commands.toggleWindowMaximize();
      if (typeof result === 'boolean') setMaximizeTitle(result);
      else setMaximizeTitle(await commands.getWindowMaximized());
    });
    onClick(winClose, 'winClose click', commands.closeWindow);
    commands.getWindowMaximized().then(setMaximizeTitle, noop);
  } catch {
    // the buttons then simply do nothing
  }
}

function isWindowGesture(event) {
  if (event.defaultPrevented) return false;
  if (typeof event.button === 'number' && event.button !== 0) return false;
  const target = event.target;
  if (!target || target.nodeType !== 1) return false;
  return !target.closest(NO_DRAG_SELECTOR);
}

// A press on the strip's empty room drags the window; a double click there maximises or restores it.
export function installDragHandlers(win, root, commands, log) {
  if (!root) return;
  const onPress = (event) => {
    if (!isWindowGesture(event)) return;
    if (event.cancelable) event.preventDefault();
    log.info('requestStartDragging');
    commands.requestStartDragging().catch(noop);
    if (event.pointerId !== undefined && typeof root.setPointerCapture === 'function') {
      try {
        root.setPointerCapture(event.pointerId);
      } catch {
        // the pointer may already be gone
      }
    }
  };
  root.addEventListener(typeof win.PointerEvent === 'function' ? 'pointerdown' : 'mousedown', onPress);
  root.addEventListener('dblclick', (event) => {
    try {
      if (!isWindowGesture(event)) return;
      if (event.cancelable) event.preventDefault();
      event.stopPropagation();
      log.info('tabs-root dblclick toggle maximize');
      commands.toggleWindowMaximize().catch(noop);
    } catch {
      // nothing to undo
    }
  });
}
