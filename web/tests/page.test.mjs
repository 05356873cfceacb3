// The page end to end in headless Chromium, driven as a player drives it:
// loading (file chooser, drag and drop, the demo), refusing junk, the battle
// list, the player's stills against korgif, pause, speed, playing backwards,
// the keys, the screen's fit at a desktop's and a phone's size, the address
// and history, the single file from disk and the site offline.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { bin, demoFolder, differingPixels, gameFiles, korsimTable, launchChromium, listed, loadDemo, openPage, root, serveSite, singleFile,
  tempDir } from './support.mjs';

const requested = [];  // every URL any page asked for
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Where the screenshots of a run go: $KORWEB_SHOTS, or build-web/screenshots.
const shots = process.env.KORWEB_SHOTS || path.join(root, 'build-web/screenshots');

// The first test's pages: taller, every request they make kept, and the
// stack of every error they throw shown.
const tallWatched = { height: 1100, watch: (page) => {
  page.on('pageerror', (e) => console.log(e.stack));
  page.on('request', (r) => requested.push(r.url()));
} };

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
  const { page, problems } = await openPage(browser, site.url, tallWatched);
  fs.mkdirSync(shots, { recursive: true });

  await t.test('the demo loads, and its list is korsim\'s', async () => {
    await loadDemo(page);
    // (the odds, once the workers have played them, are the odds tests' own)
    const rows = await page.evaluate(() => window.korweb.battles().map(({ odds, own, ...r }) => r));
    assert.deepEqual(rows, korsimTable(dir, 'KOR.HST'));
    assert.equal(await page.$$eval('#battles tbody tr[data-battle]', (trs) => trs.length), 42);
    await page.screenshot({ path: path.join(shots, 'table.png'), fullPage: true });
  });

  await t.test('the table filters by player and sorts by column', async () => {
    await page.select('#player-filter', '5');
    const owners = await page.$$eval('#battles tbody tr[data-battle]', (trs) => trs.map((tr) => [tr.cells[2].textContent, tr.cells[4].textContent]));
    assert.ok(owners.length > 0 && owners.length < 42);
    for (const [l, r] of owners) assert.ok(l === '5' || r === '5');
    await page.select('#player-filter', '');
    await page.click('th[data-key="ticks"] button');
    const ticks = await page.$$eval('#battles tbody tr[data-battle]', (trs) => trs.map((tr) => Number(tr.cells[6].textContent)));
    assert.deepEqual(ticks, [...ticks].sort((a, b) => a - b));
    await page.click('th[data-key="ticks"] button');
    const down = await page.$$eval('#battles tbody tr[data-battle]', (trs) => trs.map((tr) => Number(tr.cells[6].textContent)));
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
    await page.waitForFunction(() => location.hash === '#demo&battle=26&tick=190');
    const other = await openPage(browser, site.url + '#demo&battle=4&tick=60', tallWatched);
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
    await page.waitForFunction(() => window.korweb.battles().length === 42 && window.korweb.listed());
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

// ---------------------------------------------------------------------------
// Helpers of the tests below: battle files of our own, the file chooser, the
// accessibility tree and axe-core.

// The demo's records, each 100 bytes.
function demoRecords(dir) {
  const hst = fs.readFileSync(path.join(dir, 'KOR.HST'));
  return Array.from({ length: hst.readInt16LE(0) }, (_, i) => Buffer.from(hst.subarray(2 + 100 * i, 102 + 100 * i)));
}
// A battle file of records, its count `count` (by default how many there are).
function battleFile(records, count = records.length) {
  const b = Buffer.alloc(2 + 100 * records.length);
  b.writeInt16LE(count, 0);
  records.forEach((r, i) => r.copy(b, 2 + 100 * i));
  return b;
}
const LEFT_OWNER = 38, LEFT_BEAM_TYPE = 42, LEFT_MASS = 8, RIGHT_MASS = 10;  // offsets in a record

// Chooses files as a player does: the button, then the browser's file chooser.
async function chooseFiles(page, files, { button = 'choose files', waitForLoad = true } = {}) {
  const ended = await page.evaluate(() => window.korweb.loadsEnded());
  const [chooser] = await Promise.all([
    page.waitForFileChooser(),
    page.locator(`::-p-aria([name="${button}"][role="button"])`).click(),
  ]);
  await chooser.accept(files);
  if (waitForLoad) await page.waitForFunction((n) => window.korweb.loadsEnded() > n, { timeout: 60_000 }, ended);
}
const loaded = (page, after = 0) => page.waitForFunction((n) => window.korweb.loadsEnded() > n && window.korweb.listed(),
  { timeout: 60_000 }, after);
const messages = (page) => page.evaluate(() => window.korweb.messages());

// The name of the focused element, as a screen reader says it.
async function focusedName(page) {
  const snapshot = await page.accessibility.snapshot({ interestingOnly: false });
  const stack = [snapshot];
  while (stack.length) {
    const n = stack.pop();
    if (n.focused) return `${n.role} ${n.name}`;
    stack.push(...(n.children || []));
  }
  return '';
}

// Every control in the accessibility tree has a name.
async function unnamedControls(page) {
  const snapshot = await page.accessibility.snapshot();
  const out = [];
  const stack = [snapshot];
  while (stack.length) {
    const n = stack.pop();
    if (['button', 'slider', 'combobox', 'checkbox', 'textbox', 'row', 'dialog'].includes(n.role) && !n.name?.trim()) out.push(n.role);
    stack.push(...(n.children || []));
  }
  return out;
}

const axeSource = (() => {
  try { return fs.readFileSync(path.join(root, 'web/tests/node_modules/axe-core/axe.min.js'), 'utf8'); } catch { return null; }
})();
// axe-core's violations on the page as it stands (the page's policy lets
// no script in, so the tests' pages bypass it).
async function axeViolations(page) {
  if (!axeSource) return [];
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
}

// ---------------------------------------------------------------------------
test('files that cannot be battles are refused, files that can are listed', { timeout: 240_000 }, async (t) => {
  const dir = demoFolder(t);
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url);
  const records = demoRecords(dir);
  const png = path.join(tempDir(t, 'png'), 'still.png');
  execFileSync(path.join(bin, 'korgif'), ['--quiet', '--still', '1', 'KOR.HST', '1', png], { cwd: dir, stdio: 'ignore' });
  const withOwner = records.slice(0, 3).map((r) => Buffer.from(r));
  withOwner[1].writeInt16LE(12, LEFT_OWNER);
  const odd = records.map((r) => Buffer.from(r));
  for (const r of odd) { r.writeInt16LE(77, LEFT_BEAM_TYPE); r.writeInt16LE(32767, LEFT_MASS); r.writeInt16LE(-5, RIGHT_MASS); }
  const zip = Buffer.concat([Buffer.from('PK\x03\x04', 'latin1'), Buffer.alloc(300, 7)]);
  const cases = [
    { what: 'a PNG', bytes: fs.readFileSync(png), refused: /^KOR\.HST is not a battle file: it is a PNG picture$/ },
    { what: 'a README', bytes: fs.readFileSync(path.join(root, 'README.md')), refused: /^KOR\.HST is not a battle file: it is text$/ },
    { what: 'a ZIP archive', bytes: zip, refused: /^KOR\.HST is not a battle file: it is a ZIP archive$/ },
    { what: 'a negative count', bytes: battleFile(records.slice(0, 3), -3), refused: /count of battles is negative \(-3\)/ },
    { what: 'an owner outside 1 to 11', bytes: battleFile(withOwner), refused: /battle 2 names player 12 \(the players are 1 to 11\)/ },
    { what: 'odd weapons and masses', bytes: battleFile(odd), rows: 42 },
    { what: 'a count of 42 in 250 bytes', bytes: battleFile(records, 42).subarray(0, 250), rows: 2,
      warning: /^KOR\.HST counts 42 battles but holds only 2: battles 3 to 42 read as zeros/ },
  ];
  for (const c of cases) {
    const upload = tempDir(t, 'junk');
    fs.writeFileSync(path.join(upload, 'KOR.HST'), c.bytes);
    for (const f of gameFiles) fs.copyFileSync(path.join(dir, f), path.join(upload, f));
    await chooseFiles(page, fs.readdirSync(upload).map((f) => path.join(upload, f)));
    await loaded(page);
    const said = await messages(page);
    const rows = await page.evaluate(() => window.korweb.battles());
    if (c.refused) {
      assert.equal(said.length, 1, `${c.what}: ${said}`);
      assert.match(said[0], c.refused, c.what);
      assert.equal(rows.length, 0, c.what);
      assert.equal(await page.$eval('#list', (l) => l.hidden), true, c.what);
    } else {
      assert.equal(rows.length, c.rows, c.what);
      assert.equal(await page.$eval('#list', (l) => l.hidden), false, c.what);
      assert.ok(rows.every((r) => r.result || r.error), c.what);
      if (c.warning) assert.match(said.join('\n'), c.warning, c.what);
      else assert.deepEqual(said, [], c.what);
    }
  }
  // Every message can be dismissed.
  const before = (await messages(page)).length;
  assert.ok(before > 0);
  await page.locator('::-p-aria([name="dismiss"][role="button"])').click();
  assert.equal((await messages(page)).length, before - 1);

  await t.test('only the battle file chosen: the demo\'s font, pictures and weapon tables, said so', async () => {
    await chooseFiles(page, [path.join(dir, 'KOR.HST')]);
    await loaded(page);
    const said = await messages(page);
    assert.equal(said.length, 1, String(said));
    assert.match(said[0], /^TECH\.MOF, RESOURCE\.JEX, BEAMSPEC\.DAT and TORPSPEC\.DAT are missing from the files chosen .*the demo's are used/);
    assert.deepEqual(await page.evaluate(() => window.korweb.battles().map(({ odds, own, ...r }) => r)), korsimTable(dir, 'KOR.HST'));
  });

  await t.test('an empty folder and a folder of other files say so', async () => {
    const other = tempDir(t, 'other');
    fs.writeFileSync(path.join(other, 'notes.txt'), 'nothing here');
    fs.writeFileSync(path.join(other, 'more.txt'), 'nor here');
    await chooseFiles(page, fs.readdirSync(other).map((f) => path.join(other, f)));
    await loaded(page);
    assert.match((await messages(page)).join('\n'), /No battle file among the files given.*more\.txt, notes\.txt|No battle file among the files given.*notes\.txt/);
    await page.evaluate(() => window.korweb.load([]));
    assert.match((await messages(page)).join('\n'), /No files were given: the folder chosen is empty/);
  });

  await t.test('a 32,767-battle file: listed at once, only the rows in sight drawn, the last reached by key', async () => {
    const big = tempDir(t, 'big');
    fs.writeFileSync(path.join(big, 'KOR.HST'), battleFile(Array.from({ length: 32767 }, (_, i) => records[i % records.length])));
    for (const f of gameFiles) fs.copyFileSync(path.join(dir, f), path.join(big, f));
    await chooseFiles(page, fs.readdirSync(big).map((f) => path.join(big, f)), { waitForLoad: false });
    await page.waitForFunction(() => document.getElementById('battles').getAttribute('aria-rowcount') === '32768');
    const inDocument = await page.$$eval('#battles tbody tr[data-battle]', (trs) => trs.length);
    assert.ok(inDocument > 10 && inDocument < 200, `${inDocument} rows in the document`);
    assert.equal(await page.evaluate(() => window.korweb.listed()), false);
    // The outcomes are played by a worker, off the page's thread.
    const outcomeWorkers = () => page.workers().map((w) => w.url().split('/').pop()).filter((name) => name === 'outcomes.js');
    assert.deepEqual(outcomeWorkers(), ['outcomes.js']);
    // (found and focused at once: the rows in sight are drawn anew as the outcomes come)
    await page.evaluate(() => document.querySelector('#battles tbody tr[tabindex="0"]').focus());
    await page.keyboard.press('End');
    await page.waitForFunction(() => document.activeElement.dataset.battle === '32767');
    const bottom = await page.evaluate(() => document.activeElement.getBoundingClientRect().bottom);
    assert.ok(bottom <= 900 && bottom > 0, `the last row at ${bottom}`);
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.battle), '32766');
    // A new load stops the old one's outcomes, and its worker ends with its list.
    await page.evaluate(() => window.korweb.loadDemo());
    assert.equal((await page.evaluate(() => window.korweb.battles())).length, 42);
    await loaded(page);
    assert.deepEqual(await page.evaluate(() => window.korweb.battles().map(({ odds, own, ...r }) => r)), korsimTable(dir, 'KOR.HST'));
    for (let i = 0; i < 50 && outcomeWorkers().length > 0; i++) await sleep(100);
    assert.deepEqual(outcomeWorkers(), []);
  });
  assert.deepEqual(problems, []);
});

