// backend_web_pre.js - runs in the page before the game starts (emscripten
// --pre-js). It keeps the save folder /data (the backend's default data
// folder) in IndexedDB: read in before main() runs, written back after each
// flush of the save store. It also
// gives the page Module.bf, the test hooks:
//   Module.bf.run(line)        one automation line -> {ok, error, output}
//   Module.bf.persistPending() true while a write-back is under way
// and the pieces backend_web.cpp asks for (persist, the back gesture).
var BF_DATA_DIR = '/data';

Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.mkdir(BF_DATA_DIR);
  FS.mount(IDBFS, {}, BF_DATA_DIR);
  addRunDependency('bf-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('the saved game cannot be read from IndexedDB:', err);
    removeRunDependency('bf-data');
  });
});

Module['bf'] = (function () {
  var syncing = false, again = false, backPresses = 0;
  var hooks = {
    run: function (line) {
      if (typeof runtimeInitialized === 'undefined' || !runtimeInitialized)
        return { ok: false, error: 'the game is still loading', output: [] };
      return JSON.parse(Module.ccall('bf_automation', 'string', ['string'], [String(line)]));
    },
    persistPending: function () { return syncing || again; },
    // Copies /data to IndexedDB; a request during a copy runs once it ends.
    persist: function () {
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) console.error('the game cannot be saved to IndexedDB:', err);
        if (again) { again = false; hooks.persist(); }
      });
    },
    watchBack: function () {
      if (!window.history || !window.history.pushState) return;
      window.history.pushState({ bfBack: true }, '');
      window.addEventListener('popstate', function () {
        backPresses++;
        window.history.pushState({ bfBack: true }, '');
      });
    },
    takeBackPresses: function () { var n = backPresses; backPresses = 0; return n; },
  };
  return hooks;
})();
