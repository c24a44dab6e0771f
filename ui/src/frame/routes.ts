// The UI's routes and how a pattern matches a location path: the whole path,
// letter case ignored, one optional trailing "/", and each ":name" parameter
// exactly one non-empty segment. The router decodes the path before matching.
import type { Document } from '../backend/messages';
import { encodeRouteParam } from './routeParams';

export const routePatterns = {
  home: '/',
  docs: '/docs',
  guide: '/write/:path/:name',
} as const;

export interface CompiledRoute {
  pattern: RegExp;
  keys: string[];
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** Turns a route pattern into the expression the router matches paths with. */
export function compileRoutePattern(route: string): CompiledRoute {
  const keys: string[] = [];
  const segments = route.split('/').filter((segment) => segment !== '');
  const body = segments
    .map((segment) => {
      if (!segment.startsWith(':')) return '/' + escapeRegExp(segment);
      keys.push(segment.slice(1));
      return '/([^/]+)';
    })
    .join('');
  return { pattern: new RegExp(`^${body}/?$`, 'i'), keys };
}

/** The location of the guide page for one guide of the list. */
export function guideLocation(document: Document): string {
  return `/write/${encodeRouteParam(document.path)}/${encodeRouteParam(document.name)}`;
}
