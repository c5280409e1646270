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
const MARGIN_MS = 2; // beyond what the events and the clock's steps need
const FAR_MS = 20; // so far over the lag, samples are dropped inside sound too
const DEAD_BAND_MS = 1.5; // the place of the stretch is corrected only when it is further off
const SHRINK_MS = 3; // the lag shrinks only when it is this much more than needed
const WINDOW_BUCKETS = 8; // what the lag covers: the last 8 buckets of half a second
const BUCKET_MS = 500;
const QUIET = 16; // samples within this of zero...
const QUIET_RUN = 32; // ...this many in a row: a correction there is not heard
const SOUND_FIXES = 4; // at most this many samples held or dropped per quantum in sound
const SKIP_PER_QUANTUM = 480000; // catching up at a stretch's start, at most 10 s a quantum
const SETTLE_MS = 500; // the engine's start, when it fills its buffers, is not its clock's way
const GAP_MS = 200; // quanta this far apart on the wall clock: the context was suspended
const LEAP_MS = 20; // the audio clock this far ahead of its usual place (beyond a step) leaps

// Windowed minimum over the last buckets of time. It is read several times
// a quantum, so it is kept up to date as values come rather than found then.
class WindowMin {
  constructor() { this.clear(); }
  clear() { this.buckets = []; this.startedAt = -Infinity; this.min = Infinity; }
  add(value, nowMs) {
    if (nowMs - this.startedAt >= BUCKET_MS || !this.buckets.length) {
      this.buckets.push(value);
      this.startedAt = nowMs;
      if (this.buckets.length > WINDOW_BUCKETS) {
        this.buckets.shift();
        this.min = Math.min(...this.buckets); // twice a second
        return;
      }
    } else {
      const last = this.buckets.length - 1;
      this.buckets[last] = Math.min(this.buckets[last], value);
    }
    this.min = Math.min(this.min, value);
  }
  get value() { return this.min; }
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
    this.most = this.r.sound_samples_capacity(); // samples one render call gives at most
    this.capture = null;
    this.port.onmessage = (e) => this.receive(e.data);
    // The longest burst of quanta rendered within one millisecond of the
    // wall clock: the audio clock's step.
    this.burstFrom = 0;
    this.burstFrames = 0;
    this.steps = new WindowMin(); // minus the bursts: its minimum is the longest
    this.step = 0;
    this.startedAt = null;
    this.leaping = false;
    this.lastAhead = -Infinity;
    this.lastWall = Infinity;
    this.stale = false;
    this.stats = { late: 0, lateSamples: 0, leaps: 0, jumps: 0, events: 0 };
    this.toldAt = 0;
    this.reset(false);
    this.port.postMessage({ ready: true });
  }

  reset(fm) {
    this.r.sound_reset(fm ? 1 : 0);
    this.offset = null; // no stretch yet
    this.pos = 0; // the next machine sample to play (fractional when rho != 1)
    this.rendered = 0; // machine samples rendered into the ring
    this.skipTo = 0;
    this.zeroWall = null; // the wall clock (ms) at machine time 0
    // The audio clock against the machine's: frame minus machine time (in
    // frames) at each quantum, and (negated) its high end over the window:
    // the last quantum of each burst. A starved audio thread dips below it
    // and catches up; a clock that leaps rises above it.
    this.clockHigh = new WindowMin();
    this.ages = new WindowMin(); // minus how long each hand-over's first event took to come
    this.lag = 0; // frames: machine time t plays at frame t * rho + clock low + lag
    this.quietRun = 0;
  }

  // Machine time (ms) by the wall clock now.
  machineMs(wall) {
    return wall - this.zeroWall;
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
    // A later zero by more than the clocks' granularity: the machine stood
    // still (the page's pause) while the wall clock went on. The audio clock
    // stood with it, so only its place against the wall clock is new.
    if (this.zeroWall !== null && zero > this.zeroWall + 5) this.clockHigh.clear();
    this.zeroWall = this.zeroWall === null ? zero : Math.max(this.zeroWall, zero);
    this.stale = false;
    new Uint8Array(this.r.memory.buffer, this.r.sound_events(), d.count * 16)
      .set(new Uint8Array(d.events, 0, d.count * 16));
    const times = new BigInt64Array(d.events, 0, d.count * 2);
    const first = Number(times[0]) / 1e6; // the earliest event's machine time, ms
    this.r.sound_push(d.count);
    this.stats.events += d.count;
    if (this.offset === null) {
      // A fresh stretch: the machine's now plays after the lag; what came
      // before it is rendered and dropped.
      this.lag = this.wantedLag();
      this.offset = this.target();
      this.pos = this.rendered = 0;
      this.skipTo = Math.max(0, Math.floor((currentFrame - this.offset) / this.rho));
      return;
    }
    if (first * 48 < this.rendered) {
      for (let i = 0; i < d.count; i++) {
        const s = Number(times[i * 2]) * RATE / 1e9;
        if (s >= this.rendered) break;
        this.stats.late++;
        this.stats.lateSamples += Math.ceil(this.rendered - s);
      }
    }
    // While the engine starts, messages wait on it: not the lag's business.
    if (this.startedAt !== null && wall - this.startedAt >= SETTLE_MS)
      this.ages.add(-(this.machineMs(wall) - first), wall);
    const wanted = this.wantedLag();
    // Grow at once; shrink only with room to spare over a whole window.
    if (wanted > this.lag || (this.ages.full && wanted < this.lag - SHRINK_MS * this.msFrames))
      this.lag = wanted;
  }

  // The lag that covers the clock's step and how late events come, with a
  // margin, at most the cap.
  wantedLag() {
    const age = Number.isFinite(this.ages.value) ? Math.max(0, -this.ages.value) : 0;
    const lag = Math.max(this.step, 256) + (age + MARGIN_MS) * this.msFrames;
    return Math.min(lag, LAG_CAP_MS * this.msFrames);
  }

  // The audio clock's low end against the machine's: a step below its high end.
  clockLow() {
    const high = -this.clockHigh.value;
    return Number.isFinite(high) ? high - this.step : null;
  }

  // Where machine sample 0 should play: the audio clock's low end plus the lag.
  target() {
    const low = this.clockLow() ?? currentFrame - this.machineMs(Date.now()) * this.msFrames;
    return low + this.lag;
  }

  // The audio clock against the wall clock, once a quantum; true in a leap.
  watch(wall, n) {
    if (this.lastFrame !== undefined && currentFrame !== this.lastFrame + n && this.offset !== null) {
      // Frames the engine skipped: the stretch goes on where it stood.
      this.offset += currentFrame - this.lastFrame - n;
    }
    this.lastFrame = currentFrame;
    if (this.startedAt === null) this.startedAt = wall;
    // The first moments, while the engine fills its buffers, do not count.
    if (wall - this.startedAt < SETTLE_MS) return false;
    if (wall - this.burstFrom > 1) {
      this.burstFrom = wall;
      this.burstFrames = 0;
    }
    this.burstFrames += n;
    this.steps.add(-Math.min(this.burstFrames, 50 * this.msFrames), wall);
    this.step = -this.steps.value;
    // Quanta far apart on the wall clock: the context was suspended (the
    // page's pause). Until the machine's next hand-over tells where its
    // clock stands, the audio clock is not compared with it.
    if (wall - this.lastWall > GAP_MS) this.stale = true;
    this.lastWall = wall;
    if (this.zeroWall === null || this.stale) return false;
    const ahead = currentFrame - this.machineMs(wall) * this.msFrames;
    const last = this.lastAhead;
    this.lastAhead = ahead;
    if (this.leaping) {
      // A leap lasts while the audio clock outruns the wall clock; at the
      // first quantum that is no further ahead, its new place is the norm.
      if (ahead > last) return true;
      this.leaping = false;
      this.clockHigh.clear();
    } else if (this.clockLow() !== null && ahead > -this.clockHigh.value + LEAP_MS * this.msFrames) {
      this.leaping = true; // far ahead of its usual place
      this.stats.leaps++;
      return true;
    }
    this.clockHigh.add(-ahead, wall);
    return false;
  }

  // Renders machine samples up to (not including) k into the ring.
  renderTo(k) {
    while (this.rendered < k) {
      const n = Math.min(k - this.rendered, this.most, RING / 2);
      const at = this.r.sound_render(n);
      // The renderer gives its samples in one place in a memory that never
      // grows: one view of it serves every quantum, no garbage made.
      if (!this.got || this.got.byteOffset !== at) this.got = new Int16Array(this.r.memory.buffer, at, this.most);
      const got = this.got;
      const ring = this.ring;
      const from = this.rendered;
      for (let i = 0; i < n; i++) ring[(from + i) & (RING - 1)] = got[i];
      // The quiet run at the end: this call's quiet tail, after the run
      // before it if every sample of this call was quiet.
      let tail = 0;
      while (tail < n && got[n - 1 - tail] >= -QUIET && got[n - 1 - tail] <= QUIET) tail++;
      this.quietRun = tail === n ? this.quietRun + n : tail;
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
    if (this.skipTo > this.rendered) return this.skip(out, n);
    if (leaping) {
      // Nothing of the machine's future is rendered in a leap; the stretch
      // goes on from where it stood once the clock is back in step.
      out.fill(0);
      this.offset = currentFrame + n - this.pos * this.rho;
      return true;
    }
    // The correction this quantum: positive drops samples (the lag
    // shrinks, only in quiet), negative holds them (it grows: at once in
    // quiet, a few samples a quantum in sound).
    // Within the dead band the clock's reading wanders; nothing moves.
    const quiet = this.quietRun >= QUIET_RUN;
    let fix = this.stale ? 0 : Math.round((currentFrame - this.target()) / this.rho - this.pos);
    // Far ahead of its place (an audio clock that runs ahead of the wall
    // clock for a while, as WebKit's does as it starts), the stretch holds
    // at once: nothing of the machine's future is rendered.
    if (fix < -FAR_MS * 48) {
      out.fill(0);
      this.offset = currentFrame + n - this.pos * this.rho;
      return true;
    }
    // Further behind than the lag may ever be (an audio clock that runs
    // slower than the wall clock by more than the few samples a quantum that
    // go inside sound, as Firefox's stand-in device does): the stretch jumps
    // to its place, the sound between rendered and dropped, rather than
    // fall behind without end.
    if (fix > LAG_CAP_MS * 48) {
      this.skipTo = Math.floor(this.pos + fix);
      this.stats.jumps++;
      return this.skip(out, n);
    }
    // Far behind (after the audio thread was starved, say), samples go even
    // in sound, a few a quantum; else only in quiet.
    if (Math.abs(fix) <= DEAD_BAND_MS * 48 || (fix > 0 && !quiet && fix < FAR_MS * 48)) fix = 0;
    if (!quiet) fix = Math.max(-SOUND_FIXES, Math.min(SOUND_FIXES, fix));
    this.play(out, Math.max(-n, Math.min(n, fix)));
    this.offset = currentFrame + n - this.pos * this.rho;
    return true;
  }

  // A stretch's start, or a jump: the machine's sound up to skipTo,
  // rendered and dropped; this quantum is silent.
  skip(out, n) {
    const k = Math.min(this.skipTo, this.rendered + SKIP_PER_QUANTUM);
    while (this.rendered < k) {
      const m = Math.min(k - this.rendered, this.most);
      this.r.sound_render(m);
      this.rendered += m;
    }
    this.pos = this.rendered;
    out.fill(0);
    this.offset = currentFrame + n - this.pos * this.rho;
    return true;
  }

  // Fills out from pos on, holding (fix < 0) or dropping (fix > 0) |fix|
  // machine samples spread over the quantum.
  play(out, fix) {
    const n = out.length;
    const step = 1 / this.rho;
    this.renderTo(Math.ceil(this.pos + n * step + Math.abs(fix)) + 2);
    const ring = this.ring;
    const at = this.capture ? this.pos : 0;
    // The place is kept in a local: written back to the object at each
    // sample, it cost as much as the rest of the worklet's own work.
    let pos = this.pos;
    if (step === 1 && !fix) {
      // Most quanta: one machine sample a frame, nothing held or dropped.
      for (let i = 0; i < n; i++) out[i] = ring[(pos + i) & (RING - 1)] * (1 / 32768);
      pos += n;
    } else {
      const every = fix ? Math.floor(n / Math.abs(fix)) : n + 1;
      for (let i = 0; i < n; i++) {
        if (fix && i % every === every - 1) pos += fix > 0 ? 1 : -step;
        const k = Math.floor(pos);
        const a = ring[k & (RING - 1)];
        out[i] = (step === 1 ? a : a + (ring[(k + 1) & (RING - 1)] - a) * (pos - k)) / 32768;
        pos += step;
      }
    }
    this.pos = this.rho === 1 ? Math.round(pos) : pos;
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
    // The clock's step may have shown itself since the last hand-over.
    if (this.offset !== null) this.lag = Math.max(this.lag, this.wantedLag());
    const low = this.clockLow();
    const lag = this.offset !== null && low !== null ? (this.offset - low) / this.msFrames : null;
    this.port.postMessage({ lag, wanted: this.lag / this.msFrames, step: this.step / this.msFrames,
      ...this.stats });
    if (this.capture) this.flushCapture();
  }
}

registerProcessor('kitty-output', KittyOutput);
