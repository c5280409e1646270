// The page around the machine: it runs the module, shows its screen, turns
// keys, taps, swipes and gamepad presses into PC keys, plays its sound and
// offers "Play again" when the game has ended. The programs still see BIOS
// key words only; everything here is the host's convenience.
import { Keys, listenKeyboard } from './keys.js';
import { listenTouch } from './touch.js';
import { listenGamepads } from './gamepad.js';
import { startSound } from './sound.js';
import { Machine } from './machine.js';
import { installHooks } from './hooks.js';

const stage = document.getElementById('stage');
const canvas = document.getElementById('screen');
const prompt = document.getElementById('prompt');
const ended = document.getElementById('ended');
const again = document.getElementById('again');
const pad = document.getElementById('pad');

let padShown = false; // the arrows were up when the game ended
const keys = new Keys({ accept: () => machine.accepting(), woken: () => machine.wakeNow() });
const machine = new Machine({
  canvas, keys,
  onEnd() {
    keys.releaseAll();
    keys.clear();
    ended.hidden = false;
    padShown = !pad.hidden;
    pad.hidden = true;
  },
});

// The first gesture: it allows sound and is the title's key.
let started = false;
function firstGesture() {
  if (started) return;
  started = true;
  prompt.hidden = true;
  startSound();
}

function fullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
}
document.getElementById('fullscreen').addEventListener('click', (e) => {
  e.stopPropagation();
  fullscreen();
});

// The end and "Play again".
function start() {
  ended.hidden = true;
  if (padShown) pad.hidden = false;
  machine.start();
}
function playAgain() {
  if (machine.finished) start();
}
again.addEventListener('click', (e) => {
  e.stopPropagation();
  playAgain();
});

const actions = { finished: () => machine.finished, playAgain, firstGesture, fullscreen };
listenKeyboard(keys, actions);
listenTouch({ stage, canvas, pad, keys, machine, firstGesture });
listenGamepads({ keys, ...actions });
installHooks(machine);
start();
