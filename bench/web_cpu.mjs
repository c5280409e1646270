// The page's CPU use in headless chromium while the game waits for a key:
// every process of the browser (page, GPU, audio, browser) added up from
// /proc over SECONDS, at the title (before the first key, no sound) and at the
// menu (its music playing through Web Audio). Usage: node bench/web_cpu.mjs [SECONDS]
import { readFileSync, readdirSync } from 'node:fs';
import * as h from '../tests/web/harness.mjs';

const seconds = Number(process.argv[2] || 10);
const ticksPerSecond = 100; // USER_HZ

function children() {
  const byParent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push({ pid: Number(name), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone meanwhile */ }
  }
  return byParent;
}

// CPU ticks of every descendant of pid (the browser puppeteer started for
// us), each by its own number.
function treeTicks(pid) {
  const byParent = children();
  const ticks = new Map();
  const walk = (p) => {
    for (const c of byParent.get(p) || []) {
      ticks.set(c.pid, c.ticks);
      walk(c.pid);
    }
  };
  walk(pid);
  return ticks;
}

async function measure(label) {
  const before = treeTicks(process.pid);
  await new Promise((ok) => setTimeout(ok, seconds * 1000));
  const after = treeTicks(process.pid);
  let used = 0;
  const byKind = {};
  for (const [pid, t] of after) {
    const spent = t - (before.get(pid) || 0);
    used += spent;
    let kind = 'browser';
    try {
      const type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'latin1'));
      const service = /--utility-sub-type=([a-zA-Z.]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'latin1'));
      if (type) kind = type[1] + (service ? ' ' + service[1].split('.').pop() : '');
    } catch { /* gone */ }
    byKind[kind] = (byKind[kind] || 0) + spent;
  }
  const percent = (ticks) => ((100 * ticks) / ticksPerSecond / seconds).toFixed(1) + ' %';
  const parts = Object.entries(byKind).filter(([, t]) => t > 0).map(([k, t]) => `${k} ${percent(t)}`);
  console.log(`${label}: ${percent(used)} of one core over ${seconds} s (${parts.join(', ')})`);
}

const server = await h.serve();
const browser = await h.launch('chromium');
const blank = await browser.newPage(h.desktop);
await blank.goto(server.url + 'audio.js'); // a page that runs nothing
await new Promise((ok) => setTimeout(ok, 1000));
await measure('a page that runs nothing');
await blank.close();
const page = await h.open(browser, server);
await new Promise((ok) => setTimeout(ok, 2000)); // start-up done
await measure('title, waiting for the first key');
await page.key('Space');
await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu');
await new Promise((ok) => setTimeout(ok, 1000));
await measure('menu, music playing');
await browser.close();
server.close();
