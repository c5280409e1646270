// What the browser tests share: a static server for build/web on 127.0.0.1,
// Debian's chromium through playwright-core, and looks at the page's machine.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';

export const siteDir = resolve(process.env.KITTY_WEB_DIR || new URL('../../build/web', import.meta.url).pathname);
export const runDir = resolve(process.env.KITTY_RUN_DIR || new URL('../../build/kitty', import.meta.url).pathname);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };

// Serves dir as it is, as any static web server would: no special headers.
export async function serve(dir = siteDir) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(dir, path.endsWith('/') ? path + 'index.html' : path);
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export function chromiumPath() {
  for (const p of [process.env.KITTY_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (p && existsSync(p)) return p;
  throw new Error('no chromium: install Debian\'s chromium package');
}

// Root may not use the sandbox; anyone else keeps it.
export async function launch() {
  const args = ['--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

export const desktop = { viewport: { width: 1280, height: 800 } };
export const tablet = { viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true };

// Opens the page with settings (VPC_ names) and files put beside the data.
export async function open(browser, server, { settings = {}, files = {}, device = desktop } = {}) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  page.on('pageerror', (e) => { page.kittyErrors = (page.kittyErrors || []).concat(String(e)); });
  if (Object.keys(files).length)
    await page.addInitScript((f) => { window.kittyExtraFiles = f; }, files);
  const query = new URLSearchParams(settings).toString();
  await page.goto(server.url + (query ? '?' + query : ''));
  await page.waitForFunction(() => window.kitty && window.kitty.frame() !== null);
  return page;
}

export function frame(page) {
  return page.evaluate(() => window.kitty.frame());
}

// The frame and the canvas's own pixels (at its intrinsic size), at one moment.
function frameAndCanvas(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const f = window.kitty.frame();
    if (f) f.rgba = Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
    return f;
  });
}

// Waits until the shown frame satisfies test (given the frame), or fails.
export async function waitFrame(page, test, what, timeout = 10000) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await frameAndCanvas(page);
    if (last && test(last)) return last;
    await new Promise((ok) => setTimeout(ok, 50));
  }
  throw new Error('timed out waiting for ' + what);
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

// Same size, same palette indices, same colours for the indices used.
export function sameScreen(a, b) {
  if (!a || !b || a.width !== b.width || a.height !== b.height) return false;
  for (let i = 0; i < a.pixels.length; i++) if (a.pixels[i] !== b.pixels[i]) return false;
  const used = new Set(a.pixels);
  for (const i of used)
    for (let c = 0; c < 3; c++) if (a.palette[i * 3 + c] !== b.palette[i * 3 + c]) return false;
  return true;
}

// The canvas's pixels show a frame's indices in the shot's colours.
export function canvasShows(rgba, shot) {
  if (!rgba || rgba.length !== shot.width * shot.height * 4) return false;
  for (let i = 0; i < shot.pixels.length; i++)
    for (let c = 0; c < 3; c++)
      if (rgba[i * 4 + c] !== shot.palette[shot.pixels[i] * 3 + c]) return false;
  return true;
}

// Waits until the machine shows the shot's indices and colours, and the
// canvas shows them too, at one moment.
export function waitScreen(page, shot, what, timeout) {
  return waitFrame(page, (f) => sameScreen(f, shot) && canvasShows(f.rgba, shot), what, timeout);
}

export async function waitFor(page, fn, what, timeout = 10000) {
  try {
    await page.waitForFunction(fn, null, { timeout, polling: 50 });
  } catch {
    throw new Error('timed out waiting for ' + what);
  }
}
