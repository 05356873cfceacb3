// The page end to end in headless Chromium: loading, the battle list, the
// player's stills against korgif, pause, speed, keys, errors and the link to
// a moment.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { bin, demoFolder, gameFiles, korsimTable, launchChromium, root, serveSite, tempDir } from './support.mjs';

const requested = [];  // every URL any page asked for
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Where the screenshots of a run go: $KORWEB_SHOTS, or build-web/screenshots.
const shots = process.env.KORWEB_SHOTS || path.join(root, 'build-web/screenshots');

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1100 });
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('request', (r) => requested.push(r.url()));
  await page.goto(url);
  await page.waitForFunction(() => window.korweb);
  return { page, problems };
}

// How many pixels of the canvas differ from a PNG.
function differingPixels(page, png) {
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const other = new OffscreenCanvas(640, 480).getContext('2d');
    other.drawImage(bitmap, 0, 0);
    const want = other.getImageData(0, 0, 640, 480).data;
    const have = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    if (bitmap.width !== 640 || bitmap.height !== 480) return -1;
    let n = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) ++n;
    }
    return n;
  }, png.toString('base64'));
}

function canvasDigest(page) {
  return page.evaluate(() => {
    const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i += 3) h = Math.imul(h ^ d[i], 16777619);
    return h >>> 0;
  });
}

