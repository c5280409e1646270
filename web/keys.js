// The keyboard: the PC's set-1 scan codes by the browser's key position
// names, and the key events waiting for the machine.

export const SCAN = {
  Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
  Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b, Minus: 0x0c,
  Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
  KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1a,
  BracketRight: 0x1b, Enter: 0x1c, NumpadEnter: 0x1c, KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20,
  KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27,
  Quote: 0x28, Backquote: 0x29, Backslash: 0x2b, KeyZ: 0x2c, KeyX: 0x2d, KeyC: 0x2e,
  KeyV: 0x2f, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35,
  NumpadMultiply: 0x37, Space: 0x39, F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f,
  F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44, Home: 0x47, ArrowUp: 0x48, PageUp: 0x49,
  NumpadSubtract: 0x4a, ArrowLeft: 0x4b, ArrowRight: 0x4d, NumpadAdd: 0x4e, End: 0x4f,
  ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  Numpad8: 0x48, Numpad2: 0x50, Numpad4: 0x4b, Numpad6: 0x4d, Numpad7: 0x47, Numpad9: 0x49,
  Numpad1: 0x4f, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53,
};
export const UP = 0x48, DOWN = 0x50, LEFT = 0x4b, RIGHT = 0x4d;
export const ENTER = 0x1c, SPACE = 0x39, ESC = 0x01, Q = 0x10;
const SHIFT = 0x100, CAPS = 0x200;
// A key held down repeats as on a PC; the machine makes the repeats, on its
// own clock, with the same typematic rule as the window (HELD marks such a
// press, RELEASE its end).
const HELD = 0x400, RELEASE = 0x800;

// The key events waiting for the machine (scan | shift | caps | held |
// release) and what holds the one key that repeats. accept() tells whether
// the machine takes keys now; woken() is called after each event goes in.
export class Keys {
  constructor({ accept, woken }) {
    this.waiting = [];
    this.held = null; // { id, scan }
    this.accept = accept;
    this.woken = woken;
  }

  push(word) {
    if (!this.accept()) return;
    this.waiting.push(word);
    this.woken();
  }

  take() {
    return this.waiting.length ? this.waiting.shift() : -1;
  }

  clear() {
    this.waiting.length = 0;
    this.held = null;
  }

  // id names what holds the key (a key position, a pad button, a gamepad
  // button) so that only its release stops the repeat.
  press(id, word) {
    this.held = { id, scan: word & 0xff };
    this.push(word | HELD);
  }

  release(id) {
    if (!this.held || this.held.id !== id) return;
    this.push(this.held.scan | RELEASE);
    this.held = null;
  }

  releaseAll() {
    if (this.held) this.release(this.held.id);
  }
}

// The browser's keyboard into keys. page: { finished(), playAgain(),
// firstGesture(word), fullscreen(), togglePause(), toggleMute() }. P and M
// are the parent's and never reach the game; the keypad's Enter is Enter.
export function listenKeyboard(keys, page) {
  const isEnter = (e) => e.code === 'Enter' || e.code === 'NumpadEnter';
  window.addEventListener('keydown', (e) => {
    if (e.code === 'F11' || (isEnter(e) && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) page.fullscreen();
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return; // the browser's own shortcuts
    const scan = SCAN[e.code];
    if (!scan) return;
    e.preventDefault(); // no scrolling, no page keys
    if (e.code === 'KeyP' || e.code === 'KeyM') {
      if (!e.repeat) (e.code === 'KeyP' ? page.togglePause : page.toggleMute)();
      return;
    }
    if (page.finished()) {
      if (isEnter(e) || e.code === 'Space') page.playAgain();
      return;
    }
    if (e.repeat) return; // repeats are the machine's own
    const word = scan | (e.shiftKey ? SHIFT : 0) | (e.getModifierState('CapsLock') ? CAPS : 0);
    page.firstGesture(word);
    keys.press('key:' + e.code, word);
  });
  window.addEventListener('keyup', (e) => keys.release('key:' + e.code));
  window.addEventListener('blur', () => keys.releaseAll());
}
