// Entry of the user interface. The question for a folder given on the
// program's command line goes out first; the theme's and the global style
// sheets load with the page, so that the home screen prerendered into
// index.html (src/prerenderHome.tsx) paints with them; the rest of the
// scripts (start.tsx) are evaluated only after that first frame, which they
// would otherwise hold back.
import './frame/startupFolder';
import '@radix-ui/themes/tokens/base.css';
import '@radix-ui/themes/tokens/colors/olive.css';
import '@radix-ui/themes/tokens/colors/amber.css';
import '@radix-ui/themes/components.css';
import '@radix-ui/themes/utilities.css';
import './frame/global.css';
import { afterNextPaint } from './frame/afterNextPaint';

await new Promise<void>((resolve) => afterNextPaint(resolve));
await import('./start');
