// The module's glue: what the module calls (platform/hosts/web/web_host.js),
// its console, its settings and its start. The programs' waits sleep here
// until their time, a key or a yield comes round.
import * as audio from './sound.js';

export class Machine {
  // canvas: where frames go; keys: the Keys waiting for the machine;
  // onEnd(code): the program that powered the machine on ended.
  constructor({ canvas, keys, onEnd }) {
    this.canvas = canvas;
    this.screen2d = canvas.getContext('2d', { alpha: false });
    this.keys = keys;
    this.onEnd = onEnd;
    this.module = null;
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

  // Takes keys now: a module runs and its program has not ended.
  accepting() {
    return this.module !== null && !this.finished;
  }

  wakeNow() {
    if (!this.wake) return;
    const w = this.wake;
    this.wake = null;
    clearTimeout(this.wakeTimer);
    w();
  }

  makeHost() {
    return {
      sleep: (ms, wakeUp) => {
        this.wake = wakeUp;
        if (this.keys.waiting.length) this.wakeNow();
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
      audioWanted: (ahead) => audio.audioWanted(ahead),
      audioRestart: () => audio.audioRestart(),
      audioPost: (samples, lastMs) => audio.audioPost(samples, lastMs, this.module._web_clock_origin_ms()),
      consoleTake: (capacity) => {
        const taken = this.consoleBytes.slice(0, capacity);
        this.consoleBytes = this.consoleBytes.slice(taken.length);
        return taken;
      },
      log: (line) => console.warn(line.replace(/\n$/, '')),
      commandDone: (line, status) => {
        this.commands.push({ line, status });
        if (/catmenu\.pcx$/i.test(line) && status === 0) this.menuHash = this.module._web_screen_hash();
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

  // Starts the module afresh: power on, the game, its title.
  start() {
    this.finished = false;
    this.exitCode = null;
    this.keys.clear();
    this.consoleBytes = [];
    this.commands.length = 0;
    this.menuHash = null;
    this.module = null;
    const extraFiles = window.kittyExtraFiles || {};
    window.KittyModule({
      host: this.host,
      arguments: [],
      stdout: (byte) => this.consoleByte(byte),
      stderr: (byte) => this.consoleByte(byte),
      preRun: [(m) => {
        this.module = m;
        Object.assign(m.ENV, settings());
        for (const [name, text] of Object.entries(extraFiles)) m.FS.writeFile('/' + name, text);
      }],
    });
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
