import { createHash } from 'node:crypto';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { buildLeaveScript, buildRouteScript } from './build/routeScript.mjs';
import { COMMON_SRC, WORKSPACE_SRC, siteSettingsBlock } from './build/settings.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const settings = siteSettingsBlock();

/** @type {import('next').NextConfig} */
const nextConfig = {
  output: 'export',
  trailingSlash: false,
  images: { unoptimized: true },
  distDir: '.next',
  reactStrictMode: true,
  // The shared package's modules, and the workspace's that it hands on (one copy of the shared
  // code), are compiled as part of the site.
  experimental: { externalDir: true },
  env: { ...settings, TSR_ROUTE_SCRIPT: buildRouteScript(), TSR_LEAVE_SCRIPT: buildLeaveScript() },
  eslint: { ignoreDuringBuilds: true },
  // The desktop journeys' page folder is a second build of the same sources with other settings
  // (tests/e2e/lib/build-e2e-web.mjs): the ordinary build has type-checked them already.
  typescript: { ignoreBuildErrors: process.env.TSR_SKIP_TYPE_CHECK === '1' },
  webpack: (config) => {
    // The build cache does not see the loader's settings block: a build with other settings (the
    // service address, for one) must not reuse modules compiled with the old ones.
    if (config.cache && typeof config.cache === 'object') {
      const digest = createHash('sha256').update(JSON.stringify(settings)).digest('hex').slice(0, 16);
      config.cache = { ...config.cache, version: `${config.cache.version ?? ''}|settings-${digest}` };
    }
    config.resolve.alias = { ...config.resolve.alias, '@site': path.join(here, 'src') };
    config.module.rules.unshift({
      test: /\.[cm]?[jt]sx?$/,
      include: [WORKSPACE_SRC, COMMON_SRC],
      enforce: 'pre',
      use: [{ loader: path.join(here, 'build/importMetaEnvLoader.cjs'), options: { block: settings } }],
    });
    return config;
  },
};
export default nextConfig;
