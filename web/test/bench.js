// Browser benchmarks of the WebAssembly build on the real content server, in Debian's Chromium
// headless (software GL). Prints `bench NAME: VALUE UNIT` lines:
//   web-first-load   empty browser cache and data: navigation to the app's catalogue on screen
//   web-warm-load    the same page again (second start, data kept): to the catalogue taking touch
//   web-app-bytes    what the page downloads before the app starts (the server sends it as is)
//   web-app-bytes-gzip  the same, as a compressing server would send it
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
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

(async () => {
  const server = await startServer();
  const runs = Number(process.env.VZ_WEB_BENCH_RUNS || 3);
  const first = [], warm = [];
  try {
    for (let i = 0; i < runs; i++) {
      const b = await launch();
      try {
        const app = await AppPage.open(b.browser, server.page, 'bench');
        first.push(await msUntil(app, (d) => d.views.includes('PackSelector')));
        // Past the first start (its pack downloaded), a second start of the same page.
        await app.waitDump((d) => d.popups.includes('FirstTutorialDialog'), 'the first start', 180000);
        await app.page.evaluate(() => window.vesmira.flush());
        await app.page.reload({ waitUntil: 'load' });
        warm.push(await msUntil(app, (d) => d.views.includes('PackSelector') && d.busy === 0 &&
                                           !d.views.includes('BusyViewLocker')));
      } finally {
        await b.close();
      }
    }
  } finally {
    server.stop();
  }
  console.log(`bench web-first-load: ${(median(first) / 1000).toFixed(2)} s`);
  console.log(`bench web-warm-load: ${(median(warm) / 1000).toFixed(2)} s`);
  let bytes = 0, gz = 0;
  for (const f of ['index.html', 'shell.js', 'vesmira.js', 'vesmira.worker.js', 'vesmira.wasm', 'vesmira.data']) {
    const data = fs.readFileSync(path.join(SITE, 'web', f));
    bytes += data.length;
    gz += zlib.gzipSync(data, { level: 6 }).length;
  }
  console.log(`bench web-app-bytes: ${(bytes / 1e6).toFixed(2)} MB`);
  console.log(`bench web-app-bytes-gzip: ${(gz / 1e6).toFixed(2)} MB`);
})().catch((e) => { console.error(e); process.exit(1); });