// ---------------------------------------------------------------------------
test('every screen: the fit at a desktop\'s and a phone\'s size, full screen, screenshots', { timeout: 240_000 }, async (t) => {
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  fs.mkdirSync(shots, { recursive: true });
  const sizes = [
    { width: 1400, height: 900, name: '1400x900' },
    { width: 390, height: 844, name: '390x844', phone: true },
    { width: 1000, height: 700, name: '1000x700' },
  ];
  for (const size of sizes) {
    const { page, problems } = await openPage(browser, site.url + '#demo', size);
    await loaded(page);
    await listed(page);
    const sideways = () => page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(await sideways() <= 0, `${size.name}: the table scrolls sideways`);
    await page.screenshot({ path: path.join(shots, `table-${size.name}.png`) });
    // A row tapped opens its battle.
    await page.locator('#battles tbody tr[data-battle="4"]').click();
    await page.waitForFunction(() => window.korweb.state().battle === 4);
    await sleep(1200);
    const layout = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
      const controls = [...document.querySelectorAll('#player button, #player input')].map((e) => ({ name: e.id, ...box(e) }));
      return { canvas: box(document.getElementById('screen')), bar: box(document.querySelector('#player .controls')), controls,
               events: box(document.getElementById('events-box')),
               rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
    });
    assert.ok(await sideways() <= 0, `${size.name}: the player scrolls sideways`);
    assert.equal(layout.rendering, 'pixelated');
    const scale = layout.canvas.width / 640;
    assert.ok(Math.abs(layout.canvas.height / 480 - scale) < 0.01, `${size.name}: the screen keeps its shape`);
    assert.ok(layout.bar.top >= layout.canvas.bottom - 1, `${size.name}: the controls sit under the screen`);
    if (size.phone) {
      assert.ok(Math.abs(layout.canvas.width - size.width) <= 1 && layout.canvas.left >= 0, `the phone's screen is ${layout.canvas.width} wide at ${layout.canvas.left}`);
      for (const c of layout.controls) assert.ok(c.width >= 44 && c.height >= 44, `${c.name} is ${c.width}x${c.height}`);
      assert.ok(layout.events.top >= layout.bar.bottom - 1, `the phone's events are under the controls (${layout.events.top})`);
    } else {
      assert.ok(layout.bar.bottom <= size.height, `${size.name}: the controls end at ${layout.bar.bottom}`);
      assert.ok(scale > 1, `${size.name}: scale ${scale}`);
      assert.ok(layout.canvas.bottom > size.height - 140, `${size.name}: the screen could be larger (${layout.canvas.height})`);
    }
    if (size.name === '1400x900') {
      assert.ok(layout.events.left >= layout.canvas.right && layout.events.right <= size.width, 'the events beside the screen');
      assert.ok(layout.events.bottom <= size.height, `the events end at ${layout.events.bottom}`);
    }
    if (size.name === '1000x700') assert.notEqual(scale, Math.round(scale), 'a fractional scale');
    await page.screenshot({ path: path.join(shots, `show-${size.name}.png`) });
    // Full screen, with F and the button.
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.waitForFunction(() => document.getElementById('full-screen').getAttribute('aria-pressed') === 'true' ||
      document.fullscreenElement);
    const full = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
    assert.ok(full >= layout.canvas.width - 1, `full screen ${full} against ${layout.canvas.width}`);
    await page.keyboard.press('f');
    await page.waitForFunction(() => !document.fullscreenElement);
    assert.deepEqual(problems, [], size.name);
    await page.close();
  }
});

