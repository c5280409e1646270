// The page's CPU use in headless chromium while the game waits for a key,
// beside the native window host's, in alternated rounds: in each round an
// empty page, the page at the title (before the first key, no sound), the
// page at the menu (its FM music playing through Web Audio) and the window
// host at the menu with its music are measured in turn, each for SECONDS.
// A page counts every process of the browser (page, GPU, audio, browser) and
// the sound server it plays to; the window counts the game and its sound
// server. Both play to a PulseAudio server of their own with a null sink.
// Then the page's sound lag and late samples (bench/web_latency.mjs).
//
//   node bench/web_cpu.mjs [--rounds N] [--seconds S] [--site NAME=DIR]...
//                          [--window RUN_DIR | --no-window] [--no-latency]
//                          [--only title|menu]
//
// --site may be given more than once (two builds of the page side by side);
// the default is build/web. --window defaults to build/kitty.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, mkdirSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import * as h from '../tests/web/harness.mjs';

const here = new URL('.', import.meta.url).pathname;
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const rounds = Number(option('--rounds', 6));
const only = option('--only', null); // the page at the title or at the menu alone
const seconds = Number(option('--seconds', 10));
const sites = [];
args.forEach((a, i) => {
  if (a === '--site') {
    const [name, dir] = args[i + 1].split('=');
    sites.push({ name, dir: resolve(dir) });
  }
});
if (!sites.length) sites.push({ name: 'page', dir: h.siteDir });
const windowDir = args.includes('--no-window') ? null
  : resolve(option('--window', new URL('../build/kitty', import.meta.url).pathname));
const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString());

function statOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}
function cpuTicks(pid) {
  const f = statOf(pid);
  return Number(f[11]) + Number(f[12]);
}

