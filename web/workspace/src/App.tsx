export function App() {
  return <main className="tsr-workspace">Tessarka</main>;
}
