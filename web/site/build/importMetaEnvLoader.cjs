// Replaces `import.meta.env` in the workspace's and the shared package's modules with the site's
// settings block, so their getters read the same values here as in their own builds.
module.exports = function importMetaEnvLoader(source) {
  const { block } = this.getOptions();
  if (!source.includes('import.meta.env')) return source;
  return source.replace(/\bimport\.meta\.env\b/g, `(${JSON.stringify(block)})`);
};
