// Texts of the PDF reader.
export const reader = {
  back: 'Back',
  pageOf: 'Page {{page}} of {{count}}',
  zoomIn: 'Zoom in',
  zoomOut: 'Zoom out',
  noFile: 'This item has no PDF to read',
  loadFailed: 'The item could not be loaded',
  pdfFailed: 'The PDF could not be opened',
  loading: 'Loading the PDF',
  retry: 'Retry',
  reason: {
    missing: 'The file was not found.',
    status: 'The file server answered with status {{status}}.',
    invalid: 'The file is damaged or is not a PDF.',
    password: 'The PDF is protected by a password.',
    network: 'The file could not be downloaded. Check the connection and retry.',
    other: 'The PDF engine stopped with an error.',
  },
};
