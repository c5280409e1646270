import * as h from './harness.mjs';
const server = await h.serve();
const browser = await h.launch('chromium');
const page = await h.open(browser, server);
await new Promise((ok) => setTimeout(ok, 4000));
if (process.argv[2] === 'menu') { await page.key('Space'); await new Promise((ok) => setTimeout(ok, 3000)); }
const cdp = await page.page.createCDPSession();
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
await cdp.send('Profiler.start');
await new Promise((ok) => setTimeout(ok, 8000));
const { profile } = await cdp.send('Profiler.stop');
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
const name = (n) => `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}`;
const self = new Map(), total = new Map();
let i = 0, busy = 0;
for (const s of profile.samples) {
  const dt = profile.timeDeltas[i++] || 0;
  const n = byId.get(s);
  if (n.callFrame.functionName === '(idle)') continue;
  busy += dt;
  self.set(name(n), (self.get(name(n)) || 0) + dt);
  const seen = new Set();
  for (let id = s; id !== undefined; id = parent.get(id)) { const k = name(byId.get(id)); if (!seen.has(k)) { seen.add(k); total.set(k, (total.get(k) || 0) + dt); } }
}
console.log(`busy ${(busy / 1000).toFixed(0)} ms of 8000`);
console.log('--- total'); for (const [k, t] of [...total].sort((a, b) => b[1] - a[1]).slice(0, 30)) console.log(`${(t / 1000).toFixed(1).padStart(7)} ms  ${k}`);
await browser.close(); server.close();
