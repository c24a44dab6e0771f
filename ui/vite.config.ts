/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { parserRewrites } from './build-tools/parserRewrites.ts';
import { prerenderHome } from './build-tools/prerenderHome.ts';
import { themeKitCss } from './build-tools/themeKitCss.ts';

export default defineConfig({
  plugins: [react(), parserRewrites(), themeKitCss(), prerenderHome()],
  server: { port: 1420, strictPort: true },
  build: { outDir: 'dist', target: 'es2022', chunkSizeWarningLimit: 4096, assetsInlineLimit: 0 },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'build-tools/**/*.test.ts'],
    environment: 'node',
  },
});
