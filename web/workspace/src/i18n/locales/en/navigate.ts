export const navigate = {
  scholarSearch: 'Zudiver Oduzav',
  feeds: 'AI Feeds',
  webApp: 'Workspace',
};
