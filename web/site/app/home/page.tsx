export default function Home() {
  return <main>Tessarka: find, read and keep scholarly papers.</main>;
}
