// Measurement, not a test: resident (RSS) and proportional (PSS) memory of
// build/quorvel and of the web processes it started, once the guide list
// shows, from /proc/<pid>/smaps_rollup. Run: QUORVEL_MEASURE=1 scripts/e2e.sh
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { Browser, Fixtures, openFolder, projectConfig, startApp, stopApp, waitForTexts } from './support';

type Process = { pid: number; ppid: number; name: string; exe: string };

function processes(): Process[] {
  const found: Process[] = [];
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      found.push({ pid: Number(entry), ppid: Number(fields[1]), name, exe: readlinkSync(`/proc/${entry}/exe`) });
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

/** The process running `binary` and every process below it. */
function family(binary: string): Process[] {
  const all = processes();
  const members = all.filter((p) => p.exe === binary);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) {
      if (!members.includes(p) && members.some((parent) => parent.pid === p.ppid)) {
        members.push(p);
        grew = true;
      }
    }
  }
  return members;
}

function megabytes(pid: number, key: 'Rss' | 'Pss'): number {
  const line = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
    .split('\n')
    .find((l) => l.startsWith(`${key}:`));
  return Number(line?.split(/\s+/)[1] ?? 0) / 1024;
}

describe('memory with the guide list shown', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('project', {
    'quorvel.json': projectConfig,
    'docs/intro.md': '# Intro\n',
    'docs/walkthrough.md': '# Walkthrough\n',
  });

  beforeAll(async () => {
    browser = await startApp();
  });

  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  it('reports RSS and PSS per process', async () => {
    await openFolder(browser, project);
    await waitForTexts(browser, 'walkthrough.md');
    await browser.pause(2000);
    let rss = 0;
    let pss = 0;
    for (const p of family(process.env.QUORVEL_BINARY ?? '')) {
      const [r, s] = [megabytes(p.pid, 'Rss'), megabytes(p.pid, 'Pss')];
      rss += r;
      pss += s;
      console.log(`${p.name.padEnd(16)} RSS ${r.toFixed(1).padStart(6)} MB   PSS ${s.toFixed(1).padStart(6)} MB`);
    }
    console.log(`${'total'.padEnd(16)} RSS ${rss.toFixed(1).padStart(6)} MB   PSS ${pss.toFixed(1).padStart(6)} MB`);
  });
});
