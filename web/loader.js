// Fetches the module's files before it starts, so that the page can say how
// far the download has come and, when one fails, which and why.

// The bytes of url as an ArrayBuffer; onBytes(received, total) as they come
// (total 0 when the server does not say). A failure throws an Error whose
// message names the file and the reason.
export async function fetchBytes(url, onBytes) {
  let response;
  try {
    response = await fetch(url);
  } catch {
    throw new Error(`${url} could not be downloaded (no connection)`);
  }
  if (!response.ok) {
    const reason = response.status + (response.statusText ? ' ' + response.statusText : '');
    throw new Error(`${url} could not be downloaded (${reason})`);
  }
  const total = Number(response.headers.get('Content-Length')) || 0;
  if (!response.body || !response.body.getReader) {
    const bytes = await response.arrayBuffer();
    onBytes(bytes.byteLength, total);
    return bytes;
  }
  const reader = response.body.getReader();
  const parts = [];
  let received = 0;
  for (;;) {
    let chunk;
    try {
      chunk = await reader.read();
    } catch {
      throw new Error(`${url} could not be downloaded (the connection broke)`);
    }
    if (chunk.done) break;
    parts.push(chunk.value);
    received += chunk.value.length;
    onBytes(received, total);
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes.buffer;
}

// The module's code and its data, fetched side by side; progress(received,
// total) counts both. Gives { code: WebAssembly.Module, data: ArrayBuffer }.
export async function loadModuleFiles(progress) {
  if (typeof WebAssembly !== 'object' || !WebAssembly.instantiate)
    throw new Error('this browser cannot run WebAssembly, which the game is made of');
  const counts = { 'kitty.wasm': [0, 0], 'kitty.data': [0, 0] };
  const report = (name) => (received, total) => {
    counts[name] = [received, total];
    const all = Object.values(counts);
    progress(all.reduce((a, [r]) => a + r, 0), all.every(([, t]) => t) ? all.reduce((a, [, t]) => a + t, 0) : 0);
  };
  const [wasm, data] = await Promise.all([fetchBytes('kitty.wasm', report('kitty.wasm')),
    fetchBytes('kitty.data', report('kitty.data'))]);
  let code;
  try {
    code = await WebAssembly.compile(wasm);
  } catch (e) {
    throw new Error(`kitty.wasm is not a module this browser can run (${e.message})`);
  }
  return { code, data };
}
