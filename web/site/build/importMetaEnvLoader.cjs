// Replaces `import.meta.env` in the workspace's modules with the site's settings block, so the
// workspace's getters read the same values here as in its own build.
module.exports = function importMetaEnvLoader(source) {
  const { block } = this.getOptions();
  if (!source.includes('import.meta.env')) return source;
  return source.replace(/\bimport\.meta\.env\b/g, `(${JSON.stringify(block)})`);
};
