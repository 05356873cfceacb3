// The odds in the page, in headless Chromium at a desktop's and a phone's
// size, against native korsim and korgif: the table's counts and luck, the
// outcome panel and its starts played from the keyboard, the address of the
// course on show, what-if and its link, a sweep with a wanted count, and a
// link that holds the battle; on the phone, every control of what-if, sweep
// and share named, reachable and large enough for a finger.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { bin, demoFolder, differingPixels, launchChromium, openPage, root, serveSite, singleFile, tempDir } from './support.mjs';

const shots = process.env.KORWEB_SHOTS || path.join(root, 'build-web/screenshots');
const UPSET = 4;  // the demo's battle 4 ended as 16 of its 119 courses do

// Native korsim --odds --json, one parsed line per battle.
function korsimOdds(dir, args) {
  let out;
  try {
    out = execFileSync(path.join(bin, 'korsim'), ['--odds', '--json', ...args], { cwd: dir, maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'ignore'] });
  } catch (e) {
    out = e.stdout;
  }
  return out.toString().split('\n').filter(Boolean).map((l) => JSON.parse(l));
}
// A screenshot of one part of the page, with a margin round it.
async function shotOf(page, selector, name) {
  await page.$eval(selector, (e) => e.scrollIntoView());
  const box = await page.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y + window.scrollY, width: r.width, height: r.height }; });
  const m = 12;
  await page.screenshot({ path: path.join(shots, name), captureBeyondViewport: true,
    clip: { x: Math.max(0, box.x - m), y: Math.max(0, box.y - m), width: box.width + 2 * m, height: box.height + 2 * m } });
}
const setArgs = (sets) => Object.entries(sets).flatMap(([f, v]) => ['--set', f + '=' + v]);

function korgifStill(dir, t, out, tick, battle, args = []) {
  const png = path.join(out, `still-${battle}-${tick}-${args.join('_').replace(/[^\w.=-]/g, '')}.png`);
  execFileSync(path.join(bin, 'korgif'), ['--quiet', '--still', String(tick), ...args, 'KOR.HST', String(battle), png], { cwd: dir, stdio: 'ignore' });
  return fs.readFileSync(png);
}

// Every control shown in a part of the page, each scrolled into sight: its
// name as assistive technology reads it, its size, and whether a tap at its
// centre reaches it within the window's width.
async function controlsOf(page, selector) {
  const found = [];
  for (const handle of await page.$$(selector + ' :is(button, input, select, a[href])')) {
    const place = await handle.evaluate((e) => {
      if (e.getClientRects().length === 0) return null;  // not shown
      e.scrollIntoView({ block: 'center', inline: 'nearest' });
      const r = e.getBoundingClientRect();
      const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      return { id: e.id || e.outerHTML.slice(0, 60), w: r.width, h: r.height,
        inside: r.left >= 0 && r.right <= document.documentElement.clientWidth, reached: hit === e || e.contains(hit) };
    });
    if (!place) continue;
    const node = await page.accessibility.snapshot({ root: handle, interestingOnly: false });
    found.push({ ...place, name: node ? (node.name || '').trim() : '' });
  }
  return found;
}

async function assertUsableOnPhone(page, selector) {
  const controls = await controlsOf(page, selector);
  assert.ok(controls.length > 0, selector + ' shows controls');
  for (const c of controls) {
    assert.ok(c.name, `${c.id} has a name`);
    assert.ok(c.w >= 44 && c.h >= 44, `${c.name}: ${c.w}x${c.h}`);
    assert.ok(c.inside && c.reached, `${c.name} can be reached (${JSON.stringify(c)})`);
  }
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth) <= 0, selector + ' scrolls sideways');
}

const sizes = [{ width: 1400, height: 900, name: '1400x900' }, { width: 390, height: 844, name: '390x844', phone: true }];

