// Stub until the relation graph lands.
export function Graph(_props: { hideLine?: boolean; miniSize?: boolean }) {
  return null;
}
