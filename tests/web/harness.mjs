// What the browser tests share: a static server for build/web on 127.0.0.1,
// pages opened in any engine (engines.mjs), and looks at the page's machine.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { launch as launchEngine } from './engines.mjs';

export const siteDir = resolve(process.env.KITTY_WEB_DIR || new URL('../../build/web', import.meta.url).pathname);
export const runDir = resolve(process.env.KITTY_RUN_DIR || new URL('../../build/kitty', import.meta.url).pathname);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.ico': 'image/x-icon' };

// Serves dir as it is, as any static web server would: no special headers.
// For the tests it can also: put a script first into index.html for the
// addresses that name it (?kittyInit=N, the number init() gives), answer 404
// for the names in missing, send at most bytesPerSecond, or be offline (every
// connection dropped, as with the network gone).
export async function serve(dir = siteDir) {
  const inits = [];
  const state = { missing: new Set(), bytesPerSecond: 0, offline: false };
  const server = createServer(async (req, res) => {
    if (state.offline) {
      req.socket.destroy();
      return;
    }
    const address = new URL(req.url, 'http://x');
    const path = normalize(decodeURIComponent(address.pathname));
    const file = join(dir, path.endsWith('/') ? path + 'index.html' : path);
    const name = path.replace(/^.*\//, '') || 'index.html';
    let body;
    try {
      if (state.missing.has(name)) throw new Error('missing');
      body = await readFile(file);
    } catch {
      res.writeHead(404);
      res.end();
      return;
    }
    const init = inits[Number(address.searchParams.get('kittyInit'))];
    if (name === 'index.html' && init)
      body = Buffer.from(body.toString().replace('<head>', `<head><script>${init}</script>`));
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': body.length });
    if (!state.bytesPerSecond) {
      res.end(body);
      return;
    }
    // Slowed: a slice every 50 ms.
    const slice = Math.max(1, Math.round(state.bytesPerSecond / 20));
    for (let at = 0; at < body.length && !res.destroyed; at += slice) {
      res.write(body.subarray(at, at + slice));
      await new Promise((ok) => setTimeout(ok, 50));
    }
    res.end();
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return Object.assign(state, {
    url: `http://127.0.0.1:${server.address().port}/`,
    init(script) {
      inits.push(script);
      return inits.length - 1;
    },
    close: () => { server.closeAllConnections(); server.close(); },
  });
}

export const launch = launchEngine;

export const desktop = { width: 1280, height: 800 };
export const tablet = { width: 1024, height: 768, touch: true };

// Opens the page in browser with settings (VPC_ names), files put beside the
// data, and script run before the page's own; waits for the first frame
// unless wait is false.
export async function open(browser, server, { settings = {}, files = {}, device = desktop, script = '',
  wait = true } = {}) {
  const page = await browser.newPage(device);
  const query = new URLSearchParams(settings);
  if (Object.keys(files).length || script)
    query.set('kittyInit', server.init(`window.kittyExtraFiles = ${JSON.stringify(files)};\n${script}`));
  await page.goto(server.url + (query.size ? '?' + query : ''));
  if (wait) await waitFor(page, () => window.kitty && window.kitty.frame() !== null, 'the first frame', 20000);
  return page;
}

export function frame(page) {
  return page.evaluate(() => window.kitty.frame());
}

// A digest of a picture: FNV-1a over its palette indices, and over the
// colour each pixel shows. It runs both here and in the page (as source).
function digest(pixels, colourAt) {
  let indices = 2166136261, colours = 2166136261;
  for (let i = 0; i < pixels.length; i++) {
    indices = Math.imul(indices ^ pixels[i], 16777619);
    for (let c = 0; c < 3; c++) colours = Math.imul(colours ^ colourAt(i, c), 16777619);
  }
  return [indices >>> 0, colours >>> 0];
}

// In the page: the digests of the machine's shown frame, and the colours of
// the canvas's own pixels (at its intrinsic size), at one moment.
function pageDigests(source) {
  const digestOf = new Function('return ' + source)();
  const f = window.kitty && window.kitty.frame();
  if (!f) return null;
  const c = document.getElementById('screen');
  const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const [indices, colours] = digestOf(f.pixels, (i, k) => f.palette[f.pixels[i] * 3 + k]);
  const canvas = rgba.length === f.pixels.length * 4 ? digestOf(f.pixels, (i, k) => rgba[i * 4 + k])[1] : -1;
  return { width: f.width, height: f.height, indices, colours, canvas };
}

export function shotDigest(shot) {
  const [indices, colours] = digest(shot.pixels, (i, k) => shot.palette[shot.pixels[i] * 3 + k]);
  return { width: shot.width, height: shot.height, indices, colours };
}

// Waits until the machine shows the shot's indices and colours, and the
// canvas shows them too, at one moment; gives the time it took, in ms.
export async function waitScreen(page, shot, what, timeout = 10000) {
  const want = shotDigest(shot);
  const start = Date.now();
  for (;;) {
    let got = null;
    try {
      got = await page.evaluate(pageDigests, digest.toString());
    } catch { /* the page is loading */ }
    if (got && got.width === want.width && got.height === want.height && got.indices === want.indices &&
        got.colours === want.colours && got.canvas === want.colours) return Date.now() - start;
    if (Date.now() - start > timeout) {
      const f = await frame(page).catch(() => null);
      const differ = f && f.pixels.length === shot.pixels.length ?
        f.pixels.filter((p, i) => p !== shot.pixels[i]).length + ' pixels differ' : 'no frame of that size';
      throw new Error(`timed out waiting for ${what} (${differ})`);
    }
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

// Waits until fn(arg), run in the page, gives a true value (and returns it).
export async function waitFor(page, fn, what, timeout = 10000, arg) {
  const end = Date.now() + timeout;
  for (;;) {
    let value;
    try {
      value = await page.evaluate(fn, arg);
    } catch { /* the page is loading */ }
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

// The box of an element in CSS pixels, or null while it is not shown.
export function box(page, selector) {
  return page.evaluate((s) => {
    const e = document.querySelector(s);
    if (!e || !e.getClientRects().length || getComputedStyle(e).visibility === 'hidden') return null;
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }, selector);
}

export function text(page, selector) {
  return page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);
}

// Where a point of the 320x200 picture is on the page.
export async function screenPoint(page, x, y) {
  const s = await box(page, '#screen');
  return [s.x + x * s.width / 320, s.y + y * s.height / 200];
}

// ---- the headless host's shots of the same moments

// Reads an 8-bit indexed PNG as the headless host writes it: palette
// indices and the palette's 8-bit colours.
export async function readShot(path) {
  const { inflateSync } = await import('node:zlib');
  const data = await readFile(path);
  let pos = 8, width = 0, height = 0, palette = [];
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos);
    const type = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error(path + ': not an 8-bit indexed PNG');
    } else if (type === 'PLTE') palette = Array.from(body);
    else if (type === 'IDAT') idat.push(body);
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; x++) {
      const v = raw[y * (width + 1) + 1 + x];
      const left = x ? pixels[y * width + x - 1] : 0;
      const up = y ? pixels[(y - 1) * width + x] : 0;
      const ul = x && y ? pixels[(y - 1) * width + x - 1] : 0;
      let p = 0;
      if (filter === 1) p = left;
      else if (filter === 2) p = up;
      else if (filter === 3) p = (left + up) >> 1;
      else if (filter === 4) {
        const e = left + up - ul, da = Math.abs(e - left), db = Math.abs(e - up), dc = Math.abs(e - ul);
        p = da <= db && da <= dc ? left : db <= dc ? up : ul;
      }
      pixels[y * width + x] = (v + p) & 0xff;
    }
  }
  while (palette.length < 768) palette.push(0);
  return { width, height, pixels: Array.from(pixels), palette };
}

// Runs the native game headless in a copy of the runnable directory (with
// files replaced), with script; returns its exit status.
export async function runHeadless(dir, script, settings = {}) {
  const { execFileSync } = await import('node:child_process');
  try {
    execFileSync(join(runDir, 'game'), [], {
      cwd: dir, stdio: 'ignore',
      env: { ...process.env, VPC_HOST: 'headless', VPC_SCRIPT: script, ...settings },
    });
    return 0;
  } catch (e) {
    return e.status;
  }
}

export async function runCopy(files = {}) {
  const { mkdtemp, cp, writeFile } = await import('node:fs/promises');
  const { tmpdir } = await import('node:os');
  const dir = await mkdtemp(join(tmpdir(), 'kitty-web-'));
  await cp(runDir, dir, { recursive: true });
  for (const [name, text] of Object.entries(files)) await writeFile(join(dir, name), text);
  return dir;
}

// True once the screen no longer shows the shot, false if it still does after timeout ms.
async function leaves(page, shot, timeout) {
  const want = shotDigest(shot);
  for (const end = Date.now() + timeout; Date.now() < end;) {
    const got = await page.evaluate(pageDigests, digest.toString());
    if (!got || got.indices !== want.indices || got.colours !== want.colours) return true;
    await new Promise((ok) => setTimeout(ok, 50));
  }
  return false;
}

// Presses key until the game takes it: the machine's programs read it and
// the screen leaves the shot `from`. The game itself drops a key read while
// it paces a step (as it did on the PC), so one pressed just as a step's
// last picture shows is read and dropped; the test then presses it again.
// A key that the machine never reads fails at once.
export async function pressTaken(page, key, from) {
  for (let tries = 0; tries < 5; tries++) {
    const before = (await page.evaluate(() => window.kitty.keys())).read;
    await page.key(key);
    await waitFor(page, (n) => window.kitty.keys().read > n, `the machine to read ${key}`, 5000, before);
    if (await leaves(page, from, 1000)) return tries;
  }
  throw new Error(`the game took no ${key} in 5 presses`);
}
