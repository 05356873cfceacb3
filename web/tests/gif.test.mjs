// The page's GIF of a range in headless Chromium: its bytes are those native
// korgif writes for the same range and scale, whether asked for through
// window.korweb.gif or made as a player makes it (the marks A and B by key
// and by button, a scale, "save GIF", its progress bar, the download), and the
// page keeps answering while it is made. A start or a what-if on screen
// saves its own course, as korgif --set plays it, as a GIF and as a PNG.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { bin, demoFolder, launchChromium, loadDemo, openPage, serveSite, singleFile, tempDir } from './support.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's GIF (window.korweb.gif), handed over in base64.
function gifOf(page, battle, from, to, scale, sets = {}) {
  return page.evaluate(async (...a) => {
    const bytes = await window.korweb.gif(...a);
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, battle, from, to, scale, sets).then((b64) => Buffer.from(b64, 'base64'));
}

const setArgs = (sets) => Object.entries(sets).flatMap(([f, v]) => ['--set', f + '=' + v]);

// How many pixels of two 640x480 PNGs differ, decoded by the browser.
function differingPixels(page, a, b) {
  return page.evaluate(async (...pngs) => {
    const pixels = await Promise.all(pngs.map(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const canvas = new OffscreenCanvas(640, 480).getContext('2d');
      canvas.drawImage(await createImageBitmap(new Blob([bytes], { type: 'image/png' })), 0, 0);
      return canvas.getImageData(0, 0, 640, 480).data;
    }));
    let n = 0;
    for (let i = 0; i < pixels[0].length; i += 4) {
      if (pixels[0][i] !== pixels[1][i] || pixels[0][i + 1] !== pixels[1][i + 1] || pixels[0][i + 2] !== pixels[1][i + 2]) ++n;
    }
    return n;
  }, a.toString('base64'), b.toString('base64'));
}

async function downloaded(file) {
  for (let i = 0; i < 600 && !fs.existsSync(file); i++) await sleep(50);
  assert.ok(fs.existsSync(file), path.basename(file) + ' is downloaded');
  return fs.readFileSync(file);
}

function korgif(dir, battle, args) {
  const out = path.join(dir, 'native.gif');
  execFileSync(path.join(bin, 'korgif'), ['--quiet', ...args, 'KOR.HST', String(battle), out], { cwd: dir });
  return fs.readFileSync(out);
}

