import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { buildLeaveScript, buildRouteScript } from './build/routeScript.mjs';
import { WORKSPACE_SRC, siteSettingsBlock } from './build/settings.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const settings = siteSettingsBlock();

/** @type {import('next').NextConfig} */
const nextConfig = {
  output: 'export',
  trailingSlash: false,
  images: { unoptimized: true },
  distDir: '.next',
  reactStrictMode: true,
  // The workspace's modules (one copy of the shared code) are compiled as part of the site.
  experimental: { externalDir: true },
  env: { ...settings, TSR_ROUTE_SCRIPT: buildRouteScript(), TSR_LEAVE_SCRIPT: buildLeaveScript() },
  eslint: { ignoreDuringBuilds: true },
  webpack: (config) => {
    config.resolve.alias = { ...config.resolve.alias, '@workspace': WORKSPACE_SRC, '@site': path.join(here, 'src') };
    config.module.rules.unshift({
      test: /\.[cm]?[jt]sx?$/,
      include: [WORKSPACE_SRC],
      enforce: 'pre',
      use: [{ loader: path.join(here, 'build/importMetaEnvLoader.cjs'), options: { block: settings } }],
    });
    return config;
  },
};
export default nextConfig;
