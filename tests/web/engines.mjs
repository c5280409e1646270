// The three browser engines the page is tested in, behind one small face:
// Debian's chromium and firefox-esr through puppeteer-core (the DevTools
// protocol and WebDriver BiDi), and WebKitGTK through WebKitWebDriver (plain
// W3C WebDriver) on an Xvfb display of its own. WebKit gets a PulseAudio
// server of its own with a null sink, Firefox its own stand-in for a sound
// device; neither plays without. Nothing is downloaded: each engine is a
// Debian package.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { WebDriver } from './webdriver.mjs';

export const allEngines = ['chromium', 'firefox', 'webkit'];
// KITTY_ENGINES=firefox,webkit runs some of them.
export const engines = (process.env.KITTY_ENGINES || allEngines.join(','))
  .split(',').map((e) => e.trim()).filter(Boolean);
for (const e of engines) if (!allEngines.includes(e)) throw new Error(`unknown engine '${e}'`);

const binaries = {
  chromium: [process.env.KITTY_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'],
  firefox: [process.env.KITTY_FIREFOX, '/usr/bin/firefox-esr', '/usr/bin/firefox'],
  webkit: ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser'],
};
const packages = { chromium: 'chromium', firefox: 'firefox-esr', webkit: 'libwebkit2gtk-4.1-0 and webkit2gtk-driver' };

function binary(engine) {
  for (const p of binaries[engine]) if (p && existsSync(p)) return p;
  throw new Error(`no ${engine}: install Debian's ${packages[engine]}`);
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function freePort() {
  const server = createServer();
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  await new Promise((ok) => server.close(ok));
  return port;
}

// A child process that is ended (by its id) when the browser closes.
function child(command, args, options) {
  const p = spawn(command, args, { stdio: 'ignore', ...options });
  p.on('error', () => {});
  return p;
}
function stop(p) {
  if (p && p.exitCode === null && p.signalCode === null) p.kill('SIGTERM');
}

// A PulseAudio server of our own, with a null sink, in a folder of its own.
async function startPulse(dir) {
  const run = join(dir, 'pulse');
  const env = { ...process.env, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: run };
  const p = child('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '-n',
    '--load=module-null-sink sink_name=null', '--load=module-native-protocol-unix'], { env });
  for (let i = 0; i < 100 && !existsSync(join(run, 'native')); i++) await sleep(50);
  if (!existsSync(join(run, 'native'))) throw new Error('pulseaudio did not start');
  return { process: p, env: { XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: run, PULSE_SERVER: 'unix:' + join(run, 'native') } };
}

// An X display of our own for WebKit's MiniBrowser.
async function startXvfb() {
  const p = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  p.on('error', () => {});
  const display = await new Promise((ok, fail) => {
    let text = '';
    p.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) ok(':' + text.trim());
    });
    p.on('exit', () => fail(new Error('Xvfb did not start: install Debian\'s xvfb')));
  });
  return { process: p, display };
}

// Starts an engine. The browser's newPage(device) opens a fresh page (its own
// storage, cache and service workers) of device.width x device.height CSS
// pixels; device.touch asks for a touch screen where the engine can be one.
export async function launch(engine) {
  if (engine === 'webkit') return launchWebKit();
  const dir = await mkdtemp(join(tmpdir(), `kitty-${engine}-`));
  let browser;
  try {
    if (engine === 'chromium') {
      const args = ['--autoplay-policy=user-gesture-required'];
      if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // root may not use it
      browser = await puppeteer.launch({ browser: 'chrome', executablePath: binary('chromium'), headless: true,
        args, userDataDir: join(dir, 'profile') });
    } else {
      // Firefox's own stand-in for a sound device: with a real one (here a
      // PulseAudio null sink) its page hung for good, now and then, as an
      // audio context started (in about one page of five).
      browser = await puppeteer.launch({ browser: 'firefox', executablePath: binary('firefox'), headless: true,
        extraPrefsFirefox: { 'media.cubeb.force_mock_context': true } });
    }
  } catch (e) {
    await rm(dir, { recursive: true, force: true });
    throw e;
  }
  return {
    engine,
    async newPage(device) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const touch = engine === 'chromium' && device.touch; // Firefox over BiDi is no touch screen
      await page.setViewport({ width: device.width, height: device.height, hasTouch: touch, isMobile: touch });
      return new PuppeteerPage(engine, context, page);
    },
    async close() {
      await browser.close().catch(() => {});
      await rm(dir, { recursive: true, force: true });
    },
  };
}

