// The engine in WebAssembly under node: it reports every battle exactly as
// native korsim does, and chooses and reads the files of a game folder as the
// viewer does.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { bin, demoFolder, gameFiles, korsimLines, loadEngine, tempDir } from './support.mjs';

function wasmLines(m, count) {
  const lines = [];
  for (let n = 1; n <= count; n++) {
    m.row(n);
    lines.push(m.korsimLine());
  }
  return lines;
}

test('korsim JSON lines from the wasm equal the native ones', async (t) => {
  const dir = demoFolder(t);
  const m = await loadEngine();
  for (const file of ['KOR.HST', 'varied1000.dat']) {
    await t.test(file, () => {
      const opened = m.openFiles(dir, [file, ...gameFiles]);
      assert.deepEqual(opened.warnings, []);
      assert.equal(opened.file, file);
      const native = korsimLines(dir, file);
      assert.equal(opened.count, native.length);
      assert.deepEqual(wasmLines(m, opened.count), native);
    });
  }
});

test('a game folder: which battle file is shown, matched without regard to case', async (t) => {
  const dir = demoFolder(t);
  const m = await loadEngine();
  const demoLines = korsimLines(dir, 'KOR.HST');
  const players = fs.readdirSync(dir).filter((f) => /^KOR\d+\.DAT$/.test(f));

  await t.test('the whole folder in lower case: the host file, every game file found', () => {
    const lower = tempDir(t, 'lower');
    for (const f of ['KOR.HST', ...players, ...gameFiles]) fs.copyFileSync(path.join(dir, f), path.join(lower, f.toLowerCase()));
    const opened = m.openFiles(lower, fs.readdirSync(lower));
    assert.deepEqual(opened, { file: 'kor.hst', count: 42, warnings: [], error: '' });
    assert.deepEqual(wasmLines(m, 42), demoLines);
  });

  await t.test('pair files are merged in pair order, as the viewer merges them', () => {
    execFileSync(path.join(bin, 'pairhost'), [dir], { stdio: 'ignore' });
    const pairs = [];
    for (let a = 1; a <= 10; a++) for (let b = a + 1; b <= 11; b++) if (fs.existsSync(path.join(dir, `${a}vs${b}.svr`))) pairs.push(`${a}vs${b}.svr`);
    assert.ok(pairs.length > 1);
    // The merged battles are the pair files' battles, renumbered from 1.
    const expected = pairs.flatMap((p) => korsimLines(dir, p).map((l) => JSON.parse(l)))
      .map((o, i) => JSON.stringify({ ...o, battle: i + 1 }));
    const upper = tempDir(t, 'upper');
    for (const f of ['KOR.HST', ...pairs, ...gameFiles]) fs.copyFileSync(path.join(dir, f), path.join(upper, f.toUpperCase()));
    const opened = m.openFiles(upper, fs.readdirSync(upper));
    assert.equal(opened.file, 'kor.svr');
    assert.equal(opened.count, expected.length);
    assert.deepEqual(wasmLines(m, opened.count).map((l) => JSON.stringify(JSON.parse(l))), expected);
  });

  await t.test('a single battle file of any name, on its own', () => {
    fs.copyFileSync(path.join(dir, 'KOR.HST'), path.join(dir, 'turn 12.bin'));
    const opened = m.openFiles(dir, ['turn 12.bin', ...gameFiles]);
    assert.equal(opened.file, 'turn 12.bin');
    assert.deepEqual(wasmLines(m, opened.count), demoLines);
  });
});

test('missing game files read as zeros and are named; files without battles say so', async (t) => {
  const dir = demoFolder(t);
  const m = await loadEngine();

  await t.test('a missing weapon table and font', () => {
    const bare = tempDir(t, 'bare');
    for (const f of ['KOR.HST', 'RESOURCE.JEX', 'TORPSPEC.DAT']) fs.copyFileSync(path.join(dir, f), path.join(bare, f));
    const opened = m.openFiles(bare, fs.readdirSync(bare));
    assert.equal(opened.warnings.length, 2);
    assert.match(opened.warnings[0], /^TECH\.MOF is missing/);
    assert.match(opened.warnings[1], /^BEAMSPEC\.DAT is missing/);
    // korsim in a folder without them plays the same shows.
    assert.deepEqual(wasmLines(m, opened.count), korsimLines(bare, 'KOR.HST'));
  });

  const cases = [
    { name: 'an empty battle file', files: { 'KOR.HST': Buffer.alloc(0) }, error: 'KOR.HST holds no battles' },
    { name: 'a count of zero', files: { 'kor.svr': Buffer.from([0, 0, 7, 7]) }, error: 'kor.svr holds no battles' },
    { name: 'a negative count', files: { 'x.dat': Buffer.from([0xff, 0xff]) }, error: 'x.dat holds no battles' },
    { name: 'only game files', files: { 'TECH.MOF': Buffer.alloc(10) }, error: 'No battle file among the files given (a show, pair, host or player file)' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const d = tempDir(t, 'bad');
      for (const [n, bytes] of Object.entries(c.files)) fs.writeFileSync(path.join(d, n), bytes);
      const opened = m.openFiles(d, Object.keys(c.files));
      assert.equal(opened.error, c.error);
      assert.equal(opened.count, 0);
    });
  }
});

test('a battle the viewer stops on: its row and its show carry the message', async (t) => {
  const dir = demoFolder(t);
  const hst = fs.readFileSync(path.join(dir, 'KOR.HST'));
  hst.writeInt16LE(0, 2 + 100 * 4 + 40);  // battle 5: left picture 0
  fs.writeFileSync(path.join(dir, 'bad.hst'), hst);
  const m = await loadEngine();
  const opened = m.openFiles(dir, ['bad.hst', ...gameFiles]);
  const row = m.row(5);
  assert.equal(row.error, 'Bad record number');
  assert.equal(row.result, undefined);
  assert.equal(m.korsimLine(), korsimLines(dir, 'bad.hst')[4]);
  assert.ok(!m.row(6).error);
  const show = m.playBattle(5);
  assert.equal(show.error, 'Bad record number');
  assert.equal(opened.count, 42);
});

test('a show laid out in time: ticks and length, and every moment drawn', async (t) => {
  const dir = demoFolder(t);
  const m = await loadEngine();
  m.openFiles(dir, ['KOR.HST', ...gameFiles]);
  const row = m.row(3);
  const show = m.playBattle(3);
  assert.equal(show.error, '');
  assert.equal(show.ticks, row.ticks);
  assert.ok(show.ms > 1000);
  // Time runs forward with the ticks; the end is the outcome, waiting.
  let last = -1;
  for (let ms = 0; ms <= show.ms; ms += show.ms / 37) {
    const tick = m._korweb_screen_at(ms);
    assert.ok(tick >= last, `tick ${tick} after ${last} at ${ms} ms`);
    last = tick;
  }
  assert.equal(m._korweb_screen_at(show.ms + 5000), show.ticks);
  assert.equal(m._korweb_moment_ended(), 1);
  assert.equal(m._korweb_moment_ms(), show.ms);
  // After tick t the clock stands where tick t ends: seeking there by time
  // shows tick t or the one after it.
  for (const tick of [0, 1, 24, 25, 26, show.ticks]) {
    assert.equal(m._korweb_screen_after_tick(tick), tick);
    const ms = m._korweb_moment_ms();
    const at = m._korweb_screen_at(ms);
    assert.ok(at === tick || at === tick + 1 || (tick === 0 && at === 0), `after tick ${tick}: ${at}`);
  }
});
