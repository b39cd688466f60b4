// Texts of the library uploads.
export const upload = {
  title: 'Uploads',
  onlyPdf: '{{name}} is not a PDF',
  tooLarge: '{{name}} is larger than 200 MB',
  failed: 'Upload failed',
};
