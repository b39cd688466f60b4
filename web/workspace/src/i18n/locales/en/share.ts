export const share = {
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
