// Stub until the shell screens land: the not-found page.
export function NotFound() {
  return <main className="tsr-not-found">404</main>;
}
