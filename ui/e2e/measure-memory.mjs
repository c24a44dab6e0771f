// Memory of the running application once the guide list shows: resident
// (RSS) and proportional (PSS) set sizes of build/quorvel and of the web
// processes it started, from /proc/<pid>/smaps_rollup.
// Run through scripts/e2e.sh: scripts/e2e.sh node e2e/measure-memory.mjs
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { remote } from 'webdriverio';

const binary = process.env.QUORVEL_BINARY;
const project = mkdtempSync(join(tmpdir(), 'quorvel-memory-'));
mkdirSync(join(project, 'docs'));
writeFileSync(join(project, 'quorvel.json'), JSON.stringify({ directory: 'docs', exclude: [] }));
for (const name of ['intro.md', 'setup.md', 'walkthrough.md']) writeFileSync(join(project, 'docs', name), '# Guide\n');

function processes() {
  return readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .map((pid) => {
      try {
        const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        return { pid: Number(pid), ppid: Number(fields[1]), name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')), exe: readlinkSync(`/proc/${pid}/exe`) };
      } catch {
        return null;
      }
    })
    .filter(Boolean);
}

function kilobytes(pid, key) {
  const line = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').split('\n').find((l) => l.startsWith(`${key}:`));
  return Number(line.split(/\s+/)[1]);
}

const browser = await remote({
  hostname: '127.0.0.1',
  port: Number(process.env.QUORVEL_DRIVER_PORT),
  path: '/',
  logLevel: 'warn',
  capabilities: {
    browserName: 'quorvel',
    'wdio:enforceWebDriverClassic': true,
    'webkitgtk:browserOptions': { binary, args: ['--automation'] },
  },
});
try {
  await browser.url('quorvel://localhost/');
  await browser.waitUntil(() => browser.execute(() => document.body.innerText.includes('Open a folder')), { timeout: 15_000 });
  await browser.execute((folder) => {
    const handler = window.webkit.messageHandlers.quorvel;
    const original = handler.postMessage.bind(handler);
    handler.postMessage = (message) => (message?.service === 'dialog_open' ? Promise.resolve({ ok: [folder] }) : original(message));
  }, project);
  await browser.$('//button[normalize-space(.)="Open a folder"]').click();
  await browser.waitUntil(() => browser.execute(() => document.body.innerText.includes('walkthrough.md')), { timeout: 15_000 });
  await browser.pause(2000);

  const all = processes();
  const app = all.find((p) => p.exe === binary);
  const family = [app];
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of all) {
      if (!family.includes(p) && family.some((parent) => parent.pid === p.ppid)) {
        family.push(p);
        grew = true;
      }
    }
  }
  let rss = 0;
  let pss = 0;
  for (const p of family) {
    const r = kilobytes(p.pid, 'Rss');
    const s = kilobytes(p.pid, 'Pss');
    rss += r;
    pss += s;
    console.log(`${p.name.padEnd(22)} pid ${String(p.pid).padEnd(7)} RSS ${(r / 1024).toFixed(1)} MB  PSS ${(s / 1024).toFixed(1)} MB`);
  }
  console.log(`${'total'.padEnd(34)} RSS ${(rss / 1024).toFixed(1)} MB  PSS ${(pss / 1024).toFixed(1)} MB`);
} finally {
  await browser.deleteSession();
  rmSync(project, { recursive: true, force: true });
}
