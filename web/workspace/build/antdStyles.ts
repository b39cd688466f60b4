// The component kit's styles of the first screen and the library, computed at build time. The kit
// writes each component's style sheet at runtime the first time the component renders (tens of
// milliseconds of work on the first screen); here the same components render once in Node into a
// style cache, and its sheets, with the map from each sheet's cache path to its hash, become a
// static style sheet that the document links before its own. At runtime the kit finds each path in
// that map and uses the linked rules instead of writing them again. A path's first part is the
// theme's token hash, so a theme other than the one rendered here (another font, a nested
// provider's tokens) finds no entry and is written at runtime as before.
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';

import type { Plugin } from 'vite';

type Antd = typeof import('antd');
type Kit = { createElement: (type: unknown, props?: Record<string, unknown> | null, ...children: unknown[]) => unknown };

// What the first screen (visitor and signed in, the sidebar and its popovers) and the library's
// screen with its first rows (their tags, the pager) render: each entry is one element whose render
// registers the component's sheets.
function screenElements(antd: Antd, h: Kit['createElement']) {
  const { Badge, Button, Checkbox, Collapse, Drawer, Dropdown, Input, Layout, Menu, Modal, Popover, Skeleton } = antd;
  const { Pagination, Select, Space, Spin, Table, Tag, Tooltip, Tree, Typography } = antd;
  return [
    h(Button, { key: 'button' }),
    h(Input, { key: 'input' }),
    h(Input.TextArea, { key: 'textarea' }),
    h(Typography.Text, { key: 'typography' }),
    h(Tooltip, { key: 'tooltip', title: 't' }, h('span')),
    h(Popover, { key: 'popover', content: 'c' }, h('span')),
    h(Dropdown, { key: 'dropdown', menu: { items: [] } }, h('span')),
    h(Menu, { key: 'menu', items: [] }),
    h(Skeleton, { key: 'skeleton' }),
    h(Layout.Sider, { key: 'sider' }),
    h(Collapse, { key: 'collapse', items: [] }),
    h(Modal, { key: 'modal', open: false }),
    h(Badge, { key: 'badge' }),
    h(Checkbox, { key: 'checkbox' }),
    h(Space, { key: 'space' }),
    h(Spin, { key: 'spin' }),
    h(Table, { key: 'table', columns: [], dataSource: [] }),
    h(Pagination, { key: 'pagination', total: 100 }),
    h(Select, { key: 'select' }),
    h(Tag, { key: 'tag', color: 'blue' }),
    h(Drawer, { key: 'drawer', open: false }),
    h(Tree, { key: 'tree', treeData: [] }),
  ];
}

/** The static sheet: the rules of `screenElements` under the default theme, then the path map. */
export function renderKitStyles(): string {
  const require = createRequire(import.meta.url);
  const React = require('react') as Kit;
  const { renderToString } = require('react-dom/server') as typeof import('react-dom/server');
  const antd = require('antd') as Antd;
  const { createCache, extractStyle, StyleProvider } = require('@ant-design/cssinjs') as typeof import('@ant-design/cssinjs');
  const cache = createCache();
  const h = React.createElement;
  renderToString(
    h(StyleProvider, { cache }, h(antd.ConfigProvider, null, h(antd.App, null, ...screenElements(antd, h)))) as never,
  );
  return extractStyle(cache, { plain: true });
}

export function kitStyles(): Plugin {
  let fileName = '';
  let source = '';
  return {
    name: 'tessarka-kit-styles',
    apply: 'build',
    buildStart() {
      source = renderKitStyles();
      const digest = createHash('sha256').update(source).digest('base64url').slice(0, 8);
      fileName = `assets/kit-${digest}.css`;
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName, source });
    },
    // First in the head: the page's own sheets come after it and win over it, as they do over the
    // sheets the kit writes at runtime (which it places at the head's start).
    transformIndexHtml: {
      order: 'post',
      handler: () => [{ tag: 'link', attrs: { rel: 'stylesheet', crossorigin: true, href: `/${fileName}` }, injectTo: 'head-prepend' }],
    },
  };
}
