// The line over the picture that says what the page is doing: loading (with
// a bar), waiting for the first tap, paused, or what failed.
const box = document.getElementById('status');
const text = document.getElementById('status-text');
const bar = document.getElementById('progress');

// kind: 'prompt' (low on the picture), 'note' or 'failed' (in its middle);
// progress: a fraction for the bar, or null for none.
export function showStatus(message, { kind = 'note', progress = null } = {}) {
  text.textContent = message;
  box.classList.toggle('centre', kind !== 'prompt');
  box.classList.toggle('failed', kind === 'failed');
  bar.hidden = progress === null;
  if (progress !== null) bar.value = progress;
  box.hidden = false;
}

export function hideStatus() {
  box.hidden = true;
}

export function kilobytes(bytes) {
  return Math.round(bytes / 1024) + ' KB';
}
