// The sound: the machine's sound events go to an audio worklet (audio.js),
// which renders them with the machine's own renderer (kitty-sound.wasm) at a
// constant lag on its audio clock. Here the page starts the output after the
// first gesture and hands the events over as the module gives them.

const RATE = 48000;
export const sound = { ctx: null, node: null, output: null, analyser: null, ready: false, told: null,
  captured: [], muted: false, held: false, lost: false }; // held: the page is paused, the context suspended on purpose

// The renderer's module, fetched with the page so the first gesture does not wait.
let rendererBytes = null;
function rendererModule() {
  if (!rendererBytes)
    rendererBytes = fetch('kitty-sound.wasm').then((r) => {
      if (!r.ok) throw new Error('kitty-sound.wasm: ' + r.status);
      return r.arrayBuffer();
    });
  return rendererBytes;
}
if (typeof fetch === 'function') rendererModule().catch(() => {});

export async function startSound() {
  if (sound.ctx) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  try {
    sound.ctx = new Context({ sampleRate: RATE, latencyHint: 'interactive' });
  } catch {
    sound.ctx = new Context({ latencyHint: 'interactive' }); // the worklet then converts
  }
  sound.ctx.resume();
  if (sound.held) sound.ctx.suspend(); // started while the page is paused
  // The system may suspend or interrupt the output (a call, another app):
  // then the next tap or key resumes it (resumeSound).
  sound.lost = true; // until it runs
  sound.ctx.onstatechange = () => {
    sound.lost = sound.ctx.state !== 'running' && !sound.held;
  };
  try {
    const [wasm] = await Promise.all([rendererModule(), sound.ctx.audioWorklet.addModule('audio.js')]);
    sound.node = new AudioWorkletNode(sound.ctx, 'kitty-output', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
      processorOptions: { wasm },
    });
    // The worklet's output goes through the mute's gain; what the tests'
    // tap on the graph reads is what leaves it.
    sound.output = sound.ctx.createGain();
    sound.output.gain.value = sound.muted ? 0 : 1;
    sound.node.connect(sound.output);
    sound.output.connect(sound.ctx.destination);
    // Events go to the worklet once it runs (it says so), not into a queue.
    sound.node.port.onmessage = (e) => {
      const d = e.data;
      if (d.ready) sound.ready = true;
      else if (d.captured) sound.captured.push(d);
      else sound.told = d;
    };
    sound.analyser = sound.ctx.createAnalyser();
    sound.analyser.fftSize = 4096;
    sound.output.connect(sound.analyser);
  } catch (e) {
    console.warn('Kitty: no sound (' + e + ')');
  }
}

// True when the browser has Web Audio at all.
export function soundPossible() {
  return Boolean(window.AudioContext || window.webkitAudioContext);
}

// At a tap or key: a context that the system suspended or interrupted plays
// again (one the page holds for its pause stays so).
export function resumeSound() {
  if (sound.lost && !sound.held) sound.ctx.resume().catch(() => {});
}

// The page's pause holds the audio clock with the machine's; its end lets both go on.
export function holdSound(on) {
  sound.held = on;
  if (!sound.ctx) return;
  if (on) sound.ctx.suspend().catch(() => {});
  else sound.ctx.resume().catch(() => {});
}

export function muteSound(on) {
  sound.muted = on;
  if (sound.output) sound.output.gain.value = on ? 0 : 1;
}

// The module's hand-over (platform/hosts/web/web_host.js): count events of
// 16 bytes; pageMs, the page's clock since power on; fresh, a new machine's
// first events. False while nothing can play them: the module keeps them.
export function soundEvents(bytes, count, pageMs, fresh, fm) {
  if (!sound.ready) return false;
  sound.node.port.postMessage({ events: bytes.buffer, count, pageMs, wall: Date.now(), fresh, fm },
    [bytes.buffer]);
  return true;
}

// For the tests and benchmarks: the level the graph carries now (RMS).
export function soundLevel() {
  if (!sound.analyser) return null;
  const data = new Float32Array(sound.analyser.fftSize);
  sound.analyser.getFloatTimeDomainData(data);
  let sum = 0;
  for (const v of data) sum += v * v;
  return Math.sqrt(sum / data.length);
}

// What the worklet told last (its lag in ms, the audio clock's step, late
// events and samples, leaps of the clock, jumps of a stretch far behind its
// place) and the context's own figures.
// Firefox (153 ESR) never returns from reading outputLatency once a worklet
// that runs WebAssembly plays, so there it is not read.
const latencyHangs = /Firefox\//.test(navigator.userAgent);
export function soundState() {
  if (!sound.ctx) return null;
  const t = sound.told || {};
  return { state: sound.ctx.state, rate: sound.ctx.sampleRate, baseLatency: sound.ctx.baseLatency,
    outputLatency: latencyHangs ? null : sound.ctx.outputLatency, lag: t.lag ?? null, wanted: t.wanted ?? null, step: t.step ?? null,
    late: t.late ?? 0, lateSamples: t.lateSamples ?? 0, leaps: t.leaps ?? 0, jumps: t.jumps ?? 0, events: t.events ?? 0 };
}

// The worklet's output from now on, for comparison with the headless host's
// recording: start() begins; take() gives what came since, as the output's
// 32-bit floats in base64, at (at[q]: the machine sample that quantum q
// started at, -1 where the lag was being corrected there), the quantum's
// length and the context's rate.
export const soundCapture = {
  start() { // false until the worklet runs
    if (!sound.ready) return false;
    sound.captured = [];
    sound.node.port.postMessage({ capture: true });
    return true;
  },
  take() {
    const parts = sound.captured;
    sound.captured = [];
    const at = [];
    let bytes = '';
    for (const p of parts) {
      at.push(...p.at);
      const b = new Uint8Array(p.captured.buffer);
      for (let i = 0; i < b.length; i += 8192) bytes += String.fromCharCode(...b.subarray(i, i + 8192));
    }
    return { samples: btoa(bytes), at, quantum: parts.length ? parts[0].quantum : 128,
      rate: sound.ctx.sampleRate };
  },
};
