export default function Root() {
  return <main>Tessarka</main>;
}
