// The app in a real Chromium, end to end on the real content server: first start, a pack's
// download, a loop placed by touch, play heard, a reload that keeps the grid, an export that
// downloads an MP3 of the song's length, a voice take from the fake microphone, and the pages
// the app shows when the browser lacks what it needs. Screenshots of each step are kept in
// build-web/test-shots/.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startServer, launch, AppPage, sleep } = require('./lib.js');

let server;
before(async () => { server = await startServer(); });
after(() => server && server.stop());

// A mono 44.1 kHz WAV of a 440 Hz tone: what Chromium's fake microphone hears.
function toneWav(file, seconds) {
  const rate = 44100, n = Math.round(rate * seconds);
  const b = Buffer.alloc(44 + n * 2);
  b.write('RIFF', 0); b.writeUInt32LE(36 + n * 2, 4); b.write('WAVE', 8); b.write('fmt ', 12);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22); b.writeUInt32LE(rate, 24);
  b.writeUInt32LE(rate * 2, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34); b.write('data', 36);
  b.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) b.writeInt16LE(Math.round(12000 * Math.sin(2 * Math.PI * 440 * i / rate)), 44 + i * 2);
  fs.writeFileSync(file, b);
}

// Seconds of audio in an MP3, decoded by LAME (Debian's lame, which the set-up installs).
function mp3Seconds(file) {
  const wav = file + '.wav';
  execFileSync('lame', ['--quiet', '--decode', file, wav]);
  const b = fs.readFileSync(wav);
  fs.rmSync(wav);
  let at = 12, rate = 0, channels = 0, bits = 0;
  while (at + 8 <= b.length) {
    const id = b.toString('ascii', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') { channels = b.readUInt16LE(at + 10); rate = b.readUInt32LE(at + 12); bits = b.readUInt16LE(at + 22); }
    if (id === 'data') return Math.min(size, b.length - at - 8) / (rate * channels * bits / 8);
    at += 8 + size + (size & 1);
  }
  throw new Error('no data in the decoded MP3');
}

async function throughFirstStart(app) {
  // The first start downloads the tutorial pack with its progress, then shows the tutorial.
  const downloading = await app.waitDump((d) => d.popups.includes('DownloadPackDialog'), 'the download dialog');
  assert.ok(downloading);
  await app.screenshot('downloading');
  await app.waitDump((d) => d.popups.includes('FirstTutorialDialog'), 'the first tutorial dialog', 120000);
  assert.ok(app.log.some((l) => /downloaded neon_trap \(\d+ bytes\)/.test(l)), 'the pack was downloaded');
  await app.screenshot('tutorial');
  await app.tap('"FirstTutorialDialog/Step2Button"');
  await app.waitDump((d) => !d.popups.includes('FirstTutorialDialog') && d.busy === 0, 'the dialog to close');
}

test('first start, a loop placed by touch, play, reload, export', { timeout: 600000 }, async () => {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-downloads-'));
  const b = await launch();
  try {
    let app = await AppPage.open(b.browser, server.page, 'song');
    assert.equal(await app.running(), 'running');
    const isolated = await app.page.evaluate(() => self.crossOriginIsolated);
    assert.equal(isolated, true);
    await throughFirstStart(app);

    // A loop of the palette dragged onto the grid by a finger; the picked-up tile rides a row
    // above the finger, so that the finger does not hide it.
    await app.drag('"PatternsTV/Cell 0"', 'cell 2 12');
    let d = await app.waitDump((x) => x.grid.length > 0, 'a tile on the grid', 10000);
    assert.equal(d.grid[0].col, 2);
    assert.equal(d.grid[0].row, 13);
    await app.screenshot('placed');

    // Play is heard: the app's own output level rises.
    await app.tap('"PlayPauseButton"');
    d = await app.waitDump((x) => x.transport.playing && x.audio.rms > 0.001, 'sound from the mix', 15000);
    assert.ok(d.audio.rms > 0.001, 'rms ' + d.audio.rms);
    await app.screenshot('playing');
    await app.tap('"PlayPauseButton"');
    const placed = d.grid.map((t) => [t.col, t.row, t.patternID]);
    const song = d.transport.duration;  // known once the timeline is built (for playing)
    assert.ok(song > 0);

    // Stored once IndexedDB has it; a reload finds the grid again.
    await app.page.evaluate(() => window.vesmira.flush());
    await app.page.reload({ waitUntil: 'load' });
    app = new AppPage(app.page, 'song-reloaded');
    assert.equal(await app.running(), 'running');
    // A second start shows the catalogue; its last-pack button opens the stored song.
    await app.waitDump((x) => x.views.includes('PackSelector') && x.busy === 0, 'the catalogue', 60000);
    await app.screenshot('catalogue');
    await app.tap('"LastPackButton"');
    d = await app.waitDump((x) => x.grid && x.grid.length > 0, 'the stored grid after the reload', 60000);
    assert.deepEqual(d.grid.map((t) => [t.col, t.row, t.patternID]), placed);
    await app.screenshot('reloaded');

    // The export is stored in My tracks and offered as a download.
    const cdp = await app.page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await app.tap('"ExportButton"');
    await app.tap('"TrackNameInputDialog/ConfirmButton"');
    d = await app.waitDump((x) => x.popups.includes('ShareNowProposalDialog'), 'the finished export', 120000);
    await app.screenshot('exported');
    await sleep(500);  // the dialog slides in and takes no touch meanwhile
    await app.tap('"ShareNowProposalDialog/ShareButton"');
    let mp3 = '';
    for (let i = 0; i < 200 && !mp3; i++) {
      mp3 = fs.readdirSync(downloads).find((f) => f.endsWith('.mp3')) || '';
      if (!mp3) await sleep(100);
    }
    assert.ok(mp3, 'an MP3 was downloaded; the page said: ' + app.log.slice(-6).join(' | '));
    await sleep(300);
    const seconds = mp3Seconds(path.join(downloads, mp3));
    assert.ok(seconds >= song - 0.05 && seconds < song + 0.25, `MP3 of ${seconds} s for a song of ${song} s`);
    d = await app.dump();
    assert.ok(d.mytracks && JSON.stringify(d.mytracks).includes(mp3.replace(/\.mp3$/, '')), 'kept in My tracks');
  } finally {
    await b.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
});

test('a voice take from the fake microphone lands in the voice row', { timeout: 600000 }, async () => {
  const wav = path.join(os.tmpdir(), `vz-mic-${process.pid}.wav`);
  toneWav(wav, 20);
  const b = await launch(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
                          '--use-file-for-fake-audio-capture=' + wav]);
  try {
    const app = await AppPage.open(b.browser, server.page, 'voice');
    assert.equal(await app.running(), 'running');
    await throughFirstStart(app);
    await app.tap('"MicButton"');
    await app.waitDump((d) => d.voice && d.voice.state === 'recording', 'the take to start', 20000);
    await app.screenshot('recording');
    await sleep(2500);
    await app.tap('"MicButton"');
    // The voice row is the grid's top row (14).
    const d = await app.waitDump((x) => x.voice && x.voice.state === 'idle' && x.grid.some((t) => t.row === 14),
                                 'a voice tile in the voice row', 30000);
    assert.ok(d.voice.chunks > 0, 'the microphone was heard');
    await app.screenshot('voice-tile');
  } finally {
    await b.close();
    fs.rmSync(wav, { force: true });
  }
});

test('without the thread headers the page says the browser cannot run the app', { timeout: 120000 }, async () => {
  const plain = await startServer({ isolate: false });
  const b = await launch();
  try {
    const app = await AppPage.open(b.browser, plain.page, 'no-threads');
    assert.equal(await app.running(), 'unsupported');
    const text = await app.page.$eval('#message', (e) => e.textContent);
    assert.match(text, /^This browser cannot run Vesmira: .*threads/);
    await app.screenshot('message');
  } finally {
    await b.close();
    plain.stop();
  }
});

test('storage refused: the app runs and says edits will not be kept', { timeout: 300000 }, async () => {
  const b = await launch();
  try {
    const page = await b.browser.newPage();
    // As in a private window that refuses site data: every IndexedDB open fails.
    await page.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = function () {
        const req = { result: undefined, error: new DOMException('refused by the test', 'UnknownError') };
        setTimeout(() => req.onerror && req.onerror({ target: req }), 0);
        return req;
      };
    });
    await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const app = new AppPage(page, 'storage-refused');
    await page.goto(server.page, { waitUntil: 'load' });
    assert.equal(await app.running(), 'running');
    const notice = await page.$eval('#notice', (e) => ({ text: e.textContent, shown: e.style.display }));
    assert.equal(notice.shown, 'block');
    assert.match(notice.text, /edits will not be kept/);
    await app.waitDump((d) => d.popups.includes('FirstTutorialDialog'), 'the app to go on', 120000);
    await app.screenshot('notice');
  } finally {
    await b.close();
  }
});
