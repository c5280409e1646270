// The browser host's calls into the page. The page (web/page.js) hands the
// module a `host` object that does the work; these are the module's side.
mergeInto(LibraryManager.library, {
  web_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['host'].sleep(ms, wakeUp);
    });
  },
  web_take_key: function () {
    return Module['host'].takeKey();
  },
  web_present: function (rgba, width, height) {
    Module['host'].present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  web_audio_ready: function () {
    return Module['host'].soundReady() ? 1 : 0;
  },
  // The events' bytes as they lie in memory (16 each), copied for the page.
  web_audio_post: function (events, count, pageMs, fresh, fmCard) {
    if (!Module['host'].soundReady()) return 0;
    return Module['host'].soundEvents(HEAPU8.slice(events, events + count * 16), count, pageMs,
      fresh !== 0, fmCard !== 0) ? 1 : 0;
  },
  web_console_take: function (bytes, capacity) {
    var taken = Module['host'].consoleTake(capacity);
    HEAPU8.set(taken, bytes);
    return taken.length;
  },
  web_log: function (line) {
    Module['host'].log(UTF8ToString(line));
  },
  web_command_done: function (line, status) {
    Module['host'].commandDone(UTF8ToString(line), status);
  },
  web_program_end: function (code) {
    Module['host'].programEnd(code);
  },
});
