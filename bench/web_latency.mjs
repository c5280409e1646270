// The page's sound lag in one engine (chromium unless named), with the menu music playing:
// the lag the worklet holds between machine time and its audio clock (from
// the audio clock's low end, as the wall clock sees it, to where it renders
// each moment of the machine's sound), read each second; the browser's own
// output latency, as it reports it, comes on top. Then the events that came
// late to the worklet, the audio clock's leaps and the stretch's jumps, and
// the lag read each second.
// Usage: node bench/web_latency.mjs [SECONDS] [chromium|firefox|webkit]
import * as h from '../tests/web/harness.mjs';

const seconds = Number(process.argv[2] || 10);
const server = await h.serve();
const engine = process.argv[3] || 'chromium';
const browser = await h.launch(engine);
const page = await h.open(browser, server);
await new Promise((ok) => setTimeout(ok, 1000));
await page.key('Space');
await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu');
await new Promise((ok) => setTimeout(ok, 1500));
const state = () => page.evaluate(() => window.kitty.soundState());
const first = await state();
if (!('lag' in first)) {
  console.log('this page does not tell its lag');
  await browser.close();
  server.close();
  process.exit(0);
}
const lags = [];
for (let s = 0; s < seconds; s++) {
  await new Promise((ok) => setTimeout(ok, 1000));
  const now = await state();
  if (now.lag !== null) lags.push(now.lag);
}
const eachSecond = lags.map((l) => l.toFixed(0)).join(' ');
const last = await state();
lags.sort((a, b) => a - b);
const median = lags.length ? lags[Math.floor(lags.length / 2)] : NaN;
const out = (last.baseLatency + (last.outputLatency || 0)) * 1000;
console.log(`${engine}: our lag, machine -> worklet: median ${median.toFixed(1)} ms, min ${lags[0]?.toFixed(1)}, ` +
  `max ${lags[lags.length - 1]?.toFixed(1)} (audio clock step ${last.step.toFixed(1)} ms)`);
console.log(`browser's output latency (base ${(last.baseLatency * 1000).toFixed(1)} + output ` +
  `${((last.outputLatency || 0) * 1000).toFixed(1)}): ${out.toFixed(1)} ms`);
console.log(`total: ${(median + out).toFixed(1)} ms at ${last.rate} Hz`);
console.log(`events late: ${first.late} (${first.lateSamples} samples) at the start, ` +
  `${last.late - first.late} (${last.lateSamples - first.lateSamples} samples) in ${seconds} s after; ` +
  `audio clock leaps: ${last.leaps}; jumps of the stretch to its place: ${last.jumps ?? 0}`);
console.log(`our lag each second (ms): ${eachSecond}`);
await browser.close();
server.close();
