// korweb's speed and size, against its targets:
//   the heavy show in wasm (node) within 2.5x of native korsim;
//   seekTick to random ticks of the heavy battle in Chromium: median within
//     16 ms, none above 50 ms;
//   the site without the demo bundle: at most 400 KB compressed (gzip -9);
//   playing at speed 1: the page's renderer (its process, and the main
//     thread's tasks as Chrome's Performance metrics count them) at most 12 %
//     of a core in headless Chromium;
//   on the flow "demo, table, a battle playing" at a desktop's size and at a
//     phone's with a CPU four times slower: layout shift at most 0.1, at most
//     200 ms of the main thread blocked while the demo loads, a row's tap
//     painted within 200 ms (the audits' "good");
//   Lighthouse's desktop and mobile presets, on the load and on that flow:
//     at least 95 in every category;
//   a 32,767-battle file listed (every row's number and sides on the page)
//     within 2 s; its outcomes played after, a slice at a time;
//   the odds of the demo's 42 battles in the page's workers within 3 s, no
//     main-thread task over 50 ms meanwhile; a 21-value sweep of the
//     heaviest demo battle within 3 s.
//
//   node bench/bench_web.mjs SITE_DIR BIN_DIR
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const [site, bin] = process.argv.slice(2).map((p) => path.resolve(p));
process.env.KORWEB_SITE = site;
process.env.KOR_BIN = bin;
const support = await import(path.join(root, 'web/tests/support.mjs'));

// A stand-in for node:test's context: only after() is used.
const cleanups = [];
const t = { after: (f) => cleanups.push(f) };
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = [];
function report(name, value, unit, target, ok) {
  results.push(ok);
  console.log(`${name}: ${value.toFixed(2)} ${unit} (target ${target}) ${ok ? 'ok' : 'MISSED'}`);
}

