// End-to-end suite: the real build/quorvel driven through WebKitWebDriver.
// scripts/e2e.sh starts Xvfb and the driver and passes their addresses.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: __dirname,
    include: ['**/*.e2e.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    teardownTimeout: 30_000,
  },
});
