// korweb's odds: every battle has exactly 119 courses, one for each start of
// the combat sequence, and the page plays them all, as korsim --odds does.
//
// [SECTION] The pool        Web Workers, one per core, each with an engine and the game files
// [SECTION] The table       each battle's counts as a small stacked bar, and its luck
// [SECTION] The panel       the open battle's counts, end ticks and its 119 starts, each playable
// [SECTION] What-if         the record's fields changed, a side's weapons taken away
// [SECTION] Sweeps          one field over a range of values, and the least that reaches a count
// [SECTION] Sharing         a link that holds the battle itself
// [SECTION] Start           window.korweb's odds functions, the controls
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const page = window.korwebPage;
  const STARTS = 119;
  const SVG = 'http://www.w3.org/2000/svg';
  // The switches that take a side's weapons away, as fields set to 0.
  const SWITCHES = [['beam_count', 'beams'], ['tube_count', 'torpedoes'], ['bay_count', 'fighters']];

  // A result's colour (a class of the style): who came out of it, the same in
  // every battle.
  function resultClass(result) {
    if (result === 'error') return 'r-error';
    if (/^right (destroyed|captured)$/.test(result)) return result.endsWith('destroyed') ? 'r-left-d' : 'r-left-c';
    if (/^left (destroyed|captured)$/.test(result)) return result.endsWith('destroyed') ? 'r-right-d' : 'r-right-c';
    if (result === 'tick limit' || result === 'stopped') return 'r-none';
    return 'r-both';
  }

  const setsText = (sets) => JSON.stringify(sets || {});
  // What a file saved from a course (a GIF, a still) adds to its name after
  // the battle's number: the fields the course is played with, as korgif
  // --set takes them (the seed among them), so that a player tells the
  // record's own show ('') and its courses apart.
  function fileWords(played) {
    const words = Object.entries(JSON.parse(played)).map(([f, v]) => f + '=' + v).join(',');
    return words ? '-' + words.replace(/[^\w.,=+-]/g, '_') : '';
  }
  const countsOf = (line) => Object.entries(line.odds);  // korsim's order: the most frequent first
  const countWords = (line) => countsOf(line).map(([r, n]) => r + ' ' + n).join(', ');

  // The start of the sequence the record's own seed plays from (null: seed
  // -1, which starts before every dealt seed), as korsim --odds counts them.
  function ownStart(seed) {
    if (seed === -1) return null;
    if (seed >= STARTS) return 0;
    return ((seed % STARTS) + STARTS) % STARTS;
  }

  function el(tag, props = {}, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(props)) {
      if (k === 'class') e.className = v;
      else if (k in e && !k.startsWith('aria')) e[k] = v;
      else e.setAttribute(k, v);
    }
    e.append(...children);
    return e;
  }
  function svg(tag, attrs = {}) {
    const e = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
    return e;
  }

  // ---------------------------------------------------------------------
  // [SECTION] The pool
  // ---------------------------------------------------------------------
  // Jobs wait in a queue (the page's own questions ahead of the table's)
  // and go one at a time to each worker that is free. A new load starts a
  // new generation: the jobs of the old one are dropped, and their answers
  // still on the way are thrown away.
  const pool = { workers: [], queue: [], generation: 0, files: null, module: null, nextId: 1 };

  function workerSource() {
    const engineText = $('korweb-engine');
    const workerText = $('korweb-odds-worker');
    if (!engineText || !workerText) return null;
    return URL.createObjectURL(new Blob([engineText.textContent, '\n', workerText.textContent], { type: 'text/javascript' }));
  }

  async function compiledEngine() {
    if (!pool.module) {
      const bytes = page.wasmBytes();
      pool.module = bytes ? WebAssembly.compile(bytes) : WebAssembly.compileStreaming(fetch('korweb.wasm'));
    }
    return pool.module;
  }

  // The single file makes its workers from the scripts it holds; served,
  // from the site's file.
  let workerUrl = null;
  function makeWorker() {
    workerUrl = workerUrl || workerSource() || 'odds-worker.js';
    const worker = new Worker(workerUrl);
    const w = { worker, job: null };
    worker.onmessage = (e) => finished(w, e.data);
    worker.onerror = (e) => {
      e.preventDefault();
      finished(w, { id: w.job ? w.job.id : 0, failed: e.message || 'the worker stopped' });
    };
    return w;
  }

  function makeWorkers() {
    if (pool.workers.length > 0) return;
    const count = Math.max(1, navigator.hardwareConcurrency || 2);
    for (let i = 0; i < count; i++) pool.workers.push(makeWorker());
  }

  // Other files: the jobs waiting are dropped, and the workers busy with
  // one are stopped and made again.
  function cancelAll() {
    ++pool.generation;
    for (const job of pool.queue) job.reject(new Error('other files were loaded'));
    pool.queue = [];
    pool.workers = pool.workers.map((w) => {
      if (!w.job) return w;
      w.worker.terminate();
      w.job.reject(new Error('other files were loaded'));
      return makeWorker();
    });
  }

  // The game files of the engine's folder, to every worker.
  async function sendFiles() {
    const gen = pool.generation;
    const FS = page.engine().FS;
    const files = FS.readdir(page.gameDir).filter((n) => n !== '.' && n !== '..')
      .map((n) => [n, FS.readFile(page.gameDir + '/' + n)]);
    const module = await compiledEngine();
    if (gen !== pool.generation) return;
    makeWorkers();
    for (const w of pool.workers) w.worker.postMessage({ kind: 'files', module, files });
    pool.files = gen;
    dispatch();
  }

  // A promise of the engine's parsed reply to a job.
  function submit(job, urgent = false) {
    return new Promise((resolve, reject) => {
      const queued = { ...job, id: pool.nextId++, gen: pool.generation, resolve, reject };
      if (urgent) pool.queue.unshift(queued);
      else pool.queue.push(queued);
      dispatch();
    });
  }

  function dispatch() {
    if (pool.files !== pool.generation) return;
    for (const w of pool.workers) {
      if (w.job || pool.queue.length === 0) continue;
      w.job = pool.queue.shift();
      const { resolve, reject, gen, ...message } = w.job;
      w.worker.postMessage(message);
    }
  }

  function finished(w, answer) {
    const job = w.job;
    if (!job || answer.id !== job.id) {
      if (answer.failed && !job) page.message('error', 'An odds worker stopped: ' + answer.failed);
      return;
    }
    w.job = null;
    if (job.gen === pool.generation) {
      if (answer.failed) job.reject(new Error(answer.failed));
      else {
        const reply = JSON.parse(answer.text);
        if (reply.error) job.reject(new Error(reply.error));
        else job.resolve(reply);
      }
    }
    dispatch();
  }

  // ---------------------------------------------------------------------
  // [SECTION] The table
  // ---------------------------------------------------------------------
  const oddsOf = new Map();  // battle -> korsim's --odds line for the record itself
  let oddsWanted = 0;        // how many battles the table waits for
  let sortedAt = 0;

  function ownCount(line) {
    return line.odds[line.seed_result] || 0;
  }

  // Once the list's outcomes are in (they are played on the page's own
  // thread, which the workers would slow): every battle's odds.
  // A file of more battles than a turn has computes those of the rows that
  // come into sight, and of the battle opened.
  const ODDS_OF_EVERY_ROW = 1000;
  const requested = new Set();
  function startTable() {
    // The longest shows first (by the record's own ticks), so that no long
    // battle is left to one worker at the end.
    const battles = [...page.rows()].sort((a, b) => (b.ticks || 0) - (a.ticks || 0) || a.battle - b.battle).map((r) => r.battle);
    oddsWanted = battles.length;
    const bar = $('odds-progress');
    bar.max = Math.max(1, oddsWanted);
    bar.value = oddsOf.size;
    bar.hidden = oddsWanted === 0 || battles.length > ODDS_OF_EVERY_ROW;
    if (battles.length > ODDS_OF_EVERY_ROW) {
      page.drawRows();
      return;
    }
    for (const n of battles) tableOdds(n);
  }

  function tableOdds(n) {
    if (requested.has(n)) return;
    requested.add(n);
    submit({ kind: 'odds', battle: n, sets: '{}' }).then((line) => {
      oddsOf.set(n, line);
      const bar = $('odds-progress');
      bar.value = oddsOf.size;
      if (oddsOf.size === oddsWanted) bar.hidden = true;
      redrawTable(n);
      if (panel.battle === n) drawPanel();
    }, () => requested.delete(n));
  }

  // A battle's odds into its row where the row is in sight (the rows are
  // not drawn again: that would cost a frame for every battle). Sorted by
  // luck, the list is sorted again now and then, and when the last odds come.
  let reorderTimer = 0;
  function redrawTable(n) {
    const tr = $('battles').tBodies[0].querySelector(`tr[data-battle="${n}"]`);
    const line = oddsOf.get(n);
    if (tr && line && tr.cells.length >= 9) {
      const words = fillOddsCells(tr.cells[7], tr.cells[8], line);
      tr.dataset.extra = words;
      const label = tr.getAttribute('aria-label') || '';
      tr.setAttribute('aria-label', label.replace(/, this result in .*$/, '') + ', ' + words);
    }
    const sorted = $('battles').querySelector('th[data-key="luck"]').getAttribute('aria-sort') !== 'none';
    if (!sorted || reorderTimer) return;
    const wait = oddsOf.size === oddsWanted ? 0 : Math.max(0, 1000 - (performance.now() - sortedAt));
    reorderTimer = setTimeout(() => {
      reorderTimer = 0;
      sortedAt = performance.now();
      page.orderRows();
    }, wait);
  }

  // A small stacked bar of the counts, the counts in words beside it for
  // hover and for screen readers.
  function stackedBar(line, cls = 'stack') {
    const bar = el('span', { class: cls, role: 'img', 'aria-label': countWords(line), title: countWords(line) });
    for (const [result, count] of countsOf(line)) {
      const part = el('span', { class: resultClass(result) });
      part.style.width = (100 * count / STARTS) + '%';
      bar.append(part);
    }
    return bar;
  }

  // The odds and luck cells of a row; returns their words for the row's spoken label.
  function fillOddsCells(odds, luck, line) {
    odds.replaceChildren(stackedBar(line));
    luck.textContent = ownCount(line) + '/' + STARTS;
    luck.title = line.seed_result + ' came in ' + ownCount(line) + ' of the ' + STARTS + ' courses';
    return 'this result in ' + ownCount(line) + ' of ' + STARTS + ' courses (' + countWords(line) + ')';
  }

  page.hooks.cells.push((tr, r) => {
    const line = oddsOf.get(r.battle);
    const odds = tr.insertCell();
    const luck = tr.insertCell();
    odds.className = 'odds';
    luck.className = 'num luck';
    if (line) return fillOddsCells(odds, luck, line);
    if (tableLive && oddsWanted > ODDS_OF_EVERY_ROW) tableOdds(r.battle);
    return '';
  });
  page.hooks.sortValues.luck = (r) => (oddsOf.has(r.battle) ? ownCount(oddsOf.get(r.battle)) : Infinity);
  page.hooks.rowExtras.push((r) => {
    const line = oddsOf.get(r.battle);
    return line ? { odds: structuredClone(line.odds), own: ownCount(line) } : {};
  });

  // ---------------------------------------------------------------------
  // [SECTION] The panel
  // ---------------------------------------------------------------------
  // The open battle: the record's counts and the what-if's beside them, the
  // end ticks, and the 119 starts of the course on show (the what-if's once
  // there is one), the record's own start marked.
  // `link`: the address's words for the course on show ('' for the record's own).
  const panel = { battle: 0, start: null, whatIf: null, whatIfSets: '{}', playingSets: null, link: '', focus: 0 };

  function recordLine() { return oddsOf.get(panel.battle); }
  // The odds the strip and histogram show: the what-if's where there is one.
  function shownLine() { return hasEdits() && panel.whatIf ? panel.whatIf : recordLine(); }

  async function recordOdds(n) {
    if (oddsOf.has(n)) return oddsOf.get(n);
    const line = await submit({ kind: 'odds', battle: n, sets: '{}' }, true);
    if (!oddsOf.has(n)) {
      oddsOf.set(n, line);
      redrawTable(n);
    }
    return oddsOf.get(n);
  }

  function drawPanel() {
    const line = shownLine();
    const record = recordLine();
    $('odds-wait').hidden = !!record;
    drawCounts(record, hasEdits() ? panel.whatIf : null);
    drawHistogram(line);
    drawStarts(line);
  }

  function drawCounts(record, whatIf) {
    const table = $('odds-counts');
    const head = table.tHead.rows[0];
    head.cells[2].hidden = !hasEdits();
    const results = new Set([...(record ? Object.keys(record.odds) : []), ...(whatIf ? Object.keys(whatIf.odds) : [])]);
    const body = table.tBodies[0];
    body.replaceChildren();
    for (const result of results) {
      const tr = body.insertRow();
      const name = tr.insertCell();
      name.append(el('span', { class: 'swatch ' + resultClass(result), 'aria-hidden': 'true' }), ' ' + result);
      if (record && result === record.seed_result) name.append(el('span', { class: 'own' }, ' (this turn)'));
      tr.insertCell().textContent = record ? String(record.odds[result] || 0) : '';
      const w = tr.insertCell();
      w.hidden = !hasEdits();
      w.textContent = whatIf ? String(whatIf.odds[result] || 0) : hasEdits() ? '…' : '';
      for (const c of [...tr.cells].slice(1)) c.className = 'num';
    }
    table.hidden = results.size === 0;
  }

  // The end ticks of the 119 courses, counted in up to 24 bins.
  function drawHistogram(line) {
    const chart = $('tick-histogram');
    chart.replaceChildren();
    if (!line) return;
    const ticks = line.by_start.filter((s) => s.result !== 'error').map((s) => s.ticks);
    if (ticks.length === 0) return;
    const low = Math.min(...ticks), high = Math.max(...ticks);
    const bins = Math.min(24, high - low + 1);
    const width = Math.max(1, (high - low + 1) / bins);
    const counts = new Array(bins).fill(0);
    for (const t of ticks) counts[Math.min(bins - 1, Math.floor((t - low) / width))]++;
    const most = Math.max(...counts);
    const W = 480, H = 120, barW = W / bins;
    chart.setAttribute('viewBox', `0 0 ${W} ${H + 16}`);
    counts.forEach((n, i) => {
      const h = (H - 4) * n / most;
      const from = Math.round(low + i * width), to = Math.round(low + (i + 1) * width) - 1;
      const bar = svg('rect', { x: i * barW + 1, y: H - h, width: Math.max(1, barW - 2), height: h, class: 'hist-bar' });
      const tip = svg('title');
      tip.textContent = (from === to || bins === high - low + 1 ? 'tick ' + from : 'ticks ' + from + ' to ' + Math.max(from, to)) +
        ': ' + n + (n === 1 ? ' course' : ' courses');
      bar.append(tip);
      chart.append(bar);
    });
    for (const [x, t, anchor] of [[0, low, 'start'], [W, high, 'end']]) {
      const label = svg('text', { x, y: H + 13, 'text-anchor': anchor, class: 'axis' });
      label.textContent = 'tick ' + t;
      chart.append(label);
    }
    const median = line.ticks.median;
    chart.setAttribute('aria-label', 'end ticks of the ' + STARTS + ' courses: from ' + low + ' to ' + high +
      (median !== null ? ', median ' + median : ''));
  }

  // The 119 starts: one button each, in a row that the arrows move along
  // (one Tab stop for all of them).
  function drawStarts(line) {
    const strip = $('starts');
    strip.replaceChildren();
    if (!line) return;
    const own = ownStart(line.seed);
    line.by_start.forEach((s, start) => {
      const words = 'start ' + start + ': ' + s.result + (s.result === 'error' ? ' (' + s.error + ')' : ' at tick ' + s.ticks) +
        (start === own ? ', this turn\'s own' : '');
      const b = el('button', { type: 'button', class: 'start ' + resultClass(s.result), title: words, 'aria-label': words });
      b.dataset.start = start;
      b.tabIndex = start === panel.focus ? 0 : -1;
      if (start === own) b.classList.add('own');
      if (start === panel.start && panel.playingSets === panel.whatIfSets) b.setAttribute('aria-current', 'true');
      strip.append(b);
    });
  }

  function onStartKey(e) {
    const b = e.target.closest('button.start');
    if (!b) return;
    const at = Number(b.dataset.start);
    const to = { ArrowRight: at + 1, ArrowLeft: at - 1, ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: STARTS - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    e.stopPropagation();  // not the player's own keys
    focusStart(Math.max(0, Math.min(STARTS - 1, to)));
  }

  function focusStart(start) {
    panel.focus = start;
    for (const b of $('starts').children) b.tabIndex = Number(b.dataset.start) === start ? 0 : -1;
    const b = $('starts').children[start];
    if (b) b.focus();
  }

  // Plays the battle from a start (with the what-if's fields, where it has
  // any), seekable like any show; then says where it parts from the record's
  // own course.
  async function playStart(battle, start, sets = {}) {
    await openStart(battle, start, sets);
    return noteParting(battle, start, sets);
  }

  // Opens the show of a start. A course of the battle on show takes that
  // show's place in the page's history too, so that Back returns to the list.
  async function openStart(battle, start, sets) {
    const text = setsText(sets);
    const edited = text !== '{}';
    const played = setsText({ ...sets, seed: start });
    let reply = null;
    await page.play(battle, {
      replace: page.battle() === battle,
      course: {
        open: () => (reply = page.call('korweb_play_start', ['number', 'number', 'string', 'number'], [battle, start, text, page.sliceMs])),
        title: 'start ' + start + (edited ? ', what-if ' + linkWords(sets) : ''),
        start, sets: text, played, words: fileWords(played), link: courseLink(start, sets),
      },
    });
    if (reply && reply.error && reply.ticks === 0) throw new Error(reply.error);
  }

  // The panel's words for where the start's course parts from the record's own; the tick.
  async function noteParting(battle, start, sets) {
    const text = setsText(sets);
    const edited = text !== '{}';
    const note = $('course-note');
    note.textContent = 'Start ' + start + (edited ? ' of the what-if' : '') + ': finding where it parts from the record\'s own course…';
    const { tick } = await submit({ kind: 'parting', battle, start, sets: text }, true);
    if (panel.battle !== battle || panel.start !== start) return tick;
    note.textContent = 'Start ' + start + (edited ? ' of the what-if' : '') + (tick === null
      ? ': the same course as the record\'s own, tick for tick.'
      : ': parts from the record\'s own course at tick ' + tick + '.');
    return tick;
  }

  function onStartClick(e) {
    const b = e.target.closest('button.start');
    if (!b) return;
    panel.focus = Number(b.dataset.start);
    playStart(panel.battle, panel.focus, currentSets()).catch((err) => page.message('error', err.message));
  }

  page.hooks.opened.push((battle, course) => {
    const changed = battle !== panel.battle;
    panel.battle = battle;
    panel.start = course ? course.start : null;
    panel.playingSets = course ? course.sets : null;
    panel.link = course ? course.link : '';
    if (changed) {
      clearEdits();
      const line = oddsOf.get(battle);
      panel.focus = line ? ownStart(line.seed) ?? 0 : 0;
      $('course-note').textContent = '';
      $('share-out').hidden = true;
      $('share-out').replaceChildren();
      clearSweep();
    }
    if (!course) $('course-note').textContent = '';
    $('outcomes').hidden = false;
    drawPanel();
    recordOdds(battle).then(() => { if (panel.battle === battle) drawPanel(); }, () => {});
    if (linked && linked.battle === battle && !course) {
      const wanted = linked;
      linked = null;
      // After the page has opened the record's show at the address's moment.
      setTimeout(() => playLinked(wanted).catch((err) => page.message('error', err.message)));
    }
  });
  page.hooks.closed.push(() => {
    panel.start = null;
  });

  // ---------------------------------------------------------------------
  // [SECTION] What-if
  // ---------------------------------------------------------------------
  // The record's fields as korsim --set names them; the engine checks each
  // value and says what is wrong with it. A switch is the field set to 0.
  const edits = new Map();  // field -> value (text), in the order they were made
  let whatIfRun = 0;

  const hasEdits = () => edits.size > 0;
  const currentSets = () => Object.fromEntries(edits);
  const linkWords = (sets) => Object.entries(sets).map(([f, v]) => f + '=' + v).join(',');

  // The record's fields as korsim --set names them, in the record's order,
  // from the engine (each {name, text}); the engine reads each edit as
  // korsim reads --set, and its message says what a field cannot hold.
  function fillFieldLists() {
    const fields = page.call('korweb_fields', [], []);
    $('record-fields').replaceChildren(...fields.map((f) => el('option', { value: f.name })));
    $('sweep-field').replaceChildren(...fields.filter((f) => !f.text).map((f) => new Option(f.name, f.name)));
    $('sweep-field').value = 'left.crew';
  }

  function clearEdits() {
    edits.clear();
    panel.whatIf = null;
    panel.whatIfSets = '{}';
    drawEdits();
  }

  function setEdits(sets) {
    edits.clear();
    for (const [f, v] of Object.entries(sets)) edits.set(f, String(v));
    editsChanged();
  }

  function drawEdits() {
    const list = $('whatif-edits');
    list.replaceChildren(...[...edits].map(([field, value]) => {
      const remove = el('button', { type: 'button', class: 'remove', 'aria-label': 'remove ' + field + '=' + value }, '×');
      remove.addEventListener('click', () => { edits.delete(field); editsChanged(); });
      return el('li', {}, el('code', {}, field + '=' + value), ' ', remove);
    }));
    for (const b of $('whatif-switches').querySelectorAll('button')) {
      b.setAttribute('aria-pressed', String(edits.get(b.value) === '0'));
    }
    $('whatif-play').disabled = !hasEdits();
  }

  // Each change: the what-if's odds again, beside the record's; its edits in the address.
  async function editsChanged() {
    drawEdits();
    const run = ++whatIfRun;
    const sets = currentSets();
    panel.whatIfSets = setsText(sets);
    panel.whatIf = null;
    drawPanel();
    page.rewriteLink && page.rewriteLink();
    const note = $('whatif-note');
    if (!hasEdits()) {
      note.textContent = '';
      return;
    }
    note.textContent = 'Playing the ' + STARTS + ' courses of the what-if…';
    try {
      const line = await submit({ kind: 'odds', battle: panel.battle, sets: panel.whatIfSets }, true);
      if (run !== whatIfRun) return;
      panel.whatIf = line;
      note.textContent = 'What-if: ' + countWords(line) + '; this turn\'s own start: ' + line.seed_result + '.';
    } catch (e) {
      if (run !== whatIfRun) return;
      note.textContent = e.message;
    }
    drawPanel();
  }

  function addEdit(e) {
    e.preventDefault();
    const field = $('whatif-field').value.trim();
    if (!field) return;
    edits.delete(field);
    edits.set(field, $('whatif-value').value);
    editsChanged();
  }

  // The what-if played with the record's own seed (or the seed it sets).
  async function playWhatIf(options = {}) {
    const battle = panel.battle, sets = currentSets(), text = setsText(sets);
    const seed = 'seed' in sets ? Number(sets.seed) : (await recordOdds(battle)).seed;
    return page.play(battle, {
      replace: page.battle() === battle,
      ...options,
      course: {
        open: () => page.call('korweb_play_start', ['number', 'number', 'string', 'number'], [battle, seed, text, page.sliceMs]),
        title: 'what-if ' + linkWords(sets),
        start: ownStart(seed), sets: text, played: text, words: fileWords(text), link: courseLink(null, sets),
      },
    });
  }

  // ---------------------------------------------------------------------
  // [SECTION] Links
  // ---------------------------------------------------------------------
  // The address of a moment names the course on show: &start=17 for one of
  // the starts, &set=left.crew=700,right.shield=80 for a what-if's edits
  // (each value in the address's escapes, its commas too), both for a start
  // of a what-if. Opened, such an address plays that course at its tick.
  let linked = null;  // the course an address names, for its battle once it opens

  function courseLink(start, sets) {
    const words = Object.entries(sets).map(([f, v]) => f + '=' + encodeURIComponent(String(v)).replace(/,/g, '%2C'));
    return (start !== null ? '&start=' + start : '') + (words.length > 0 ? '&set=' + words.join(',') : '');
  }
  page.hooks.linkArgs.push(() => (page.battle() === panel.battle ? panel.link : ''));

  function linkedEdits() {
    const m = /[#&]set=([^&]*)/.exec(location.hash);
    if (!m) return null;
    const sets = {};
    for (const part of m[1].split(',')) {
      const eq = part.indexOf('=');
      if (eq > 0) sets[part.slice(0, eq)] = decodeURIComponent(part.slice(eq + 1));
    }
    return sets;
  }

  // The course the address names: {battle, start (null: the what-if's own
  // seed), sets, tick}, or null where it names the record's own show.
  function linkedCourse() {
    const args = new URLSearchParams(location.hash.slice(1));
    const battle = Number(args.get('battle')) || 0;
    const sets = linkedEdits();
    const start = args.has('start') ? args.get('start') : null;
    if (!(battle > 0) || (sets === null && start === null)) return null;
    return { battle, start, sets: sets || {}, tick: Number(args.get('tick')) || 0 };
  }

  // Plays the course of an address in the place of the show open, at its tick.
  async function playLinked({ battle, start, sets, tick }) {
    if (start !== null && !(/^\d+$/.test(start) && Number(start) < STARTS)) {
      throw new Error('This link names start ' + start + ' of battle ' + battle + ': the starts are 0 to ' + (STARTS - 1));
    }
    setEdits(sets);
    if (start === null) await playWhatIf({ replace: true });
    else await openStart(battle, Number(start), sets);
    if (page.battle() !== battle) return;
    window.korweb.pause();
    if (tick > 0) window.korweb.seekTick(tick);
    if (start !== null) noteParting(battle, Number(start), sets).catch(() => {});
  }

  // Back and Forward: the page opens the battle the address names (the
  // record's own show), and the course it names then takes its place; where
  // that battle is on show already, only the course changes.
  window.addEventListener('popstate', () => {
    const args = new URLSearchParams(location.hash.slice(1));
    const battle = Number(args.get('battle')) || 0;
    if (!(battle > 0) || !page.rows().some((r) => r.battle === battle)) return;
    const wanted = linkedCourse();
    if (page.battle() !== battle) {
      linked = wanted;
      return;
    }
    if ((wanted ? courseLink(wanted.start, wanted.sets) : '') === panel.link) return;
    const tick = Number(args.get('tick')) || 0;
    const played = wanted ? playLinked(wanted)
      : page.play(battle, { replace: true }).then(() => { window.korweb.pause(); window.korweb.seekTick(tick); });
    played.catch((err) => page.message('error', err.message));
  });

  // ---------------------------------------------------------------------
  // [SECTION] Sweeps
  // ---------------------------------------------------------------------
  // One field over a range: for each value the odds of all 119 starts (as
  // korsim --sweep gives them), drawn as a column of counts by result, with
  // a line at the wanted count, and the least value that reaches it. The
  // engine reads the range and finds the least value as korsim does, in
  // korsim's words.
  let sweepRun = 0;
  const rangeText = (field, from, to, step) => field + '=' + from + '..' + to + ':' + step;

  function sweepValues(field, from, to, step) {
    const range = page.call('korweb_sweep_range', ['string'], [rangeText(field, from, to, step)]);
    if (range.error) throw new Error(range.error);
    return range.values;
  }

  // Each value's line, as korsim --sweep --json prints it, in the order of the values.
  function sweep(battle, field, from, to, step = 1, sets = {}, onLine = () => {}) {
    const values = sweepValues(field, from, to, step);
    const text = setsText(sets);
    return Promise.all(values.map((v) =>
      submit({ kind: 'sweep', battle, sets: text, field, value: String(v) }, true).then((line) => { onLine(line); return line; })));
  }

  async function runSweep(e) {
    if (e) e.preventDefault();
    const run = ++sweepRun;
    const battle = panel.battle;
    const field = $('sweep-field').value;
    const [from, to, step] = ['sweep-from', 'sweep-to', 'sweep-step'].map((id) => $(id).value.trim());
    const result = $('sweep-result').value.trim();
    const want = $('sweep-want').value.trim();
    const answer = $('sweep-answer');
    const bar = $('sweep-progress');
    let values;
    try {
      values = sweepValues(field, from, to, step);
    } catch (err) {
      answer.textContent = err.message;
      return;
    }
    answer.textContent = 'Sweeping ' + field + ' over ' + values.length + ' values…';
    bar.max = values.length;
    bar.value = 0;
    bar.hidden = false;
    let lines;
    try {
      lines = await sweep(battle, field, from, to, step, currentSets(), () => { if (run === sweepRun) bar.value++; });
    } catch (err) {
      if (run === sweepRun) { answer.textContent = err.message; bar.hidden = true; }
      return;
    }
    if (run !== sweepRun) return;
    bar.hidden = true;
    drawSweep(field, lines, result, Number(want));
    if (!result) {
      answer.textContent = 'The counts for ' + field + ' from ' + values[0] + ' to ' + values.at(-1) + '.';
      return;
    }
    const found = page.call('korweb_sweep_want', ['number', 'string', 'string', 'string'],
      [battle, rangeText(field, from, to, step), result + '>=' + want, JSON.stringify(lines.map((l) => l.odds[result] || 0))]);
    answer.textContent = found.error || found.words.replace(/^battle \d+: t/, 'T') + '.';
  }

  function clearSweep() {
    ++sweepRun;
    $('sweep-chart').replaceChildren();
    $('sweep-chart').setAttribute('aria-label', 'no sweep yet');
    $('sweep-legend').replaceChildren();
    $('sweep-answer').textContent = '';
    $('sweep-progress').hidden = true;
  }

  // One column per value, the wanted result at its foot, the others above it.
  function drawSweep(field, lines, want, count) {
    const chart = $('sweep-chart');
    chart.replaceChildren();
    const W = 640, H = 200, left = 28, bottom = 18, top = 8;
    const colW = (W - left) / lines.length;
    chart.setAttribute('viewBox', `0 ${-top} ${W} ${H + bottom + top}`);
    const results = new Set();
    for (const l of lines) for (const r of Object.keys(l.odds)) results.add(r);
    const order = [...results].sort((a, b) => (a === want ? -1 : b === want ? 1 : a < b ? -1 : 1));
    const y = (n) => H - H * n / STARTS;
    lines.forEach((l, i) => {
      let below = 0;
      const g = svg('g');
      for (const r of order) {
        const n = l.odds[r] || 0;
        if (n === 0) continue;
        g.append(svg('rect', { x: left + i * colW + (colW > 3 ? 0.5 : 0), y: y(below + n), width: Math.max(0.5, colW - (colW > 3 ? 1 : 0)),
          height: H * n / STARTS, class: resultClass(r) }));
        below += n;
      }
      const tip = svg('title');
      tip.textContent = field + ' = ' + l.value + ': ' + countWords(l);
      g.append(tip);
      chart.append(g);
    });
    for (const [n, label] of [[0, '0'], [STARTS, String(STARTS)]]) {
      const t = svg('text', { x: left - 3, y: y(n) + 4, 'text-anchor': 'end', class: 'axis' });
      t.textContent = label;
      chart.append(t);
    }
    for (const [i, anchor] of [[0, 'start'], [lines.length - 1, 'end']]) {
      const t = svg('text', { x: anchor === 'start' ? left : W, y: H + 14, 'text-anchor': anchor, class: 'axis' });
      t.textContent = field + ' ' + lines[i].value;
      chart.append(t);
    }
    if (want && count >= 0 && count <= STARTS) {
      chart.append(svg('line', { x1: left, x2: W, y1: y(count), y2: y(count), class: 'want-line' }));
      const t = svg('text', { x: W - 2, y: y(count) - 3, 'text-anchor': 'end', class: 'want-label' });
      t.textContent = want + ' ≥ ' + count;
      chart.append(t);
    }
    chart.setAttribute('aria-label', 'sweep of ' + field + ': ' + lines.map((l) => l.value + ': ' + countWords(l)).join('; '));
    $('sweep-results').replaceChildren(...order.map((r) => new Option(r, r)));
    $('sweep-legend').replaceChildren(...order.map((r) =>
      el('span', { class: 'legend' }, el('span', { class: 'swatch ' + resultClass(r), 'aria-hidden': 'true' }), ' ' + r)));
  }

  // ---------------------------------------------------------------------
  // [SECTION] Sharing
  // ---------------------------------------------------------------------
  // The battle itself in the address (its record with the what-if's edits,
  // and the weapon tables it needs), after #b=.
  function shareLink(battle, sets = {}) {
    const reply = page.call('korweb_share_link', ['number', 'string'], [battle, setsText(sets)]);
    if (reply.error) throw new Error(reply.error);
    return location.href.replace(/#.*$/, '') + '#b=' + reply.link;
  }

  function share() {
    try {
      const link = shareLink(panel.battle, currentSets());
      const box = el('input', { id: 'share-link', readOnly: true, value: link });
      $('share-out').replaceChildren(el('label', {}, 'link holding this battle', box));
      $('share-out').hidden = false;
      box.select();
    } catch (e) {
      page.message('error', 'No link for this battle: ' + e.message);
    }
  }

  // ---------------------------------------------------------------------
  // [SECTION] Start
  // ---------------------------------------------------------------------
  let tableLive = false;  // the list's outcomes are in: the table's odds may be asked for
  page.hooks.loading.push(() => {
    clearTimeout(settleTimer);
    cancelAll();
    oddsOf.clear();
    requested.clear();
    oddsWanted = 0;
    tableLive = false;
    $('odds-progress').hidden = true;
    panel.battle = 0;
    clearEdits();
  });
  // The files to the workers at once, for the page's own questions (the
  // battle opened, a what-if); the table's odds once the list is played.
  page.hooks.loaded.push(() => {
    linked = linkedCourse();
    sendFiles();
  });
  // A quarter of a second after the list is played, so that files loaded one after
  // another (a player trying one, then the next) do not start work that the
  // next load throws away: a worker stopped goes on for a while.
  const SETTLE_MS = 250;
  let settleTimer = 0;
  page.hooks.listed.push(() => {
    clearTimeout(settleTimer);
    settleTimer = setTimeout(() => {
      tableLive = true;
      startTable();
    }, SETTLE_MS);
  });

  page.engineReady.then(fillFieldLists);
  $('starts').addEventListener('click', onStartClick);
  $('starts').addEventListener('keydown', onStartKey);
  $('whatif-form').addEventListener('submit', addEdit);
  for (const side of ['left', 'right']) {
    for (const [field, words] of SWITCHES) {
      const b = el('button', { type: 'button', value: side + '.' + field, 'aria-pressed': 'false' }, 'no ' + side + ' ' + words);
      b.addEventListener('click', () => {
        if (edits.get(b.value) === '0') edits.delete(b.value);
        else edits.set(b.value, '0');
        editsChanged();
      });
      $('whatif-switches').append(b);
    }
  }
  $('whatif-play').addEventListener('click', () => playWhatIf().catch((e) => page.message('error', e.message)));
  $('whatif-clear').addEventListener('click', () => { edits.clear(); editsChanged(); });
  $('share').addEventListener('click', share);
  $('sweep-form').addEventListener('submit', runSweep);
  // The panel's fields take their own keys, not the player's.
  for (const id of ['whatif-form', 'sweep-form', 'share-out']) {
    $(id).addEventListener('keydown', (e) => { if (e.key !== 'Escape') e.stopPropagation(); });
  }

  Object.assign(window.korweb, {
    odds: (battle, sets = {}) => (setsText(sets) === '{}' && oddsOf.has(battle)
      ? Promise.resolve(structuredClone(oddsOf.get(battle)))
      : submit({ kind: 'odds', battle, sets: setsText(sets) }, true)),
    sweep: (battle, field, from, to, step = 1) => {
      try {
        return sweep(battle, field, from, to, step).then((lines) => lines);
      } catch (e) {
        return Promise.reject(e);
      }
    },
    playStart,
    shareLink,
    oddsDone: () => oddsWanted > 0 && oddsOf.size === oddsWanted,
    whatIf: (sets) => setEdits(sets),
  });
})();