test('korweb in headless Chromium', { timeout: 240_000 }, async (t) => {
  const dir = demoFolder(t);
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url);
  fs.mkdirSync(shots, { recursive: true });

  await t.test('the demo loads, and its list is korsim\'s', async () => {
    await page.evaluate(() => window.korweb.loadDemo());
    const rows = await page.evaluate(() => window.korweb.battles());
    assert.deepEqual(rows, korsimTable(dir, 'KOR.HST'));
    assert.equal(await page.$$eval('#battles tbody tr', (trs) => trs.length), 42);
    await page.screenshot({ path: path.join(shots, 'table.png'), fullPage: true });
  });

  await t.test('the table filters by player and sorts by column', async () => {
    await page.select('#player-filter', '5');
    const owners = await page.$$eval('#battles tbody tr', (trs) => trs.map((tr) => [tr.cells[2].textContent, tr.cells[4].textContent]));
    assert.ok(owners.length > 0 && owners.length < 42);
    for (const [l, r] of owners) assert.ok(l === '5' || r === '5');
    await page.select('#player-filter', '');
    await page.click('th[data-key="ticks"]');
    const ticks = await page.$$eval('#battles tbody tr', (trs) => trs.map((tr) => Number(tr.cells[6].textContent)));
    assert.deepEqual(ticks, [...ticks].sort((a, b) => a - b));
    await page.click('th[data-key="ticks"]');
    const down = await page.$$eval('#battles tbody tr', (trs) => trs.map((tr) => Number(tr.cells[6].textContent)));
    assert.deepEqual(down, [...ticks].reverse().sort((a, b) => b - a));
  });

  await t.test('seekTick stills equal korgif --still, pixel for pixel', async () => {
    const rows = korsimTable(dir, 'KOR.HST');
    const stillDir = tempDir(t, 'stills');
    for (const battle of [1, 9, 26, 38]) {
      const last = rows[battle - 1].ticks;
      await page.evaluate((n) => window.korweb.play(n).then(() => window.korweb.pause()), battle);
      for (const tick of [0, 1, 30, 77, Math.floor(last / 2), last - 1, last]) {
        const png = path.join(stillDir, `b${battle}-${tick}.png`);
        execFileSync(path.join(bin, 'korgif'), ['--still', String(tick), 'KOR.HST', String(battle), png], { cwd: dir, stdio: 'ignore' });
        await page.evaluate((x) => window.korweb.seekTick(x), tick);
        const state = await page.evaluate(() => window.korweb.state());
        assert.equal(state.tick, tick);
        assert.equal(await differingPixels(page, fs.readFileSync(png)), 0, `battle ${battle} after tick ${tick}`);
      }
    }
  });

  await t.test('pause freezes the frame; the speed sets the pace', async () => {
    await page.evaluate(() => window.korweb.play(26));
    await sleep(400);
    await page.evaluate(() => window.korweb.pause());
    const frozen = await page.evaluate(() => window.korweb.state());
    const digest = await canvasDigest(page);
    assert.equal(frozen.playing, false);
    assert.ok(frozen.ms > 100, `ms ${frozen.ms}`);
    await sleep(400);
    assert.deepEqual(await page.evaluate(() => window.korweb.state()), frozen);
    assert.equal(await canvasDigest(page), digest);

    async function pace(speed) {
      await page.evaluate((x) => { window.korweb.setSpeed(x); window.korweb.resume(); }, speed);
      const a = await page.evaluate(() => [performance.now(), window.korweb.state().ms]);
      await sleep(600);
      const b = await page.evaluate(() => [performance.now(), window.korweb.state().ms]);
      await page.evaluate(() => window.korweb.pause());
      return (b[1] - a[1]) / (b[0] - a[0]);
    }
    const one = await pace(1), four = await pace(4);
    assert.ok(one > 0.7 && one < 1.3, `speed 1 runs at ${one}`);
    assert.ok(four > 2.8 && four < 5.2, `speed 4 runs at ${four}`);
    await page.evaluate(() => window.korweb.setSpeed(1));
  });

  await t.test('the keys: Space, + and -, arrows, End', async () => {
    await page.evaluate(() => window.korweb.play(9).then(() => window.korweb.pause()));
    const state = () => page.evaluate(() => window.korweb.state());
    await page.keyboard.press('Space');
    assert.equal((await state()).playing, true);
    await page.keyboard.press('Space');
    assert.equal((await state()).playing, false);
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    assert.equal((await state()).speed, 4);
    for (let i = 0; i < 5; i++) await page.keyboard.press('-');
    assert.equal((await state()).speed, 0.25);
    await page.evaluate(() => window.korweb.setSpeed(1));
    await page.evaluate(() => window.korweb.seekTick(40));
    await page.keyboard.press('ArrowRight');
    assert.equal((await state()).tick, 41);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.equal((await state()).tick, 39);
    await page.keyboard.press('End');
    const end = await state();
    assert.equal(end.ended, true);
    assert.equal(end.tick, korsimTable(dir, 'KOR.HST')[8].ticks);
  });

  await t.test('a moment in the middle of a battle, and its link', async () => {
    await page.evaluate(() => window.korweb.play(26).then(() => window.korweb.pause()));
    await page.evaluate(() => window.korweb.seekTick(190));
    await page.screenshot({ path: path.join(shots, 'show.png'), fullPage: true });
    assert.match(page.url(), /#demo&battle=26&tick=190$/);
    const other = await openPage(browser, site.url + '#demo&battle=4&tick=60');
    await other.page.waitForFunction(() => window.korweb.state().battle === 4 && window.korweb.state().tick === 60);
    assert.equal((await other.page.evaluate(() => window.korweb.state())).playing, false);
    await other.page.close();
  });

  await t.test('files through the file input and by drag and drop; an error battle and a bad file give messages', async () => {
    const hst = fs.readFileSync(path.join(dir, 'KOR.HST'));
    hst.writeInt16LE(0, 2 + 100 * 4 + 40);  // battle 5: left picture 0
    const upload = tempDir(t, 'upload');
    fs.writeFileSync(path.join(upload, 'kor.hst'), hst);
    for (const f of gameFiles.slice(0, 3)) fs.copyFileSync(path.join(dir, f), path.join(upload, f.toLowerCase()));
    // A link to a moment waits for its files.
    await page.evaluate(() => history.replaceState(null, '', '#battle=7&tick=33'));
    const input = await page.$('#files');
    await input.uploadFile(...fs.readdirSync(upload).map((f) => path.join(upload, f)));
    await page.waitForFunction(() => window.korweb.battles().length === 42);
    await page.waitForFunction(() => window.korweb.state().battle === 7 && window.korweb.state().tick === 33);
    const rows = await page.evaluate(() => window.korweb.battles());
    assert.equal(rows[4].error, 'Bad record number');
    assert.match(await page.$eval('#messages', (m) => m.textContent), /TORPSPEC\.DAT is missing/);
    assert.match(await page.$eval('#battles tbody tr[data-battle="5"]', (tr) => tr.textContent), /error: Bad record number/);
    await page.evaluate(() => window.korweb.play(5));
    assert.match(await page.$eval('#messages', (m) => m.textContent), /Battle 5 stops .*Bad record number/);

    // A battle file dropped on the page opens on its own.
    await page.evaluate((b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const dropped = new DataTransfer();
      dropped.items.add(new File([bytes], 'dropped.hst'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
    }, fs.readFileSync(path.join(dir, 'KOR.HST')).toString('base64'));
    await page.waitForFunction(() => /^dropped\.hst: 42 battles/.test(document.getElementById('source').textContent));

    const empty = path.join(upload, 'empty.svr');
    fs.writeFileSync(empty, Buffer.alloc(0));
    await input.uploadFile(empty);
    await page.waitForFunction(() => /holds no battles/.test(document.getElementById('messages').textContent));
    assert.equal(await page.evaluate(() => window.korweb.battles().length), 0);
  });

  await t.test('the page asks for nothing but its own files, and nothing fails unseen', () => {
    assert.deepEqual(problems, []);
    assert.ok(requested.length > 0);
    for (const url of requested) assert.ok(url.startsWith(site.url) || /^(blob|data):/.test(url), url);
  });
});
