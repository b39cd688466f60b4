export const search = {
  unnamedSearch: 'Unnamed Search',
};
