// A send button reads the box only once the keys typed before its click have arrived.
//
// The web view hands typed keys to the page one at a time, each only after the page has handled the
// one before, while a click is handed over at once. When the page is busy (a slow machine, a long
// render), a click that follows fast typing can overtake keys still on their way, and a send that read
// the box at once would send a cut question. So a click's send first waits until the page has had no
// key for a short quiet time, and then reads the box's current text. A click well after the last key
// (as a person's is: the hand moves to the button) does not wait at all.
//
// The keys that arrive after the click must still reach the box: a press on a send button would
// move the focus to the button, and those keys would go to it instead. So send buttons keep the
// focus where it is when they are pressed with the mouse (`keepTypingFocus`); the keyboard still
// reaches them with Tab.
//
// Only time in which the page was free to take a key counts as quiet: the wait goes in short steps,
// and a step that comes late (the page was busy, or the machine gave it no time) adds its delay to
// the wait, since no key could have arrived in it either.

export const TYPING_QUIET_MS = 200;
/** The wait's step, and how late a step may come before its delay is taken as time without keys. */
const STEP_MS = 25;
const LATE_MS = 15;

let lastKeyAt = Number.NEGATIVE_INFINITY;
let listening = false;

/** The clock the quiet time is measured on (milliseconds, only ever compared with itself). */
export const typingClock = {
  now: (): number => (typeof performance !== 'undefined' ? performance.now() : Date.now()),
};
const now = () => typingClock.now();

function markKey() {
  lastKeyAt = now();
  // The page's own handling of this key (the box's render) runs after the listener: the quiet time
  // counts from its end, so a long render does not eat into it.
  setTimeout(() => {
    lastKeyAt = Math.max(lastKeyAt, now());
  }, 0);
}

/** Starts listening for typed keys (capture phase, the whole document); later calls do nothing. */
export function listenForTyping(target: Pick<Document, 'addEventListener'> | undefined = globalThis.document): void {
  if (listening || !target) return;
  listening = true;
  for (const type of ['keydown', 'beforeinput', 'input', 'compositionupdate'] as const) {
    target.addEventListener(type, markKey, true);
  }
}

/**
 * Resolves once no key has arrived for `quietMs` of time in which the page was free to take one;
 * at once when the last key is older than that.
 */
export function whenTypingSettles(quietMs = TYPING_QUIET_MS): Promise<void> {
  listenForTyping();
  return new Promise((resolve) => {
    const check = () => {
      const left = lastKeyAt + quietMs - now();
      if (left <= 0) {
        resolve();
        return;
      }
      const step = Math.min(left, STEP_MS);
      const askedAt = now();
      setTimeout(() => {
        const at = now();
        // The part of a late step's delay that lies after the last key does not count as quiet.
        if (at - askedAt - step > LATE_MS) lastKeyAt += Math.max(0, at - Math.max(askedAt + step, lastKeyAt));
        check();
      }, step);
    };
    check();
  });
}

/** A send button's mouse press: the focus stays in the box, so keys still on their way land there. */
export function keepTypingFocus(event: { preventDefault(): void }): void {
  event.preventDefault();
}

// The boxes' modules import this one, so the listener is in place before the first key.
listenForTyping();
