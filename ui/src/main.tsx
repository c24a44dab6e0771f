// Entry of the user interface: loads the theme and global styles, creates the
// query cache and renders the frame into the element "root". A folder given on
// the program's command line is opened first, as if it had been picked.
import { startupFolder } from './frame/startupFolder';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@radix-ui/themes/tokens/base.css';
import '@radix-ui/themes/tokens/colors/olive.css';
import '@radix-ui/themes/tokens/colors/amber.css';
import '@radix-ui/themes/components.css';
import '@radix-ui/themes/utilities.css';
import './frame/global.css';
import { App } from './App';
import { createQueryClient } from './frame/queries';
import { openProjectFolder } from './pages/home/openProjectFolder';

const folder = await startupFolder;
if (folder !== null) openProjectFolder(folder, (to) => window.history.replaceState(null, '', to));

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App queryClient={createQueryClient()} />
  </StrictMode>,
);
