// The page's sound renderer (kitty-sound.wasm, as the audio worklet runs it)
// in node, with the FM chip and the speaker both sounding: a nine-voice chord
// and a speaker tone that changes pitch every 20 ms, rendered a quantum of
// 128 samples at a time. Prints samples per second and what 48 kHz costs, as
// min / median / max over the rounds (the native renderer's figure is
// bench/sound_bench's BM_RenderFmAndSpeaker).
//   node bench/web_renderer.mjs [KITTY_SOUND_WASM] [ROUNDS] [SECONDS]
import { readFileSync } from 'node:fs';

const file = process.argv[2] || new URL('../build/web/kitty-sound.wasm', import.meta.url).pathname;
const rounds = Number(process.argv[3] || 5);
const seconds = Number(process.argv[4] || 5);
const module = new WebAssembly.Module(readFileSync(file));

function round() {
  const r = new WebAssembly.Instance(module, { wasi_snapshot_preview1: { proc_exit() {} } }).exports;
  r._initialize();
  r.sound_reset(1);
  let count = 0;
  const push = (ns, kind, reg, value) => {
    const d = new DataView(r.memory.buffer, r.sound_events() + 16 * count++, 16);
    d.setBigInt64(0, BigInt(Math.round(ns)), true);
    d.setUint8(8, kind);
    d.setUint16(10, reg, true);
    d.setUint8(12, value);
  };
  const slots = [0, 1, 2, 8, 9, 10, 16, 17, 18];
  for (let v = 0; v < 9; v++) {
    for (const [reg, value] of [[0x20, 0x21], [0x40, 0x10], [0x60, 0xf2], [0x80, 0x24]]) {
      push(0, 0, reg + slots[v], value);
      push(0, 0, reg + slots[v] + 3, value);
    }
    push(0, 0, 0xc0 + v, 0x06);
    push(0, 0, 0xa0 + v, 0x41 + 23 * v);
    push(0, 0, 0xb0 + v, 0x31);
  }
  r.sound_push(count);
  count = 0;
  const quantum = 128;
  const total = 48000 * seconds;
  let next = 0;
  let divisor = 1193;
  const start = performance.now();
  for (let s = 0; s < total; s += quantum) {
    for (const end = (s + quantum) * 1e6 / 48; next < end; next += 20e6) {
      divisor = divisor === 1193 ? 2711 : 1193;
      push(next, 1, divisor, 0);
    }
    if (count) r.sound_push(count);
    count = 0;
    r.sound_render(quantum);
  }
  return total / ((performance.now() - start) / 1000);
}

const rates = Array.from({ length: rounds }, round).sort((a, b) => a - b);
const pick = [rates[0], rates[Math.floor(rates.length / 2)], rates[rates.length - 1]];
console.log(`the page's renderer, ${rounds} rounds of ${seconds} s of sound`);
console.log(`samples/s, min / median / max: ${pick.map((x) => (x / 1e6).toFixed(2)).join(' / ')} M`);
console.log(`% of one core for 48 kHz, min / median / max: ${
  [...pick].reverse().map((x) => (48000 / x * 100).toFixed(2)).join(' / ')}`);
