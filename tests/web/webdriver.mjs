// A small W3C WebDriver client: just what the page's tests ask of WebKitGTK's
// WebKitWebDriver (a session, the address, scripts, input actions, the
// window's size, screenshots), over plain HTTP.

export class WebDriver {
  constructor(base) {
    this.base = base; // http://127.0.0.1:PORT
    this.session = null;
  }

  async send(method, path, body) {
    const url = this.base + (this.session ? `/session/${this.session}` : '') + path;
    const res = await fetch(url, {
      signal: AbortSignal.timeout(60000), // a browser that hangs fails the test, not the run
      method,
      headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await res.json();
    const value = reply.value;
    if (value && value.error) throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  }

  async start(capabilities) {
    const value = await this.send('POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    this.session = value.sessionId;
    return value.capabilities;
  }

  async quit() {
    if (!this.session) return;
    await this.send('DELETE', '').catch(() => {});
    this.session = null;
  }

  go(url) {
    return this.send('POST', '/url', { url });
  }

  // Runs fn(...args) in the page; a promise it returns is waited for.
  execute(fn, args = []) {
    return this.send('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1)))
          .then((v) => done({ value: v === undefined ? null : v }), (e) => done({ error: String(e) }));`,
      args,
    }).then((r) => {
      if (r && r.error) throw new Error('in the page: ' + r.error);
      return r ? r.value : null;
    });
  }

  actions(sources) {
    return this.send('POST', '/actions', { actions: sources });
  }

  releaseActions() {
    return this.send('DELETE', '/actions');
  }

  setWindowRect(rect) {
    return this.send('POST', '/window/rect', rect);
  }

  async screenshot() {
    return Buffer.from(await this.send('GET', '/screenshot'), 'base64');
  }
}
