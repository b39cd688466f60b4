// Texts of the library uploads.
export const upload = {
  title: 'Uploads',
  onlyPdf: '{{name}} is not a PDF',
  added: 'Added {{name}}',
  tooLarge: '{{name}} is larger than 200 MB',
  notAdded: '{{name}} was not added to your library.',
  // What did not happen, by the step at which the upload stopped.
  why: {
    prepare: 'Its entry in your library could not be created.',
    read: 'The file could not be read.',
    credential: 'The server did not accept the upload.',
    send: 'The file could not be sent to the server. Check the connection and try again.',
    record: 'The server did not save the file.',
    local: 'Its PDF could not be read from this computer.',
  },
  retry: 'Retry',
  retryFile: 'Retry {{name}}',
  close: 'Close the uploads panel',
};
