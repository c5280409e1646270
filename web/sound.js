// The sound: a worklet (audio.js) plays each sample at its place on the
// audio clock; here the page keeps the clock and hands the machine's
// samples over.

const RATE = 48000;
export const sound = { ctx: null, node: null, output: null, analyser: null, ready: false, origin: 0, sent: 0,
  late: 0, told: null, lag: { count: 0, sum: 0, min: Infinity, max: -Infinity },
  muted: false, held: false, lost: false }; // held: the page is paused, the context suspended on purpose

export async function startSound() {
  if (sound.ctx) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  try {
    sound.ctx = new Context({ sampleRate: RATE, latencyHint: 'interactive' });
  } catch {
    sound.ctx = new Context({ latencyHint: 'interactive' }); // it then resamples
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
    await sound.ctx.audioWorklet.addModule('audio.js');
    sound.node = new AudioWorkletNode(sound.ctx, 'kitty-output',
      { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
    // The worklet's output goes through the mute's gain; what the tests'
    // tap on the graph reads is what leaves it.
    sound.output = sound.ctx.createGain();
    sound.output.gain.value = sound.muted ? 0 : 1;
    sound.node.connect(sound.output);
    sound.output.connect(sound.ctx.destination);
    sound.node.port.onmessage = (e) => {
      const d = e.data;
      if (d.late !== undefined) sound.late = d.late;
      if (d.origin !== undefined) {
        sound.origin = d.origin;
        sound.told = { frame: d.frame, at: performance.now() };
      }
    };
    sound.analyser = sound.ctx.createAnalyser();
    sound.analyser.fftSize = 4096;
    sound.output.connect(sound.analyser);
    sound.ready = true;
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

// The audio clock as the page sees it moves in steps of the device's buffer
// (10 ms and more): between steps it is carried on by the page's clock. The
// worklet's own frame, told at the last restart and carried on the same
// way, is often further on; the later of the two is "now".
let clockSeen = -1, clockSeenAt = 0;
const CLOCK_STEP_MS = 50; // never carried on further than this
function frameNow() {
  const t = sound.ctx.currentTime, now = performance.now();
  if (t !== clockSeen) {
    clockSeen = t;
    clockSeenAt = now;
  }
  const seen = (t + Math.min(now - clockSeenAt, CLOCK_STEP_MS) / 1000) * sound.ctx.sampleRate;
  if (!sound.told) return seen;
  return Math.max(seen, sound.told.frame + (now - sound.told.at) * sound.ctx.sampleRate / 1000);
}

// The module's sound calls (platform/hosts/web/web_host.js).
export function audioWanted(ahead) {
  if (!sound.ready || sound.ctx.state !== 'running') return -1;
  if (sound.origin === null) return 0; // the worklet has not placed the stretch yet
  const playing = (frameNow() - sound.origin) * RATE / sound.ctx.sampleRate;
  return Math.max(0, Math.min(RATE, Math.floor(playing + ahead) - sound.sent));
}

export function audioRestart() {
  // The worklet places sample 0 of the stretch a little after its now;
  // each later one plays at its own place after it, so all keep one lag.
  sound.origin = null;
  sound.sent = 0;
  sound.node.port.postMessage({ restart: true });
}

// machineZeroMs: the page's clock (performance.now) at machine time 0.
export function audioPost(samples, lastMs, machineZeroMs) {
  const index = sound.sent;
  // When the last of them leaves the worklet, against when the machine
  // made it: the lag inside the page (the browser's output latency comes on top).
  const due = performance.now() +
    (sound.origin + (index + samples.length - 1) * sound.ctx.sampleRate / RATE - frameNow()) /
      sound.ctx.sampleRate * 1000;
  const lag = due - (machineZeroMs + lastMs);
  const l = sound.lag;
  l.count++;
  l.sum += lag;
  l.min = Math.min(l.min, lag);
  l.max = Math.max(l.max, lag);
  sound.sent += samples.length; // before the hand-over empties it
  sound.node.port.postMessage({ index, samples }, [samples.buffer]);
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

export function soundState() {
  return sound.ctx ? { state: sound.ctx.state, rate: sound.ctx.sampleRate, late: sound.late,
    baseLatency: sound.ctx.baseLatency, outputLatency: sound.ctx.outputLatency } : null;
}

// The lag measured at each hand-over since the last call, in ms.
export function soundLag() {
  const l = sound.lag;
  sound.lag = { count: 0, sum: 0, min: Infinity, max: -Infinity };
  return l.count ? { count: l.count, mean: l.sum / l.count, min: l.min, max: l.max } : null;
}
