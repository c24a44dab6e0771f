// End-to-end suite: the real build/quorvel driven through WebKitWebDriver.
// scripts/e2e.sh starts Xvfb and the driver and passes their addresses. With
// QUORVEL_MEASURE set, the measurements (*.measure.ts) run instead; with
// QUORVEL_SMOKE, the smoke case of an installed program (*.smoke.ts).
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    root: __dirname,
    include: [
      process.env.QUORVEL_MEASURE ? '**/*.measure.ts' : process.env.QUORVEL_SMOKE ? '**/*.smoke.ts' : '**/*.e2e.ts',
    ],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    teardownTimeout: 30_000,
  },
});
