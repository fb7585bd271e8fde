// backend_web_pre.js - runs in the page before the game starts (emscripten
// --pre-js). It keeps the save folder /data (the backend's default data
// folder) in IndexedDB: read in before main() runs, written back after each
// flush of the save store. It also
// gives the page Module.bf, the test hooks:
//   Module.bf.run(line)        one automation line -> {ok, error, output}
//   Module.bf.persistPending() true while a write-back is under way
// and the pieces backend_web.cpp asks for (persist, the back gesture, size
// changes, the file a player picked, downloads).
var BF_DATA_DIR = '/data';
// Where a save file the player picks is put for the game to check.
var BF_PICKED_DIR = '/tmp/picked';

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
  var syncing = false, again = false, backPresses = 0, sizeChanged = false;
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
    // The canvas's size changes with a window resize, a turned phone, the
    // browser's bars coming and going: each is noted once, and the backend
    // measures the canvas at its next frame.
    watchSize: function (canvas) {
      var note = function () { sizeChanged = true; };
      if (window.ResizeObserver) new ResizeObserver(note).observe(canvas);
      window.addEventListener('orientationchange', note);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', note);
    },
    takeSizeChange: function () { var c = sizeChanged; sizeChanged = false; return c; },
    // A page that is closed or put away (pagehide; visibilitychange is the
    // backend's own) sends the game to the background, which saves it.
    watchLeave: function () {
      window.addEventListener('pagehide', function () { Module._bf_page_leaving(); });
    },
    // The page menu's import: the picked file goes into the page's file
    // system and reaches the game as a dropped file (the same checks and
    // question as a drop on the desktop window).
    importFile: function (file) {
      var reader = new FileReader();
      reader.onload = function () {
        try { FS.mkdir(BF_PICKED_DIR); } catch (e) {}
        var name = String(file.name || 'save.txt').replace(/[^A-Za-z0-9._-]/g, '_').slice(-80);
        var path = BF_PICKED_DIR + '/' + name;
        FS.writeFile(path, new Uint8Array(reader.result));
        Module.ccall('bf_page_file_picked', null, ['string'], [path]);
      };
      reader.onerror = function () { console.error('the picked file cannot be read:', reader.error); };
      reader.readAsArrayBuffer(file);
    },
    // The page menu's export: the game writes its save file, then offer()
    // downloads it.
    exportSave: function () { Module._bf_page_export(); },
    offer: function (path, name) {
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { return false; }
      try { FS.unlink(path); } catch (e) {}
      var url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      var a = document.createElement('a');
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
      return true;
    },
  };
  return hooks;
})();
