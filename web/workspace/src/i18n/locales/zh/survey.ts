export const survey = {
  referModal: {
    quoteCount: '{{count}} 个引用',
  },
};
