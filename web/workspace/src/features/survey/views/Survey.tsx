// Placeholder until its screen lands.
export function Survey() {
  return <div data-screen="Survey">{'Survey'}</div>;
}
