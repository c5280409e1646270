// For the page's tests and benchmarks: what the machine shows, heard and ran.
import { sound, soundCapture, soundLevel, soundState } from './sound.js';

// Errors that reached the page uncaught, kept from the start.
const errors = [];
window.addEventListener('error', (e) => errors.push(String(e.error || e.message)));
window.addEventListener('unhandledrejection', (e) => errors.push(String(e.reason)));

export function installHooks(machine) {
  window.kitty = {
    frame() {
      const m = machine.module;
      if (!m) return null;
      const w = m._web_shown_width(), h = m._web_shown_height();
      if (!w) return null;
      const pixels = Array.from(m.HEAPU8.subarray(m._web_shown_pixels(), m._web_shown_pixels() + w * h));
      const palette = Array.from(m.HEAPU8.subarray(m._web_shown_palette(), m._web_shown_palette() + 768));
      return { width: w, height: h, pixels, palette };
    },
    soundLevel,
    soundState,
    soundCapture,
    commands() { return machine.commands.slice(); },
    // Keys that went into the machine's BIOS buffer and those its programs
    // read, and the machine times (ms) at which the last of them went in.
    keys() {
      const m = machine.module;
      if (!m || !m._web_keys_put) return { put: 0, read: 0, times: [] };
      const put = m._web_keys_put(), times = [];
      for (let n = Math.max(0, put - 64); n < put; n++) times.push(m._web_key_time_ms(n));
      return { put, read: m._web_keys_read(), times };
    },
    ended() { return machine.finished ? { code: machine.exitCode } : null; },
    running() { return machine.module !== null && !machine.finished; },
    paused() { return machine.paused; },
    // The machine's clock, in ms.
    machineMs() { return machine.module && machine.module._web_machine_ms ? machine.module._web_machine_ms() : null; },
    // The page's audio context, so a test can suspend it as the system would.
    audioContext() { return sound.ctx; },
    errors() { return errors.slice(); },
  };
}
