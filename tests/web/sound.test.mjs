// The sound through Web Audio: the level on a tap of the audio graph, the
// events that came late to the worklet, and the worklet's own output set
// against the headless host's recording of the same scripted run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import * as h from './harness.mjs';
import { eachEngine, files, settings } from './fixture.mjs';

const floor = 0.005;

// The title, the menu's music, a game started and Kitty's thinking scene
// up to her first spoken letters: the FM chip and the speaker.
const SCRIPT = '+300 Space +2000 Enter';
const LIMIT_MS = 7000;

// The loudest stretch the graph carried over a while (or until one above
// floor, when given), read from a tap on it.
async function loudest(page, ms, until = Infinity) {
  let level = 0;
  for (const end = Date.now() + ms; Date.now() < end && level <= until;) {
    level = Math.max(level, (await page.evaluate(() => window.kitty.soundLevel())) ?? 0);
    await new Promise((ok) => setTimeout(ok, 100));
  }
  return level;
}

// The headless host's recording of the script, as 16-bit samples.
async function recording() {
  const dir = await h.runCopy(files);
  try {
    const wav = join(dir, 'run.wav');
    const status = await h.runHeadless(dir, SCRIPT, { ...settings, VPC_LIMIT_MS: String(LIMIT_MS), VPC_WAV: wav });
    assert.equal(status, 124, 'the headless run ends at its time limit');
    const data = await readFile(wav);
    return new Int16Array(data.buffer.slice(data.byteOffset + 44, data.byteOffset + data.length));
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

eachEngine('the sound', (fx) => {
  test('the menu music sounds through Web Audio, and nothing without the FM card', async (t) => {
    for (const [fm, heard] of [[{}, true], [{ VPC_FM: 'none' }, false]]) {
      const page = await h.open(fx.browser, fx.server, { settings: { ...settings, ...fm }, files });
      await h.waitScreen(page, fx.shots.title, 'the title');
      await page.key('Space');
      await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu');
      await h.waitFor(page, () => window.kitty.soundState()?.state === 'running', 'the sound to start');
      // A loaded machine can starve the audio thread for a while (WebKit's
      // most of all): the music has a few seconds to be heard.
      const level = heard ? await loudest(page, 8000, floor) : await loudest(page, 3000);
      const s = await page.evaluate(() => window.kitty.soundState());
      if (heard) assert.ok(level > floor, `music at the menu, level ${level}, ${s.late} events late`);
      else assert.equal(level, 0, 'silence without the FM card');
      t.diagnostic(`${fx.engine}, ${fm.VPC_FM ? 'no FM card' : 'FM card'}: ${s.late} events late ` +
        `(${s.lateSamples} samples), lag ${s.lag === null ? 'none yet' : s.lag.toFixed(1) + ' ms'}, ` +
        `audio clock step ${s.step?.toFixed(1)} ms, ${s.leaps} leaps`);
      await page.close();
    }
  });

  test('the worklet renders what the headless host records for the same script', async (t) => {
    const recorded = await recording();
    // A headless machine in the page keeps the headless host's virtual time
    // and takes its keys from the script: the same events. A key only
    // starts the sound.
    const page = await h.open(fx.browser, fx.server, { files,
      settings: { ...settings, VPC_LIMIT_MS: String(LIMIT_MS), VPC_HOST: 'headless', VPC_SCRIPT: SCRIPT } });
    await page.key('Space');
    await h.waitFor(page, () => window.kitty.soundCapture.start(), 'the sound to start');
    const at = [], samples = [];
    let rate = 48000;
    for (const end = Date.now() + LIMIT_MS + 15000; Date.now() < end;) {
      await new Promise((ok) => setTimeout(ok, 500));
      const c = await page.evaluate(() => window.kitty.soundCapture.take());
      const bytes = Buffer.from(c.samples, 'base64');
      samples.push(...new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4));
      at.push(...c.at);
      rate = c.rate;
      if (at.length && at[at.length - 1] >= recorded.length) break;
    }
    const s = await page.evaluate(() => window.kitty.soundState());
    await page.close();

    // At 48000 Hz each output sample is a rendered one; at another rate the
    // worklet interpolates between two, as done here from the recording.
    const step = 48000 / rate, quantum = samples.length / at.length;
    let compared = 0, differ = 0, worst = 0;
    for (let q = 0; q < at.length; q++) {
      if (at[q] < 0) continue; // the lag was corrected inside this quantum
      for (let i = 0; i < quantum; i++) {
        const pos = at[q] + i * step, k = Math.floor(pos);
        if (k + 1 >= recorded.length) break;
        const expected = step === 1 ? recorded[k] : recorded[k] + (recorded[k + 1] - recorded[k]) * (pos - k);
        const off = Math.abs(samples[q * quantum + i] * 32768 - expected);
        compared++;
        if (off > 0) differ++;
        worst = Math.max(worst, off);
      }
    }
    t.diagnostic(`${fx.engine}: ${compared} samples compared at ${rate} Hz from machine sample ` +
      `${at.find((a) => a >= 0)}; ${differ} differ, by at most ${worst.toFixed(3)}; ` +
      `${at.filter((a) => a < 0).length} quanta corrected the lag; ${s.late} events late`);
    // The engine's own start (seconds, on a loaded machine) is not compared.
    assert.ok(compared >= 2 * 48000, `only ${compared} samples compared`);
    if (step === 1) assert.equal(differ, 0, `${differ} samples differ from the recording`);
    else assert.ok(worst <= 1, `off by ${worst} from the recording`);
  });
});