// ---------------------------------------------------------------------------
test('the keyboard: Tab reaches every control, row and header; the player\'s keys; help; names', { timeout: 240_000 }, async (t) => {
  const dir = demoFolder(t);
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url, { bypassCsp: true });
  const state = () => page.evaluate(() => window.korweb.state());
  const press = async (...keys) => { for (const k of keys) await page.keyboard.press(k); };
  const violations = {};
  violations.start = await axeViolations(page);

  // From the top: the pickers and the demo by Tab; Enter on "demo" loads it.
  const reached = [];
  for (let i = 0; i < 4; i++) { await press('Tab'); reached.push(await focusedName(page)); }
  assert.deepEqual(reached, ['button choose files', 'button choose a folder', 'button demo', 'button keys (?)']);
  await page.keyboard.down('Shift'); await press('Tab'); await page.keyboard.up('Shift');
  await press('Enter');
  await loaded(page);
  assert.deepEqual(await page.evaluate(() => window.korweb.battles().map(({ odds, own, ...r }) => r)), korsimTable(dir, 'KOR.HST'));
  violations.table = await axeViolations(page);
  assert.deepEqual(await unnamedControls(page), []);

  // On to the headers: Enter sorts, aria-sort says how.
  const names = [];
  for (let i = 0; i < 12; i++) {
    await press('Tab');
    names.push(await focusedName(page));
    if (names.at(-1) === 'button Luck') break;
  }
  assert.deepEqual(names.slice(-9), ['combobox my battles:', 'button Battle', 'button Left', 'button Owner', 'button Right', 'button Owner',
    'button Result', 'button Tick', 'button Luck']);
  await page.focus('th[data-key="ticks"] button');
  await press('Enter');
  assert.equal(await page.$eval('th[data-key="ticks"]', (th) => th.getAttribute('aria-sort')), 'ascending');
  assert.equal(await page.$eval('th[data-key="battle"]', (th) => th.getAttribute('aria-sort')), 'none');
  await press('Enter');
  assert.equal(await page.$eval('th[data-key="ticks"]', (th) => th.getAttribute('aria-sort')), 'descending');
  await page.locator('th[data-key="battle"] button').click();
  await page.focus('th[data-key="luck"] button');

  // The rows: one Tab reaches the list, the arrows move, Enter plays.
  await press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.battle), '1');
  await press('ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowDown', 'ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.battle), '4');
  await press('Enter');
  await page.waitForFunction(() => window.korweb.state().battle === 4);
  violations.playing = await axeViolations(page);
  assert.deepEqual(await unnamedControls(page), []);

  await t.test('the player\'s keys', async () => {
    await page.evaluate(() => window.korweb.pause());
    await page.evaluate(() => document.activeElement.blur());
    await press('k');
    assert.equal((await state()).playing, true);
    await press('K');
    assert.equal((await state()).playing, false);
    await press('Space');
    assert.equal((await state()).playing, true);
    await press('Space');
    await page.evaluate(() => window.korweb.seekTick(40));
    await press('.');
    assert.equal((await state()).tick, 41);
    await press(',', ',');
    assert.equal((await state()).tick, 39);
    await press('Home');
    assert.equal((await state()).ms, 0);
    await page.keyboard.down('Shift'); await press('ArrowRight', 'ArrowRight'); await page.keyboard.up('Shift');
    assert.ok(Math.abs((await state()).ms - 10000) < 50, `Shift+Right twice: ${(await state()).ms}`);
    await page.keyboard.down('Shift'); await press('ArrowLeft'); await page.keyboard.up('Shift');
    assert.ok(Math.abs((await state()).ms - 5000) < 50);
    const before = (await state()).ms;
    await press('l');
    const after = (await state()).ms;
    assert.ok(after > before, `L: ${before} to ${after}`);
    await press('j');
    assert.ok((await state()).ms < after);
    await press('+', '+');
    assert.equal((await state()).speed, 4);
    await press('-', '-');
    assert.equal((await state()).speed, 1);
    await press('r');
    const back = await state();
    assert.equal(back.playing && back.backwards, true);
    await sleep(300);
    assert.ok((await state()).ms < back.ms);
    await press('r');
    assert.equal((await state()).backwards, false);
    await press('End');
    assert.equal((await state()).ended, true);
    // ? opens the help, a dialog named "keys" listing every key; Escape closes it.
    await press('?');
    const dialog = await page.waitForSelector('::-p-aria([name="keys"][role="dialog"])');
    const text = await dialog.evaluate((d) => d.textContent);
    for (const key of ['Space', 'K', '←', '→', 'comma', 'full stop', 'Shift+←', 'J', 'L', 'Home', 'End', 'R', '+', '−', 'F', 'Escape', '?', 'Tab', 'Enter'])
      assert.ok(text.includes(key), `the help names ${key}`);
    violations.help = await axeViolations(page);
    await press('Escape');
    assert.equal(await page.$eval('#help', (d) => d.open), false);
    assert.equal((await state()).battle, 4, 'Escape in the help leaves the player open');
    // Escape: back to the list (a step back in the history), the row in focus.
    await press('Escape');
    await page.waitForFunction(() => window.korweb.state().battle === 0 && !document.getElementById('list').hidden);
    await page.waitForFunction(() => document.activeElement.dataset.battle === '4');
  });

  // axe-core, in every state.
  const all = Object.entries(violations).flatMap(([where, list]) => list.map((v) => `${where}: ${v}`));
  if (axeSource) assert.deepEqual(all, []);
  else t.diagnostic('axe-core is not installed: no audit');
  assert.deepEqual(problems, []);
});

