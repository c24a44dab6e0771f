// Creates the query cache and renders the frame into the element "root", in
// place of the prerendered home screen. A folder given on the program's
// command line is opened first, as if it had been picked.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { createQueryClient } from './frame/queries';
import { startupFolder } from './frame/startupFolder';
import { openProjectFolder } from './pages/home/openProjectFolder';

const folder = await startupFolder;
if (folder !== null) openProjectFolder(folder, (to) => window.history.replaceState(null, '', to));

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App queryClient={createQueryClient()} />
  </StrictMode>,
);