// The face every engine's page shows the tests.
class PuppeteerPage {
  constructor(engine, context, page) {
    this.engine = engine;
    this.context = context;
    this.page = page;
  }
  goto(url) { return this.page.goto(url); }
  // A script the browser runs before the page's own at each load from now on.
  initScript(source) { return this.page.evaluateOnNewDocument(source); }
  // A new size of the same device: the page stays as it is.
  resize(width, height) {
    const v = this.page.viewport();
    return this.page.setViewport({ ...v, width, height });
  }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  key(code) { return this.page.keyboard.press(code); }
  keyDown(code) { return this.page.keyboard.down(code); }
  keyUp(code) { return this.page.keyboard.up(code); }
  click(x, y) { return this.page.mouse.click(x, y); }
  // Fingers on the screen at once, each a path of points [x, y] from where
  // it touches down to where it lifts, moved in step.
  async touch(paths) {
    const steps = Math.max(...paths.map((p) => p.length));
    const handles = [];
    for (const path of paths) handles.push(await this.page.touchscreen.touchStart(...path[0]));
    for (let s = 1; s < steps; s++)
      for (let f = 0; f < paths.length; f++)
        if (s < paths[f].length) await handles[f].move(...paths[f][s]);
    for (const handle of handles) await handle.end();
  }
  screenshot(path) { return this.page.screenshot({ path }); }
  close() { return this.context.close().catch(() => {}); }
}

const webdriverKeys = {
  Space: ' ', Enter: '\uE006', NumpadEnter: '\uE007', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
};
function webdriverKey(code) {
  if (webdriverKeys[code]) return webdriverKeys[code];
  const m = /^(?:Key|Digit)?([A-Za-z0-9])$/.exec(code);
  if (m) return m[1].toLowerCase();
  throw new Error(`no WebDriver key for ${code}`);
}

async function launchWebKit() {
  const dir = await mkdtemp(join(tmpdir(), 'kitty-webkit-'));
  const started = [];
  try {
    const minibrowser = binary('webkit');
    const xvfb = await startXvfb();
    started.push(xvfb.process);
    const pulse = await startPulse(dir);
    started.push(pulse.process);
    const port = await freePort();
    const driver = child('WebKitWebDriver', [`--port=${port}`],
      { env: { ...process.env, ...pulse.env, DISPLAY: xvfb.display } });
    started.push(driver);
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; ; i++) {
      try {
        if ((await fetch(base + '/status')).ok) break;
      } catch { /* not listening yet */ }
      if (i > 100) throw new Error('WebKitWebDriver did not start: install Debian\'s webkit2gtk-driver');
      await sleep(50);
    }
    let current = null; // WebKitWebDriver runs one session at a time
    return {
      engine: 'webkit',
      async newPage(device) {
        await current?.quit();
        const wd = new WebDriver(base);
        current = wd;
        await wd.start({ browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary: minibrowser, args: ['--automation'] } });
        const page = new WebKitPage(wd);
        await page.resize(device.width, device.height);
        return page;
      },
      async close() {
        for (const p of started.reverse()) stop(p);
        await rm(dir, { recursive: true, force: true });
      },
    };
  } catch (e) {
    for (const p of started.reverse()) stop(p);
    await rm(dir, { recursive: true, force: true });
    throw e;
  }
}

// WebKitWebDriver sends touch actions as mouse events, so touch() gives
// one mouse drag (and a test of more fingers cannot be made here).
class WebKitPage {
  constructor(wd) {
    this.engine = 'webkit';
    this.wd = wd;
  }
  // The window's size is its outer size: the inner one is set by the
  // difference that the browser's own frame takes.
  async resize(width, height) {
    let rect = { width, height };
    for (let i = 0; i < 3; i++) {
      await this.wd.setWindowRect({ x: 0, y: 0, ...rect });
      const [w, h] = await this.wd.execute(() => [innerWidth, innerHeight]);
      if (w === width && h === height) return;
      rect = { width: rect.width + width - w, height: rect.height + height - h };
    }
    const [w, h] = await this.wd.execute(() => [innerWidth, innerHeight]);
    throw new Error(`WebKit's window is ${w}x${h}, not ${width}x${height}`);
  }
  async goto(url) {
    await this.wd.go(url);
  }
  evaluate(fn, arg) { return this.wd.execute(fn, arg === undefined ? [] : [arg]); }
  key(code) {
    const value = webdriverKey(code);
    return this.wd.actions([{ type: 'key', id: 'keyboard',
      actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }]);
  }
  keyDown(code) {
    return this.wd.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: webdriverKey(code) }] }]);
  }
  keyUp(code) {
    return this.wd.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value: webdriverKey(code) }] }]);
  }
  click(x, y) {
    return this.wd.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }, { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 }] }]);
  }
  async touch(paths) {
    if (paths.length !== 1) throw new Error('WebKitWebDriver sends touch as the mouse: one finger only');
    const [first, ...rest] = paths[0];
    const at = ([x, y]) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 16 });
    await this.wd.actions([{ type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
      actions: [at(first), { type: 'pointerDown', button: 0 }, ...rest.map(at), { type: 'pointerUp', button: 0 }] }]);
  }
  async screenshot(path) {
    await writeFile(path, await this.wd.screenshot());
  }
  close() { return this.wd.quit(); }
}
