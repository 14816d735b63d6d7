export function App() {
  return <main className="app">Lumeno</main>;
}