// ---------------------------------------------------------------------------
test('playing backwards, at every speed, shows the moments playing on shows', { timeout: 120_000 }, async (t) => {
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url + '#demo');
  await loaded(page);
  await page.evaluate(() => window.korweb.play(26).then(() => window.korweb.pause()));
  for (const speed of [0.25, 1, 4, 16]) {
    await page.evaluate((x) => { window.korweb.setSpeed(x); window.korweb.seekTime(20000); }, speed);
    await page.evaluate(() => window.korweb.reverse());
    const a = await page.evaluate(() => [performance.now(), window.korweb.state()]);
    await sleep(500);
    await page.evaluate(() => window.korweb.pause());
    const b = await page.evaluate(() => [performance.now(), window.korweb.state()]);
    const pace = (a[1].ms - b[1].ms) / (b[0] - a[0]);
    assert.ok(a[1].backwards && a[1].playing, `speed ${speed}`);
    assert.ok(pace > speed * 0.6 && pace < speed * 1.4, `speed ${speed} runs back at ${pace}`);
    // The frame shown going back is the frame of that moment going on.
    const digest = await canvasDigest(page);
    await page.evaluate((ms) => { window.korweb.seekTime(0); window.korweb.seekTime(ms); }, b[1].ms);
    assert.equal(await canvasDigest(page), digest, `speed ${speed}: the frame at ${b[1].ms} ms`);
    await page.evaluate(() => window.korweb.reverse());  // on again for the next round
    await page.evaluate(() => window.korweb.pause());
  }
  // Back to the start, it stops there.
  await page.evaluate(() => { window.korweb.setSpeed(16); window.korweb.seekTime(1500); });
  await page.evaluate(() => window.korweb.reverse());
  await page.waitForFunction(() => !window.korweb.state().playing);
  assert.equal((await page.evaluate(() => window.korweb.state())).ms, 0);
  assert.deepEqual(problems, []);
});

