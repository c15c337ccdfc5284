// The page around the app's WebAssembly module: checks what the browser can do, shows the
// loading bar, keeps the data folder in IndexedDB, resumes sound on the first touch.
(function () {
  'use strict';
  var $ = function (id) { return document.getElementById(id); };

  function cannotRun(reasons) {
    $('loading').style.display = 'none';
    var m = $('message');
    m.textContent = 'This browser cannot run Vesmira: ' + reasons.join('; ') + '.';
    m.style.display = 'flex';
    window.vesmira = { state: 'unsupported', reasons: reasons };
  }

  var missing = [];
  if (typeof WebAssembly !== 'object') missing.push('it has no WebAssembly');
  else if (typeof SharedArrayBuffer !== 'function' || !self.crossOriginIsolated)
    missing.push('it does not allow WebAssembly threads on this page');
  if (typeof indexedDB === 'undefined' || !indexedDB) missing.push('it has no IndexedDB');
  if (missing.length) return cannotRun(missing);

  var vesmira = window.vesmira = { state: 'loading', storage: 'unknown', synced: 0, syncs: 0,
                                   storageError: '', started: performance.now() };
  function notice(text) {
    var n = $('notice');
    n.textContent = text;
    n.style.display = 'block';
  }
  function storageRefused(why) {
    vesmira.storage = 'refused';
    vesmira.storageError = String(why || 'refused');
    notice('This browser does not let Vesmira store data here (' + vesmira.storageError +
           '): edits will not be kept after this page is closed.');
  }

  // Whether IndexedDB takes a write at all (private windows, blocked site data, full quota).
  function probeStorage(done) {
    var req;
    try { req = indexedDB.open('vesmira-probe', 1); } catch (e) { return done(e.message || String(e)); }
    req.onupgradeneeded = function () { req.result.createObjectStore('p'); };
    req.onerror = function () { done(req.error ? req.error.message : 'refused'); };
    req.onsuccess = function () {
      var db = req.result;
      try {
        var tx = db.transaction('p', 'readwrite');
        tx.objectStore('p').put(Date.now(), 'probe');
        tx.oncomplete = function () { db.close(); done(null); };
        tx.onerror = tx.onabort = function () { db.close(); done(tx.error ? tx.error.message : 'refused'); };
      } catch (e) { db.close(); done(e.message || String(e)); }
    };
  }

  // The data folder (/data) lives in memory and is copied into IndexedDB shortly after each
  // change; an edit counts as stored once the copy that holds it has completed.
  var dirty = false, syncing = false, timer = 0;
  function scheduleSync() {
    dirty = true;
    vesmira.pending = true;
    if (!timer) timer = setTimeout(runSync, 250);
  }
  function runSync() {
    timer = 0;
    if (syncing || vesmira.storage !== 'ok') return;
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        // A file removed while the copy ran (a journal) is taken again; a refusal of the
        // browser's (quota, private mode) stops the copying and is said.
        var why = describe(err);
        if (err.errno !== 44) console.warn('storage: copy to IndexedDB failed: ' + why);
        // ENOENT (44): a file was renamed or removed while the copy ran; the next copy takes it.
        if (err.errno === 44 || (err.errno !== undefined && ++vesmira.syncRetries <= 5)) {
          setTimeout(scheduleSync, 200);
          return;
        }
        storageRefused(why);
        return;
      }
      vesmira.syncRetries = 0;
      vesmira.syncs++;
      vesmira.synced = Date.now();
      if (dirty) scheduleSync(); else vesmira.pending = false;
    });
  }
  vesmira.flush = function () {  // tests: resolves once everything written so far is stored
    return new Promise(function (resolve, reject) {
      (function wait() {
        if (vesmira.storage !== 'ok') return reject(new Error('storage ' + vesmira.storage));
        if (!vesmira.pending && !syncing) return resolve(vesmira.syncs);
        setTimeout(wait, 20);
      })();
    });
  };
  function describe(err) {
    if (!err) return 'unknown';
    if (err.errno !== undefined) return 'file system error ' + err.errno + (err.message ? ' (' + err.message + ')' : '');
    return err.message || err.name || String(err);
  }
  vesmira.syncRetries = 0;
  function underData(path) { return typeof path === 'string' && path.indexOf('/data/') === 0; }
  function watchWrites() {
    var wrap = function (name, pathOf) {
      var orig = FS[name];
      FS[name] = function () {
        var r = orig.apply(FS, arguments);
        if (underData(pathOf.apply(null, arguments))) scheduleSync();
        return r;
      };
    };
    var first = function (p) { return typeof p === 'string' ? p : (p && p.path); };
    // A temporary file is no edit until it is renamed into place: its writes start no copy.
    wrap('write', function (stream) {
      var p = stream && stream.path;
      return /\/tmp\/|\.tmp$/.test(p || '') ? null : p;
    });
    wrap('rename', first);
    wrap('unlink', first);
    wrap('rmdir', first);
    wrap('mkdir', first);
    wrap('truncate', first);
    wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  }

  function mountData() {
    FS.mkdir('/data');
    if (vesmira.storage !== 'ok') return;  // memory only, as the notice says
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('vz-data');
    FS.syncfs(true, function (err) {
      if (err) storageRefused(err.message || String(err));
      watchWrites();
      removeRunDependency('vz-data');
    });
  }

  var bar = $('bar').firstElementChild;
  function setProgress(fraction, text) {
    bar.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text) $('status').textContent = text;
  }

  // Sound may start only after a gesture: the first touch, click or key resumes it.
  function resumeAudio() {
    var sdl = Module['SDL2'];
    var ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  ['pointerdown', 'touchend', 'keydown', 'click'].forEach(function (t) {
    window.addEventListener(t, resumeAudio, { capture: true, passive: true });
  });
  // No page scroll, zoom or long-press menu while the app runs.
  ['touchmove', 'gesturestart', 'wheel'].forEach(function (t) {
    document.addEventListener(t, function (e) { e.preventDefault(); }, { passive: false });
  });

  // The microphone's permission as the browser last answered it: the app asks for it before a
  // take and shows its own popup when it is refused.
  vesmira.mic = 'prompt';
  var media = navigator.mediaDevices;
  if (media && media.getUserMedia) {
    var gum = media.getUserMedia.bind(media);
    media.getUserMedia = function (c) {
      return gum(c).then(function (s) { vesmira.mic = 'granted'; return s; },
                         function (e) { vesmira.mic = 'denied'; throw e; });
    };
    vesmira.askMic = function () {
      media.getUserMedia({ audio: true, video: false }).then(function (s) {
        s.getTracks().forEach(function (t) { t.stop(); });
      }, function () {});
    };
  } else {
    vesmira.mic = 'denied';
  }
  if (navigator.permissions && navigator.permissions.query) {
    navigator.permissions.query({ name: 'microphone' }).then(function (st) {
      if (st.state !== 'prompt') vesmira.mic = st.state;
      st.onchange = function () { vesmira.mic = st.state; };
    }).catch(function () {});
  }

  var contentUrl = location.origin + location.pathname.replace(/\/web\/[^/]*$/, '/') + 'remote/';
  var Module = window.Module = {
    canvas: $('canvas'),
    arguments: ['--data-dir', '/data', '--assets', '/assets', '--packs', '/app', '--content-url', contentUrl],
    preRun: [mountData],
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) setProgress(0.1 + 0.8 * (Number(m[1]) / Number(m[2])), 'Loading…');
      else if (text) setProgress(0.9, 'Starting…');
    },
    vzOnFirstFrame: function () {
      setProgress(1);
      $('loading').style.display = 'none';
      vesmira.state = 'running';
      vesmira.firstFrame = performance.now();
    },
    onAbort: function (what) {
      cannotRun(['the app stopped (' + what + ')']);
    },
  };

  probeStorage(function (err) {
    if (err) storageRefused(err); else vesmira.storage = 'ok';
    setProgress(0.05, 'Loading…');
    var s = document.createElement('script');
    s.src = 'vesmira.js';
    s.onerror = function () { cannotRun(['the app could not be downloaded']); };
    document.body.appendChild(s);
  });
})();
