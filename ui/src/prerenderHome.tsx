// The home screen as the page's first render draws it (no version and no
// recent projects yet, those come from the back end), rendered to HTML when
// the page is built and written into index.html: the window paints it as soon
// as the style sheets are in, before the scripts have loaded, and the first
// render then puts the same in its place. Only the build loads this module.
import { renderToString } from 'react-dom/server';
import { Router } from 'wouter';
import { App } from './App';
import { createQueryClient } from './frame/queries';

export function renderHome(): string {
  return renderToString(
    <Router ssrPath="/">
      <App queryClient={createQueryClient()} />
    </Router>,
  );
}
