import "./App.css";

export function App() {
  return (
    <main className="app">
      <h1 className="app-title font-serif">Lumeno</h1>
      <p className="app-note">A LaTeX editor</p>
    </main>
  );
}
