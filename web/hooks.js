// For the page's tests and benchmarks: what the machine shows, heard and ran.
import { soundLag, soundLevel, soundState } from './sound.js';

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
    soundLag,
    commands() { return machine.commands.slice(); },
    ended() { return machine.finished ? { code: machine.exitCode } : null; },
    running() { return machine.accepting(); },
  };
}
