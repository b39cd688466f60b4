// Placeholder until the list is built.
export function SearchSession() {
  return null;
}

export default SearchSession;