test('the odds in the page equal korsim\'s, and every course plays', { timeout: 600_000 }, async (t) => {
  const dir = demoFolder(t);
  const stills = tempDir(t, 'stills');
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  const native = korsimOdds(dir, ['KOR.HST']);
  fs.mkdirSync(shots, { recursive: true });

  for (const size of sizes) {
    const { page, problems } = await openPage(browser, site.url + '#demo', size);
    const sideways = () => page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    await page.waitForFunction(() => window.korweb.oddsDone && window.korweb.oddsDone(), { timeout: 120_000 });

    await t.test(`${size.name}: every battle's odds and luck are korsim --odds's`, async () => {
      const rows = await page.evaluate(() => window.korweb.battles());
      assert.equal(rows.length, native.length);
      for (const [i, line] of native.entries()) {
        assert.deepEqual(rows[i].odds, line.odds, `battle ${i + 1}`);
        assert.equal(rows[i].own, line.odds[line.seed_result], `battle ${i + 1}`);
      }
      for (const line of native) assert.deepEqual(await page.evaluate((n) => window.korweb.odds(n), line.battle), line);
      const luck = await page.$eval(`#battles tr[data-battle="${UPSET}"] td.luck`, (td) => td.textContent);
      assert.equal(luck, '16/119');
      const bar = await page.$eval(`#battles tr[data-battle="${UPSET}"] td.odds [role="img"]`, (b) => b.getAttribute('aria-label'));
      assert.equal(bar, 'left destroyed 103, right destroyed 16');
      assert.ok(await sideways() <= 0, 'the table scrolls sideways');
    });

    await t.test(`${size.name}: Enter on the Luck header puts the upsets first`, async () => {
      await page.focus('th[data-key="luck"] button');
      await page.keyboard.press('Enter');
      assert.equal(await page.$eval('th[data-key="luck"]', (th) => th.getAttribute('aria-sort')), 'ascending');
      const shown = await page.$$eval('#battles tbody tr[data-battle]', (trs) => trs.map((tr) => Number(tr.dataset.battle)));
      const own = new Map(native.map((l) => [l.battle, l.odds[l.seed_result]]));
      const wanted = [...own.keys()].sort((a, b) => own.get(a) - own.get(b) || a - b);
      assert.deepEqual(shown, wanted.slice(0, shown.length));
      assert.ok(own.get(shown[0]) <= own.get(UPSET));
      if (!size.phone) await page.screenshot({ path: path.join(shots, 'odds-table.png') });
      await page.keyboard.press('Enter');
      assert.equal(await page.$eval('th[data-key="luck"]', (th) => th.getAttribute('aria-sort')), 'descending');
      const last = await page.$$eval('#battles tbody tr[data-battle]', (trs) => Number(trs[0].dataset.battle));
      assert.equal(own.get(last), Math.max(...own.values()));
      await page.locator('th[data-key="battle"] button').click();
    });

    await t.test(`${size.name}: the outcome panel; a start chosen by key plays korgif --set seed=S`, async () => {
      await page.locator(`#battles tbody tr[data-battle="${UPSET}"]`).click();
      await page.waitForFunction((n) => window.korweb.state().battle === n, {}, UPSET);
      await page.evaluate(() => window.korweb.pause());
      const line = native[UPSET - 1];
      const counts = await page.$$eval('#odds-counts tbody tr', (trs) => trs.map((tr) => [tr.cells[0].textContent.trim(), tr.cells[1].textContent]));
      assert.deepEqual(counts, [['left destroyed', '103'], ['right destroyed (this turn)', '16']]);
      const starts = await page.$$eval('#starts button', (bs) => bs.map((b) => ({ name: b.getAttribute('aria-label'), w: b.offsetWidth, h: b.offsetHeight })));
      assert.equal(starts.length, 119);
      assert.equal(starts[line.seed].name, `start ${line.seed}: right destroyed at tick 1680, this turn's own`);
      if (size.phone) for (const s of starts) assert.ok(s.w >= 44 && s.h >= 44, `${s.name}: ${s.w}x${s.h}`);
      assert.ok(await sideways() <= 0, 'the panel scrolls sideways');
      if (!size.phone) await shotOf(page, '#outcomes', 'odds-panel.png');
      // One Tab stop for the strip; the arrows move; Enter plays the start.
      await page.focus(`#starts button[data-start="${line.seed}"]`);
      for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowRight');
      const start = line.seed + 5;
      assert.equal(await page.evaluate(() => document.activeElement.dataset.start), String(start));
      assert.equal(await page.$$eval('#starts button[tabindex="0"]', (bs) => bs.length), 1);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /at tick \d+\.$|tick for tick\.$/.test(document.getElementById('course-note').textContent), { timeout: 60_000 });
      const note = await page.$eval('#course-note', (p) => p.textContent);
      const parting = Number(/at tick (\d+)/.exec(note)[1]);
      assert.deepEqual(await page.evaluate((a) => window.korweb.playStart(a[0], a[1]), [UPSET, start]), parting);
      await page.evaluate(() => window.korweb.pause());
      const ticks = line.by_start[start].ticks;
      for (const tick of [0, parting, Math.floor(ticks / 2), ticks]) {
        await page.evaluate((x) => window.korweb.seekTick(x), tick);
        const png = korgifStill(dir, t, stills, tick, UPSET, ['--set', 'seed=' + start]);
        assert.equal(await differingPixels(page, png), 0, `start ${start} after tick ${tick}`);
      }
      assert.ok(parting > 0 && parting <= ticks, `parts at ${parting}`);
    });

    if (!size.phone) {
      await t.test('the address names the course on show; its link plays that course at its tick; Back returns to the table', async () => {
        const tick = 60;
        for (const c of [{ start: 23, sets: {}, words: '' }, { start: 17, sets: { 'left.crew': '700' }, words: '&set=left.crew=700' }]) {
          await page.evaluate((a) => window.korweb.playStart(...a), [UPSET, c.start, c.sets]);
          await page.evaluate((x) => { window.korweb.pause(); window.korweb.seekTick(x); }, tick);
          const wanted = `#demo&battle=${UPSET}&tick=${tick}&start=${c.start}${c.words}`;
          await page.waitForFunction((w) => location.hash === w, {}, wanted);
          const png = korgifStill(dir, t, stills, tick, UPSET, [...setArgs(c.sets), '--set', 'seed=' + c.start]);
          const other = await openPage(browser, site.url + wanted, size);
          const onShow = () => other.page.waitForFunction((a) => document.getElementById('title').textContent.includes('start ' + a[0]) &&
            window.korweb.state().tick === a[1] && !window.korweb.state().playing, { timeout: 60_000 }, [c.start, tick]);
          await onShow();
          assert.equal(await differingPixels(other.page, png), 0, wanted);
          await other.page.waitForFunction((w) => location.hash === w, {}, wanted);
          // Back: the table; Forward: the course again, at its tick.
          await other.page.goBack();
          await other.page.waitForFunction(() => !document.getElementById('list').hidden && window.korweb.state().battle === 0);
          assert.equal(await other.page.evaluate(() => location.hash), '#demo');
          await other.page.goForward();
          await onShow();
          assert.equal(await differingPixels(other.page, png), 0, 'forward to ' + wanted);
          assert.deepEqual(other.problems, []);
          await other.page.close();
        }
        // Courses played one after another take the show's place: one step back is the table.
        await page.goBack();
        await page.waitForFunction(() => !document.getElementById('list').hidden && window.korweb.state().battle === 0);
        assert.equal(await page.evaluate(() => location.hash), '#demo');
        // A start that is none is refused with a message; the record's own show plays.
        const bad = await openPage(browser, site.url + `#demo&battle=${UPSET}&start=500&tick=0`, size);
        await bad.page.waitForFunction(() => window.korweb.messages().some((m) => /start 500/.test(m)), { timeout: 60_000 });
        assert.match((await bad.page.evaluate(() => window.korweb.messages())).join('\n'), /the starts are 0 to 118/);
        assert.equal(await bad.page.evaluate(() => window.korweb.state().battle), UPSET);
        await bad.page.close();
        await page.locator(`#battles tbody tr[data-battle="${UPSET}"]`).click();
        await page.waitForFunction((n) => window.korweb.state().battle === n, {}, UPSET);
      });
    }

    await t.test(`${size.name}: what-if: the odds again beside the record's, equal korsim --set; the edits in the link`, async () => {
      await page.locator('#whatif-field').fill('left.crew');
      await page.locator('#whatif-value').fill('2000');
      await page.keyboard.press('Enter');
      await page.locator('::-p-aria([name="no right fighters"][role="button"])').click();
      const sets = { 'left.crew': '2000', 'right.bay_count': '0' };
      const want = korsimOdds(dir, [...setArgs(sets), 'KOR.HST', String(UPSET), String(UPSET)])[0];
      await page.waitForFunction((w) => document.getElementById('whatif-note').textContent.startsWith('What-if: ' + w), {}, 
        Object.entries(want.odds).map(([r, n]) => r + ' ' + n).join(', '));
      assert.deepEqual(await page.evaluate((a) => window.korweb.odds(a[0], a[1]), [UPSET, sets]), want);
      const beside = await page.$$eval('#odds-counts tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent.trim())));
      for (const [result, , whatIf] of beside) assert.equal(Number(whatIf), want.odds[result.replace(' (this turn)', '')] || 0, result);
      // A bad value: the engine's message, as korsim gives it.
      await page.locator('#whatif-field').fill('left.crew');
      await page.locator('#whatif-value').fill('99999');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /left\.crew holds a number from -32768 to 32767/.test(document.getElementById('whatif-note').textContent));
      if (size.phone) await assertUsableOnPhone(page, '#whatif');
      await page.locator('::-p-aria([name="remove left.crew=99999"][role="button"])').click();
      await page.waitForFunction(() => document.getElementById('whatif-note').textContent.startsWith('What-if: '), { timeout: 60_000 });
      // The what-if plays; its link opens it again, its edits in place.
      await page.locator('::-p-aria([name="play the what-if"][role="button"])').click();
      await page.waitForFunction(() => /what-if/.test(document.getElementById('title').textContent));
      await page.evaluate(() => { window.korweb.pause(); window.korweb.seekTick(50); });
      await page.waitForFunction(() => /&set=/.test(location.hash) && /tick=50/.test(location.hash));
      const link = await page.evaluate(() => location.href);
      assert.match(link, /#demo&battle=4&tick=50&set=right\.bay_count=0$/);
      const other = await openPage(browser, link, size);
      await other.page.waitForFunction(() => /what-if/.test(document.getElementById('title').textContent) &&
        window.korweb.state().tick === 50, { timeout: 60_000 });
      const png = korgifStill(dir, t, stills, 50, UPSET, ['--set', 'right.bay_count=0']);
      assert.equal(await differingPixels(other.page, png), 0);
      await other.page.goBack();
      await other.page.waitForFunction(() => !document.getElementById('list').hidden && window.korweb.state().battle === 0);
      assert.deepEqual(other.problems, []);
      await other.page.close();
    });

    await t.test(`${size.name}: a sweep with a wanted count finds what a loop of korsim --set finds`, async () => {
      await page.locator('::-p-aria([name="the record as it is"][role="button"])').click();
      const [field, from, to, step] = ['right.damage', 0, 100, 5];
      const brute = [];
      for (let v = from; v <= to; v += step) brute.push(korsimOdds(dir, ['--set', field + '=' + v, 'KOR.HST', String(UPSET), String(UPSET)])[0]);
      const lines = await page.evaluate((a) => window.korweb.sweep(...a), [UPSET, field, from, to, step]);
      assert.equal(lines.length, brute.length);
      lines.forEach((l, i) => assert.deepEqual(l, { field, value: from + i * step, ...brute[i] }, `${field}=${from + i * step}`));
      const want = 60;
      const least = brute.findIndex((l) => (l.odds['right destroyed'] || 0) >= want);
      assert.ok(least >= 0, 'a value reaches the count');
      // By the form, as a player sweeps.
      await page.select('#sweep-field', field);
      for (const [id, v] of [['sweep-from', from], ['sweep-to', to], ['sweep-step', step], ['sweep-result', 'right destroyed'], ['sweep-want', want]]) {
        await page.locator('#' + id).fill(String(v));
      }
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /least|no /i.test(document.getElementById('sweep-answer').textContent), { timeout: 60_000 });
      const answer = await page.$eval('#sweep-answer', (p) => p.textContent);
      const count = brute[least].odds['right destroyed'];
      assert.equal(answer, `The least right.damage for right destroyed in at least 60 of 119 starts is ${from + least * step} (${count} of 119).`);
      if (size.phone) await assertUsableOnPhone(page, '#sweep');
      else await shotOf(page, '#sweep', 'odds-sweep.png');
      // A range korsim refuses is refused here too.
      await page.locator('#sweep-step').fill('1');
      await page.locator('#sweep-to').fill('5000');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /a sweep plays at most 1000/.test(document.getElementById('sweep-answer').textContent));
    });

    await t.test(`${size.name}: share: the link holds the battle and plays it with no files; a cut link is refused`, async () => {
      await page.locator('::-p-aria([name="share"][role="button"])').click();
      const link = await page.$eval('#share-link', (box) => box.value);
      assert.equal(link, await page.evaluate((n) => window.korweb.shareLink(n), UPSET));
      if (size.phone) await assertUsableOnPhone(page, '#whatif');
      const text = /#b=(.*)$/.exec(link)[1];
      assert.ok(text.length < 2000, `the link holds ${text.length} characters`);
      const fresh = await browser.createBrowserContext();
      const { page: shared, problems: problems2 } = await openPage(fresh, link, size);
      await shared.waitForFunction(() => window.korweb.state().battle === 1, { timeout: 60_000 });
      const odds = await shared.evaluate(() => window.korweb.odds(1));
      assert.deepEqual({ ...odds, battle: UPSET }, native[UPSET - 1]);
      await shared.evaluate(() => { window.korweb.pause(); window.korweb.seekTick(120); });
      assert.equal(await differingPixels(shared, korgifStill(dir, t, stills, 120, UPSET)), 0);
      assert.match((await shared.evaluate(() => window.korweb.messages())).join('\n'), /demo's/);
      const at = link.length - Math.floor(text.length / 2);  // a character in the middle of the battle's text
      const damaged = link.slice(0, at) + (link[at] === 'A' ? 'B' : 'A') + link.slice(at + 1);
      for (const cut of [link.slice(0, -6), damaged]) {
        await shared.goto('about:blank');
        await shared.goto(cut);
        await shared.waitForFunction(() => window.korweb && window.korweb.messages().length > 0, { timeout: 60_000 });
        assert.match((await shared.evaluate(() => window.korweb.messages())).join('\n'), /^This link cannot be played: /m);
        assert.equal(await shared.evaluate(() => window.korweb.battles().length), 0);
        assert.equal(await shared.evaluate(() => window.korweb.state().battle), 0);
      }
      assert.deepEqual(problems2, []);
      await fresh.close();
    });
    assert.deepEqual(problems, [], size.name);
    await page.close();
  }
});

// The single file from disk: its workers are made from the scripts it holds.
test('the single file computes the odds from file://', { timeout: 180_000 }, async (t) => {
  const dir = demoFolder(t);
  const browser = await launchChromium(t);
  const copy = path.join(tempDir(t, 'single'), 'korweb.html');
  fs.copyFileSync(singleFile, copy);  // alone in its folder: nothing beside it to fetch
  const { page, problems } = await openPage(browser, 'file://' + copy + '#demo', sizes[0]);
  await page.waitForFunction(() => window.korweb.oddsDone && window.korweb.oddsDone(), { timeout: 120_000 });
  const rows = await page.evaluate(() => window.korweb.battles());
  const native = korsimOdds(dir, ['KOR.HST']);
  assert.deepEqual(rows.map((r) => r.odds), native.map((l) => l.odds));
  assert.deepEqual(problems, []);
});
