// Texts of the PDF reader.
export const reader = {
  back: 'Back',
  pageOf: 'Page {{page}} of {{count}}',
  zoomIn: 'Zoom in',
  zoomOut: 'Zoom out',
  noFile: 'This item has no PDF to read',
  loadFailed: 'The item could not be loaded',
  pdfFailed: 'The PDF could not be opened',
};
