export const chat = {
  unnamedSession: 'Unnamed Q&A',
};
