export const aiFeeds = {
  searchPlaceholder: 'e.g., Find me papers that study AI4Science in recent 3 years...',
  etc: 'e.g.,'
};
