// The page around the machine: it runs the module, shows its screen, turns
// keys, taps, swipes and gamepad presses into PC keys, plays its sound and
// offers "Play again" when the game has ended. The programs still see BIOS
// key words only; everything here is the host's convenience.
'use strict';
/* global KittyModule */ // from kitty.js, loaded before this page script

(function () {
  const canvas = document.getElementById('screen');
  const screen2d = canvas.getContext('2d', { alpha: false });
  const prompt = document.getElementById('prompt');
  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
  const pad = document.getElementById('pad');

  // ---- keys: the PC's set-1 scan codes by the browser's key position names
  const SCAN = {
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
  const UP = 0x48, DOWN = 0x50, LEFT = 0x4b, RIGHT = 0x4d;
  const ENTER = 0x1c, SPACE = 0x39, ESC = 0x01, Q = 0x10;
  const SHIFT = 0x100, CAPS = 0x200;
  // A held key repeats as on a PC: after half a second, then ten a second.
  const REPEAT_DELAY_MS = 500, REPEAT_PERIOD_MS = 100;

  const keys = [];      // waiting for the machine: scan | shift | caps
  let held = null;      // the key that repeats: { id, word, timer }
  let wake = null;      // the sleeping program's wake-up
  let wakeTimer = 0;
  const yieldChannel = new MessageChannel();

  function wakeNow() {
    if (!wake) return;
    const w = wake;
    wake = null;
    clearTimeout(wakeTimer);
    w();
  }
  yieldChannel.port1.onmessage = wakeNow;

  function pushKey(word) {
    if (!module || finished) return;
    keys.push(word);
    wakeNow();
  }

  // id names what holds the key (a key position, a pad button, a gamepad
  // button) so that only its release stops the repeat.
  function press(id, word) {
    release(held && held.id);
    pushKey(word);
    const h = { id, word, timer: 0 };
    const repeat = () => { pushKey(h.word); h.timer = setTimeout(repeat, REPEAT_PERIOD_MS); };
    h.timer = setTimeout(repeat, REPEAT_DELAY_MS);
    held = h;
  }
  function release(id) {
    if (!held || held.id !== id) return;
    clearTimeout(held.timer);
    held = null;
  }
  function releaseAll() {
    if (held) release(held.id);
  }

  // ---- sound: a worklet plays each sample at its place on the audio clock
  const RATE = 48000;
  const sound = { ctx: null, node: null, analyser: null, ready: false, origin: 0, sent: 0, late: 0,
    lag: { count: 0, sum: 0, min: Infinity, max: -Infinity } };

  async function startSound() {
    if (sound.ctx) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      sound.ctx = new Context({ sampleRate: RATE, latencyHint: 'interactive' });
    } catch {
      sound.ctx = new Context({ latencyHint: 'interactive' }); // it then resamples
    }
    sound.ctx.resume();
    try {
      await sound.ctx.audioWorklet.addModule('audio.js');
      sound.node = new AudioWorkletNode(sound.ctx, 'kitty-output',
        { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
      sound.node.connect(sound.ctx.destination);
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
      sound.node.connect(sound.analyser);
      sound.ready = true;
    } catch (e) {
      console.warn('Kitty: no sound (' + e + ')');
    }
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

  // ---- what the module calls (platform/hosts/web_host.js)
  let module = null;
  let finished = false;
  let consoleBytes = [];
  let consoleLine = '';
  const commands = [];
  let menuHash = null;

  const host = {
    sleep(ms, wakeUp) {
      wake = wakeUp;
      if (keys.length) wakeNow();
      else if (ms <= 0) yieldChannel.port2.postMessage(0);
      else wakeTimer = setTimeout(wakeNow, ms);
    },
    takeKey() {
      return keys.length ? keys.shift() : -1;
    },
    present(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      screen2d.putImageData(new ImageData(pixels, width, height), 0, 0);
    },
    audioWanted(ahead) {
      if (!sound.ready || sound.ctx.state !== 'running') return -1;
      if (sound.origin === null) return 0; // the worklet has not placed the stretch yet
      const playing = (frameNow() - sound.origin) * RATE / sound.ctx.sampleRate;
      return Math.max(0, Math.min(RATE, Math.floor(playing + ahead) - sound.sent));
    },
    audioRestart() {
      // The worklet places sample 0 of the stretch a little after its now;
      // each later one plays at its own place after it, so all keep one lag.
      sound.origin = null;
      sound.sent = 0;
      sound.node.port.postMessage({ restart: true });
    },
    audioPost(samples, lastMs) {
      const index = sound.sent;
      // When the last of them leaves the worklet, against when the machine
      // made it: the lag inside the page (the browser's output latency comes on top).
      const due = performance.now() +
        (sound.origin + (index + samples.length - 1) * sound.ctx.sampleRate / RATE - frameNow()) /
          sound.ctx.sampleRate * 1000;
      const lag = due - (module._web_clock_origin_ms() + lastMs);
      const l = sound.lag;
      l.count++;
      l.sum += lag;
      l.min = Math.min(l.min, lag);
      l.max = Math.max(l.max, lag);
      sound.sent += samples.length; // before the hand-over empties it
      sound.node.port.postMessage({ index, samples }, [samples.buffer]);
    },
    consoleTake(capacity) {
      const taken = consoleBytes.slice(0, capacity);
      consoleBytes = consoleBytes.slice(taken.length);
      return taken;
    },
    log(line) {
      console.warn(line.replace(/\n$/, ''));
    },
    commandDone(line, status) {
      commands.push({ line, status });
      if (/catmenu\.pcx$/i.test(line) && status === 0) menuHash = module._web_screen_hash();
    },
    programEnd(code) {
      finished = true;
      releaseAll();
      keys.length = 0;
      ended.hidden = false;
      padShown = !pad.hidden;
      pad.hidden = true;
      exitCode = code;
    },
  };
  let exitCode = null;
  let padShown = false; // the arrows were up when the game ended

  function consoleByte(byte) {
    if (byte === null) return;
    consoleBytes.push(byte);
    if (byte === 10) {
      console.log(consoleLine);
      consoleLine = '';
    } else {
      consoleLine += String.fromCharCode(byte);
    }
  }

  // VPC_ settings from the address (?VPC_EPOCH=0&VPC_FM=none) go into the
  // machine's environment, as on the command line.
  function settings() {
    const found = {};
    for (const [name, value] of new URLSearchParams(location.search))
      if (/^VPC_[A-Z_]+$/.test(name)) found[name] = value;
    return found;
  }

  function startModule() {
    finished = false;
    exitCode = null;
    keys.length = 0;
    consoleBytes = [];
    commands.length = 0;
    menuHash = null;
    ended.hidden = true;
    if (padShown) pad.hidden = false;
    module = null;
    const extraFiles = window.kittyExtraFiles || {};
    KittyModule({
      host,
      arguments: [],
      stdout: consoleByte,
      stderr: consoleByte,
      preRun: [(m) => {
        module = m;
        Object.assign(m.ENV, settings());
        for (const [name, text] of Object.entries(extraFiles)) m.FS.writeFile('/' + name, text);
      }],
    });
  }

  // ---- the first gesture: it allows sound and is the title's key
  let started = false;
  function firstGesture() {
    if (started) return;
    started = true;
    prompt.hidden = true;
    startSound();
  }

  // ---- keyboard
  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
  }
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    e.stopPropagation();
    fullscreen();
  });

  window.addEventListener('keydown', (e) => {
    if (e.code === 'F11' || (e.code === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) fullscreen();
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return; // the browser's own shortcuts
    const scan = SCAN[e.code];
    if (!scan) return;
    e.preventDefault(); // no scrolling, no page keys
    if (finished) {
      if (e.code === 'Enter' || e.code === 'Space') playAgain();
      return;
    }
    if (e.repeat) return; // repeats are the PC's own
    firstGesture();
    const word = scan | (e.shiftKey ? SHIFT : 0) | (e.getModifierState('CapsLock') ? CAPS : 0);
    press('key:' + e.code, word);
  });
  window.addEventListener('keyup', (e) => release('key:' + e.code));
  window.addEventListener('blur', releaseAll);

  // ---- pointer and touch: a swipe gives an arrow, a tap gives Space, or on
  // the menu picture its Enter button Enter and its Q q
  const SWIPE_CSS_PX = 24;
  // The menu's buttons on the 320x200 picture, a little larger than drawn.
  const MENU_ENTER = { x0: 10, y0: 48, x1: 146, y1: 110 };
  const MENU_Q = { x0: 38, y0: 116, x1: 118, y1: 180 };
  let pointerStart = null;

  function screenPoint(e) {
    const r = canvas.getBoundingClientRect();
    return { x: (e.clientX - r.left) * 320 / r.width, y: (e.clientY - r.top) * 200 / r.height };
  }
  function inside(p, box) {
    return p.x >= box.x0 && p.x < box.x1 && p.y >= box.y0 && p.y < box.y1;
  }
  function tapKey(e) {
    if (module && menuHash !== null && module._web_screen_hash() === menuHash) {
      const p = screenPoint(e);
      if (inside(p, MENU_ENTER)) return ENTER;
      if (inside(p, MENU_Q)) return Q;
    }
    return SPACE;
  }

  const stage = document.getElementById('stage');
  stage.addEventListener('pointerdown', (e) => {
    if (e.target.closest('button')) return;
    e.preventDefault();
    if (e.pointerType === 'touch') pad.hidden = false;
    pointerStart = { x: e.clientX, y: e.clientY, id: e.pointerId };
  });
  stage.addEventListener('pointerup', (e) => {
    if (!pointerStart || pointerStart.id !== e.pointerId || finished) return;
    const dx = e.clientX - pointerStart.x, dy = e.clientY - pointerStart.y;
    pointerStart = null;
    firstGesture();
    if (Math.max(Math.abs(dx), Math.abs(dy)) >= SWIPE_CSS_PX) {
      pushKey(Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? RIGHT : LEFT) : (dy > 0 ? DOWN : UP));
    } else {
      pushKey(tapKey(e));
    }
  });
  stage.addEventListener('pointercancel', () => { pointerStart = null; });
  for (const type of ['touchstart', 'touchmove', 'gesturestart', 'dblclick', 'contextmenu'])
    document.addEventListener(type, (e) => { if (!e.target.closest('#ended')) e.preventDefault(); },
      { passive: false });

  // The on-screen arrows, shown on touch screens.
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) pad.hidden = false;
  for (const button of pad.querySelectorAll('button')) {
    const id = 'pad:' + button.dataset.scan;
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      e.stopPropagation();
      firstGesture();
      button.classList.add('held');
      button.setPointerCapture(e.pointerId);
      press(id, Number(button.dataset.scan));
    });
    const up = () => { button.classList.remove('held'); release(id); };
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
  }

  // ---- gamepad: d-pad or stick to the arrows, A Space, Start Enter, Back Esc
  const PAD_BUTTONS = [[12, UP], [13, DOWN], [14, LEFT], [15, RIGHT], [0, SPACE], [9, ENTER], [8, ESC]];
  const STICK = 0.5;
  let padPolling = false;
  let padDown = new Set();
  function pollGamepads() {
    const down = new Set();
    for (const gp of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!gp) continue;
      for (const [index, scan] of PAD_BUTTONS)
        if (gp.buttons[index] && gp.buttons[index].pressed) down.add(scan);
      const [x = 0, y = 0] = gp.axes;
      if (x < -STICK) down.add(LEFT);
      if (x > STICK) down.add(RIGHT);
      if (y < -STICK) down.add(UP);
      if (y > STICK) down.add(DOWN);
    }
    for (const scan of down)
      if (!padDown.has(scan)) {
        firstGesture();
        if (finished && (scan === ENTER || scan === SPACE)) playAgain();
        else press('gamepad:' + scan, scan);
      }
    for (const scan of padDown) if (!down.has(scan)) release('gamepad:' + scan);
    padDown = down;
    const any = Array.from(navigator.getGamepads ? navigator.getGamepads() : []).some((g) => g);
    padPolling = any;
    if (any) requestAnimationFrame(pollGamepads); // polled only while one is there
  }
  window.addEventListener('gamepadconnected', () => {
    if (!padPolling) {
      padPolling = true;
      requestAnimationFrame(pollGamepads);
    }
  });

  // ---- the end and "Play again"
  function playAgain() {
    if (!finished) return;
    startModule();
  }
  again.addEventListener('click', (e) => {
    e.stopPropagation();
    playAgain();
  });

  // For the page's tests: what the machine shows, heard and ran.
  window.kitty = {
    frame() {
      if (!module) return null;
      const w = module._web_shown_width(), h = module._web_shown_height();
      if (!w) return null;
      const pixels = Array.from(module.HEAPU8.subarray(module._web_shown_pixels(),
        module._web_shown_pixels() + w * h));
      const palette = Array.from(module.HEAPU8.subarray(module._web_shown_palette(),
        module._web_shown_palette() + 768));
      return { width: w, height: h, pixels, palette };
    },
    soundLevel() {
      if (!sound.analyser) return null;
      const data = new Float32Array(sound.analyser.fftSize);
      sound.analyser.getFloatTimeDomainData(data);
      let sum = 0;
      for (const v of data) sum += v * v;
      return Math.sqrt(sum / data.length);
    },
    soundState() {
      return sound.ctx ? { state: sound.ctx.state, rate: sound.ctx.sampleRate, late: sound.late,
        baseLatency: sound.ctx.baseLatency, outputLatency: sound.ctx.outputLatency } : null;
    },
    commands() { return commands.slice(); },
    // The lag measured at each hand-over since the last call, in ms.
    soundLag() {
      const l = sound.lag;
      sound.lag = { count: 0, sum: 0, min: Infinity, max: -Infinity };
      return l.count ? { count: l.count, mean: l.sum / l.count, min: l.min, max: l.max } : null;
    },
    ended() { return finished ? { code: exitCode } : null; },
    running() { return module !== null && !finished; },
  };

  startModule();
})();
