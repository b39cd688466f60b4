// Paper feeds: the management page, the source picker, the interests editor and the sidebar list.
export const feeds = {
  createMyFeeds: 'Create My Feeds',
  createMyFeedsDesc:
    'Configure search sources to specify where to find papers, then add your research interests. Each Interest will be applied to all selected sources.',
  chooseFields: 'Choose the fields you are interested in',
  loadingCategories: 'Loading categories…',
  arxivLogo: 'arXiv',
  interestLabel: 'Interest {{n}}',
  interestPlaceholder: 'e.g. Papers about Rag Evaluation',
  confirmInterest: 'Confirm interest',
  editInterest: 'Edit interest',
  deleteInterest: 'Delete interest',
  addInterest: 'Add interest',
  maxInterests: 'Maximum 5 interests allowed',
  needBoth: 'Please select at least one subscription and fill in at least one interest.',
  needInterest: 'Please Fill in At Least One Interest.',
  needSource: 'Please Choose At Least One Source.',
  save: 'Save',
  processing: 'Processing...',
  neverMiss: 'Never Miss a Crucial Paper Again',
  neverMissDesc:
    'Automatically aggregate and filter the latest content from platforms like ArXiv, tailored to your research interests.',
  createMyOwnNow: 'Create My Own Now',
  list: 'List',
  manageFeeds: 'Manage feeds',
  noData: 'No Data',
};
