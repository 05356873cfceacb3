// The engine in WebAssembly under node: it reports every battle exactly as
// native korsim does, and chooses and reads the files of a game folder as the
// viewer does.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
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

// The odds, what-ifs, sweeps, starts and share links of the engine's page
// functions, against native korsim and korgif.

function korsim(dir, args) {
  let out;
  try {
    out = execFileSync(path.join(bin, 'korsim'), args, { cwd: dir, maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    return { status: e.status, lines: e.stdout.toString().split('\n').filter(Boolean), err: e.stderr.toString() };
  }
  return { status: 0, lines: out.toString().split('\n').filter(Boolean), err: '' };
}

// The --set arguments of a what-if (an object of field -> value).
const setArgs = (sets) => Object.entries(sets).flatMap(([f, v]) => ['--set', `${f}=${v}`]);

function pageCalls(m) {
  const text = (name, types, args) => m.UTF8ToString(m.ccall(name, 'number', types, args));
  return {
    odds: (n, sets) => text('korweb_odds', ['number', 'string'], [n, JSON.stringify(sets)]),
    sweepLine: (n, sets, field, value) => text('korweb_sweep_line', ['number', 'string', 'string', 'string'],
      [n, JSON.stringify(sets), field, String(value)]),
    // ms: how long to lay it out before replying (0: all of it); the rest comes a step at a time.
    playStart: (n, start, sets, ms = 0) => JSON.parse(text('korweb_play_start', ['number', 'number', 'string', 'number'],
      [n, start, JSON.stringify(sets), ms])),
    playStep: (ms) => JSON.parse(text('korweb_play_step', ['number'], [ms])),
    partingTick: (n, start, sets) => JSON.parse(text('korweb_parting_tick', ['number', 'number', 'string'], [n, start, JSON.stringify(sets)])).tick,
    shareLink: (n, sets) => JSON.parse(text('korweb_share_link', ['number', 'string'], [n, JSON.stringify(sets)])),
    openShare: (link) => JSON.parse(text('korweb_open_share', ['string'], [link])),
    sweepRange: (range) => JSON.parse(text('korweb_sweep_range', ['string'], [range])),
    fields: () => JSON.parse(text('korweb_fields', [], [])),
    sweepWant: (n, range, want, counts) => JSON.parse(text('korweb_sweep_want', ['number', 'string', 'string', 'string'],
      [n, range, want, JSON.stringify(counts)])),
  };
}

// A small random generator of its own, so that every run draws the same.
function generator(seed) {
  let s = seed >>> 0;
  return (n) => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s % n;
  };
}

// The pixels of a PNG of korgif (8-bit RGB, or a palette of up to 8 bits) as
// RGB bytes.
function pngPixels(bytes) {
  let at = 8, width, height, depth, type, palette, idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), kind = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') [width, height, depth, type] = [data.readUInt32BE(0), data.readUInt32BE(4), data[8], data[9]];
    if (kind === 'PLTE') palette = data;
    if (kind === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const channels = type === 2 ? 3 : 1, bpp = Math.max(1, (channels * depth) >> 3);
  const stride = Math.ceil((width * channels * depth) / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= bpp ? rows[y * stride + x - bpp] : 0, b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? rows[(y - 1) * stride + x - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predict = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (v + predict) & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      if (type === 2) { rows.copy(rgb, (y * width + x) * 3, y * stride + x * 3, y * stride + x * 3 + 3); continue; }
      const bit = x * depth, index = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
      palette.copy(rgb, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  return rgb;
}

// The engine's last drawn screen as RGB bytes.
function framePixels(m) {
  const rgba = m.HEAPU8.subarray(m._korweb_frame(), m._korweb_frame() + 640 * 480 * 4);
  const rgb = Buffer.alloc(640 * 480 * 3);
  for (let i = 0; i < 640 * 480; i++) { rgb[i * 3] = rgba[i * 4]; rgb[i * 3 + 1] = rgba[i * 4 + 1]; rgb[i * 3 + 2] = rgba[i * 4 + 2]; }
  return rgb;
}

test('odds, what-ifs and sweeps from the wasm equal native korsim --odds, --set and --sweep', async (t) => {
  const dir = demoFolder(t);
  const m = await loadEngine();
  const page = pageCalls(m);

  await t.test('every demo battle as recorded', () => {
    m.openFiles(dir, ['KOR.HST', ...gameFiles]);
    const native = korsim(dir, ['--odds', '--json', 'KOR.HST']).lines;
    assert.equal(native.length, 42);
    for (let n = 1; n <= 42; n++) assert.equal(page.odds(n, {}), native[n - 1], `battle ${n}`);
  });

  await t.test('random battles with random what-ifs', () => {
    m.openFiles(dir, ['varied1000.dat', ...gameFiles]);
    const draw = generator(25);
    const fields = [['left.crew', 0, 600], ['right.shield', 0, 150], ['left.beam_type', 0, 12], ['right.beam_count', -1, 12],
      ['left_mass', 1, 400], ['right.torp_type', 0, 11], ['right.ammo', 0, 200], ['left.bay_count', 0, 11], ['seed', -200, 300]];
    for (let k = 0; k < 10; k++) {
      const n = 1 + draw(1000);
      const sets = {};
      for (let f = 0; f < 1 + draw(3); f++) {
        const [name, low, high] = fields[draw(fields.length)];
        sets[name] = low + draw(high - low + 1);
      }
      if (k === 0) sets['left.name'] = 'Übermut';  // UTF-8 into code page 437
      const native = korsim(dir, ['--odds', '--json', ...setArgs(sets), 'varied1000.dat', String(n), String(n)]);
      assert.equal(page.odds(n, sets), native.lines[0], `battle ${n} ${JSON.stringify(sets)}`);
    }
  });

  await t.test('a sweep, line by line, and the least value --want finds', () => {
    m.openFiles(dir, ['KOR.HST', ...gameFiles]);
    const sets = { 'left.ammo': 30 };
    const want = 'right destroyed>=60';
    const range = 'right_shield=0..100:10';
    const native = korsim(dir, ['--json', '--sweep', range, '--want', want, ...setArgs(sets), 'KOR.HST', '4', '4']);
    assert.equal(native.lines.length, 12);
    const { field, values } = page.sweepRange(range);
    assert.equal(field, 'right_shield');
    const lines = values.map((v) => page.sweepLine(4, sets, field, v));
    assert.deepEqual(lines, native.lines.slice(0, 11));
    // The brute-force loop over the lines: the first value that brings it.
    const odds = lines.map((l) => JSON.parse(l));
    const least = odds.find((o) => (o.odds['right destroyed'] || 0) >= 60);
    assert.equal(JSON.parse(native.lines[11]).least, least ? least.value : null);
    // The end in korsim's line and words, from the counts.
    const counts = odds.map((o) => o.odds['right destroyed'] || 0);
    const { words, ...end } = page.sweepWant(4, range, want, counts);
    assert.equal(JSON.stringify(end), native.lines[11]);
    assert.equal(words, korsim(dir, ['--sweep', range, '--want', want, ...setArgs(sets), 'KOR.HST', '4', '4']).lines[11]);
    // A range or a result korsim refuses, with its message.
    for (const [bad, args] of [['left.crew=0..1000', ['--sweep', 'left.crew=0..1000']], ['x', ['--sweep', range, '--want', 'x']]]) {
      const refused = korsim(dir, [...args, 'KOR.HST', '4', '4']);
      assert.equal(refused.status, 2);
      const message = refused.err.split('\n')[0].replace(/^korsim: --(sweep|want) [^:]*: /, '');
      if (args.length === 2) assert.deepEqual(page.sweepRange(bad), { error: message });
      else assert.deepEqual(page.sweepWant(4, range, bad, counts), { error: message });
    }
    assert.match(page.sweepWant(4, range, want, counts.slice(1)).error, /one number for each of the 11 values/);
  });

  await t.test('the editor\'s fields are korsim\'s, in its order, the names marked as text', () => {
    const listed = korsim(dir, ['--set', 'nosuch=1', 'KOR.HST']).err.split('\n').slice(2).filter(Boolean)
      .map((line) => line.trim().split(/\s+/));
    assert.deepEqual(page.fields(), listed.map(([name, ...words]) => ({ name, text: words[0] === 'up' })));
  });

  await t.test('a what-if korsim refuses is refused with korsim\'s message', () => {
    m.openFiles(dir, ['KOR.HST', ...gameFiles]);
    for (const sets of [{ 'left.crow': 1 }, { 'left.crew': 40000 }, { 'left.crew': 1.5 }, { 'right.name': 'Ein €uro' },
      { 'left.name': 'x'.repeat(21) }]) {
      const [field, value] = Object.entries(sets)[0];
      const native = korsim(dir, ['--odds', ...setArgs(sets), 'KOR.HST', '1', '1']);
      assert.equal(native.status, 2);
      const message = native.err.split('\n')[0].slice(`korsim: --set ${field}=${value}: `.length);
      assert.deepEqual(JSON.parse(page.odds(1, sets)), { error: message });
      assert.deepEqual(JSON.parse(page.sweepLine(1, sets, 'left.crew', 5)), { error: message });
    }
    const native = korsim(dir, ['--sweep', 'left.name=1..2', 'KOR.HST', '1', '1']);
    assert.equal(native.status, 2);
    assert.deepEqual(JSON.parse(page.sweepLine(1, {}, 'left.name', 1)),
      { error: native.err.split('\n')[0].slice('korsim: --sweep left.name=1..2: '.length) });
    assert.deepEqual(JSON.parse(page.odds(43, {})), { error: 'there is no battle 43 (the file holds 42)' });
  });
});

test('a start\'s show is korgif\'s with that seed, and it parts from the record\'s own where the ships first differ', async (t) => {
  const dir = demoFolder(t);
  const m = await loadEngine();
  const page = pageCalls(m);
  m.openFiles(dir, ['KOR.HST', ...gameFiles]);
  const sets = { 'left.crew': 90 };
  const stills = tempDir(t, 'stills');
  for (const [start, sliced] of [[0, false], [77, true]]) {
    // Opened whole, or a little at a time as the page opens it.
    let show = page.playStart(4, start, sets, sliced ? 1 : 0);
    assert.equal(show.done, !sliced);
    while (!show.done) show = page.playStep(1);
    const native = JSON.parse(korsim(dir, ['--json', ...setArgs(sets), '--set', `seed=${start}`, 'KOR.HST', '4', '4']).lines[0]);
    assert.equal(show.error, '');
    assert.equal(show.ticks, native.ticks);
    for (const tick of [0, 40, show.ticks]) {
      const png = path.join(stills, `${start}-${tick}.png`);
      execFileSync(path.join(bin, 'korgif'), ['--quiet', '--still', String(tick), ...setArgs(sets), '--set', `seed=${start}`,
        'KOR.HST', '4', png], { cwd: dir, stdio: 'ignore' });
      assert.equal(m._korweb_screen_after_tick(tick), tick);
      assert.ok(framePixels(m).equals(pngPixels(fs.readFileSync(png))), `start ${start}, after tick ${tick}`);
    }
  }

  // Battle 4's own seed is 3: its course never parts from itself, nor from
  // seed 3 - 119, which plays it too; other starts part inside the fight.
  const own = JSON.parse(page.odds(4, sets)).seed;
  assert.equal(page.partingTick(4, own, sets), null);
  assert.equal(page.partingTick(4, own - 119, sets), null);
  const odds = JSON.parse(page.odds(4, sets));
  for (const start of [0, 50, 118]) {
    const tick = page.partingTick(4, start, sets);
    assert.ok(Number.isInteger(tick) && tick >= 1, `start ${start}: ${tick}`);
    assert.ok(tick <= Math.min(odds.by_start[start].ticks, odds.by_start[own].ticks) + 1, `start ${start}: ${tick}`);
  }
});

test('a share link holds the battle: opened with no files it plays and counts as korsim does', async (t) => {
  const dir = demoFolder(t);
  const m = await loadEngine();
  const page = pageCalls(m);
  m.openFiles(dir, ['KOR.HST', ...gameFiles]);
  const sets = { 'left.crew': 700, 'right.beam_type': 9 };
  const { link } = page.shareLink(4, sets);
  assert.match(link, /^[A-Za-z0-9_-]+$/);
  assert.ok(link.length < 1400, `${link.length} characters`);
  const native = korsim(dir, ['--odds', '--json', ...setArgs(sets), 'KOR.HST', '4', '4']).lines[0];

  await t.test('with the bundled demo\'s pictures and font, borrowed', () => {
    m.FS.mkdirTree('/demo');
    for (const f of ['TECH.MOF', 'RESOURCE.JEX']) m.FS.writeFile('/demo/' + f, fs.readFileSync(path.join(dir, f)));
    const opened = page.openShare(link);
    assert.deepEqual(opened, { file: 'shared.hst', count: 1, warnings: [], error: '', borrowed: ['TECH.MOF', 'RESOURCE.JEX'] });
    const odds = page.odds(1, {});
    // korsim on the link's record and tables beside those pictures and font.
    const folder = tempDir(t, 'shared');
    for (const f of m.FS.readdir('/game')) if (f !== '.' && f !== '..') fs.writeFileSync(path.join(folder, f), m.FS.readFile('/game/' + f));
    assert.equal(odds, korsim(folder, ['--odds', '--json', 'shared.hst']).lines[0]);
    // And the battle's odds in its own folder, numbered 1.
    assert.deepEqual(JSON.parse(odds), { ...JSON.parse(native), battle: 1 });
    assert.equal(m.row(1).ticks, JSON.parse(korsim(dir, ['--json', ...setArgs(sets), 'KOR.HST', '4', '4']).lines[0]).ticks);
    for (const f of ['TECH.MOF', 'RESOURCE.JEX']) m.FS.unlink('/demo/' + f);
  });

  await t.test('without them: the files it lacks are named', () => {
    const opened = page.openShare(link);
    assert.deepEqual(opened.borrowed, []);
    assert.equal(opened.count, 1);
    assert.deepEqual(opened.warnings.map((w) => w.split(' ')[0]), ['TECH.MOF', 'RESOURCE.JEX']);
  });

  await t.test('a damaged or cut link is refused, and nothing is left open', () => {
    const damaged = [link.slice(0, -1), link.slice(0, link.length >> 1), link.slice(1), '', 'not a link!',
      link.slice(0, 10) + (link[10] === 'A' ? 'B' : 'A') + link.slice(11), link + 'AAAA'];
    for (const text of damaged) {
      const opened = page.openShare(text);
      assert.ok(opened.error.length > 0, text);
      assert.equal(opened.count, 0);
      assert.ok(JSON.parse(page.odds(1, {})).error, text);
      assert.equal(page.playStart(1, 0, {}).ticks, 0);
    }
  });
});
