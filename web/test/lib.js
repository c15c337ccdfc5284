// What the browser tests share: the real content server serving the built page and content,
// Debian's Chromium driven by puppeteer-core, and the app's probe (where a named button is, the
// session dump) so that the tests touch the real canvas where a user would.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = process.env.VZ_WEB_SITE || path.join(ROOT, 'build-web', 'site');
const TOOL = process.env.VZ_CONTENT_TOOL || path.join(ROOT, 'build', 'tools', 'vesmira-content');
const SHOTS = process.env.VZ_WEB_SHOTS || path.join(ROOT, 'build-web', 'test-shots');

function chromiumPath() {
  if (process.env.VZ_CHROMIUM) return process.env.VZ_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (set VZ_CHROMIUM)');
}

// The content server on a free port of 127.0.0.1; `isolate` false serves the page without the
// headers that threads need.
async function startServer({ isolate = true } = {}) {
  const args = ['serve', SITE, '--port', '0'];
  if (isolate) args.push('--isolate', '/web/');
  const proc = spawn(TOOL, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('content server did not start')), 10000);
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    proc.on('exit', (code) => reject(new Error('content server exited with ' + code)));
  });
  return { url, page: url + 'web/index.html', stop: () => proc.kill('SIGTERM') };
}

async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile, '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required',
    // Containers often give /dev/shm only a few MB, too little for the renderer.
    '--disable-dev-shm-usage', ...extraArgs];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
                                           ignoreDefaultArgs: ['--headless=new'], protocolTimeout: 120000 });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, profile, close };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One page of the app on a phone-sized viewport with touch.
class AppPage {
  constructor(page, name) {
    this.page = page;
    this.name = name;
    this.log = [];
    this.shot = 0;
    page.on('console', (m) => this.log.push(m.text()));
    page.on('pageerror', (e) => this.log.push('pageerror: ' + e.message));
  }

  // `before(page)` runs before the page is loaded (to watch its network, say).
  static async open(browser, url, name, viewport = { width: 405, height: 720, deviceScaleFactor: 2 },
                    before = null) {
    const page = await browser.newPage();
    await page.setViewport({ ...viewport, isMobile: true, hasTouch: true });
    const app = new AppPage(page, name);
    if (before) await before(page);
    await page.goto(url, { waitUntil: 'load' });
    return app;
  }

  async running(timeoutMs = 60000) {
    await this.page.waitForFunction(() => window.vesmira && window.vesmira.state !== 'loading',
                                    { timeout: timeoutMs, polling: 50 });
    return this.page.evaluate(() => window.vesmira.state);
  }

  async probe(question) {
    return this.page.evaluate((q) => {
      const p = Module._vz_probe(allocateUTF8(q));
      const text = UTF8ToString(p);
      _free(p);
      return text;
    }, question);
  }

  async dump() { return JSON.parse(await this.probe('dump')); }

  // The page (CSS) point of a session target, once a touch there would press it.
  async where(target, timeoutMs = 30000) {
    const end = Date.now() + timeoutMs;
    let last = '';
    for (;;) {
      const a = JSON.parse(await this.probe('where ' + target));
      if (!a.error && a.touchable) return this.toPage(a);
      last = a.error || 'not touchable yet';
      if (Date.now() > end) throw new Error(`${target}: ${last}`);
      await sleep(50);
    }
  }

  // Screen pixels of the app (its 9:16 viewport inside the canvas) -> page points.
  async toPage(a) {
    return this.page.evaluate((a) => {
      const c = document.getElementById('canvas');
      const W = c.width, H = c.height;
      const vw = a.screen[0], vh = a.screen[1];
      const x0 = Math.floor((W - vw) / 2), y0 = Math.floor((H - vh) / 2);
      const r = c.getBoundingClientRect();
      return { x: r.left + (x0 + a.x) * (r.width / W), y: r.top + (y0 + a.y) * (r.height / H) };
    }, a);
  }

  // As a finger does it: down, held over a few frames, up.
  async tap(target) {
    const p = await this.where(target);
    await this.page.touchscreen.touchStart(p.x, p.y);
    await sleep(80);
    await this.page.touchscreen.touchEnd();
    await sleep(150);
  }

  // A finger put on `from`, held long enough to pick up, moved to `to` in steps, lifted.
  async drag(from, to, holdMs = 600, steps = 12) {
    const a = await this.where(from);
    await this.page.touchscreen.touchStart(a.x, a.y);
    await sleep(holdMs);
    const b = typeof to === 'string' ? await this.where(to) : to;
    for (let i = 1; i <= steps; i++) {
      await this.page.touchscreen.touchMove(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
      await sleep(40);
    }
    await this.page.touchscreen.touchEnd();
    await sleep(200);
  }

  async waitDump(pred, what, timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    let d;
    for (;;) {
      d = await this.dump();
      if (pred(d)) return d;
      if (Date.now() > end) throw new Error('timed out waiting for ' + what + '; views ' +
                                            JSON.stringify(d.views) + ' popups ' + JSON.stringify(d.popups));
      await sleep(100);
    }
  }

  async screenshot(step) {
    fs.mkdirSync(SHOTS, { recursive: true });
    const file = path.join(SHOTS, `${this.name}-${String(++this.shot).padStart(2, '0')}-${step}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }
}

module.exports = { ROOT, SITE, SHOTS, startServer, launch, AppPage, sleep };
