// Fills the workspace document's build-time addresses. The advertising queue (`dataLayer`, `gtag`)
// is always defined so page code may call it; the tag itself is loaded, and configured, only when
// its id build setting is non-empty.
import type { Plugin } from 'vite';

const escapeAttr = (value: string) =>
  value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

const scriptLiteral = (value: string) => JSON.stringify(value).replace(/</g, '\\u003c');

function advertisingTag(tagId: string): string {
  const lines = [
    '    <script>',
    '      window.dataLayer = window.dataLayer || [];',
    '      function gtag() { dataLayer.push(arguments); }',
  ];
  if (tagId) {
    lines.unshift(
      `    <script async src="https://www.googletagmanager.com/gtag/js?id=${escapeAttr(encodeURIComponent(tagId))}"></script>`,
    );
    lines.push("      gtag('js', new Date());", `      gtag('config', ${scriptLiteral(tagId)});`);
  }
  lines.push('    </script>');
  return `${lines.join('\n')}\n`;
}

export function renderWorkspaceDocument(html: string, env: Record<string, string | undefined>): string {
  const site = (env.VITE_DOMAIN_URL ?? '').trim().replace(/\/+$/, '');
  const values: Record<string, string> = {
    SITE_URL: site || '/',
    SITE_ICON_URL: `${site}/assets/icon.png`,
    SITE_LOGO_URL: `${site}/assets/logo.png`,
    SITE_VERIFICATION: env.VITE_AHREFS_SITE_VERIFICATION ?? '',
  };
  return html
    .replace(/%TSR_([A-Z_]+)%/g, (whole, name: string) => (name in values ? escapeAttr(values[name]) : whole))
    .replace(/[ \t]*<!-- advertising-tag -->\n/, advertisingTag((env.VITE_GTAG_ID ?? '').trim()));
}

export function workspaceDocument(env: Record<string, string | undefined>): Plugin {
  return {
    name: 'tessarka-workspace-document',
    transformIndexHtml: { order: 'pre', handler: (html) => renderWorkspaceDocument(html, env) },
  };
}
