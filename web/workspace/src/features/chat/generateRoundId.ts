// Round ids of the event trees.
export const generateRoundId = (suffix: string): string =>
  `round_${Date.now()}_${Math.random().toString(36).slice(2, 11).padEnd(9, '0')}_${suffix}`;
