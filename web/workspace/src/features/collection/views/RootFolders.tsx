// Placeholder until the list is built.
export function RootFolders() {
  return null;
}

export default RootFolders;
