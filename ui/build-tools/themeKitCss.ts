// Build step that trims the theme kit's style sheet (@radix-ui/themes) to the
// parts the built pages use: rules of components whose class names (rt-Button,
// rt-DialogContent, ...) appear in no script chunk, and the responsive
// variants (.md:rt-r-p-4 and the like), which come only from responsive prop
// values that the pages never pass. Runs on the finished bundle, so every
// chunk, lazy or not, counts as a user. The trimmed sheets keep their names,
// which the bundler has already written into the page and the chunks.
import postcss, { type Root, type Rule } from 'postcss';
import type { Plugin } from 'vite';

const componentClass = /(?<![\w-])rt-[A-Z][A-Za-z]*/g;
const responsiveClass = /\.(?:xs|sm|md|lg|xl)\\:/;

/** Whether a selector can match given the component classes in use. */
function selectorLive(selector: string, used: Set<string>): boolean {
  if (responsiveClass.test(selector)) return false;
  for (const [name] of selector.matchAll(componentClass)) if (!used.has(name)) return false;
  return true;
}

/** Removes dead rules, and the at-rules they leave empty, from `root`. */
export function trimThemeKitRules(root: Root, used: Set<string>): void {
  root.walkRules((rule: Rule) => {
    const parent = rule.parent;
    if (parent?.type === 'atrule' && /keyframes$/i.test((parent as postcss.AtRule).name)) return;
    const live = rule.selectors.filter((selector) => selectorLive(selector, used));
    if (live.length === 0) rule.remove();
    else if (live.length < rule.selectors.length) rule.selectors = live;
  });
  root.walkAtRules((atRule) => {
    if (atRule.nodes && atRule.nodes.length === 0) atRule.remove();
  });
}

/** The component class names that the script chunks of a bundle mention. */
export function componentClassesIn(scripts: string[]): Set<string> {
  const used = new Set<string>();
  for (const code of scripts) for (const [name] of code.matchAll(componentClass)) used.add(name);
  return used;
}

export function themeKitCss(): Plugin {
  return {
    name: 'quorvel-theme-kit-css',
    apply: 'build',
    generateBundle(_options, bundle) {
      const files = Object.values(bundle);
      const used = componentClassesIn(files.flatMap((file) => (file.type === 'chunk' ? [file.code] : [])));
      for (const file of files) {
        if (file.type !== 'asset' || !file.fileName.endsWith('.css')) continue;
        const root = postcss.parse(String(file.source));
        trimThemeKitRules(root, used);
        file.source = root.toString();
      }
    },
  };
}
