export const search = {
  unnamedSearch: 'Unnamed Search',
  // Search entry, sharing and quick search
  titleNew: 'Hi{{nameSep}}. Which paper do you want to read today?',
  nameSep: ', {{name}}',
  pleaseLoginBeforeShare: 'Please sign in before sharing',
  noValidSessionToShare: 'No valid session, unable to share',
  shareFailedRetryLater: 'Share failed, please try again later',
  typeMessageQuick: 'e.g., Mechanistic Interpretability',
  typeMessageDeep: 'e.g., Find me papers that study AI4Science in recent 3 years...',
  categoryButtonPopup: {
    quickDesc: 'Quick search matches keywords against a scholarly web index and lists the results at once.',
    deepDesc: 'Deep search lets agents plan, search and verify papers against your question.'
  },
  change: 'Change',
  tryExamples: 'Try Our Examples',
  send: 'Search',
  searchBox: 'Search question',
  moreShortcuts: 'More agents',
  searchTool: {
    addToLibrary: 'Add to Library',
    inLibrary: 'In Library',
    like: 'Like',
    dislike: 'Dislike',
    cite: 'Cite',
    citedBy: 'Cited By: {{count}}'
  },
  unLikeModal: {
    title: 'Not what you were looking for?',
    content: 'Mark this result as not helpful?'
  },
  citeModal: {
    title: 'Cite',
    loading: 'Loading...',
    copy: 'Copy',
    copied: 'Copied',
    empty: 'No citation available'
  },
};
