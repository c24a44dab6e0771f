// Entry of the user interface.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <div>Quorvel</div>
  </StrictMode>,
);
