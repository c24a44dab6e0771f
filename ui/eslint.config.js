// ESLint for the user interface, its end-to-end tests, benchmarks and build
// tools (run by scripts/lint.sh and `npm run lint`). Formatting is Prettier's
// job (.prettierrc.yaml); eslint-config-prettier turns off the rules it owns.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import prettier from 'eslint-config-prettier';
import globals from 'globals';

export default tseslint.config(
  { ignores: ['dist/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Written while rendering on purpose: the latest callbacks and texts for
      // long-lived editor and key handlers. The rule prepares components for
      // the React Compiler, which this app does not use.
      'react-hooks/refs': 'off',
    },
  },
  {
    files: ['e2e/**/*.ts', 'bench/**/*.ts', 'build-tools/**/*.ts', '*.{js,ts}'],
    languageOptions: { globals: globals.node },
  },
  prettier,
);