try {
  const dir = support.demoFolder(t);
  // The heavy battle twenty times over, so that a program's start is shared out.
  const heavy = fs.readFileSync(path.join(dir, 'heavy.dat')).subarray(2, 102);
  const repeats = 20;
  const many = Buffer.alloc(2 + 100 * repeats);
  many.writeInt16LE(repeats, 0);
  for (let i = 0; i < repeats; i++) heavy.copy(many, 2 + 100 * i);
  fs.writeFileSync(path.join(dir, 'heavy20.dat'), many);

  // 1. The heavy show, native and in wasm.
  const nativeRuns = [];
  for (let i = 0; i < 5; i++) {
    const a = performance.now();
    execFileSync(path.join(bin, 'korsim'), ['--jobs', '1', '--json', 'heavy20.dat'], { cwd: dir, stdio: 'ignore' });
    nativeRuns.push((performance.now() - a) / repeats);
  }
  const m = await support.loadEngine();
  m.openFiles(dir, ['heavy20.dat', ...support.gameFiles]);
  for (let n = 1; n <= 5; n++) m.row(n);  // until the engine's code is optimised
  const wasmRuns = [];
  for (let n = 1; n <= repeats; n++) {
    const a = performance.now();
    m.row(n);
    wasmRuns.push(performance.now() - a);
  }
  const native = median(nativeRuns), wasm = median(wasmRuns);
  console.log(`heavy show: native ${native.toFixed(2)} ms, wasm (node ${process.version}) ${wasm.toFixed(2)} ms`);
  report('heavy show, wasm over native', wasm / native, 'x', '2.5x at most', wasm / native <= 2.5);
  // Opening the demo's folder (choosing its battle file, the game files' warnings).
  const demoNames = ['KOR.HST', ...support.gameFiles];
  m.openFiles(dir, demoNames);
  const openRuns = [];
  for (let i = 0; i < 20; i++) {
    const a = performance.now();
    m.ccall('korweb_open', 'number', ['string'], [demoNames.join('\n')]);
    openRuns.push(performance.now() - a);
  }
  console.log(`korweb_open of the demo's folder (node): median ${median(openRuns).toFixed(2)} ms`);
  // A course of the demo's longest battle opened (a start cell, a what-if):
  // laid out whole in one call, as before, against the page's first slice.
  const longestRow = Array.from({ length: 42 }, (_, i) => m.row(i + 1)).reduce((a, b) => (b.ticks > a.ticks ? b : a));
  const course = (ms) => m.ccall('korweb_play_start', 'number', ['number', 'number', 'string', 'number'],
    [longestRow.battle, 17, '{}', ms]);
  const courseMs = { whole: [], slice: [] };
  for (let i = 0; i < 7; i++) {
    for (const [way, ms] of [['whole', 0], ['slice', 4]]) {
      const a = performance.now();
      course(ms);
      courseMs[way].push(performance.now() - a);
    }
  }
  console.log(`a course of battle ${longestRow.battle} opened (node): laid out whole ${median(courseMs.whole).toFixed(1)} ms, ` +
    `its first slice ${median(courseMs.slice).toFixed(1)} ms (the page's way; the rest comes a slice at a time)`);

  // 2. The site's size without the demo bundle.
  let bytes = 0;
  for (const f of fs.readdirSync(site)) {
    const p = path.join(site, f);
    if (fs.statSync(p).isFile()) bytes += zlib.gzipSync(fs.readFileSync(p), { level: 9 }).length;
  }
  report('site without the demo, gzip -9', bytes / 1024, 'KB', '400 KB at most', bytes <= 400 * 1024);

  // 3. and 4. In headless Chromium: seeks, and the cost of playing.
  const served = await support.serveSite(t);
  const browser = await support.launchChromium(t);
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1100 });
  await page.goto(served.url);
  await page.waitForFunction(() => window.korweb);
  const input = await page.$('#files');
  // The heavy show in Chromium: the list of twenty copies plays each once.
  // The first list warms the engine's code up; the best of the others counts.
  const inChromium = [];
  for (let i = 0; i < 4; i++) {
    const name = `heavy20-${i}.dat`;  // a new name, so the input takes it as a new choice
    fs.copyFileSync(path.join(dir, 'heavy20.dat'), path.join(dir, name));
    const a = performance.now();
    await input.uploadFile(...[name, ...support.gameFiles].map((f) => path.join(dir, f)));
    await page.waitForFunction((n) => document.getElementById('source').textContent.startsWith(n + ': ') &&
      window.korweb.listed() && window.korweb.battles().length === 20, { polling: 'raf' }, name);
    inChromium.push((performance.now() - a) / repeats);
  }
  const chromium = Math.min(...inChromium.slice(1));
  console.log(`heavy show in Chromium (lists of twenty copies, with loading the files): ${inChromium.map((x) => x.toFixed(2)).join(', ')} ms a show`);
  report('heavy show, wasm in Chromium over native', chromium / native, 'x', '2.5x at most', chromium / native <= 2.5);
  await input.uploadFile(...['heavy.dat', ...support.gameFiles].map((f) => path.join(dir, f)));
  await page.waitForFunction(() => window.korweb.listed() && window.korweb.battles().length === 1);
  // The page at rest: its odds workers done with the battle's 119 courses.
  await page.waitForFunction(() => window.korweb.oddsDone(), { timeout: 120_000 });
  const opened = await page.evaluate(async () => {
    const a = performance.now();
    await window.korweb.play(1);
    window.korweb.pause();
    return performance.now() - a;
  });
  console.log(`opening the heavy battle (one headless run, snapshots, a slice at a time between the page's tasks): ${opened.toFixed(1)} ms`);
  // The old way beside the new: the whole layout in one call, and the
  // same in slices (the first of them shows the battle's start).
  const sliced = await page.evaluate(() => {
    const call = window.korwebPage.call;
    let a = performance.now();
    call('korweb_play', ['number'], [1]);
    const whole = performance.now() - a;
    const times = [];
    a = performance.now();
    let r = call('korweb_play_begin', ['number', 'number'], [1, 4]);
    times.push(performance.now() - a);
    while (!r.done) {
      a = performance.now();
      r = call('korweb_play_step', ['number'], [4]);
      times.push(performance.now() - a);
    }
    return { whole, first: times[0], longest: Math.max(...times), slices: times.length };
  });
  console.log(`laying out the heavy battle: whole ${sliced.whole.toFixed(1)} ms in one call; in ${sliced.slices} slices of ` +
    `4 ms, the first ${sliced.first.toFixed(1)} ms, the longest ${sliced.longest.toFixed(1)} ms`);
  report('opening a battle, the longest slice of its layout', sliced.longest, 'ms', '16 ms at most', sliced.longest <= 16);
  const seeks = await page.evaluate(async () => {
    const times = [];
    for (let i = 0; i < 300; i++) {
      const tick = Math.floor(Math.random() * 2001);
      const a = performance.now();
      await window.korweb.seekTick(tick);
      times.push(performance.now() - a);
    }
    return times;
  });
  const seekMedian = median(seeks), seekMax = Math.max(...seeks);
  report('seekTick, heavy battle, median of 300', seekMedian, 'ms', '16 ms at most', seekMedian <= 16);
  report('seekTick, heavy battle, slowest', seekMax, 'ms', '50 ms at most', seekMax <= 50);

  // The page's own work for one frame: the engine's screen at a moment and
  // its drawing into the canvas, for successive frames of the show.
  const frameMs = await page.evaluate(async () => {
    const a = performance.now();
    for (let i = 0; i < 600; i++) await window.korweb.seekTime(20000 + i * 1000 / 60);
    return (performance.now() - a) / 600;
  });
  console.log(`one frame of the page (screen at a moment, into the canvas): ${frameMs.toFixed(2)} ms`);

  // CPU time of every Chromium process while the show plays at speed 1.
  const pid = browser.process().pid;
  const tick = 100;  // clock ticks per second (USER_HZ) on Linux
  function cpuSeconds() {
    const ids = [pid];
    for (const p of fs.readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
      try {
        const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        if (ids.includes(Number(fields[1])) && !ids.includes(Number(p))) ids.push(Number(p));
      } catch { /* gone */ }
    }
    let total = 0;
    const each = {}, threads = {};
    for (const p of ids) {
      try {
        const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const cmd = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8');
        const kind = (cmd.match(/--type=([a-z-]+)/) || [, 'browser'])[1];
        const s = (Number(fields[11]) + Number(fields[12])) / tick;
        each[kind] = (each[kind] || 0) + s;
        total += s;
        // Its threads by name (numbered pool threads counted together).
        for (const task of fs.readdirSync(`/proc/${p}/task`)) {
          const t = fs.readFileSync(`/proc/${p}/task/${task}/stat`, 'utf8');
          const name = kind + ':' + t.slice(t.indexOf('(') + 1, t.lastIndexOf(')')).replace(/\d+$/, '');
          const f = t.slice(t.lastIndexOf(')') + 2).split(' ');
          threads[name] = (threads[name] || 0) + (Number(f[11]) + Number(f[12])) / tick;
        }
      } catch { /* gone */ }
    }
    cpuSeconds.each = each;
    cpuSeconds.threads = threads;
    return total;
  }
  async function idleShare() {
    const c = cpuSeconds(), w = performance.now();
    await new Promise((r) => setTimeout(r, 4000));
    return (100 * (cpuSeconds() - c)) / ((performance.now() - w) / 1000);
  }
  console.log(`the page paused: ${(await idleShare()).toFixed(1)} % of a core`);
  // The demo's longest fight (over a minute at speed 1), from its start.
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((x) => [x.name, x.value]));
  await input.uploadFile(...['KOR.HST', ...support.gameFiles].map((f) => path.join(dir, f)));
  await page.waitForFunction(() => window.korweb.listed() && window.korweb.battles().length === 42);
  // The table's odds (the page's workers) done first: what is measured is
  // the cost of playing, not of a load's one-off work beside it.
  await page.waitForFunction(() => window.korweb.oddsDone(), { timeout: 120_000 });
  const longest = await page.evaluate(() => window.korweb.battles().reduce((a, b) => (b.ticks > a.ticks ? b : a)).battle);
  await page.evaluate((n) => window.korweb.play(n), longest);
  await new Promise((r) => setTimeout(r, 1000));
  const c0 = cpuSeconds(), w0 = performance.now(), m0 = await metrics();
  const e0 = cpuSeconds.each, t0 = cpuSeconds.threads;
  await new Promise((r) => setTimeout(r, 10000));
  const c1 = cpuSeconds(), w1 = performance.now(), m1 = await metrics();
  const seconds = (w1 - w0) / 1000;
  const byKind = Object.fromEntries(Object.entries(cpuSeconds.each).map(([k, v]) => [k, (100 * (v - (e0[k] || 0))) / seconds]));
  console.log('by process: ' + Object.entries(byKind).map(([k, v]) => `${k} ${v.toFixed(1)} %`).join(', '));
  console.log('the renderer by thread: ' + Object.entries(cpuSeconds.threads).filter(([k]) => k.startsWith('renderer:'))
    .map(([k, v]) => [k.slice('renderer:'.length).replace(/^chromium$/, 'main'), (100 * (v - (t0[k] || 0))) / seconds]).filter(([, v]) => v >= 0.1)
    .sort((x, y) => y[1] - x[1]).map(([k, v]) => `${k} ${v.toFixed(1)} %`).join(', '));
  const state = await page.evaluate(() => window.korweb.state());
  console.log(`played battle ${state.battle} to ${(state.ms / 1000).toFixed(1)} s, tick ${state.tick}, at speed ${state.speed}`);
  const mainThread = (100 * (m1.TaskDuration - m0.TaskDuration)) / (m1.Timestamp - m0.Timestamp);
  const scripts = (100 * (m1.ScriptDuration - m0.ScriptDuration)) / (m1.Timestamp - m0.Timestamp);
  console.log(`the renderer's main thread: ${mainThread.toFixed(1)} % in tasks, ${scripts.toFixed(1)} % in scripts`);
  report('playing at speed 1, the renderer process', byKind.renderer || 0, '% of a core', '12 % at most', (byKind.renderer || 0) <= 12);
  report('playing at speed 1, the renderer\'s main thread (Performance metrics)', mainThread, '% of a core', '12 % at most', mainThread <= 12);
  console.log(`playing at speed 1, all Chromium processes: ${((100 * (c1 - c0)) / seconds).toFixed(1)} % of a core`);
  await page.evaluate(() => window.korweb.pause());

  // 5. What the browser's audits measure on the flow "demo, table, a battle
  // playing", at a desktop's size and at a phone's with its CPU four times
  // slower (as Lighthouse's mobile preset has it): the layout's shifts, the
  // main thread's long tasks while the demo loads, and the time from a
  // row's tap to the next paint.
  for (const [width, height, slower, name] of [[1400, 900, 1, 'desktop'], [390, 844, 4, 'phone, CPU 4x slower']]) {
    const audited = await browser.newPage();
    await audited.setViewport({ width, height, isMobile: width < 700, hasTouch: width < 700 });
    const client = await audited.createCDPSession();
    await client.send('Emulation.setCPUThrottlingRate', { rate: slower });
    await audited.evaluateOnNewDocument(() => {
      window.audit = { shifts: 0, longTasks: [], taps: [] };
      new PerformanceObserver((l) => { for (const e of l.getEntries()) if (!e.hadRecentInput) window.audit.shifts += e.value; })
        .observe({ type: 'layout-shift', buffered: true });
      new PerformanceObserver((l) => { for (const e of l.getEntries()) window.audit.longTasks.push(e.duration); })
        .observe({ type: 'longtask', buffered: true });
      new PerformanceObserver((l) => { for (const e of l.getEntries()) if (e.interactionId) window.audit.taps.push(e.duration); })
        .observe({ type: 'event', buffered: true, durationThreshold: 16 });
    });
    await audited.goto(served.url);
    await audited.waitForFunction(() => window.korweb);
    await audited.locator('::-p-aria([name="demo"][role="button"])').click();
    await audited.waitForFunction(() => window.korweb.listed() && window.korweb.battles().length === 42, { timeout: 60_000 });
    const loading = await audited.evaluate(() => ({ ...window.audit, longTasks: [...window.audit.longTasks] }));
    const tasksBefore = loading.longTasks.length;
    await audited.locator(`#battles tbody tr[data-battle="${longest}"]`).click();
    await audited.waitForFunction((n) => window.korweb.state().battle === n && window.korweb.state().ms > 500, {}, longest);
    await new Promise((r) => setTimeout(r, 500));
    const after = await audited.evaluate(() => window.audit);
    const opening = after.longTasks.slice(tasksBefore);
    console.log(`${name}: opening battle ${longest}, the longest task ${Math.max(0, ...opening).toFixed(0)} ms, ` +
      `blocking ${opening.reduce((a, d) => a + Math.max(0, d - 50), 0).toFixed(0)} ms`);
    const blocking = loading.longTasks.reduce((a, d) => a + Math.max(0, d - 50), 0);
    console.log(`${name}: layout shift ${after.shifts.toFixed(3)}; while the demo loads, the longest task ` +
      `${Math.max(0, ...loading.longTasks).toFixed(0)} ms, blocking ${blocking.toFixed(0)} ms; ` +
      `the slowest tap to its paint ${Math.max(0, ...after.taps).toFixed(0)} ms`);
    report(`layout shift, demo to table to playing, ${name}`, after.shifts, '', '0.1 at most', after.shifts <= 0.1);
    report(`main thread blocked while the demo loads, ${name}`, blocking, 'ms', '200 ms at most', blocking <= 200);
    report(`a tap to its paint, ${name}`, Math.max(0, ...after.taps), 'ms', '200 ms at most', Math.max(0, ...after.taps) <= 200);
    await audited.close();
  }

  // 6. Lighthouse (web/tests' devDependency), its desktop and mobile presets:
  // the page's load, the flow "demo, table, a battle playing" and the page
  // as it then stands. Every category at least 95 (the snapshot's
  // performance has no scored audits).
  const require = createRequire(path.join(root, 'web/tests/package.json'));
  let lighthouse = null;
  try {
    lighthouse = await import(require.resolve('lighthouse'));
  } catch {
    console.log('lighthouse: not installed in web/tests (npm ci there): skipped');
  }
  if (lighthouse) {
    const desktop = (await import(require.resolve('lighthouse/core/config/desktop-config.js'))).default;
    for (const [preset, config] of [['desktop', desktop], ['mobile', undefined]]) {
      const audited = await browser.newPage();
      const flow = await lighthouse.startFlow(audited, { config, name: preset });
      await flow.navigate(served.url);
      await flow.startTimespan();
      await audited.locator('::-p-aria([name="demo"][role="button"])').click();
      await audited.waitForFunction(() => window.korweb.listed() && window.korweb.battles().length === 42, { timeout: 120_000 });
      await audited.locator(`#battles tbody tr[data-battle="${longest}"]`).click();
      await audited.waitForFunction(() => window.korweb.state().ms > 500, { timeout: 60_000 });
      await flow.endTimespan();
      await flow.snapshot();
      for (const step of (await flow.createFlowResult()).steps) {
        const lhr = step.lhr;
        for (const c of Object.values(lhr.categories)) {
          if (!c.auditRefs.some((r) => r.weight > 0)) continue;
          const score = Math.round(c.score * 100);
          const low = c.auditRefs.map((r) => lhr.audits[r.id]).filter((a) => a.score !== null && a.score < 0.9 &&
            c.auditRefs.find((r) => r.id === a.id).weight > 0).map((a) => `${a.id} ${a.displayValue || a.score}`);
          report(`lighthouse ${preset}, ${lhr.gatherMode}, ${c.id}${low.length ? ' (' + low.join(', ') + ')' : ''}`, score, '',
            '95 at least', score >= 95);
        }
      }
      await audited.close();
    }
  }

  // 7. The largest file there can be: 32,767 battles, the demo's over and over.
  const hst = fs.readFileSync(path.join(dir, 'KOR.HST'));
  const held = hst.readInt16LE(0);
  const big = Buffer.alloc(2 + 100 * 32767);
  big.writeInt16LE(32767, 0);
  for (let i = 0; i < 32767; i++) hst.copy(big, 2 + 100 * i, 2 + 100 * (i % held), 102 + 100 * (i % held));
  fs.writeFileSync(path.join(dir, 'big.hst'), big);
  const listStart = performance.now();
  await input.uploadFile(...['big.hst', ...support.gameFiles].map((f) => path.join(dir, f)));
  await page.waitForFunction(() => document.getElementById('battles').getAttribute('aria-rowcount') === '32768' &&
    document.querySelector('#battles tbody tr[data-battle]'), { polling: 'raf', timeout: 60_000 });
  const listMs = performance.now() - listStart;
  report('32,767 battles listed (numbers and sides, with loading the files)', listMs / 1000, 's', '2 s at most', listMs <= 2000);
  while (!(await page.evaluate(() => window.korweb.listed()))) await new Promise((r) => setTimeout(r, 1000));
  console.log(`their outcomes played, filling the list as they come: ${((performance.now() - listStart) / 1000).toFixed(1)} s`);
  await page.close();  // and its odds workers, still busy with the big file

  // 6. The odds in the page: every course of the demo's 42 battles (4,998
  // shows) in the pool of workers, beside native korsim --odds with one
  // thread and with every core; the page's longest main-thread task and the
  // frames of a show played meanwhile; a 21-value sweep of the demo's
  // heaviest battle (2,499 shows) beside korsim playing the same values.
  const cores = (await browser.newPage().then(async (p) => { const n = await p.evaluate(() => navigator.hardwareConcurrency); await p.close(); return n; }));
  const nativeOdds = (jobs, args) => {
    const a = performance.now();
    execFileSync(path.join(bin, 'korsim'), ['--odds', '--json', '--jobs', String(jobs), ...args], { cwd: dir, stdio: 'ignore' });
    return performance.now() - a;
  };
  const perBattle = Array.from({ length: held }, (_, i) => [nativeOdds(1, ['KOR.HST', String(i + 1), String(i + 1)]), i + 1]);
  const heaviest = perBattle.sort((a, b) => b[0] - a[0])[0][1];
  const oddsPage = await browser.newPage();
  await oddsPage.setViewport({ width: 1400, height: 900 });
  await oddsPage.goto(served.url);
  await oddsPage.waitForFunction(() => window.korweb);
  // Long tasks of the page's main thread from `since` on, and the frames of
  // the show on the screen meanwhile (late: more than 1.5 frames of 60 Hz).
  const watchPage = () => oddsPage.evaluate(() => {
    const w = { tasks: [], gaps: [], last: 0, on: true, since: performance.now() };
    w.observer = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.startTime >= w.since) w.tasks.push(e.duration);
    });
    w.observer.observe({ type: 'longtask' });
    const frame = (t) => { if (w.last) w.gaps.push(t - w.last); w.last = t; if (w.on) requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    window.benchWatch = w;
  });
  const watched = () => oddsPage.evaluate(async () => {
    const w = window.benchWatch;
    w.on = false;
    await new Promise((r) => setTimeout(r, 100));
    w.observer.disconnect();
    return { longest: Math.max(0, ...w.tasks), late: w.gaps.filter((g) => g > 1.5 * 1000 / 60).length, frames: w.gaps.length };
  });
  const runs = [];
  for (let i = 0; i < 3; i++) {  // the first also makes the workers and compiles their engine
    runs.push(await oddsPage.evaluate(async () => {
      const a = performance.now();
      await window.korweb.loadDemo();  // the list, and its outcomes played
      const listed = performance.now();
      const tasks = [];
      const watch = new PerformanceObserver((list) => { for (const e of list.getEntries()) if (e.startTime >= listed) tasks.push(e.duration); });
      watch.observe({ type: 'longtask' });
      while (!window.korweb.oddsDone()) await new Promise((r) => setTimeout(r, 5));
      const ms = performance.now() - a;
      await new Promise((r) => setTimeout(r, 100));
      watch.disconnect();
      return { ms, listMs: listed - a, longest: Math.max(0, ...tasks) };
    }));
  }
  const oddsMs = Math.min(...runs.slice(1).map((r) => r.ms));
  console.log(`the demo's odds in the page (${cores} workers, after the list's outcomes): ` +
    `${runs.map((r) => `${r.ms.toFixed(0)} ms (listed at ${r.listMs.toFixed(0)})`).join(', ')}, the first making the workers; ` +
    `native korsim --odds: ${nativeOdds(1, ['KOR.HST']).toFixed(0)} ms with --jobs 1, ${nativeOdds(15, ['KOR.HST']).toFixed(0)} ms with --jobs 15`);
  report('the odds of the demo\'s 42 battles in the page, with listing them', oddsMs / 1000, 's', '3 s at most', oddsMs <= 3000);
  const oddsLongest = Math.max(...runs.map((r) => r.longest));
  report('the page\'s longest main-thread task while the table\'s odds fill in', oddsLongest, 'ms', '50 ms at most', oddsLongest <= 50);
  const sweepArgs = [heaviest, 'right.damage', 0, 100, 5];
  const sweepRuns = [];
  await oddsPage.evaluate(() => window.korweb.play(26));
  for (let i = 0; i < 3; i++) {
    await oddsPage.evaluate(() => { window.korweb.seekTime(0); window.korweb.resume(); });
    await watchPage();
    const [ms, values] = await oddsPage.evaluate(async (a) => {
      const t0 = performance.now();
      const lines = await window.korweb.sweep(...a);
      return [performance.now() - t0, lines.length];
    }, sweepArgs);
    sweepRuns.push({ ms, values, ...(await watched()) });
  }
  await oddsPage.evaluate(() => window.korweb.pause());
  const nativeSweep = [];
  for (let v = 0; v <= 100; v += 5) nativeSweep.push(nativeOdds(1, ['--set', 'right.damage=' + v, 'KOR.HST', String(heaviest), String(heaviest)]));
  const sweepMs = Math.min(...sweepRuns.map((r) => r.ms));
  console.log(`a sweep of right.damage 0..100:5 (${sweepRuns[0].values} values) of battle ${heaviest}, the heaviest, with battle 26 playing at 1x: ` +
    `${sweepRuns.map((r) => r.ms.toFixed(0)).join(', ')} ms in the page; a loop of korsim --odds --set --jobs 1: ` +
    `${nativeSweep.reduce((x, y) => x + y, 0).toFixed(0)} ms`);
  report('a 21-value sweep of the heaviest demo battle in the page', sweepMs / 1000, 's', '3 s at most', sweepMs <= 3000);
  console.log(`the show meanwhile: ${sweepRuns.map((r) => `${r.late} of ${r.frames} frames late`).join(', ')}`);
  const sweepLongest = Math.max(...sweepRuns.map((r) => r.longest));
  report('the page\'s longest main-thread task during the sweep, a show playing', sweepLongest, 'ms', '50 ms at most', sweepLongest <= 50);
  await oddsPage.close();
} finally {
  for (const f of cleanups.reverse()) await f();
}
process.exitCode = results.every(Boolean) ? 0 : 1;
