// The page's sound output, on the audio thread. The machine's sound events
// come from the page as the program makes them, each with its machine time,
// and the same renderer as every host's (kitty-sound.wasm: the FM chip, its
// OPL2 filter and rate conversion, the speaker) renders them here, quantum by
// quantum, at 48000 Hz (converted where the context runs at another rate).
//
// Machine sample k plays at audio frame k * rho + offset (rho: frames per
// machine sample), whenever its events arrived: the lag behind the machine
// is the same for every sample. An event that comes after its time is
// applied at once and counted. The lag starts at what the audio clock's
// steps need and grows to cover how late events arrive (capped near
// 100 ms); it shrinks again only in quiet. The audio clock is held against
// the wall clock: when it leaps ahead of it (some engines' clocks jump by a
// second), nothing of the machine's future is rendered in the leap and the
// next frames start a fresh stretch where the sound stood.
'use strict';

const RATE = 48000; // the machine's sound
const RING = 1 << 14; // rendered samples kept (a power of two)
const LAG_CAP_MS = 100;
const MARGIN_MS = 1.5; // beyond what the events and the clock's steps need
const SHRINK_MS = 3; // the lag shrinks only when it is this much more than needed
const WINDOW_BUCKETS = 8; // what the lag covers: the last 8 buckets of half a second
const BUCKET_MS = 500;
const QUIET = 16; // samples within this of zero...
const QUIET_RUN = 32; // ...this many in a row: a correction there is not heard
const SOUND_FIXES = 4; // at most this many samples held or dropped per quantum in sound
const SKIP_PER_QUANTUM = 480000; // catching up at a stretch's start, at most 10 s a quantum

// Windowed minimum over the last buckets of time.
class WindowMin {
  constructor() { this.clear(); }
  clear() { this.buckets = []; this.startedAt = -Infinity; }
  add(value, nowMs) {
    if (nowMs - this.startedAt >= BUCKET_MS || !this.buckets.length) {
      this.buckets.push(value);
      if (this.buckets.length > WINDOW_BUCKETS) this.buckets.shift();
      this.startedAt = nowMs;
    } else {
      const last = this.buckets.length - 1;
      this.buckets[last] = Math.min(this.buckets[last], value);
    }
  }
  get value() { return this.buckets.length ? Math.min(...this.buckets) : Infinity; }
  get full() { return this.buckets.length >= WINDOW_BUCKETS; }
}

class KittyOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const imports = { wasi_snapshot_preview1: { proc_exit() { throw new Error('sound renderer ended'); } } };
    const module = new WebAssembly.Module(options.processorOptions.wasm);
    this.r = new WebAssembly.Instance(module, imports).exports;
    this.r._initialize();
    this.rho = sampleRate / RATE;
    this.msFrames = sampleRate / 1000;
    this.ring = new Int16Array(RING);
    this.capture = null;
    this.port.onmessage = (e) => this.receive(e.data);
    this.reset(false);
    // The audio clock against the wall clock: frame minus wall time (in
    // frames) at each quantum, its low end over the window, and the longest
    // burst of quanta rendered within one millisecond (the clock's step).
    this.clockLow = new WindowMin();
    this.burstFrom = 0;
    this.burstFrames = 0;
    this.steps = new WindowMin(); // minus the bursts: its minimum is the longest
    this.step = 0;
    this.stats = { late: 0, lateSamples: 0, leaps: 0, events: 0 };
    this.toldAt = 0;
  }

  reset(fm) {
    this.r.sound_reset(fm ? 1 : 0);
    this.offset = null; // no stretch yet
    this.pos = 0; // the next machine sample to play (fractional when rho != 1)
    this.rendered = 0; // machine samples rendered into the ring
    this.skipTo = 0;
    this.target = null; // the offset wanted
    this.zeroWall = null; // the wall clock (ms) at machine time 0
    this.headroom = new WindowMin(); // frames to spare for each hand-over's first event
    this.quietRun = 0;
  }

  receive(d) {
    if (d.capture !== undefined) {
      this.capture = d.capture ? { frames: [], at: [] } : null;
      return;
    }
    if (!d.events) return;
    if (d.fresh) this.reset(d.fm);
    const wall = Date.now();
    // Both clocks count milliseconds, the page's exactly and the wall's in
    // whole ones: the latest is closest.
    const zero = d.wall - d.pageMs;
    this.zeroWall = this.zeroWall === null ? zero : Math.max(this.zeroWall, zero);
    const buffer = new Uint8Array(this.r.memory.buffer, this.r.sound_events(), d.count * 16);
    buffer.set(new Uint8Array(d.events, 0, d.count * 16));
    const times = new BigInt64Array(d.events, 0, d.count * 2);
    const first = Number(times[0]) * RATE / 1e9; // the earliest event's machine sample
    this.r.sound_push(d.count);
    this.stats.events += d.count;
    if (this.offset === null) {
      // A fresh stretch: the page's now plays after the lag the clock's
      // steps need; what came before it is rendered and dropped.
      const lag = Math.max(this.step, 256) + MARGIN_MS * this.msFrames;
      this.offset = this.target = currentFrame + lag - d.pageMs * 48 * this.rho;
      this.pos = this.rendered = 0;
      this.skipTo = Math.max(0, Math.floor((currentFrame - this.offset) / this.rho));
      return;
    }
    // How far ahead of its frame the first event came (negative: late).
    const spare = first * this.rho + this.offset - currentFrame;
    if (first < this.rendered) {
      for (let i = 0; i < d.count; i++) {
        const s = Number(times[i * 2]) * RATE / 1e9;
        if (s >= this.rendered) break;
        this.stats.late++;
        this.stats.lateSamples += Math.ceil(this.rendered - s);
      }
    }
    this.headroom.add(spare, wall);
    this.aim();
  }

  // The offset wanted: every recent hand-over on time with the margin to
  // spare, at least the clock's step ahead of it, at most the cap.
  aim() {
    const margin = MARGIN_MS * this.msFrames;
    const low = this.clockLow.value;
    let want = this.offset - this.headroom.value + margin;
    if (Number.isFinite(low)) {
      want = Math.max(want, low + this.step + margin);
      want = Math.min(want, low + LAG_CAP_MS * this.msFrames);
    }
    // Grow at once; shrink only with room to spare over a whole window.
    if (want > this.target) this.target = want;
    else if (this.headroom.full && want < this.target - SHRINK_MS * this.msFrames) this.target = want;
  }

  // The wall clock against the audio clock, once a quantum.
  watch(wall, n) {
    if (this.lastFrame !== undefined && currentFrame !== this.lastFrame + n && this.offset !== null) {
      // Frames the engine skipped: the stretch goes on where it stood.
      this.offset += currentFrame - this.lastFrame - n;
      this.target += currentFrame - this.lastFrame - n;
    }
    this.lastFrame = currentFrame;
    if (wall - this.burstFrom > 1) {
      this.burstFrom = wall;
      this.burstFrames = 0;
    }
    this.burstFrames += n;
    // The longest burst lately is the clock's step (at most 50 ms); the
    // first moments, when the engine fills its buffers, do not count.
    if (this.startedAt === undefined) this.startedAt = wall;
    if (wall - this.startedAt > 300) this.steps.add(-Math.min(this.burstFrames, 50 * this.msFrames), wall);
    this.step = Number.isFinite(this.steps.value) ? -this.steps.value : 0;
    if (this.zeroWall === null) return false;
    const ahead = currentFrame - (wall - this.zeroWall) * this.msFrames;
    const low = this.clockLow.value;
    // Ahead of its usual place by more than a step and a little: a leap.
    if (Number.isFinite(low) && ahead > low + this.step + 3 * this.msFrames) return true;
    this.clockLow.add(ahead, wall);
    return false;
  }

  // Renders machine samples up to (not including) k into the ring.
  renderTo(k) {
    while (this.rendered < k) {
      const n = Math.min(k - this.rendered, 4096, RING / 2);
      const at = this.r.sound_render(n) >> 1;
      const got = new Int16Array(this.r.memory.buffer, at * 2, n);
      for (let i = 0; i < n; i++) {
        const s = got[i];
        this.ring[(this.rendered + i) & (RING - 1)] = s;
        this.quietRun = s >= -QUIET && s <= QUIET ? this.quietRun + 1 : 0;
      }
      this.rendered += n;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const n = out.length;
    const wall = Date.now();
    const leaping = this.watch(wall, n);
    this.tell(wall);
    if (this.offset === null) {
      out.fill(0);
      return true;
    }
    if (this.skipTo > this.rendered) {
      // A stretch's start: the machine's sound up to now, rendered and dropped.
      const k = Math.min(this.skipTo, this.rendered + SKIP_PER_QUANTUM);
      while (this.rendered < k) {
        const m = Math.min(k - this.rendered, 4096);
        this.r.sound_render(m);
        this.rendered += m;
      }
      this.pos = this.rendered;
      out.fill(0);
      this.offset = currentFrame + n - this.pos * this.rho;
      return true;
    }
    if (leaping) {
      // Nothing of the machine's future is rendered in a leap; the stretch
      // goes on from where it stood once the clock is back in step.
      out.fill(0);
      this.offset = this.target = currentFrame + n - this.pos * this.rho;
      this.stats.leaps++;
      this.clockLow.clear();
      this.headroom.clear();
      return true;
    }
    // The correction this quantum: positive drops samples (the lag
    // shrinks, only in quiet), negative holds them (it grows: at once in
    // quiet, a few samples a quantum in sound).
    const quiet = this.quietRun >= QUIET_RUN;
    let fix = Math.round((currentFrame - this.target) / this.rho - this.pos);
    if (fix > 0 && !quiet) fix = 0;
    if (!quiet) fix = Math.max(-SOUND_FIXES, fix);
    this.play(out, Math.max(-n, Math.min(n, fix)));
    this.offset = currentFrame + n - this.pos * this.rho;
    return true;
  }

  // Fills out from pos on, holding (fix < 0) or dropping (fix > 0) |fix|
  // machine samples spread over the quantum.
  play(out, fix) {
    const n = out.length;
    const step = 1 / this.rho;
    const every = fix ? Math.floor(n / Math.abs(fix)) : n + 1;
    this.renderTo(Math.ceil(this.pos + n * step + Math.abs(fix)) + 2);
    const ring = this.ring;
    const at = this.capture ? this.pos : 0;
    for (let i = 0; i < n; i++) {
      if (fix && i % every === every - 1) this.pos += fix > 0 ? 1 : -step;
      const k = Math.floor(this.pos);
      const a = ring[k & (RING - 1)];
      out[i] = (step === 1 ? a : a + (ring[(k + 1) & (RING - 1)] - a) * (this.pos - k)) / 32768;
      this.pos += step;
    }
    if (this.rho === 1) this.pos = Math.round(this.pos);
    if (this.capture) {
      this.capture.frames.push(out.slice());
      this.capture.at.push(fix ? -1 : at);
      if (this.capture.frames.length >= 64) this.flushCapture();
    }
  }

  flushCapture() {
    const { frames, at } = this.capture;
    if (!frames.length) return;
    const all = new Float32Array(frames.length * frames[0].length);
    frames.forEach((f, i) => all.set(f, i * f.length));
    this.port.postMessage({ captured: all, at: Float64Array.from(at), quantum: frames[0].length },
      [all.buffer]);
    this.capture = { frames: [], at: [] };
  }

  // Tells the page the lag and the counts now and then.
  tell(wall) {
    if (wall - this.toldAt < 1000) return;
    this.toldAt = wall;
    const low = this.clockLow.value;
    const lag = this.offset !== null && Number.isFinite(low) ? (this.offset - low) / this.msFrames : null;
    this.port.postMessage({ lag, step: this.step / this.msFrames, ...this.stats });
    if (this.capture) this.flushCapture();
  }
}

registerProcessor('kitty-output', KittyOutput);