// CPU ticks of every descendant of pid, each by its own number.
function treeTicks(pid) {
  const byParent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const f = statOf(name);
      const parent = Number(f[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push({ pid: Number(name), ticks: Number(f[11]) + Number(f[12]) });
    } catch { /* gone meanwhile */ }
  }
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

// A PulseAudio server of our own with a null sink, for the browser.
function startPulse() {
  const work = mkdtempSync(join(tmpdir(), 'kitty-bench-'));
  const run = join(work, 'run');
  mkdirSync(run);
  chmodSync(run, 0o700);
  const env = { ...process.env, XDG_RUNTIME_DIR: run, PULSE_RUNTIME_PATH: join(run, 'pulse') };
  execFileSync('pulseaudio', ['--daemonize=yes', '--exit-idle-time=-1', '--disallow-exit', '-n',
    '--load=module-null-sink sink_name=null', '--load=module-native-protocol-unix',
    `--log-target=file:${join(work, 'pulse.log')}`], { env });
  for (let i = 0; i < 50 && !existsSync(join(run, 'pulse', 'pid')); i++) execFileSync('sleep', ['0.1']);
  const pid = Number(readFileSync(join(run, 'pulse', 'pid'), 'latin1'));
  return {
    env, pid,
    stop() {
      try { execFileSync('pulseaudio', ['--kill'], { env }); } catch { /* gone */ }
      for (let i = 0; i < 30; i++) {
        try { process.kill(pid, 0); } catch { break; }
        execFileSync('sleep', ['0.1']);
      }
      rmSync(work, { recursive: true, force: true });
    },
  };
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// CPU over `seconds` of the browser's processes and of the sound server, in
// % of one core.
async function measureBrowser(pulse) {
  const before = treeTicks(process.pid), server0 = cpuTicks(pulse.pid);
  await sleep(seconds * 1000);
  const after = treeTicks(process.pid), server1 = cpuTicks(pulse.pid);
  let used = 0;
  for (const [pid, t] of after) used += t - (before.get(pid) || 0);
  const pct = (t) => (100 * t) / hz / seconds;
  return { browser: pct(used), server: pct(server1 - server0) };
}

async function measurePage(browser, server, pulse, atMenu) {
  const page = await h.open(browser, server);
  await sleep(2000); // start-up done
  if (atMenu) {
    await page.key('Space');
    await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu');
    await sleep(1000);
  }
  const got = await measureBrowser(pulse);
  await page.close();
  return got;
}

async function measureEmpty(browser, pulse) {
  const page = await browser.newPage(h.desktop);
  await page.goto('about:blank'); // a page that runs nothing
  await sleep(2000);
  const got = await measureBrowser(pulse);
  await page.close();
  return got;
}

function measureWindow() {
  const env = Object.fromEntries(Object.entries(process.env).filter(([k]) => !k.startsWith('VPC_')));
  const out = execFileSync('sh', [join(here, 'window_cpu.sh'), windowDir, String(seconds), 'Return'],
    { env }).toString();
  const words = out.trim().split(/\s+/);
  if (words.length < 4 || words[words.length - 4] !== 'game') throw new Error('window_cpu.sh: ' + out);
  return { browser: Number(words[words.length - 3]), server: Number(words[words.length - 1]) };
}

const results = new Map(); // what -> [{browser, server}]
const add = (what, got) => {
  if (!results.has(what)) results.set(what, []);
  results.get(what).push(got);
};

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const mmm = (v) => `${Math.min(...v).toFixed(2)} / ${median(v).toFixed(2)} / ${Math.max(...v).toFixed(2)}`;
function printTable() {
  console.log(`\n% of one core, min / median / max of ${rounds} alternated rounds of ${seconds} s`);
  console.log('| What | All (program + sound server) | Program (browser or game) | Sound server |');
  console.log('|---|---|---|---|');
  for (const [what, list] of results)
    console.log(`| ${what} | ${mmm(list.map((r) => r.browser + r.server))} | ` +
      `${mmm(list.map((r) => r.browser))} | ${mmm(list.map((r) => r.server))} |`);
}

const pulse = startPulse();
Object.assign(process.env, { XDG_RUNTIME_DIR: pulse.env.XDG_RUNTIME_DIR,
  PULSE_RUNTIME_PATH: pulse.env.PULSE_RUNTIME_PATH });
const servers = [];
try {
  for (const site of sites) servers.push(await h.serve(site.dir));
  // Each page gets a browser of its own: a page measured in a browser that
  // showed another before it pays for what that one left running (it read
  // about 1.3 points more at the title), and the sites take turns first.
  // The browser's own start-up is over before a page opens.
  const inBrowser = async (measure) => {
    const browser = await h.launch('chromium');
    try {
      await sleep(3000);
      return await measure(browser);
    } finally {
      await browser.close();
    }
  };
  for (let round = 0; round < rounds; round++) {
    add('an empty page', await inBrowser((b) => measureEmpty(b, pulse)));
    for (let i = 0; i < sites.length; i++) {
      const s = (i + round) % sites.length;
      const name = sites.length > 1 ? sites[s].name + ', ' : '';
      if (only !== 'menu')
        add(`${name}the page at the title, waiting`,
          await inBrowser((b) => measurePage(b, servers[s], pulse, false)));
      if (only !== 'title')
        add(`${name}the page at the menu, FM music playing`,
          await inBrowser((b) => measurePage(b, servers[s], pulse, true)));
    }
    if (windowDir) add('the window host at the menu, FM music playing', measureWindow());
    console.error(`round ${round + 1} of ${rounds} done`);
  }
  printTable();
  if (!args.includes('--no-latency')) {
    for (const site of sites) {
      console.log(`\nlatency, ${site.name}:`);
      const child = spawn(process.execPath, [join(here, 'web_latency.mjs'), String(seconds)],
        { stdio: 'inherit', env: { ...process.env, KITTY_WEB_DIR: site.dir } });
      await new Promise((ok) => child.on('exit', ok));
    }
  }
} finally {
  for (const s of servers) s.close();
  pulse.stop();
}