// ---------------------------------------------------------------------------
test('a battle plays from its first frame while its show is laid out; a seek past what is laid out goes there', { timeout: 120_000 }, async (t) => {
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url + '#demo');
  await loaded(page);
  const longest = await page.evaluate(() => window.korweb.battles().reduce((a, b) => (b.ticks > a.ticks ? b : a)));
  // What the page holds as the battle opens, and just after (before the next
  // slice of its layout): a seek to its last tick from there.
  const seen = await page.evaluate(async (n, last) => {
    const seek = document.getElementById('seek');
    const seen = {};
    window.korwebPage.hooks.opened.push(function once(battle) {
      window.korwebPage.hooks.opened.splice(window.korwebPage.hooks.opened.indexOf(once), 1);
      seen.openedLength = Number(seek.max);
      queueMicrotask(() => {
        seen.state = window.korweb.state();
        seen.beforeSeek = Number(seek.max);
        window.korweb.pause();
        window.korweb.seekTick(last);
        seen.afterSeek = { tick: window.korweb.state().tick, length: Number(seek.max) };
      });
    });
    await window.korweb.play(n);
    seen.length = Number(seek.max);
    seen.marks = document.querySelectorAll('#marks .mark').length;
    return seen;
  }, longest.battle, longest.ticks);
  assert.ok(seen.openedLength > 0 && seen.openedLength < seen.length, `opened with ${seen.openedLength} of ${seen.length} ms laid out`);
  assert.ok(seen.beforeSeek < seen.length);
  assert.deepEqual([seen.state.battle, seen.state.playing, seen.state.ms], [longest.battle, true, 0]);
  assert.deepEqual(seen.afterSeek, { tick: longest.ticks, length: seen.length });
  assert.ok(seen.marks > 0, 'the events are marked once the show is laid out');
  // Opened again and left to play: the same length, the end where it was.
  await page.evaluate((n) => window.korweb.play(n).then(() => window.korweb.pause()), longest.battle);
  assert.equal(await page.evaluate(() => Number(document.getElementById('seek').max)), seen.length);
  await page.keyboard.press('End');
  assert.equal((await page.evaluate(() => window.korweb.state())).tick, longest.ticks);
  assert.deepEqual(problems, []);
});

