import { createRoot } from 'react-dom/client';

createRoot(document.getElementById('root')!).render(<main className="tsr-account">Tessarka account</main>);
