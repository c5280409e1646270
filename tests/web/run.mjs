// Runs the page's tests once per engine (chromium, firefox, webkit, or those
// named on the command line), the engines side by side, each its own run of
// node's test runner with its output kept apart; prints each engine's result
// and seconds, and fails naming the engines that failed.
// Usage: node tests/web/run.mjs [ENGINE...]
import { spawn } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { allEngines } from './engines.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const chosen = process.argv.slice(2).length ? process.argv.slice(2) : allEngines;
const files = readdirSync(here).filter((f) => f.endsWith('.test.mjs')).map((f) => join(here, f));

function run(engine) {
  const start = Date.now();
  return new Promise((ok) => {
    const child = spawn(process.execPath, ['--test', '--test-concurrency=1', ...files], {
      env: { ...process.env, KITTY_ENGINES: engine }, stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (d) => { output += d; });
    child.stderr.on('data', (d) => { output += d; });
    child.on('close', (code) => ok({ engine, code, output, seconds: (Date.now() - start) / 1000 }));
  });
}

const results = await Promise.all(chosen.map(run));
for (const r of results) {
  console.log(`---- ${r.engine}`);
  process.stdout.write(r.output);
}
const failed = results.filter((r) => r.code !== 0);
for (const r of results)
  console.log(`${r.engine}: ${r.code === 0 ? 'passed' : 'FAILED'} in ${r.seconds.toFixed(0)} s`);
if (failed.length) {
  console.log(`the page's tests failed in ${failed.map((r) => r.engine).join(', ')}`);
  process.exit(1);
}
