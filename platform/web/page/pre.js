// The page's side of the web shell, run before the program: the saved folder on IndexedDB, the
// host's table codes, the loading bar, and what the browser allows only inside a player's
// gesture (sound, the orientation sensor's permission, full screen).
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var page = window.sparkbotPage || {};
  Module.canvas = document.getElementById('canvas');
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };

  // The loading bar follows the download of the program and its packed assets.
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m && page.progress) page.progress(parseFloat(m[1]) / parseFloat(m[2]));
  };

  // --- the saved folder ---
  // /data lives in IndexedDB: read back before main runs; after every frame that changed a file
  // under it (by its time and size) it is written back, one write at a time.
  var DATA = '/data';
  var lastSeen = '';
  var syncing = false;
  var again = false;
  function signature() {
    var parts = [];
    function walk(dir) {
      var names;
      try { names = FS.readdir(dir); } catch (e) { return; }
      names.sort();
      for (var i = 0; i < names.length; i++) {
        var n = names[i];
        if (n === '.' || n === '..') continue;
        var path = dir + '/' + n;
        var st;
        try { st = FS.stat(path); } catch (e) { continue; }
        if (FS.isDir(st.mode)) {
          walk(path);
        } else {
          parts.push(path + ':' + st.size + ':' + (st.mtime && st.mtime.getTime ? st.mtime.getTime() : st.mtime));
        }
      }
    }
    walk(DATA);
    return parts.join('|');
  }
  function writeBack() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('sparkbot: the saved data could not be written to IndexedDB: ' + err);
      if (again) { again = false; writeBack(); }
    });
  }
  Module.sparkbotSyncSaved = function () {
    var now = signature();
    if (now === lastSeen) return;
    lastSeen = now;
    writeBack();
  };
  // Whether every change seen so far is in IndexedDB (the tests wait on it before a reload).
  Module.sparkbotSavedIdle = function () {
    return !syncing && !again && signature() === lastSeen;
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('sparkbot-saved');
    FS.syncfs(true, function (err) {
      if (err) console.warn('sparkbot: the saved data could not be read from IndexedDB: ' + err);
      lastSeen = signature();
      removeRunDependency('sparkbot-saved');
    });
    // The host's table codes, when it gives them (see PageScores.cpp).
    FS.mkdir('/page');
    addRunDependency('sparkbot-scores');
    fetch('scores.json', { cache: 'no-store' }).then(function (r) {
      return r.ok ? r.text() : null;
    }).then(function (text) {
      if (text) FS.writeFile('/page/scores.json', text);
    }).catch(function () {}).then(function () {
      removeRunDependency('sparkbot-scores');
    });
  });

  // --- what needs a gesture ---
  // A page may start sound or ask for a sensor only inside a player's gesture, and not every
  // input is one: a key, a mouse button or a lifted finger is, a finger put down is not. Each
  // gesture starts what sound is still held (the game may open its sound after the first one, and
  // a system may hold it again later); the orientation sensor's permission is asked once.
  var asked = false;
  function gesture() {
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    try {
      if (typeof AL !== 'undefined' && AL.contexts) {
        for (var id in AL.contexts) {
          var c = AL.contexts[id];
          if (c && c.audioCtx && c.audioCtx.state !== 'running') c.audioCtx.resume();
        }
      }
    } catch (e) {}
    // Tilt: the systems that ask for the orientation sensor ask here.
    if (!asked && typeof DeviceOrientationEvent !== 'undefined' &&
        typeof DeviceOrientationEvent.requestPermission === 'function') {
      asked = true;
      DeviceOrientationEvent.requestPermission().catch(function () {});
    }
  }
  ['keydown', 'mousedown', 'pointerup', 'touchend'].forEach(function (type) {
    window.addEventListener(type, gesture, { capture: true, passive: true });
  });

  // The tests' view of the game: an object at a path (see sparkbot_probe in WebShell.cpp).
  Module.sparkbotProbe = function (path) {
    return JSON.parse(Module.ccall('sparkbot_probe', 'string', ['string'], [path || '']));
  };

  // The scenario driver's commands, on a page opened with ?driver (see WebMain.cpp).
  Module.sparkbotDriver = function (line) {
    return Module.ccall('sparkbot_command', 'string', ['string'], [line]);
  };

  // --- called by the shell ---
  var wakeLock = null;
  var wantAwake = false;
  Module.sparkbotWakeLock = function (on) {
    wantAwake = on;
    if (!('wakeLock' in navigator)) return;
    if (on && !wakeLock) {
      navigator.wakeLock.request('screen').then(function (lock) {
        wakeLock = lock;
        lock.addEventListener('release', function () { wakeLock = null; });
        if (!wantAwake) { lock.release(); }
      }).catch(function () {});
    } else if (!on && wakeLock) {
      wakeLock.release();
      wakeLock = null;
    }
  };
  document.addEventListener('visibilitychange', function () {
    // The browser drops the lock when the page is hidden; a run that goes on takes it again.
    if (document.visibilityState === 'visible' && wantAwake) Module.sparkbotWakeLock(true);
  });
  Module.sparkbotFullScreen = function (on) {
    if (page.fullScreen) page.fullScreen(on);
  };
  Module.sparkbotNoWebGl = function () {
    if (page.noWebGl) page.noWebGl();
  };
  Module.sparkbotFirstFrame = function () {
    Module.sparkbotFirstFrameAt = performance.now();
    console.log('sparkbot: first frame after ' + Math.round(Module.sparkbotFirstFrameAt) + ' ms');
    if (page.ready) page.ready();
  };
})();