// ---------------------------------------------------------------------------
test('the show\'s events: marks on the seek bar, a list that goes to each, J and L, the time under the pointer', { timeout: 120_000 }, async (t) => {
  const dir = demoFolder(t);
  const table = korsimTable(dir, 'KOR.HST');
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url + '#demo');
  await loaded(page);
  const state = () => page.evaluate(() => window.korweb.state());
  const KINDS = ['hit', 'shields_down', 'fighter_launched', 'torpedo_fired', 'torpedo_hit', 'destroyed', 'captured', 'planet_fallen',
    'tick_limit'];
  const END_WORDS = { destroyed: 'destroyed', planet_fallen: 'destroyed', captured: 'captured' };

  // Every battle of the demo: in order, one first hit a side at most, and on
  // korsim's last tick the fight's end as korsim words it ("left captured",
  // "both captured", "right destroyed" for a ship or a planet, "tick limit").
  const all = await page.evaluate(() => window.korweb.battles().map((r) => window.korweb.events(r.battle)));
  const seen = new Set();
  all.forEach((events, i) => {
    const what = `battle ${i + 1}`;
    for (const e of events) { assert.ok(KINDS.includes(e.kind), `${what}: ${e.kind}`); assert.ok(['left', 'right'].includes(e.side)); seen.add(e.kind); }
    assert.deepEqual(events.map((e) => e.tick), events.map((e) => e.tick).sort((a, b) => a - b), what);
    for (const side of ['left', 'right']) assert.ok(events.filter((e) => e.kind === 'hit' && e.side === side).length <= 1, what);
    const ends = events.filter((e) => e.kind in END_WORDS || e.kind === 'tick_limit');
    assert.ok(ends.length > 0 && ends.every((e) => e.tick === table[i].ticks), `${what} ends on tick ${table[i].ticks}`);
    assert.deepEqual(ends, events.slice(-ends.length), `${what}: the end comes last`);
    const words = ends[0].kind === 'tick_limit' ? 'tick limit'
      : (ends.length === 2 ? 'both' : ends[0].side) + ' ' + END_WORDS[ends[0].kind];
    assert.equal(words, table[i].result, what);
  });
  for (const kind of KINDS) assert.ok(seen.has(kind), `the demo shows ${kind}`);

  // The open battle's: a mark on the bar and a button in the list for each tick that has any.
  await page.locator('#battles tbody tr[data-battle="26"]').click();
  await page.waitForFunction(() => window.korweb.state().battle === 26);
  await page.evaluate(() => { window.korweb.pause(); window.korweb.seekTime(0); });
  const events = all[25];
  const ticks = [...new Set(events.map((e) => e.tick))];
  assert.equal(await page.$$eval('#marks .mark', (m) => m.length), ticks.length);
  const listed = await page.$$eval('#events button', (bs) => bs.map((b) => b.getAttribute('aria-label')));
  assert.equal(listed.length, ticks.length);
  listed.forEach((label, i) => assert.match(label, new RegExp(`^\\d+:\\d\\d\\.\\d tick ${ticks[i]}: `)));
  assert.match(listed.at(-1), /destroyed|captured|falls|tick limit/);
  // The marks stand where their ticks end along the bar.
  const place = await page.evaluate(() => {
    const marks = [...document.querySelectorAll('#marks .mark')].map((m) => m.getBoundingClientRect().left + 1);
    const bar = document.getElementById('seek').getBoundingClientRect();
    return { marks, left: bar.left, width: bar.width };
  });

  const times = listed.map((label) => { const [, m, sec] = label.match(/^(\d+):(\d\d\.\d)/); return (Number(m) * 60 + Number(sec)) * 1000; });
  const length = await page.evaluate(() => Number(document.getElementById('seek').max));
  place.marks.forEach((x, i) => {
    const want = place.left + 8 + (times[i] / length) * (place.width - 16);
    assert.ok(Math.abs(x - want) <= (100 / length) * place.width + 2, `the mark of tick ${ticks[i]} at ${x}, not ${want}`);
  });

  // J and L: from the start to each event's tick and back; the list follows.
  await page.evaluate(() => document.activeElement.blur());
  for (const tick of ticks.slice(0, 3)) {
    await page.keyboard.press('l');
    assert.equal((await state()).tick, tick);
  }
  await page.keyboard.press('j');
  assert.equal((await state()).tick, ticks[1]);
  assert.equal((await state()).playing, false);
  await page.waitForFunction((i) => document.querySelectorAll('#events button')[i].getAttribute('aria-current') === 'true', {}, 1);

  // A button of the list goes to its event, by pointer and by key; the list is
  // one stop of Tab, ↑ and ↓ move within it.
  await page.locator('#events button[data-mark="4"]').click();
  assert.equal((await state()).tick, ticks[4]);
  await page.evaluate(() => { window.korweb.seekTime(0); document.getElementById('full-screen').focus(); });
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.mark), '0');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  assert.equal((await state()).tick, ticks[1]);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.mark), '1');

  // Over the bar: the time and tick under the pointer, the events of a mark.
  const bar = await page.$eval('#seek', (e) => { const r = e.getBoundingClientRect(); return { left: r.left, width: r.width, y: r.top + 10 }; });
  for (const at of [0.25, 0.5, 0.9]) {
    await page.mouse.move(bar.left + 8 + at * (bar.width - 16), bar.y);
    const tip = await page.$eval('#seek-tip', (e) => ({ hidden: e.hidden, text: e.textContent }));
    assert.equal(tip.hidden, false);
    const [, m, s, tick] = tip.text.match(/^(\d+):(\d\d\.\d), tick (\d+)/);
    assert.ok(Math.abs((Number(m) * 60 + Number(s)) * 1000 - at * length) <= 150, `${tip.text} at ${at}`);
    await page.evaluate((ms) => window.korweb.seekTime(ms), at * length);
    assert.ok(Math.abs((await state()).tick - Number(tick)) <= 2, `${tip.text}: the show is at tick ${(await state()).tick}`);
  }
  await page.mouse.move(await page.$eval('#marks .mark:last-child', (m) => m.getBoundingClientRect().left + 1), bar.y);
  assert.match(await page.$eval('#seek-tip', (e) => e.textContent), new RegExp(`tick ${ticks.at(-1)}: .*(destroyed|captured|falls|tick limit)`));
  await page.mouse.move(5, 5);
  assert.equal(await page.$eval('#seek-tip', (e) => e.hidden), true);
  assert.deepEqual(problems, []);
});

