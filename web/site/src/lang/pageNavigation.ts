// Full-page moves of the site, in one place so every caller leaves the same way.
export const pageNavigation = {
  /** Loads the address in place of the current entry (no history entry is added). */
  replace: (address: string) => window.location.replace(address),
  /** Loads the address as a new entry. */
  assign: (address: string) => window.location.assign(address),
};
