// The page's sound output, on the audio thread. The machine hands over
// numbered samples at 48000 Hz; sample k of a stretch plays at audio frame
// origin + k (scaled when the context runs at another rate), whenever it
// arrived, so the lag behind the machine stays the same. A sample that came
// too late is skipped; where none has come, silence. The origin is chosen
// here, where the audio clock is exact, and told to the page.
'use strict';

const RING = 1 << 16; // samples kept: over a second, far more than the lead
// A fresh stretch starts this far after now: time for the page to hear of it
// and hand over its first samples, and for the rest of a burst of quanta.
const GUARD_FRAMES = 512;

class KittyOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(RING);
    this.from = 0; // the samples from..until-1 of the stretch are in the ring
    this.until = 0;
    this.origin = Infinity;
    this.step = 48000 / sampleRate;
    this.late = 0; // samples that came after their time, reported now and then
    this.reported = 0;
    this.port.onmessage = (e) => {
      const d = e.data;
      if (d.restart) {
        this.origin = currentFrame + GUARD_FRAMES;
        this.from = this.until = 0;
        this.port.postMessage({ origin: this.origin, frame: currentFrame });
      }
      if (d.samples) {
        // Samples whose time has passed on arrival are an underrun.
        const due = Math.floor((currentFrame - this.origin) * this.step);
        if (d.index < due) this.late += Math.min(d.samples.length, due - d.index);
        let k = d.index;
        if (k !== this.until) this.from = k; // a gap: nothing before k is kept
        for (const s of d.samples) this.ring[k++ & (RING - 1)] = s / 32768;
        this.until = k;
        if (this.until - this.from > RING) this.from = this.until - RING;
      }
    };
  }

  at(k) {
    return k >= this.from && k < this.until ? this.ring[k & (RING - 1)] : 0;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.late !== this.reported && currentFrame % 4096 < out.length) {
      this.reported = this.late;
      this.port.postMessage({ late: this.late });
    }
    if (this.step === 1) {
      const first = currentFrame - this.origin;
      for (let i = 0; i < out.length; i++) out[i] = this.at(first + i);
    } else {
      for (let i = 0; i < out.length; i++) {
        const pos = (currentFrame + i - this.origin) * this.step;
        const k = Math.floor(pos);
        const a = this.at(k);
        out[i] = a + (this.at(k + 1) - a) * (pos - k);
      }
    }
    return true;
  }
}

registerProcessor('kitty-output', KittyOutput);
