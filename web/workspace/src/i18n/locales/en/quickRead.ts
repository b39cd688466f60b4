export const quickRead = {
  noAbstract: 'The abstract content for this publication has not yet been compiled. We are gradually collecting and supplementing the publication details.',
  summary: 'Summary',
  abstract: 'Abstract',
  criteria: 'Criteria assessment',
  openPdf: 'Open PDF',
  openSource: 'View source',
  references: 'References',
  citations: 'Citations',
  noReferences: 'No references found',
  noCitations: 'No citations found',
  listFailed: 'Could not load the list',
  citedBy: '{{count}} citations',
};
