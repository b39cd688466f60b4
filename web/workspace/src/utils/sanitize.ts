// One HTML sanitiser for everything the service or a model sends as markup: rendered answers, table
// cells, diagram labels. It is an allow-list over DOMPurify; callers widen it only by named options.
// Markup never keeps an `id` or a `name`: an element with one becomes a property of the window (and
// of forms and the document) of that name, so service text could stand in for the page's own
// globals (the desktop's page API among them). Where a renderer needs ids (footnotes, heading
// anchors) it keeps them under the "user-content-" prefix, which no global of the page has.
import DOMPurify, { type Config } from 'dompurify';

export const DOMPURIFY_ALLOWED_TAGS: readonly string[] = [
  'p', 'br', 'strong', 'em', 'u', 's', 'code', 'pre',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6',
  'ul', 'ol', 'li', 'blockquote', 'a', 'img',
  'table', 'thead', 'tbody', 'tr', 'th', 'td',
  'span', 'div', 'sup', 'sub',
];

export const DOMPURIFY_ALLOWED_ATTR: readonly string[] = ['href', 'src', 'alt', 'title', 'class', 'target', 'rel'];

/** Never kept, whatever a caller widens: they name window, document and form properties. */
export const DOMPURIFY_FORBIDDEN_ATTR: readonly string[] = ['id', 'name'];

export interface SanitizeOptions {
  /** Tags allowed besides the base list, e.g. ['del', 'hr', 'input'] (input only as a disabled checkbox). */
  extraTags?: readonly string[];
  /** Attributes allowed besides the base list, e.g. ['data-run-id']. */
  extraAttrs?: readonly string[];
  /** Keep every data-* attribute. */
  dataAttributes?: boolean;
  /** Keep an id only as "user-content-…", adding the prefix when it is missing (ids can't clash with the page's). */
  userContentIds?: boolean;
  /** Allow root-relative "/…" addresses besides http(s), mailto: and "#…". */
  rootRelativeLinks?: boolean;
}

/** The prefix of the ids that rendered service content keeps. */
export const USER_CONTENT_PREFIX = 'user-content-';
const URL_ATTRIBUTES = ['href', 'src'] as const;

/** Whether an address may stay on a link or a picture. */
export function isAllowedAddress(value: string, rootRelative = false): boolean {
  const text = value.trim();
  if (text.startsWith('#')) return true;
  if (text.startsWith('/')) return rootRelative && !text.startsWith('//') && !text.startsWith('/\\');
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(text);
  if (!scheme) return false;
  const name = scheme[1].toLowerCase();
  if (name === 'mailto') return true;
  if (name !== 'http' && name !== 'https') return false;
  try {
    return new URL(text).hostname !== '';
  } catch {
    return false;
  }
}

function configFor(options: SanitizeOptions): Config {
  const prefixedIds = options.userContentIds === true;
  return {
    ALLOWED_TAGS: [...DOMPURIFY_ALLOWED_TAGS, ...(options.extraTags ?? [])],
    ALLOWED_ATTR: [
      ...DOMPURIFY_ALLOWED_ATTR,
      ...(options.extraAttrs ?? []),
      ...(options.extraTags?.includes('input') ? ['type', 'checked', 'disabled'] : []),
      // Kept only to be prefixed by the hook below.
      ...(prefixedIds ? ['id'] : []),
    ],
    FORBID_ATTR: DOMPURIFY_FORBIDDEN_ATTR.filter((name) => !(prefixedIds && name === 'id')),
    ALLOW_DATA_ATTR: options.dataAttributes === true,
    // DOMPurify's own address check runs first; the hook below narrows it to http(s), mailto: and anchors.
    SANITIZE_DOM: true,
    KEEP_CONTENT: true,
  };
}

function purifierFor(options: SanitizeOptions) {
  const purifier = DOMPurify(window);
  purifier.addHook('afterSanitizeAttributes', (node) => {
    const element = node as Element;
    if (typeof element.getAttribute !== 'function') return;
    for (const name of URL_ATTRIBUTES) {
      const value = element.getAttribute(name);
      if (value !== null && !isAllowedAddress(value, options.rootRelativeLinks === true)) element.removeAttribute(name);
    }
    if (options.userContentIds) {
      const id = element.getAttribute('id');
      if (id !== null && id !== '' && !id.startsWith(USER_CONTENT_PREFIX)) element.setAttribute('id', USER_CONTENT_PREFIX + id);
    }
    if (element.tagName === 'INPUT') {
      // Task-list boxes only: anything else an input could be (text fields, buttons) is taken out.
      if ((element.getAttribute('type') ?? '').toLowerCase() !== 'checkbox') {
        element.remove();
        return;
      }
      element.setAttribute('disabled', '');
    }
    if (element.tagName === 'A' && element.getAttribute('target') === '_blank') {
      element.setAttribute('rel', 'noopener noreferrer');
    }
  });
  return purifier;
}

// A purifier carries its hook; one per distinct option set, made on first use.
const purifiers = new Map<string, ReturnType<typeof purifierFor>>();

function purifierAndConfig(options: SanitizeOptions) {
  const key = JSON.stringify([
    options.extraTags ?? [],
    options.extraAttrs ?? [],
    options.dataAttributes === true,
    options.userContentIds === true,
    options.rootRelativeLinks === true,
  ]);
  let purifier = purifiers.get(key);
  if (!purifier) {
    purifier = purifierFor(options);
    purifiers.set(key, purifier);
  }
  return { purifier, config: configFor(options) };
}

/** The markup with everything outside the allow-list removed, as HTML text. */
export function sanitizeHtml(html: string, options: SanitizeOptions = {}): string {
  const { purifier, config } = purifierAndConfig(options);
  return purifier.sanitize(String(html ?? ''), { ...config, RETURN_DOM: false, RETURN_DOM_FRAGMENT: false }) as string;
}

/** The markup with everything outside the allow-list removed, as a detached fragment of this document. */
export function sanitizeToFragment(html: string, options: SanitizeOptions = {}): DocumentFragment {
  const { purifier, config } = purifierAndConfig(options);
  return purifier.sanitize(String(html ?? ''), { ...config, RETURN_DOM_FRAGMENT: true }) as DocumentFragment;
}
