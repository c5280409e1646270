// The page's sound lag in headless chromium, with the menu music playing: at
// every hand-over the page compares when the worklet will put out the last
// sample handed over (from the audio clock) with the machine time that sample
// belongs to (from the page's clock); the browser's own output latency, as it
// reports it, comes on top. Usage: node bench/web_latency.mjs [SECONDS]
import * as h from '../tests/web/harness.mjs';

const seconds = Number(process.argv[2] || 10);
const server = await h.serve();
const browser = await h.launch('chromium');
const page = await h.open(browser, server);
await new Promise((ok) => setTimeout(ok, 1000));
await page.key('Space');
await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu');
await new Promise((ok) => setTimeout(ok, 1000));
await page.evaluate(() => window.kitty.soundLag()); // the start is not counted
const lateAtStart = (await page.evaluate(() => window.kitty.soundState())).late;
const rows = [];
for (let s = 0; s < seconds; s++) {
  await new Promise((ok) => setTimeout(ok, 1000));
  rows.push(await page.evaluate(() => window.kitty.soundLag()));
}
const state = await page.evaluate(() => window.kitty.soundState());
const all = rows.filter((r) => r);
const min = Math.min(...all.map((r) => r.min)), max = Math.max(...all.map((r) => r.max));
const mean = all.reduce((a, r) => a + r.mean * r.count, 0) / all.reduce((a, r) => a + r.count, 0);
const out = (state.baseLatency + state.outputLatency) * 1000;
console.log(`hand-overs: ${all.reduce((a, r) => a + r.count, 0)} in ${seconds} s`);
console.log(`lag machine -> worklet output: mean ${mean.toFixed(1)} ms, min ${min.toFixed(1)}, max ${max.toFixed(1)}`);
console.log(`browser's output latency (base ${(state.baseLatency * 1000).toFixed(1)} + output ${(state.outputLatency * 1000).toFixed(1)}): ${out.toFixed(1)} ms`);
console.log(`total: ${(mean + out).toFixed(1)} ms at ${state.rate} Hz`);
console.log(`samples that came late (underrun): ${lateAtStart} in the first second, ${state.late - lateAtStart} after`);
await browser.close();
server.close();
