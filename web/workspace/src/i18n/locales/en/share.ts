export const share = {
  tooltip: {
    searching: 'Searching now. Please share after it\'s completed.',
    unregisteredLogin: 'Please login to share.',
  },
  link: {
    title: 'Share Link',
    generating: 'Generating...',
    noLink: 'No share link available',
    copy: 'Copy',
    copied: 'Copied',
    copyFailed: 'Copy failed, please copy manually',
  },
  page: {
    placeholder: 'Type your message...',
    send: 'Send',
  },
};
