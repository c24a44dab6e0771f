// The UI's frame, outermost first: the query cache, the dark amber/olive
// theme, the root frame, and the routes. Each route is matched on its own, so
// a path that matches none leaves the frame empty. Only the start page is in
// the main bundle; the guide list and the guide page load when first shown.
// A render error the page's own panes do not catch stops at the page's
// boundary, which offers to mount the page afresh.
import { lazy, Suspense, type ComponentType } from 'react';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { Theme } from '@radix-ui/themes';
import { Route, Router } from 'wouter';
import { HomeScreen } from './pages/home/HomeScreen';
import { PaneBoundary } from './frame/PaneBoundary';
import { compileRoutePattern, routePatterns } from './frame/routes';

const GuideListPage = lazy(() =>
  import('./pages/guides/GuideListPage').then(({ GuideListPage }) => ({ default: GuideListPage })),
);
const GuidePage = lazy(() => import('./pages/guide/GuidePage'));

const routeTable: readonly { pattern: string; page: ComponentType }[] = [
  { pattern: routePatterns.home, page: HomeScreen },
  { pattern: routePatterns.docs, page: GuideListPage },
  { pattern: routePatterns.guide, page: GuidePage },
];

export function App({ queryClient }: { queryClient: QueryClient }) {
  return (
    <QueryClientProvider client={queryClient}>
      <Theme appearance="dark" accentColor="amber" grayColor="olive">
        <div className="rootFrame">
          <PaneBoundary name="page">
            <Router parser={compileRoutePattern}>
              <Suspense fallback={null}>
                {routeTable.map(({ pattern, page }) => (
                  <Route key={pattern} path={pattern} component={page} />
                ))}
              </Suspense>
            </Router>
          </PaneBoundary>
        </div>
      </Theme>
    </QueryClientProvider>
  );
}
