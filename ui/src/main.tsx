// Entry of the user interface: loads the theme and global styles, creates the
// query cache and renders the frame into the element "root".
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@radix-ui/themes/tokens/base.css';
import '@radix-ui/themes/tokens/colors/olive.css';
import '@radix-ui/themes/tokens/colors/amber.css';
import '@radix-ui/themes/components.css';
import '@radix-ui/themes/utilities.css';
import './frame/global.css';
import { App } from './frame/App';
import { createQueryClient } from './frame/queries';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App queryClient={createQueryClient()} />
  </StrictMode>,
);
