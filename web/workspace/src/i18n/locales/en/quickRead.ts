export const quickRead = {
  noAbstract:
    'The abstract content for this publication has not yet been compiled. We are gradually collecting and supplementing the publication details.',
};