// ---------------------------------------------------------------------------
test('the address follows the show; Back returns to the list; a link without files says what to choose', { timeout: 120_000 }, async (t) => {
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url + '#demo');
  await loaded(page);
  await page.locator('#battles tbody tr[data-battle="9"]').click();
  await page.waitForFunction(() => window.korweb.state().battle === 9);
  await sleep(2500);
  await page.waitForFunction(() => {
    const m = location.hash.match(/^#demo&battle=9&tick=(\d+)$/);
    return m && Number(m[1]) > 20 && Math.abs(Number(m[1]) - window.korweb.state().tick) < 80;
  });
  await page.evaluate(() => { window.korweb.pause(); window.korweb.seekTick(120); });
  await page.waitForFunction(() => location.hash === '#demo&battle=9&tick=120');
  await page.goBack();
  await page.waitForFunction(() => window.korweb.state().battle === 0 && !document.getElementById('list').hidden);
  assert.equal(await page.evaluate(() => location.hash), '#demo');
  await page.goForward();
  await page.waitForFunction(() => window.korweb.state().battle === 9 && window.korweb.state().tick === 120);

  const link = await openPage(browser, site.url + '#battle=7&tick=33');
  await link.page.waitForFunction(() => window.korweb.messages().length > 0);
  const said = (await messages(link.page)).join('\n');
  assert.match(said, /battle 7 at tick 33/);
  for (const name of ['KOR.HST', 'KOR.SVR', '1vs2.svr', 'KOR1.DAT', ...gameFiles]) assert.ok(said.includes(name), `the link's note names ${name}`);
  assert.deepEqual([...problems, ...link.problems], []);
});

