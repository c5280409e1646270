// The module's glue: what the module calls (platform/hosts/web/web_host.js),
// its console, its settings, its start and its pause. The programs' waits
// sleep here until their time, a key or a yield comes round.
import * as audio from './sound.js';

export class Machine {
  // canvas: where frames go; keys: the Keys waiting for the machine;
  // onReady(): the title is up and waits for its key; onEnd(code): the
  // program that powered the machine on ended; onFail(error): the module
  // failed to start or stopped on an error.
  constructor({ canvas, keys, onReady, onEnd, onFail }) {
    this.canvas = canvas;
    this.screen2d = canvas.getContext('2d', { alpha: false });
    this.keys = keys;
    this.onReady = onReady;
    this.onEnd = onEnd;
    this.onFail = onFail;
    this.module = null;
    this.ready = false;
    this.paused = false;
    this.finished = false;
    this.exitCode = null;
    this.commands = [];
    this.menuHash = null; // the screen's fingerprint while the menu shows
    this.consoleBytes = [];
    this.consoleLine = '';
    this.wake = null; // the sleeping program's wake-up
    this.wakeTimer = 0;
    this.yieldChannel = new MessageChannel();
    this.yieldChannel.port1.onmessage = () => this.wakeNow();
    this.host = this.makeHost();
  }

  // Takes keys now: the title is up, the program has not ended, no pause.
  accepting() {
    return this.ready && !this.finished && !this.paused;
  }

  wakeNow() {
    if (!this.wake) return;
    const w = this.wake;
    this.wake = null;
    clearTimeout(this.wakeTimer);
    try {
      w();
    } catch (e) {
      // The program's exit unwinds through the wake-up as an ExitStatus:
      // its end is programEnd's, nothing to report.
      if (e && e.name === 'ExitStatus') return;
      this.fail(e);
      throw e;
    }
  }

  fail(error) {
    if (this.finished) return;
    this.finished = true;
    this.onFail(error);
  }

  // The machine stands still (its clock, its programs, the sound) or goes on.
  pause(on) {
    if (on === this.paused) return;
    this.paused = on;
    if (this.module && this.module._web_pause) this.module._web_pause(on ? 1 : 0);
    audio.holdSound(on);
    if (!on) this.wakeNow();
  }

  makeHost() {
    return {
      sleep: (ms, wakeUp) => {
        this.wake = wakeUp;
        if (this.keys.waiting.length && !this.paused) this.wakeNow();
        else if (ms <= 0) this.yieldChannel.port2.postMessage(0);
        else this.wakeTimer = setTimeout(() => this.wakeNow(), ms);
      },
      takeKey: () => this.keys.take(),
      present: (rgba, width, height) => {
        if (this.canvas.width !== width || this.canvas.height !== height) {
          this.canvas.width = width;
          this.canvas.height = height;
        }
        const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
        this.screen2d.putImageData(new ImageData(pixels, width, height), 0, 0);
      },
      soundReady: () => audio.sound.ready,
      soundEvents: (bytes, count, pageMs, fresh, fm) => audio.soundEvents(bytes, count, pageMs, fresh, fm),
      consoleTake: (capacity) => {
        const taken = this.consoleBytes.slice(0, capacity);
        this.consoleBytes = this.consoleBytes.slice(taken.length);
        return taken;
      },
      log: (line) => console.warn(line.replace(/\n$/, '')),
      commandDone: (line, status) => {
        this.commands.push({ line, status });
        if (/catmenu\.pcx$/i.test(line) && status === 0) this.menuHash = this.module._web_screen_hash();
        if (!this.ready) {
          // The title picture is up: from here a key acts (and a pause
          // asked for while the module loaded holds it).
          this.ready = true;
          if (this.paused) this.module._web_pause(1);
          this.onReady();
        }
      },
      programEnd: (code) => {
        this.finished = true;
        this.exitCode = code;
        this.onEnd(code);
      },
    };
  }

  consoleByte(byte) {
    if (byte === null) return;
    this.consoleBytes.push(byte);
    if (byte === 10) {
      console.log(this.consoleLine);
      this.consoleLine = '';
    } else {
      this.consoleLine += String.fromCharCode(byte);
    }
  }

  // The screen's fingerprint now, or null before the module runs.
  screenHash() {
    return this.module ? this.module._web_screen_hash() : null;
  }

  // Starts the module afresh on files (loader.js): power on, the game, its title.
  start(files) {
    this.ready = false;
    this.finished = false;
    this.exitCode = null;
    this.keys.clear();
    this.consoleBytes = [];
    this.commands.length = 0;
    this.menuHash = null;
    this.module = null;
    const extraFiles = window.kittyExtraFiles || {};
    const started = window.KittyModule({
      host: this.host,
      arguments: [],
      stdout: (byte) => this.consoleByte(byte),
      stderr: (byte) => this.consoleByte(byte),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(files.code, imports).then((instance) => receive(instance, files.code),
          (e) => this.fail(e));
        return {};
      },
      getPreloadedPackage: () => files.data,
      onAbort: (what) => this.fail(new Error(String(what))),
      preRun: [(m) => {
        this.module = m;
        Object.assign(m.ENV, settings());
        for (const [name, text] of Object.entries(extraFiles)) m.FS.writeFile('/' + name, text);
      }],
    });
    if (started && started.catch) started.catch((e) => this.fail(e));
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
