// The page around the machine: it loads the module, shows its screen, turns
// keys, taps, swipes and gamepad presses into PC keys, plays its sound, lets
// a parent pause and mute, and offers "Play again" when the game has ended.
// The programs still see BIOS key words only; everything here is the host's
// convenience.
import { Keys, SPACE, listenKeyboard } from './keys.js';
import { listenTouch } from './touch.js';
import { listenGamepads } from './gamepad.js';
import { muteSound, resumeSound, soundPossible, startSound } from './sound.js';
import { Machine } from './machine.js';
import { installHooks } from './hooks.js';
import { startLayout } from './layout.js';
import { loadModuleFiles } from './loader.js';
import { hideStatus, kilobytes, showStatus } from './status.js';

const stage = document.getElementById('stage');
const canvas = document.getElementById('screen');
const ended = document.getElementById('ended');
const again = document.getElementById('again');
const pad = document.getElementById('pad');
const pauseButton = document.getElementById('pause');
const muteButton = document.getElementById('mute');

startLayout();

let files = null; // the module's code and data, once loaded
let failed = false;
let padShown = false; // the arrows were up when the game ended
let earlyKey = null; // a tap or key made before the title could take it
const keys = new Keys({ accept: () => machine.accepting(), woken: () => machine.wakeNow() });
const machine = new Machine({
  canvas, keys,
  onReady() {
    if (earlyKey !== null) {
      keys.push(earlyKey); // acts as the title's key
      earlyKey = null;
    } else if (!started) {
      showStatus('Tap or press a key to play', { kind: 'prompt' });
    } else {
      hideStatus();
    }
  },
  onEnd() {
    keys.releaseAll();
    keys.clear();
    ended.hidden = false;
    padShown = !pad.hidden;
    pad.hidden = true;
  },
  onFail(error) {
    fail(error && error.message ? error.message : String(error));
  },
});

function fail(what) {
  failed = true;
  keys.releaseAll();
  pad.hidden = true;
  ended.hidden = true;
  showStatus(`Kitty could not go on: ${what}. Reload to try again.`, { kind: 'failed' });
}

// The first gesture allows sound and is the title's key; every gesture
// brings back a sound output that the system suspended.
let started = false;
let silentSaid = false;
function gesture(word = SPACE) {
  resumeSound();
  if (started) return;
  started = true;
  if (!machine.ready) earlyKey = word;
  if (soundPossible()) startSound();
  else if (!silentSaid) {
    silentSaid = true;
    showStatus('This browser has no Web Audio: the game plays without sound.');
    setTimeout(() => { if (!failed && !machine.paused) hideStatus(); }, 4000);
  }
  if (machine.ready) hideStatus();
}
function fullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
}
document.getElementById('fullscreen').addEventListener('click', (e) => {
  e.stopPropagation();
  fullscreen();
});

// A parent's pause (P): the machine stands still; a hidden page pauses by
// itself and goes on when it is shown again, unless a parent paused it.
let pausedByHand = false;
function setPause(on) {
  if (failed || machine.finished) on = false;
  if (on === machine.paused) return;
  if (on) keys.releaseAll();
  machine.pause(on);
  pauseButton.setAttribute('aria-pressed', String(on));
  pauseButton.setAttribute('aria-label', on ? 'Go on' : 'Pause');
  pauseButton.title = on ? 'Go on (P)' : 'Pause (P)';
  if (on) showStatus('Paused: press P or ▶ to go on');
  else if (!failed) hideStatus();
}
function togglePause() {
  pausedByHand = !machine.paused;
  setPause(pausedByHand);
}
pauseButton.addEventListener('click', (e) => {
  e.stopPropagation();
  resumeSound();
  togglePause();
});
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') setPause(true);
  else if (!pausedByHand) setPause(false);
});

// A parent's mute (M): the output is silent, the game goes on. Kept for the
// next visit.
function setMute(on) {
  muteSound(on);
  muteButton.setAttribute('aria-pressed', String(on));
  muteButton.setAttribute('aria-label', on ? 'Sound on' : 'Sound off');
  muteButton.title = on ? 'Sound on (M)' : 'Sound off (M)';
  try {
    localStorage.setItem('kitty-muted', on ? '1' : '0');
  } catch { /* no storage: for this visit only */ }
}
function toggleMute() {
  setMute(muteButton.getAttribute('aria-pressed') !== 'true');
}
muteButton.addEventListener('click', (e) => {
  e.stopPropagation();
  toggleMute();
});
try {
  if (localStorage.getItem('kitty-muted') === '1') setMute(true);
} catch { /* no storage */ }

// The end and "Play again".
function start() {
  ended.hidden = true;
  if (padShown) pad.hidden = false;
  machine.start(files);
}
function playAgain() {
  if (!machine.finished || failed) return;
  resumeSound();
  start();
}
again.addEventListener('click', (e) => {
  e.stopPropagation();
  playAgain();
});

const actions = { finished: () => machine.finished, playAgain, firstGesture: gesture,
  fullscreen, togglePause, toggleMute };
listenKeyboard(keys, actions);
listenTouch({ stage, canvas, pad, keys, machine, ...actions });
listenGamepads({ keys, ...actions });
installHooks(machine);

// Loading: the files with a progress line, then the module.
async function load() {
  if (typeof window.KittyModule !== 'function') throw new Error('kitty.js could not be loaded');
  files = await loadModuleFiles((received, total) => {
    if (failed) return; // the other file goes on coming
    showStatus(total ? `Loading… ${kilobytes(received)} of ${kilobytes(total)}` : `Loading… ${kilobytes(received)}`,
      { progress: total ? received / total : null });
  });
  showStatus('Starting…');
  start();
}
load().catch((e) => fail(e.message));

// Kept for a visit without the network: every file of the page (sw.js).
if ('serviceWorker' in navigator && window.isSecureContext)
  navigator.serviceWorker.register('sw.js').catch(() => {});