test('the page\'s GIF of a range is korgif\'s', { timeout: 240_000 }, async (t) => {
  const dir = demoFolder(t);
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url);
  await loadDemo(page);

  const pageGif = (battle, from, to, scale, on = page, sets = {}) => gifOf(on, battle, from, to, scale, sets);

  await t.test('window.korweb.gif equals korgif --from --to --scale', async () => {
    const cases = [
      { battle: 2, from: 0, to: -1, scale: 1, args: [] },
      { battle: 2, from: 40, to: 160, scale: 2, args: ['--from', '40', '--to', '160', '--scale', '2'] },
      { battle: 1, from: 900, to: -1, scale: 4, args: ['--from', '900', '--scale', '4'] },
      { battle: 3, from: 0, to: 75, scale: 3, args: ['--to', '75', '--scale', '3'] },
      { battle: 3, from: 60, to: 60, scale: 1, args: ['--from', '60', '--to', '60'] },
      { battle: 4, from: 10, to: 50, scale: 2, sets: { 'right.shield': 80, seed: 5 },
        args: ['--set', 'right.shield=80', '--set', 'seed=5', '--from', '10', '--to', '50', '--scale', '2'] },
    ];
    for (const c of cases) {
      const bytes = await pageGif(c.battle, c.from, c.to, c.scale, page, c.sets);
      assert.equal(bytes.subarray(0, 6).toString(), 'GIF89a');
      assert.ok(bytes.equals(korgif(dir, c.battle, c.args)), JSON.stringify(c));
    }
  });

  await t.test('a range the show does not hold is refused with the reason', async () => {
    const refused = (...a) => page.evaluate((...a) => window.korweb.gif(...a).then(() => '', (e) => e.message), ...a);
    assert.match(await refused(2, 30, 10, 1), /tick 30 comes after tick 10/);
    assert.match(await refused(2, 0, 10, 5), /the scale is 1 to 4/);
    assert.match(await refused(2, 0, 1999, 1), /ends at tick \d+, before tick 1999/);
    assert.match(await refused(2, 0, 10, 1, { 'left.crew': 99999 }), /left\.crew holds a number from -32768 to 32767/);
  });

  await t.test('marks by key and button, a scale, save GIF: the download is korgif\'s', async () => {
    const downloads = tempDir(t, 'downloads');
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    await page.evaluate(() => window.korweb.play(4));
    await page.evaluate(() => { window.korweb.pause(); window.korweb.seekTick(300); });
    // The seek bar's marks: B by its key first, then A by its button, earlier.
    await page.focus('#seek');
    await page.keyboard.press('b');
    await page.evaluate(() => window.korweb.seekTick(120));
    await page.locator('::-p-aria([name="mark A"][role="button"])').click();
    assert.deepEqual(await page.evaluate(() => window.korweb.marks()), { a: 120, b: 300 });
    assert.equal(await page.$eval('#gif-range', (o) => o.textContent), '120–300');
    assert.equal(await page.$$eval('#gif-marks .gif-mark', (m) => m.length), 2);
    await page.select('#gif-scale', '3');

    // Long tasks (over 50 ms) on the page's main thread while the GIF is made.
    await page.evaluate(() => {
      window.longTasks = [];
      new PerformanceObserver((l) => window.longTasks.push(...l.getEntries().map((e) => e.duration)))
        .observe({ type: 'longtask' });
    });
    await page.locator('::-p-aria([name="save GIF"][role="button"])').click();
    let sawProgress = false;
    const file = path.join(downloads, 'battle-4-ticks-120-300-x3.gif');
    for (let i = 0; i < 600 && !fs.existsSync(file); i++) {
      sawProgress ||= await page.$eval('#gif-progress', (p) => !p.hidden && p.value > 0);
      await sleep(50);
    }
    assert.ok(fs.existsSync(file), 'the GIF is downloaded');
    assert.ok(sawProgress, 'the progress bar shows the work');
    await page.waitForFunction(() => document.getElementById('gif-progress').hidden);
    assert.ok(fs.readFileSync(file).equals(korgif(dir, 4, ['--from', '120', '--to', '300', '--scale', '3'])));
    assert.deepEqual(await page.evaluate(() => window.longTasks), []);

    // Another battle starts without marks: its GIF is the whole battle.
    await page.evaluate(() => window.korweb.play(5));
    assert.deepEqual(await page.evaluate(() => window.korweb.marks()), { a: null, b: null });
    assert.equal(await page.$eval('#gif-range', (o) => o.textContent), 'whole battle');
  });

  await t.test('a start, a start of a what-if, and the what-if: save GIF and save PNG are of the course on screen, its marks its own', async () => {
    const downloads = tempDir(t, 'courses');
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    const stills = tempDir(t, 'stills');
    const noMarks = async (on) => {
      assert.deepEqual(await page.evaluate(() => window.korweb.marks()), { a: null, b: null }, on);
      assert.equal(await page.$eval('#gif-range', (o) => o.textContent), 'whole battle', on);
    };
    // Marks on the record's own show, which no course of it takes over.
    await page.evaluate(() => window.korweb.play(4));
    await page.evaluate(() => { window.korweb.pause(); window.korweb.seekTick(60); });
    await page.locator('#mark-a').click();
    const enterWhatIf = async () => {
      await page.locator('#whatif-field').fill('left.crew');
      await page.locator('#whatif-value').fill('700');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('whatif-note').textContent.startsWith('What-if: '), { timeout: 60_000 });
    };
    const courses = [
      { open: () => page.locator('#starts button[data-start="17"]').click(), title: 'start 17',
        sets: { seed: 17 }, from: 50, to: 120, scale: 1 },
      { open: async () => { await enterWhatIf(); await page.locator('#starts button[data-start="17"]').click(); },
        title: 'start 17, what-if left.crew=700', sets: { 'left.crew': 700, seed: 17 }, from: 30, to: 90, scale: 2 },
      { open: () => page.locator('::-p-aria([name="play the what-if"][role="button"])').click(), title: 'what-if left.crew=700',
        sets: { 'left.crew': 700 }, from: 140, to: 200, scale: 1 },
    ];
    for (const c of courses) {
      await c.open();
      // The title names the course after the sides (a start of a what-if
      // ends with the what-if's words too: the sides come just before).
      await page.waitForFunction((title) => document.getElementById('title').textContent.endsWith('), ' + title), {}, c.title);
      await page.evaluate(() => window.korweb.pause());
      await noMarks(c.title);
      for (const [tick, mark] of [[c.from, 'a'], [c.to, 'b']]) {
        await page.evaluate((x) => window.korweb.seekTick(x), tick);
        await page.locator('#mark-' + mark).click();
      }
      await page.select('#gif-scale', String(c.scale));
      await page.locator('::-p-aria([name="save GIF"][role="button"])').click();
      const words = Object.entries(c.sets).map(([f, v]) => f + '=' + v).join(',');
      const gif = await downloaded(path.join(downloads, `battle-4-${words}-ticks-${c.from}-${c.to}-x${c.scale}.gif`));
      const args = [...setArgs(c.sets), '--from', String(c.from), '--to', String(c.to), '--scale', String(c.scale)];
      assert.ok(gif.equals(korgif(dir, 4, args)), c.title);
      // The still on screen, after the range's last tick, named as the GIF is.
      const png = path.join(downloads, `battle-4-${words}-tick-${c.to}.png`);
      await page.locator('::-p-aria([name="save PNG"][role="button"])').click();
      const still = path.join(stills, c.title.replace(/\W+/g, '_') + '.png');
      execFileSync(path.join(bin, 'korgif'), ['--quiet', '--still', String(c.to), ...setArgs(c.sets), 'KOR.HST', '4', still], { cwd: dir });
      assert.equal(await differingPixels(page, await downloaded(png), fs.readFileSync(still)), 0, c.title);
    }
    // The record itself again: without the courses' marks, its own show's
    // GIF and still.
    await page.locator('::-p-aria([name="the record as it is"][role="button"])').click();
    await page.evaluate(() => window.korweb.play(4));
    await page.evaluate(() => { window.korweb.pause(); window.korweb.seekTick(30); });
    await noMarks('the record');
    await page.locator('#mark-a').click();
    await page.evaluate(() => window.korweb.seekTick(90));
    await page.locator('#mark-b').click();
    await page.select('#gif-scale', '2');
    await page.locator('::-p-aria([name="save GIF"][role="button"])').click();
    const own = await downloaded(path.join(downloads, 'battle-4-ticks-30-90-x2.gif'));
    assert.ok(own.equals(korgif(dir, 4, ['--from', '30', '--to', '90', '--scale', '2'])));
    await page.locator('::-p-aria([name="save PNG"][role="button"])').click();
    const still = path.join(stills, 'record.png');
    execFileSync(path.join(bin, 'korgif'), ['--quiet', '--still', '90', 'KOR.HST', '4', still], { cwd: dir });
    assert.equal(await differingPixels(page, await downloaded(path.join(downloads, 'battle-4-tick-90.png')), fs.readFileSync(still)), 0);
  });

  await t.test('the single file from disk makes the same GIF', async () => {
    const copy = path.join(tempDir(t, 'single'), 'korweb.html');
    fs.copyFileSync(singleFile, copy);
    const single = await openPage(browser, 'file://' + copy, { consoleErrors: true });
    await loadDemo(single.page);
    const bytes = await gifOf(single.page, 3, 100, 140, 2);
    assert.ok(bytes.equals(korgif(dir, 3, ['--from', '100', '--to', '140', '--scale', '2'])));
    assert.deepEqual(single.problems, []);
  });

  assert.deepEqual(problems, []);
});
