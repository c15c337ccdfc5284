// The browser's HTTP backend (fetch) in the running app, against real HTTP servers on 127.0.0.1:
// the limits, the rate floor, the redirect rule and cancel that the native backend's tests hold
// libcurl to. The app's own client makes each request (the page asks through its probe).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const { startServer, launch, AppPage, sleep } = require('./lib.js');

// Cross-origin to the page: every answer says anyone may read it.
function open(res, status, headers = {}) {
  res.writeHead(status, { 'Access-Control-Allow-Origin': '*', 'Cross-Origin-Resource-Policy': 'cross-origin',
                          'Cache-Control': 'no-store', ...headers });
}

// A server of misbehaviours; `other` is the address of a second one (another origin).
function misbehaving(getOther) {
  const timers = new Set();
  const server = http.createServer((req, res) => {
    const u = new URL(req.url, 'http://x');
    if (u.pathname === '/hello') {
      open(res, 200, { 'Content-Type': 'text/plain', 'Content-Length': '5' });
      return res.end('hello');
    }
    if (u.pathname === '/big') {
      const n = Number(u.searchParams.get('n'));
      const sized = u.searchParams.get('sized') !== '0';
      open(res, 200, sized ? { 'Content-Type': 'text/plain', 'Content-Length': String(n) } : { 'Content-Type': 'text/plain' });
      return res.end('x'.repeat(n));
    }
    if (u.pathname === '/missing') {
      open(res, 404, { 'Content-Type': 'text/plain' });
      return res.end('no such thing');
    }
    if (u.pathname === '/here') {
      open(res, 302, { Location: '/hello' });
      return res.end();
    }
    if (u.pathname === '/away') {
      open(res, 302, { Location: getOther() + 'hello' });
      return res.end();
    }
    if (u.pathname === '/trickle') {  // a byte every 200 ms, never ending
      open(res, 200, { 'Content-Type': 'text/plain' });
      const t = setInterval(() => res.write('.'), 200);
      timers.add(t);
      res.on('close', () => { clearInterval(t); timers.delete(t); });
      return;
    }
    if (u.pathname === '/silent') {  // headers, then nothing
      open(res, 200, { 'Content-Type': 'text/plain' });
      res.flushHeaders();
      return;
    }
    open(res, 400);
    res.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => { for (const t of timers) clearInterval(t); server.closeAllConnections(); server.close(); },
  })));
}

let content, a, b, browser, app;
before(async () => {
  content = await startServer();
  let bUrl = '';
  a = await misbehaving(() => bUrl);
  b = await misbehaving(() => a.url);
  bUrl = b.url;
  browser = await launch();
  app = await AppPage.open(browser.browser, content.page, 'http');
  await app.running();
});
after(async () => {
  if (browser) await browser.close();
  for (const s of [a, b, content]) if (s) s.stop();
});

async function ask(q) { return JSON.parse(await app.probe(q)); }

// Starts a text request; resolves with how it ended and the seconds it took.
async function get(url, options = '', { cancelAfterMs = -1, timeoutMs = 60000 } = {}) {
  const started = Date.now();
  const { id, error } = await ask(`http get ${url} ${options}`);
  assert.equal(error, undefined);
  let cancelled = false;
  for (;;) {
    const r = await ask(`http poll ${id}`);
    if (r.done) return { ...r, seconds: (Date.now() - started) / 1000 };
    if (!cancelled && cancelAfterMs >= 0 && Date.now() - started >= cancelAfterMs) {
      await ask(`http cancel ${id}`);
      cancelled = true;
    }
    if (Date.now() - started > timeoutMs) throw new Error(`${url}: not done after ${timeoutMs} ms`);
    await sleep(20);
  }
}

test('answers, errors and the text cap', { timeout: 120000 }, async () => {
  const ok = await get(a.url + 'hello');
  assert.equal(ok.outcome, 'success');
  assert.equal(ok.status, 200);
  assert.equal(ok.text, 'hello');

  const missing = await get(a.url + 'missing');
  assert.equal(missing.outcome, 'HTTP error');
  assert.equal(missing.status, 404);
  assert.equal(missing.text, '');

  // Longer than the cap, announced or not: refused, nothing kept.
  for (const sized of ['1', '0']) {
    const big = await get(`${a.url}big?n=200000&sized=${sized}`, 'cap=1000');
    assert.equal(big.outcome, 'receiver error', `sized=${sized}`);
    assert.match(big.error, /larger than 1000/, `sized=${sized}`);
    assert.equal(big.text, '', `sized=${sized}`);
  }
  const fits = await get(`${a.url}big?n=1000`, 'cap=1000');
  assert.equal(fits.outcome, 'success');
  assert.equal(fits.text.length, 1000);

  const refused = await get('http://127.0.0.1:1/hello');
  assert.equal(refused.outcome, 'network error');
});

test('a redirect is followed on its origin and refused off it', { timeout: 120000 }, async () => {
  const here = await get(a.url + 'here');
  assert.equal(here.outcome, 'success');
  assert.equal(here.text, 'hello');

  const away = await get(a.url + 'away');
  assert.equal(away.outcome, 'HTTP error');
  assert.match(away.error, /leaves/);
  assert.equal(away.text, '', 'nothing of the other origin is handed over');
});

test('a transfer below the rate floor and one of unknown size end within their limits', { timeout: 120000 }, async () => {
  // 5 bytes/s against a floor of 1000 bytes/s over 1 s.
  const slow = await get(a.url + 'trickle', 'rate=1000/1 unknown=0');
  assert.equal(slow.outcome, 'network error');
  assert.match(slow.error, /slower than 1000 bytes\/s/);
  assert.ok(slow.seconds < 6, `ended after ${slow.seconds} s`);

  // Fast enough for the floor, but of no announced size: the whole-transfer limit ends it.
  const endless = await get(a.url + 'trickle', 'rate=1/2 unknown=2');
  assert.equal(endless.outcome, 'network error');
  assert.match(endless.error, /longer than 2 s/);
  assert.ok(endless.seconds >= 1.5 && endless.seconds < 8, `ended after ${endless.seconds} s`);
});

test('cancel ends a transfer that would not end by itself', { timeout: 120000 }, async () => {
  const r = await get(a.url + 'silent', 'rate=1/60 unknown=0', { cancelAfterMs: 500 });
  assert.equal(r.outcome, 'cancelled');
  assert.ok(r.seconds < 3, `ended after ${r.seconds} s`);
  // The app goes on fetching after it.
  const ok = await get(a.url + 'hello');
  assert.equal(ok.outcome, 'success');
});
