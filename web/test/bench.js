// Browser benchmarks of the WebAssembly build on the real content server, in Debian's Chromium
// headless (software GL). Prints `bench NAME: VALUE UNIT` lines:
//   web-first-load   empty browser cache and data: navigation to the app's catalogue on screen
//   web-warm-load    the same page again (second start, data kept): to the catalogue taking touch
//   web-app-bytes    what the browser downloads of the page and the app (web/) on a first load,
//                    as the server sends it (gzipped where the browser accepts it, headers too)
//   web-app-bytes-raw   the same files as they are on disk
//   web-warm-load-bytes  what the browser downloads of them again on the second start
//   web-full-grid-frame  median milliseconds of the app's own frame (main thread) in the editor
//                    with every row filled (a finger dragging the view back and forth)
//   web-export-full-grid  the export of that grid, from Confirm to the finished MP3
// The full grid is the one the native export benchmark stores (bench/export_bench.cpp; its
// kept data folder: VZ_WEB_FULL_GRID_DATA=DIR with vesmira.db and prefs.json). Without it those
// two are skipped with a line that says so.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { SITE, startServer, launch, AppPage, sleep } = require('./lib.js');

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// Milliseconds from the navigation's start until `pred` holds for the app's dump.
async function msUntil(app, pred) {
  for (;;) {
    const ready = await app.page.evaluate(() => window.vesmira && window.vesmira.state === 'running');
    if (ready) {
      const d = await app.dump();
      if (pred(d)) return app.page.evaluate(() => performance.now());
    }
    await sleep(20);
  }
}

// The data folder of a returning user, put into the page's IndexedDB before the app starts (the
// browser build keeps /data there: one record per path).
async function seedData(page, dir) {
  const files = {};
  for (const f of ['vesmira.db', 'prefs.json']) files[f] = [...fs.readFileSync(path.join(dir, f))];
  await page.evaluate((files) => new Promise((resolve, reject) => {
    const req = indexedDB.open('/data', 21);
    req.onupgradeneeded = () => req.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const tx = req.result.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      const now = new Date();
      store.put({ timestamp: now, mode: 0o40777 }, '/data');
      for (const [name, bytes] of Object.entries(files))
        store.put({ timestamp: now, mode: 0o100666, contents: new Uint8Array(bytes) }, '/data/' + name);
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
    };
  }), files);
}

async function fullGrid(server, dir) {
  const b = await launch();
  try {
    const page = await b.browser.newPage();
    await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.goto(server.url + 'remote/catalog.json');  // the page's origin, before the app
    await seedData(page, dir);
    const app = new AppPage(page, 'bench-full-grid');
    await page.goto(server.page, { waitUntil: 'load' });
    await app.running();
    await app.tap('"LastPackButton"');
    const d = await app.waitDump((x) => x.grid && x.grid.length > 500 && x.busy === 0, 'the full grid', 300000);
    await sleep(1000);
    await page.evaluate(() => { Module.vzFrameMs = []; });
    const a = await app.where('cell 10 8'), c = await app.where('cell 4 8');
    for (let k = 0; k < 6; k++) {
      await page.touchscreen.touchStart(a.x, a.y);
      for (let i = 1; i <= 20; i++) {
        const t = k % 2 ? 1 - i / 20 : i / 20;
        await page.touchscreen.touchMove(a.x + (c.x - a.x) * t, a.y);
        await sleep(30);
      }
      await page.touchscreen.touchEnd();
    }
    const frames = await page.evaluate(() => Module.vzFrameMs.slice());
    await app.screenshot('full-grid');
    const t0 = Date.now();
    await app.tap('"ExportButton"');
    await app.tap('"TrackNameInputDialog/ConfirmButton"');
    await app.waitDump((x) => x.popups.includes('ShareNowProposalDialog') ||
                              (x.export && x.export.failure), 'the export', 600000);
    const exportSeconds = (Date.now() - t0) / 1000;
    return { tiles: d.grid.length, frameMs: median(frames), frames: frames.length, exportSeconds };
  } finally {
    await b.close();
  }
}

// Bytes the browser received for the page's own files (under /web/), headers included, counted
// from the browser's network events; `files` counts the responses.
async function watchWeb(page) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  const urls = new Map();
  const seen = { bytes: 0, files: 0 };
  cdp.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
  cdp.on('Network.loadingFinished', (e) => {
    const url = urls.get(e.requestId);
    if (url && new URL(url).pathname.startsWith('/web/')) {
      seen.bytes += e.encodedDataLength;
      seen.files += 1;
    }
  });
  return seen;
}

(async () => {
  const server = await startServer();
  const runs = Number(process.env.VZ_WEB_BENCH_RUNS || 3);
  const first = [], warm = [], firstBytes = [], warmBytes = [];
  let files = 0;
  try {
    for (let i = 0; i < runs; i++) {
      const b = await launch();
      try {
        let seen = null;
        const app = await AppPage.open(b.browser, server.page, 'bench', undefined,
                                       async (page) => { seen = await watchWeb(page); });
        first.push(await msUntil(app, (d) => d.views.includes('PackSelector')));
        firstBytes.push(seen.bytes);
        files = seen.files;
        // Past the first start (its pack downloaded), a second start of the same page.
        await app.waitDump((d) => d.popups.includes('FirstTutorialDialog'), 'the first start', 180000);
        await app.page.evaluate(() => window.vesmira.flush());
        seen.bytes = 0;
        await app.page.reload({ waitUntil: 'load' });
        warm.push(await msUntil(app, (d) => d.views.includes('PackSelector') && d.busy === 0 &&
                                           !d.views.includes('BusyViewLocker')));
        warmBytes.push(seen.bytes);
      } finally {
        await b.close();
      }
    }
    const dir = process.env.VZ_WEB_FULL_GRID_DATA;
    if (dir && fs.existsSync(path.join(dir, 'vesmira.db'))) {
      const g = await fullGrid(server, dir);
      console.log(`full grid: ${g.tiles} tiles, ${g.frames} frames measured`);
      console.log(`bench web-full-grid-frame: ${g.frameMs.toFixed(2)} ms`);
      console.log(`bench web-export-full-grid: ${g.exportSeconds.toFixed(2)} s`);
    } else {
      console.log('web-full-grid-frame, web-export-full-grid: skipped (set VZ_WEB_FULL_GRID_DATA)');
    }
  } finally {
    server.stop();
  }
  console.log(`bench web-first-load: ${(median(first) / 1000).toFixed(2)} s`);
  console.log(`bench web-warm-load: ${(median(warm) / 1000).toFixed(2)} s`);
  let raw = 0;
  for (const f of ['index.html', 'shell.js', 'vesmira.js', 'vesmira.worker.js', 'vesmira.wasm', 'vesmira.data'])
    raw += fs.statSync(path.join(SITE, 'web', f)).size;
  console.log(`first load: ${files} files of the page received`);
  console.log(`bench web-app-bytes: ${(median(firstBytes) / 1e6).toFixed(2)} MB`);
  console.log(`bench web-app-bytes-raw: ${(raw / 1e6).toFixed(2)} MB`);
  console.log(`bench web-warm-load-bytes: ${(median(warmBytes) / 1e6).toFixed(3)} MB`);
})().catch((e) => { console.error(e); process.exit(1); });
