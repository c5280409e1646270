// The page's audio worklet (web/audio.js with kitty-sound.wasm) run in node
// against a simulated audio clock: a sustained FM note, the machine's events
// handed over every 10 ms of wall clock, quanta of 128 frames. With a clock
// in step the lag stays small and nothing jumps; with a clock 10 % slower
// than the wall clock (more than the few samples a quantum that may go
// inside sound) the stretch jumps to its place, so the lag stays bounded
// instead of growing by 70 ms every second.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import vm from 'node:vm';
import { siteDir } from './harness.mjs';

const RATE = 48000;
const QUANTUM = 128;

// Events in the worklet's layout: 16 bytes each, machine time in ns first.
function events(list) {
  const bytes = new ArrayBuffer(16 * list.length);
  const view = new DataView(bytes);
  list.forEach(([ns, reg, value], i) => {
    view.setBigInt64(16 * i, BigInt(Math.round(ns)), true);
    view.setUint8(16 * i + 8, 0); // an FM register write
    view.setUint16(16 * i + 10, reg, true);
    view.setUint8(16 * i + 12, value);
  });
  return bytes;
}

// A note that holds as long as its key stays down.
const NOTE = [[0x20, 0x21], [0x23, 0x21], [0x40, 0x10], [0x43, 0x00], [0x60, 0xf0], [0x63, 0xf0],
  [0x80, 0x00], [0x83, 0x00], [0xc0, 0x01], [0xa0, 0x98], [0xb0, 0x31]];

async function run({ seconds, slow }) {
  const code = await readFile(join(siteDir, 'audio.js'), 'utf8');
  const wasm = await readFile(join(siteDir, 'kitty-sound.wasm'));
  const told = [];
  const context = vm.createContext({ currentFrame: 0, sampleRate: RATE, wallNow: 0 });
  context.tell = (m) => told.push(m);
  vm.runInContext(`
    Date.now = () => Math.floor(wallNow);
    class AudioWorkletProcessor { constructor() { this.port = { postMessage: (m) => tell(m), onmessage: null }; } }
    function registerProcessor(name, kind) { globalThis.Output = kind; }
  `, context);
  vm.runInContext(code, context);
  const node = vm.runInContext('new Output({ processorOptions: { wasm: wasmBytes } })',
    Object.assign(context, { wasmBytes: wasm }));
  const out = [new Float32Array(QUANTUM)];
  let wall = 1000; // ms
  let nextPost = wall;
  let loud = 0;
  let first = true;
  const quanta = Math.round(seconds * RATE / QUANTUM);
  for (let q = 0; q < quanta; q++) {
    context.wallNow = wall;
    if (wall >= nextPost) {
      const machineMs = wall - 1000;
      const list = first ? NOTE.map(([reg, value]) => [machineMs * 1e6, reg, value]) : [[machineMs * 1e6, 0x40, 0x10]];
      node.port.onmessage({ data: { events: events(list), count: list.length, pageMs: machineMs, wall: Math.floor(wall),
        fresh: first, fm: true } });
      first = false;
      nextPost += 10;
    }
    node.process([], [out]);
    if (out[0].some((v) => v !== 0)) loud++;
    context.currentFrame += QUANTUM;
    wall += QUANTUM / RATE * 1000 * slow;
  }
  const lags = told.filter((m) => m.lag !== undefined && m.lag !== null).map((m) => m.lag);
  const last = told.filter((m) => m.jumps !== undefined).pop();
  return { lags, jumps: last.jumps, loud: loud / quanta };
}

test('the worklet holds a small lag on a clock in step, with no jump', async () => {
  const r = await run({ seconds: 20, slow: 1 });
  assert.equal(r.jumps, 0);
  assert.ok(Math.max(...r.lags.slice(2)) < 20, `lag ${r.lags.map((l) => l.toFixed(0)).join(' ')} ms`);
  assert.ok(r.loud > 0.9, `sound in ${(100 * r.loud).toFixed(0)} % of the quanta`);
});

test('the worklet keeps its lag bounded on an audio clock 10 % slower than the wall clock', async () => {
  const r = await run({ seconds: 30, slow: 1.1 });
  assert.ok(r.jumps > 0, 'it jumped');
  assert.ok(Math.max(...r.lags) <= 120, `lag ${r.lags.map((l) => l.toFixed(0)).join(' ')} ms`);
  assert.ok(r.loud > 0.9, `sound in ${(100 * r.loud).toFixed(0)} % of the quanta`);
});
