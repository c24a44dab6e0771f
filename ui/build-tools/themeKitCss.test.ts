// The theme kit trim: which rules stay for a set of component classes in use.
import postcss from 'postcss';
import { describe, expect, it } from 'vitest';
import { componentClassesIn, trimThemeKitRules } from './themeKitCss';

const sheet = `
.rt-reset:where(a){all:unset}
.rt-Button:where(.rt-r-size-2){gap:8px}
.rt-Slider{height:4px}
.rt-BaseButton,.rt-Slider .rt-SliderThumb{cursor:pointer}
.rt-r-p-4{padding:16px}
@media (min-width:768px){.md\\:rt-r-p-4{padding:16px}.md\\:rt-Button{gap:0}}
@media (min-width:520px){.xs\\:rt-r-size-1{gap:4px}}
@media (hover:hover){.rt-Button:hover{opacity:.9}.rt-Slider:hover{opacity:.5}}
@media (hover:hover){.rt-Slider:hover{opacity:.5}}
@keyframes rt-fade-in{from{opacity:0}to{opacity:1}}
.docItem{padding:8px}
.start-Button{margin:0}
`;

function trimmed(used: string[]): string {
  const root = postcss.parse(sheet);
  trimThemeKitRules(root, new Set(used));
  return root.toString().replace(/\s+/g, ' ').trim();
}

describe('trimThemeKitRules', () => {
  it('keeps shared rules, used components and plain media, and drops the rest', () => {
    expect(trimmed(['rt-Button', 'rt-BaseButton'])).toBe(
      [
        '.rt-reset:where(a){all:unset}',
        '.rt-Button:where(.rt-r-size-2){gap:8px}',
        '.rt-BaseButton{cursor:pointer}',
        '.rt-r-p-4{padding:16px}',
        '@media (hover:hover){.rt-Button:hover{opacity:.9}}',
        '@keyframes rt-fade-in{from{opacity:0}to{opacity:1}}',
        '.docItem{padding:8px}',
        '.start-Button{margin:0}',
      ].join(' '),
    );
  });

  it('keeps a rule whose every component is in use', () => {
    expect(trimmed(['rt-Slider', 'rt-SliderThumb'])).toContain('.rt-Slider .rt-SliderThumb{cursor:pointer}');
    expect(trimmed(['rt-Slider'])).not.toContain('rt-SliderThumb');
  });
});

describe('componentClassesIn', () => {
  it('finds the component class names in script text, and not the shared ones', () => {
    const used = componentClassesIn([
      'className:"rt-Button rt-r-size-2",',
      '`rt-BaseDialogScrollPadding ${x}`',
      '"restart-Now"',
    ]);
    expect([...used].sort()).toEqual(['rt-BaseDialogScrollPadding', 'rt-Button']);
  });
});
