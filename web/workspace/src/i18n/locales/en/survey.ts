export const survey = {
  referModal: {
    quoteCount: '{{count}} quotes',
  },
};