// ---------------------------------------------------------------------------
test('the single file opens from disk with no server', { timeout: 120_000 }, async (t) => {
  const dir = demoFolder(t);
  const browser = await launchChromium(t);
  const copy = path.join(tempDir(t, 'single'), 'korweb.html');
  fs.copyFileSync(singleFile, copy);  // alone in its folder: nothing beside it to fetch
  const asked = [];
  let workers = 0;  // the outcomes' worker and the odds' pool, made of the file's own scripts
  const { page, problems } = await openPage(browser, 'file://' + copy, { consoleErrors: true, watch: (p) => {
    p.on('request', (r) => asked.push(r.url()));
    p.on('workercreated', () => ++workers);
  } });
  await page.locator('::-p-aria([name="demo"][role="button"])').click();
  await loaded(page);
  await listed(page);
  assert.deepEqual(await page.evaluate(() => window.korweb.battles().map(({ odds, own, ...r }) => r)), korsimTable(dir, 'KOR.HST'));
  assert.ok(workers >= 1, 'no worker was made from the file\'s own scripts');
  const png = path.join(tempDir(t, 'still'), 'b9.png');
  execFileSync(path.join(bin, 'korgif'), ['--quiet', '--still', '200', 'KOR.HST', '9', png], { cwd: dir, stdio: 'ignore' });
  await page.evaluate(() => window.korweb.play(9).then(() => { window.korweb.pause(); window.korweb.seekTick(200); }));
  assert.equal(await differingPixels(page, fs.readFileSync(png)), 0);
  await chooseFiles(page, [path.join(dir, 'KOR.HST'), ...gameFiles.map((f) => path.join(dir, f))]);
  await loaded(page);
  assert.equal((await page.evaluate(() => window.korweb.battles())).length, 42);
  assert.deepEqual(problems, []);
  for (const url of asked) assert.ok(/^(file|data|blob):/.test(url), url);
});

// ---------------------------------------------------------------------------
test('served, the site installs and works offline on a second visit', { timeout: 120_000 }, async (t) => {
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const { page, problems } = await openPage(browser, site.url);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return (await fetch(link.href)).json();
  });
  assert.equal(manifest.display, 'standalone');
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
    assert.ok(icon, `an icon of ${size}`);
    const png = await page.evaluate(async (src) => [...new Uint8Array(await (await fetch(src)).arrayBuffer()).subarray(16, 24)], icon.src);
    assert.deepEqual([Buffer.from(png).readUInt32BE(0), Buffer.from(png).readUInt32BE(4)], [size, size]);
  }
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30_000 });
  await page.evaluate(() => navigator.serviceWorker.ready);
  site.stop();
  await page.reload();
  await page.waitForFunction(() => window.korweb);
  await page.evaluate(() => window.korweb.loadDemo());
  await loaded(page);
  assert.equal((await page.evaluate(() => window.korweb.battles())).length, 42);
  await page.evaluate(() => window.korweb.play(3));
  await sleep(300);
  assert.ok((await page.evaluate(() => window.korweb.state())).ms > 0);
  assert.deepEqual(problems, []);
});
