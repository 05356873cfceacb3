// korweb's page: loads a game folder into the engine, lists its battles and
// plays any of them on the canvas: pause, speed, backwards, seek and step,
// from its buttons and from the keyboard, at any size of window.
//
// [SECTION] The engine       the WebAssembly module and its calls
// [SECTION] Messages         errors, warnings and notes, each dismissable
// [SECTION] Loading          files, folders, drag and drop, the demo, refusing junk
// [SECTION] The battle list  rows drawn as they come into sight, outcomes as they are played, filter, sorting
// [SECTION] The player       the clock, frames, seeking, playing backwards, PNG
// [SECTION] Fitting          the screen's scale, full screen
// [SECTION] Keys             the player's keys, the list's keys, the help
// [SECTION] Links            the address of a moment, history
// [SECTION] Start            window.korweb, the controls, the offline worker
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  // Where the page's other modules (odds.js) join it: extra cells of a
  // battle's row and their sort keys, what battles() adds to each row, word
  // of loads and of shows opened and closed, and the address's extra words.
  const hooks = {
    cells: [],       // (tr, row) => words for the row's spoken label, after it has added its cells
    sortValues: {},  // column key -> (row) => the value it sorts by
    rowExtras: [],   // (row) => fields merged into the rows battles() gives
    loading: [],     // () => a new load has begun: the old files are gone
    loaded: [],      // () => a load has listed its battles (the files are in the engine's folder)
    listed: [],      // () => and played their outcomes
    opened: [],      // (battle, course) => a show opened: the record's own (course null) or another course
    closed: [],      // () => the player closed
    linkArgs: [],    // () => words added to the address of a moment ("&set=...")
  };
  const tell = (list, ...args) => { for (const f of list) f(...args); };
  const GAME_DIR = '/game';
  const DEMO_DIR = '/demo';  // the demo's files, for a shared battle to borrow from
  const SPEEDS = [0.25, 0.5, 1, 2, 4, 8, 16];
  const SPEED_WORDS = new Map([[0.25, '¼'], [0.5, '½']]);  // the rest as numbers
  const SHIFT_STEP_MS = 5000;   // Shift+arrow
  const EVENT_STEP_MS = 10000;  // J and L where the show reports no events
  const SEEK_THUMB_PX = 16;     // the seek bar's thumb: the track runs from its half to the other end's
  const SHOW_FRAME_MS = 1000 / 60;  // the show's frames: sixty a second at speed 1
  const LAY_OUT_SLICE_MS = 4;  // a battle's show is laid out this long at a time, between the page's tasks
  const SLICE_MS = 12;          // the list's outcomes are played in slices this long
  const LINK_EVERY_MS = 400;    // the address is rewritten at most this often at seeks,
  const LINK_PLAYING_MS = 2000; // and this often while playing (each change costs the browser a tenth of a core)

  // ---------------------------------------------------------------------
  // [SECTION] The engine
  // ---------------------------------------------------------------------
  // The single-file page carries the engine and the demo in itself.
  const bundleScript = $('korweb-bundle');
  const bundle = bundleScript ? JSON.parse(bundleScript.textContent) : null;
  const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

  let engine = null;  // the module, once loaded
  let screenW = 0, screenH = 0;  // the screen's size, from the engine
  let gameFiles = [];            // the font, pictures and weapon tables' names
  const engineReady = createKorweb(bundle ? { wasmBinary: bytesOf(bundle.wasm) } : {}).then((m) => {
    engine = m;
    screenW = m._korweb_screen_width();
    screenH = m._korweb_screen_height();
    gameFiles = call('korweb_game_files', [], []);
    screen.width = screenW;
    screen.height = screenH;
    fitScreen();
    return m;
  });

  // Calls an engine function that returns JSON text.
  function call(name, types, args) {
    return JSON.parse(engine.UTF8ToString(engine.ccall(name, 'number', types, args)));
  }

  // ---------------------------------------------------------------------
  // [SECTION] Messages
  // ---------------------------------------------------------------------
  function clearMessages() { $('messages').replaceChildren(); }

  // A message on the page until it is dismissed or the next load; its text
  // can be changed (a progress note).
  function message(kind, text) {
    const box = document.createElement('div');
    box.className = 'message ' + kind;
    if (kind.startsWith('error')) box.setAttribute('role', 'alert');
    const words = document.createElement('span');
    words.className = 'text';
    words.textContent = text;
    const dismiss = document.createElement('button');
    dismiss.type = 'button';
    dismiss.className = 'dismiss';
    dismiss.textContent = '×';
    dismiss.setAttribute('aria-label', 'dismiss');
    dismiss.addEventListener('click', () => box.remove());
    box.append(words, dismiss);
    $('messages').append(box);
    return { box, say: (t) => { words.textContent = t; }, remove: () => box.remove() };
  }

  function messageTexts() {
    return [...$('messages').querySelectorAll('.message .text')].map((s) => s.textContent);
  }

  // Nothing goes wrong on the console alone.
  window.addEventListener('error', (e) => message('error', 'The page stopped: ' + e.message));
  window.addEventListener('unhandledrejection', (e) =>
    message('error', 'The page stopped: ' + (e.reason && e.reason.message || e.reason)));

  // ---------------------------------------------------------------------
  // [SECTION] Loading
  // ---------------------------------------------------------------------
  let rows = [];        // every battle of the file, in order: its header, then its outcome
  let listed = 0;       // how many of `rows` have their outcome
  let fromDemo = false;
  let loadCount = 0;    // a newer load makes an older one give up
  let demoFiles = null; // the demo's files by name, once fetched
  let loading = 0;      // loads under way
  let loadsEnded = 0;   // loads that have ended, however

  // The files of a game folder: any File objects; only their names count,
  // and the engine matches them without regard to case.
  async function load(files, demo = false) {
    ++loading;
    try {
      await loadFolder(files, demo);
    } finally {
      --loading;
      ++loadsEnded;
    }
  }

  // A new load: the old list's outcomes stopped, its player closed, its
  // messages and rows gone. Returns the load's number, which later steps
  // compare with loadCount to know a newer load has begun.
  function beginLoad(demo) {
    const mine = ++loadCount;
    stopOutcomes();
    closePlayer();
    clearMessages();
    rows = [];
    listed = 0;
    orderRows();
    $('list').hidden = true;
    fromDemo = demo;
    sharedLink = null;
    tell(hooks.loading);
    return mine;
  }

  async function loadFolder(files, demo) {
    const m = await engineReady;
    const mine = beginLoad(demo);
    // 1. The files, by name, into the engine's folder.
    const FS = m.FS;
    if (FS.analyzePath(GAME_DIR).exists) {
      for (const name of FS.readdir(GAME_DIR)) if (name !== '.' && name !== '..') FS.unlink(GAME_DIR + '/' + name);
    } else {
      FS.mkdir(GAME_DIR);
    }
    const names = [];
    for (const f of files) {
      const name = f.name.split('/').pop();
      if (!name || names.includes(name)) continue;
      FS.writeFile(GAME_DIR + '/' + name, new Uint8Array(await f.arrayBuffer()));
      names.push(name);
    }
    if (mine !== loadCount) return;
    if (names.length === 0) {
      message('error', 'No files were given: the folder chosen is empty. Choose the game\'s folder, or its battle file with ' +
        gameFiles.join(', '));
      return;
    }
    // 2. The battle file, refused when it cannot be one. (Each step is a
    // task of its own, so that the page answers between them.)
    let folder = call('korweb_open', ['string'], [names.join('\n')]);
    await nextTask();
    if (mine !== loadCount) return;
    const check = folder.file ? call('korweb_check', [], []) : { refused: '' };
    if (check.refused) {
      message('error', check.refused);
      return;
    }
    if (folder.error) {
      message('error', folder.error + (/^No battle file/.test(folder.error) ? ': ' + names.join(', ') : ''));
      return;
    }
    // 3. The font, pictures and weapon tables that the files lack: the demo's.
    if (!demo && await borrowGameFiles(names)) {
      if (mine !== loadCount) return;
      folder = call('korweb_open', ['string'], [names.join('\n')]);
    }
    for (const w of folder.warnings) message('warning', w);
    if (check.warning) message('warning', check.warning + '; the list holds the ' + check.held + ' that are there');
    if (check.held === 0) {
      message('error', folder.file + ' holds no battles: its count says ' + folder.count + ' but the file ends before the first');
      return;
    }
    await listBattles(folder, check.held, mine, demo);
  }

  // 4. The rows at once, their outcomes as they are played.
  async function listBattles(folder, held, mine, demo) {
    rows = call('korweb_headers', ['number', 'number'], [1, held]);
    await nextTask();
    if (mine !== loadCount) return;
    $('source').textContent = folder.file + ': ' + rows.length + (rows.length === 1 ? ' battle' : ' battles');
    $('list').hidden = !!player.battle;
    fillPlayerFilter();
    orderRows();
    tell(hooks.loaded);
    if (!demo) await openLinkedMoment();
    await playOutcomes(mine);
  }

  // A battle held in a link (the text after #b=), opened with no files: the
  // engine unpacks the record and its weapon tables into the game folder,
  // and borrows the font and pictures from the demo's files, put in /demo.
  // A damaged or cut link is refused whole.
  async function loadShared(text) {
    ++loading;
    try {
      const m = await engineReady;
      const mine = beginLoad(false);
      const FS = m.FS;
      try {
        const demo = await demoFileBytes();
        if (!FS.analyzePath(DEMO_DIR).exists) FS.mkdir(DEMO_DIR);
        for (const [name, bytes] of demo) FS.writeFile(DEMO_DIR + '/' + name, bytes);
      } catch {
        // No demo at hand: the engine's warnings name what is missing.
      }
      if (mine !== loadCount) return false;
      const folder = call('korweb_open_share', ['string'], [text]);
      if (folder.error) {
        message('error', 'This link cannot be played: ' + folder.error);
        return false;
      }
      if (folder.borrowed.length > 0) {
        message('info', 'The link holds the battle and its weapon tables; the bundled demo\'s ' + folder.borrowed.join(' and ') +
          ' draw it (the game it came from may have other pictures or another font)');
      }
      for (const w of folder.warnings) message('warning', w);
      await listBattles(folder, folder.count, mine, true);
      return true;
    } finally {
      --loading;
      ++loadsEnded;
    }
  }

  // Where the user's folder lacks one of the game's own files, or has it
  // empty, the demo's is used in its place, and a message says so. Says
  // whether it borrowed any.
  async function borrowGameFiles(names) {
    const lacking = gameFiles.filter((g) => {
      const have = names.find((n) => n.toUpperCase() === g);
      return !have || engine.FS.stat(GAME_DIR + '/' + have).size === 0;
    });
    if (lacking.length === 0) return false;
    let demo;
    try {
      demo = await demoFileBytes();
    } catch {
      return false;  // no demo to borrow from: the engine's warnings say what is missing
    }
    for (const g of lacking) {
      const have = names.find((n) => n.toUpperCase() === g) || g;
      engine.FS.writeFile(GAME_DIR + '/' + have, demo.get(g));
      if (!names.includes(have)) names.push(have);
    }
    const listing = lacking.length === 1 ? lacking[0] : lacking.slice(0, -1).join(', ') + ' and ' + lacking.at(-1);
    message('warning', listing + (lacking.length === 1 ? ' is' : ' are') + ' missing from the files chosen (or empty): ' +
      'the demo\'s ' + (lacking.length === 1 ? 'is' : 'are') + ' used in ' + (lacking.length === 1 ? 'its place' : 'their place'));
    return true;
  }

  // The demo game's files by name.
  async function demoFileBytes() {
    if (demoFiles) return demoFiles;
    const files = new Map();
    if (bundle) {
      for (const [name, base64] of Object.entries(bundle.demo)) files.set(name, bytesOf(base64));
    } else {
      const list = await (await fetch('demo/files.json')).json();
      await Promise.all(list.map(async (name) => {
        const reply = await fetch('demo/' + encodeURIComponent(name));
        if (!reply.ok) throw new Error('The demo\'s ' + name + ' could not be fetched');
        files.set(name, new Uint8Array(await reply.arrayBuffer()));
      }));
    }
    demoFiles = files;
    return files;
  }

  async function loadDemo() {
    const files = await demoFileBytes();
    await load([...files].map(([name, bytes]) => new File([bytes], name)), true);
  }

  // Every file under a dropped folder (any depth).
  async function droppedFiles(dataTransfer) {
    const entries = [...dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
    if (entries.length === 0) return [...dataTransfer.files];
    const out = [];
    async function walk(entry) {
      if (entry.isFile) {
        out.push(await new Promise((res, rej) => entry.file(res, rej)));
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((res, rej) => reader.readEntries(res, rej));
          if (batch.length === 0) break;
          for (const e of batch) await walk(e);
        }
      }
    }
    for (const e of entries) await walk(e);
    return out;
  }

  // ---------------------------------------------------------------------
  // [SECTION] The battle list
  // ---------------------------------------------------------------------
  // The list may hold 32767 battles: only the rows in sight (and a few
  // either side) are in the document, between two spacers that stand for
  // the rest. `shown` is the filtered, sorted order as indexes into `rows`;
  // `current` the place in it of the row that Tab reaches.
  const SPARE_ROWS = 10;
  let sortKey = 'battle', sortUp = true;
  let shown = [];
  let current = 0;
  let drawn = { first: 0, last: 0 };  // the part of `shown` in the document
  const body = $('battles').tBodies[0];

  const hasOutcome = (r) => r.error !== undefined || r.result !== undefined;
  function sortValue(r, key) {
    switch (key) {
      case 'left': return r.left.name.toLowerCase();
      case 'right': return r.right.name.toLowerCase();
      case 'left_owner': return r.left.owner;
      case 'right_owner': return r.right.owner;
      // Battles not yet played come last.
      case 'result': return !hasOutcome(r) ? '\uffff' : r.error ? '~' + r.error : r.result;
      case 'ticks': return !hasOutcome(r) ? Infinity : r.error ? -1 : r.ticks;
      default: return hooks.sortValues[key] ? hooks.sortValues[key](r) : r.battle;
    }
  }

  // Every battle's outcome, played in a worker of its own so that the page
  // keeps answering (where the browser gives no worker, a slice at a time on
  // the page's thread); the rows in sight are filled in as they come.
  async function playOutcomes(mine) {
    const bar = $('listing');
    bar.max = rows.length;
    bar.value = 0;
    bar.hidden = false;
    let sortedAt = performance.now();
    const came = (from) => {
      bar.value = listed;
      // A list sorted by the outcomes is sorted again now and then.
      if ((sortKey === 'result' || sortKey === 'ticks') && performance.now() - sortedAt > 1000) {
        orderRows();
        sortedAt = performance.now();
      } else {
        fillRows(from, listed);
      }
    };
    try {
      await outcomesInWorker(mine, came);
    } catch {
      // No worker: the rest on the page's thread.
    }
    while (mine === loadCount && listed < rows.length) {
      const end = performance.now() + SLICE_MS;
      const from = listed;
      do {
        rows[listed] = call('korweb_battle', ['number'], [rows[listed].battle]);
        ++listed;
      } while (listed < rows.length && performance.now() < end);
      came(from);
      await nextTask();
    }
    if (mine !== loadCount) return;
    bar.hidden = true;
    orderRows();
    tell(hooks.listed);
  }

  // The outcomes from a worker with an engine of its own, given the files of
  // the engine's folder; ends when all have come, or the load is not the
  // newest any more.
  let outcomes = null;  // {worker, end}: the worker at work, and what ends its wait
  let outcomesScript = '';  // the single file's worker script, a blob's address
  function stopOutcomes() {
    if (!outcomes) return;
    outcomes.worker.terminate();
    outcomes.end();
    outcomes = null;
  }
  function outcomesInWorker(mine, came) {
    stopOutcomes();
    const FS = engine.FS;
    const files = FS.readdir(GAME_DIR).filter((n) => n !== '.' && n !== '..').map((n) => [n, FS.readFile(GAME_DIR + '/' + n)]);
    // The single file makes the worker's script of its own two, once.
    if (bundle && !outcomesScript) {
      outcomesScript = URL.createObjectURL(new Blob([$('korweb-engine').textContent, '\n', bundle.outcomes], { type: 'text/javascript' }));
    }
    const worker = new Worker(bundle ? outcomesScript : 'outcomes.js');
    return new Promise((resolve, reject) => {
      outcomes = { worker, end: resolve };
      worker.onmessage = (e) => {
        if (mine !== loadCount) return;
        const from = listed;
        for (const row of e.data) rows[listed++] = row;
        came(from);
        if (listed === rows.length) stopOutcomes();
      };
      worker.onerror = (e) => {
        e.preventDefault();
        if (outcomes && outcomes.worker === worker) { outcomes.worker.terminate(); outcomes = null; }
        reject(e);
      };
      worker.postMessage({ files, count: rows.length, wasm: bundle ? bytesOf(bundle.wasm) : null },
        files.map(([, bytes]) => bytes.buffer));
    });
  }

  // After the page has painted what it shows now (or a tenth of a second,
  // where it does not paint, out of sight).
  function painted() {
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, 100);
      requestAnimationFrame(() => nextTask().then(() => { clearTimeout(timer); resolve(); }));
    });
  }

  // Lets the page draw and answer between two slices of work.
  function nextTask() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    });
  }

  function fillPlayerFilter() {
    const select = $('player-filter');
    const owners = new Set();
    for (const r of rows) { owners.add(r.left.owner); owners.add(r.right.owner); }
    const keep = select.value;
    select.replaceChildren(new Option('all players', ''));
    for (const o of [...owners].sort((a, b) => a - b)) select.append(new Option('player ' + o, String(o)));
    select.value = [...select.options].some((o) => o.value === keep) ? keep : '';
  }

  // The filter and the sort, then the rows in sight.
  function orderRows() {
    const wanted = $('player-filter').value;
    const keep = shown[current];
    shown = [];
    rows.forEach((r, i) => {
      if (wanted === '' || String(r.left.owner) === wanted || String(r.right.owner) === wanted) shown.push(i);
    });
    shown.sort((i, j) => {
      const a = rows[i], b = rows[j];
      const x = sortValue(a, sortKey), y = sortValue(b, sortKey);
      const c = x < y ? -1 : x > y ? 1 : a.battle - b.battle;
      return sortUp ? c : -c;
    });
    current = Math.max(0, shown.indexOf(keep));
    for (const th of $('battles').tHead.rows[0].cells) {
      th.setAttribute('aria-sort', th.dataset.key !== sortKey ? 'none' : sortUp ? 'ascending' : 'descending');
    }
    drawRows();
  }

  function rowHeight() {
    return parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--row-height')) || 30;
  }

  function cell(tr, text, cls) {
    const td = tr.insertCell();
    td.textContent = text;
    if (cls) td.className = cls;
    return td;
  }

  function rowElement(r, place) {
    const tr = document.createElement('tr');
    tr.dataset.battle = r.battle;
    tr.tabIndex = place === current ? 0 : -1;
    tr.setAttribute('aria-rowindex', String(place + 2));  // the header is row 1
    cell(tr, r.battle, 'num');
    cell(tr, r.left.name);
    cell(tr, r.left.owner, 'num');
    const right = cell(tr, r.right.name);
    if (r.right.planet) {
      const mark = document.createElement('span');
      mark.className = 'planet';
      mark.textContent = ' (planet)';
      right.append(mark);
    }
    cell(tr, r.right.owner, 'num');
    cell(tr, '');
    cell(tr, '', 'num');
    // The cells of the page's other parts (the odds), and their words for
    // the row's spoken label.
    tr.dataset.extra = hooks.cells.map((f) => f(tr, r)).filter(Boolean).join(', ');
    showOutcome(tr, r);
    return tr;
  }

  // A row's result and last tick, or its error, or that it is still to come.
  function showOutcome(tr, r) {
    const [result, ticks] = [tr.cells[5], tr.cells[6]];
    result.className = r.error ? 'error' : r.result === undefined ? 'pending' : '';
    result.textContent = r.error ? 'error: ' + r.error : r.result === undefined ? 'playing…' : r.result;
    ticks.textContent = r.error || r.result === undefined ? '' : r.ticks;
    // What a screen reader says as the row takes the focus.
    const outcome = r.error ? 'error: ' + r.error : r.result === undefined ? 'not played yet' : r.result + ' at tick ' + r.ticks;
    tr.setAttribute('aria-label', 'Battle ' + r.battle + ': ' + r.left.name + ' (' + r.left.owner + ') against ' + r.right.name +
      (r.right.planet ? ' (planet, ' : ' (') + r.right.owner + '), ' + outcome + (tr.dataset.extra ? ', ' + tr.dataset.extra : ''));
  }

  function spacer(height) {
    const tr = document.createElement('tr');
    tr.className = 'spacer';
    tr.setAttribute('aria-hidden', 'true');
    const td = tr.insertCell();
    td.colSpan = $('battles').tHead.rows[0].cells.length;
    tr.style.height = height + 'px';
    return tr;
  }

  // The rows in sight, and the current row wherever it is.
  function drawRows() {
    const table = $('battles');
    table.setAttribute('aria-rowcount', String(shown.length + 1));
    const h = rowHeight();
    const top = body.getBoundingClientRect().top;
    let first = Math.max(0, Math.floor(-top / h) - SPARE_ROWS);
    let last = Math.min(shown.length, Math.ceil((window.innerHeight - top) / h) + SPARE_ROWS);
    if (last < first) last = first;
    const focused = body.contains(document.activeElement) && current < shown.length;
    if (focused) {
      first = Math.min(first, current);
      last = Math.max(last, current + 1);
    }
    const parts = [spacer(first * h)];
    for (let p = first; p < last; p++) parts.push(rowElement(rows[shown[p]], p));
    parts.push(spacer((shown.length - last) * h));
    body.replaceChildren(...parts);
    drawn = { first, last };
    if (focused) focusRow(current);
  }

  // The outcomes of the rows in the document among rows[from] to
  // rows[to - 1] (they have come); the others are left as they are.
  function fillRows(from, to) {
    for (let p = drawn.first; p < drawn.last; p++) {
      const i = shown[p];
      if (i >= from && i < to) showOutcome(rowAt(p), rows[i]);
    }
  }

  function rowAt(place) { return body.children[place - drawn.first + 1]; }
  function focusRow(place) {
    const tr = rowAt(place);
    if (tr && tr.dataset.battle) tr.focus({ preventScroll: true });
  }

  // Moves the current row, scrolling it into sight.
  function moveCurrent(place) {
    if (shown.length === 0) return;
    current = Math.max(0, Math.min(place, shown.length - 1));
    const h = rowHeight();
    const top = body.getBoundingClientRect().top + current * h;
    if (top < 0) window.scrollBy(0, top);
    else if (top + h > window.innerHeight) window.scrollBy(0, top + h - window.innerHeight);
    drawRows();
    focusRow(current);
  }

  let drawPending = 0;
  function drawRowsSoon() {
    if (!drawPending) drawPending = requestAnimationFrame(() => { drawPending = 0; drawRows(); });
  }

  function sortBy(key) {
    sortUp = key === sortKey ? !sortUp : true;
    sortKey = key;
    orderRows();
  }

  // ---------------------------------------------------------------------
  // [SECTION] The player
  // ---------------------------------------------------------------------
  // The page keeps the show's clock: `ms` of virtual time since the show's
  // start, moved on (or back, playing backwards) by the wall clock times the
  // speed while playing. Every frame asks the engine for the screen at that
  // moment; going back costs no more than going on, as every moment is drawn
  // from the snapshots the engine keeps.
  const player = {
    battle: 0, ms: 0, tick: 0, lengthMs: 0, lastTick: 0,
    course: null,  // the course on show, as play() was given it (null: the record's own show)
    playing: false, backwards: false, speed: 1, ended: false,
    laidOut: true,  // the whole show is laid out; until then lengthMs and lastTick are as far as it is
    afterTick: false,  // the screen shows the end of `tick` exactly (a tick step), not a frame
    error: '', lastWall: 0, frame: 0,
  };
  const screen = $('screen');
  // Opaque: the compositor need not blend the screen with the page; and
  // desynchronized: its frames go to the display as they are drawn.
  const context = screen.getContext('2d', { alpha: false, desynchronized: true });
  let image = null;  // the engine's frame in its own memory, seen as canvas pixels
  let shownAt = 0;   // when the position under the screen was last written
  let opening = 0;   // a newer play() makes an older one give up

  function drawFrame() {
    // Only the rows that changed go to the canvas. The view is made again,
    // and all of it drawn, when the engine's memory has grown.
    let first = engine._korweb_changed_first(), last = engine._korweb_changed_last();
    if (!image || image.data.buffer !== engine.HEAPU8.buffer) {
      const pixels = new Uint8ClampedArray(engine.HEAPU8.buffer, engine._korweb_frame(), screenW * screenH * 4);
      image = new ImageData(pixels, screenW, screenH);
      first = 0;
      last = screenH - 1;
    }
    if (first <= last) context.putImageData(image, 0, 0, 0, first, screenW, last - first + 1);
    showPosition();
  }

  function showAt(ms) {
    player.tick = engine._korweb_screen_at(ms);
    player.ms = engine._korweb_moment_ms();
    player.ended = engine._korweb_moment_ended() === 1;
    player.afterTick = false;
    drawFrame();
  }

  function showAfterTick(t) {
    player.tick = engine._korweb_screen_after_tick(t);
    player.ms = engine._korweb_moment_ms();
    player.ended = false;
    player.afterTick = true;
    drawFrame();
  }

  function clock(ms) {
    const s = ms / 1000;
    return Math.floor(s / 60) + ':' + (s % 60).toFixed(1).padStart(4, '0');
  }

  function speedText(x) { return '×' + (SPEED_WORDS.get(x) || String(x)); }

  // While playing, the time and tick under the screen change a few times a
  // second, not with every frame: each change lays out the page again.
  function showPosition() {
    const now = performance.now();
    if (player.playing && now - shownAt < 200) return;
    shownAt = now;
    $('seek').value = String(Math.round(player.ms));
    $('seek').setAttribute('aria-valuetext', clock(player.ms) + ', tick ' + player.tick);
    $('position').textContent = clock(player.ms) + ' / ' + clock(player.lengthMs) +
      '  tick ' + player.tick + ' / ' + player.lastTick;
    $('play-pause').textContent = player.playing ? 'pause' : 'play';
    $('reverse').setAttribute('aria-pressed', String(player.backwards));
    $('speed').textContent = speedText(player.speed);
    followMarks();
    writeLink();
  }

  // While playing, the page wakes for each frame of the show by a timer, not
  // with every frame the browser paints: the canvas draws on its own
  // (desynchronized), so a frame of the show costs its engine call and its
  // changed rows, not a layout and paint of the page. At speeds below 1 the
  // frames come, and the page wakes, less often.
  function loop() {
    player.frame = 0;
    if (!player.playing) return;
    const wall = performance.now();
    const step = (wall - player.lastWall) * player.speed;
    player.lastWall = wall;
    const ms = player.backwards ? Math.max(0, player.ms - step) : Math.min(player.ms + step, player.lengthMs);
    showAt(ms);
    if (player.backwards ? ms <= 0 : player.ms >= player.lengthMs && player.laidOut) {
      player.playing = false;
      showPosition();
      return;
    }
    const due = wall + SHOW_FRAME_MS / Math.min(player.speed, 1);
    player.frame = setTimeout(loop, Math.max(0, due - performance.now()));
  }

  function startLoop() {
    player.lastWall = performance.now();
    if (!player.frame) player.frame = setTimeout(loop, SHOW_FRAME_MS);
  }

  function stopPlayer() {
    player.playing = false;
    if (player.frame) clearTimeout(player.frame);
    player.frame = 0;
  }

  // Opens battle n and plays it from its start. Opening a battle is a step
  // of the page's history, so that Back returns to the list (`replace`: the
  // address already names it).
  // `course`: another course of the battle than the record's own, as
  // {open: () => the engine's reply opening its show, title: words for the title}.
  async function play(n, { replace = false, course = null } = {}) {
    await engineReady;
    const row = rows.find((r) => r.battle === n);
    if (!row) throw new Error('There is no battle ' + n);
    stopPlayer();
    // The tap answers at once: its row is marked, and painted, before the
    // show is laid out (a long fight takes a while).
    const mine = ++opening;
    doneLayingOut();
    const tr = body.querySelector(`tr[data-battle="${n}"]`);
    if (tr) tr.setAttribute('aria-busy', 'true');
    await painted();
    if (tr) tr.removeAttribute('aria-busy');
    if (mine !== opening) return;
    for (const p of $('messages').querySelectorAll('.show-error')) p.remove();
    // The show's start is laid out at once, the rest a slice at a time
    // while it plays.
    const show = course ? course.open() : call('korweb_play_begin', ['number', 'number'], [n, LAY_OUT_SLICE_MS]);
    Object.assign(player, { battle: n, course, ms: 0, tick: 0, ended: false, backwards: false, error: '' });
    laidOutSoFar(show);
    const l = row.left, r = row.right;
    $('title').textContent = 'Battle ' + n + ': ' + l.name + ' (' + l.owner + ') against ' + r.name +
      (r.planet ? ' (planet, ' : ' (') + r.owner + ')' + (course ? ', ' + course.title : '');
    $('list').hidden = true;
    tell(hooks.opened, n, course);
    $('player').hidden = false;
    let laidOut = null;
    if (player.laidOut) showMarks(n, row);
    else {
      // The events come once the show is laid out; their box stands ready
      // (nearly every show has some), so that the screen's fit stays.
      noMarks();
      laidOut = new Promise((resolve) => { layingOut = resolve; });
      setTimeout(() => layOutMore(mine, row), 0);
    }
    if (replace) history.replaceState({ korweb: 'battle' }, '', linkOf(n, 0));
    else history.pushState({ korweb: 'battle' }, '', linkOf(n, 0));
    linkWritten = performance.now();
    fitScreen();
    showAt(0);
    player.playing = true;
    startLoop();
    $('play-pause').focus({ preventScroll: true });
    // Done once all of the show is laid out (or another is opened).
    await laidOut;
  }

  // How far the open show is laid out (the engine's reply opening it or
  // laying out more of it); once all of it is, its length and its message.
  function laidOutSoFar(show) {
    Object.assign(player, { lengthMs: show.ms, lastTick: show.ticks, laidOut: show.done !== false });
    $('seek').max = String(Math.ceil(show.ms));
    if (!player.laidOut) return;
    player.error = show.error;
    if (show.error) message('error show-error', 'Battle ' + player.battle + ' stops at tick ' + show.ticks + ': ' + show.error);
  }

  // Lays out the next slice of battle n's show, unless another has been
  // opened since; the show's events go on the bar once all of it is.
  let layingOut = null;  // resolves the open show's laying out
  function layOutMore(mine, row) {
    if (mine !== opening) return;
    if (!player.laidOut) laidOutSoFar(call('korweb_play_step', ['number'], [LAY_OUT_SLICE_MS]));
    if (!player.laidOut) {
      setTimeout(() => layOutMore(mine, row), 0);
      return;
    }
    showMarks(player.battle, row);
    fitScreen();
    showPosition();
    doneLayingOut();
  }

  function doneLayingOut() {
    if (layingOut) layingOut();
    layingOut = null;
  }

  // The whole show laid out now, for a step that needs its end.
  function layOutAll() {
    if (!player.laidOut) laidOutSoFar(call('korweb_play_step', ['number'], [0]));
  }

  function pause() {
    stopPlayer();
    showPosition();
  }

  // Plays on (or back) from where the show stands; from its end (or start) it starts again.
  function resume() {
    if (!player.battle) return;
    layOutAll();
    if (!player.backwards && player.ms >= player.lengthMs) showAt(0);
    if (player.backwards && player.ms <= 0) showAt(player.lengthMs);
    player.playing = true;
    startLoop();
    showPosition();
  }

  function togglePlay() { player.playing ? pause() : resume(); }

  // Plays backwards, or forwards again, at the same speed.
  function reverse() {
    if (!player.battle) return;
    player.backwards = !player.backwards;
    resume();
  }

  function setSpeed(x) {
    if (!SPEEDS.includes(x)) throw new Error('The speed is one of ' + SPEEDS.join(', '));
    player.speed = x;
    player.lastWall = performance.now();
    showPosition();
  }

  function stepSpeed(up) {
    const i = SPEEDS.indexOf(player.speed) + (up ? 1 : -1);
    if (i >= 0 && i < SPEEDS.length) setSpeed(SPEEDS[i]);
  }

  // The screen after tick t, as korgif --still draws it.
  function seekTick(t) {
    if (t > player.lastTick) layOutAll();
    showAfterTick(t);
    player.lastWall = performance.now();
    writeLink();
  }

  function seekTime(ms) {
    if (ms > player.lengthMs) layOutAll();
    showAt(Math.max(0, Math.min(ms, player.lengthMs)));
    player.lastWall = performance.now();
    writeLink();
  }

  // One tick on or back: from the end of a tick to the next one; from within a
  // tick to its end, or back to the end of the one before.
  function stepTick(forward) {
    pause();
    const t = forward ? (player.afterTick ? player.tick + 1 : player.tick) : player.tick - 1;
    seekTick(Math.max(0, Math.min(t, player.lastTick)));
  }

  // J and L: the tick of the event after or before the moment on show (an
  // event of the tick under way is still to come); else a fixed step.
  function stepEvent(forward) {
    const ticks = marks.map((m) => m.tick);
    if (ticks.length === 0) {
      seekTime(player.ms + (forward ? EVENT_STEP_MS : -EVENT_STEP_MS));
      return;
    }
    const to = forward ? ticks.find((t) => t > player.tick || (t === player.tick && !player.afterTick))
      : ticks.findLast((t) => t < player.tick);
    pause();
    if (to !== undefined) seekTick(to);
    else {
      layOutAll();
      seekTime(forward ? player.lengthMs : 0);
    }
  }

  // The still's name says which show it is of, as the GIF's does: a course
  // other than the record's own adds its words (odds.js names them).
  function savePng() {
    const words = player.course ? player.course.words : '';
    const name = 'battle-' + player.battle + words + '-tick-' + player.tick + '.png';
    screen.toBlob((blob) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }, 'image/png');
  }

  // The player closed, the list shown again (no history step of its own).
  function closePlayer() {
    stopPlayer();
    if (document.fullscreenElement) document.exitFullscreen();
    const was = player.battle;
    player.battle = 0;
    $('player').hidden = true;
    tell(hooks.closed);
    $('list').hidden = rows.length === 0;
    drawRows();
    const row = body.querySelector(`tr[data-battle="${was}"]`);
    if (row) {
      current = Number(row.getAttribute('aria-rowindex')) - 2;
      drawRows();
      focusRow(current);
    }
  }

  // Back to the list: the history's step back where the page made one.
  function backToList() {
    if (history.state && history.state.korweb === 'battle') {
      history.back();
      return;
    }
    closePlayer();
    history.replaceState(null, '', listLink());
  }

  // ---------------------------------------------------------------------
  // [SECTION] Events
  // ---------------------------------------------------------------------
  // The engine names the show's events (each side's first hit, shields
  // down, fighters, torpedoes, the end); the page marks each tick that has
  // any along the seek bar and lists them beside the screen, each a button
  // that goes to it. `marks`: the open battle's, one per tick, in order.
  let marks = [];
  let tickEnds = [];  // [t]: ms after the show's start when tick t ends
  let currentMark = -1;

  const events = (battle) => call('korweb_events', ['number'], [battle]);

  // The tick the show is in at a moment: the first that has not ended before it.
  function tickAt(ms) {
    let lo = 0, hi = tickEnds.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (tickEnds[mid] < ms) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // The words of an event, with the sides by name.
  function eventWords(e, count, row) {
    const who = e.side === 'left' ? row.left.name : row.right.name;
    const times = (one, many) => (count === 1 ? one : count + ' ' + many);
    switch (e.kind) {
      case 'hit': return 'first hit on ' + who;
      case 'shields_down': return who + '\u2019s shields down';
      case 'fighter_launched': return who + ' launches ' + times('a fighter', 'fighters');
      case 'torpedo_fired': return who + ' fires ' + times('a torpedo', 'torpedoes');
      case 'torpedo_hit': return times('a torpedo hits', 'torpedoes hit') + ' ' + who;
      case 'destroyed': return who + ' destroyed';
      case 'captured': return who + ' captured';
      case 'planet_fallen': return who + ' falls';
      case 'tick_limit': return 'the tick limit: undecided';
      default: return e.kind;
    }
  }
  // The colour of a tick's mark: its weightiest event's.
  const MARK_KINDS = ['destroyed', 'captured', 'planet_fallen', 'tick_limit', 'shields_down', 'hit', 'torpedo_hit',
    'fighter_launched', 'torpedo_fired'];

  // The open battle's events, on the bar and in the list.
  function showMarks(battle, row) {
    tickEnds = call('korweb_tick_ends', [], []);
    marks = [];
    for (const e of events(battle)) {
      if (!marks.length || marks.at(-1).tick !== e.tick) marks.push({ tick: e.tick, events: [] });
      const same = marks.at(-1).events.find((x) => x.kind === e.kind && x.side === e.side);
      if (same) ++same.count;
      else marks.at(-1).events.push({ ...e, count: 1 });
    }
    const bar = [], list = [];
    const weight = (e) => (MARK_KINDS.includes(e.kind) ? MARK_KINDS.indexOf(e.kind) : MARK_KINDS.length);
    marks.forEach((m, i) => {
      m.events.sort((a, b) => weight(a) - weight(b));
      m.ms = tickEnds[Math.min(m.tick, tickEnds.length - 1)] || 0;
      const lines = m.events.map((e) => eventWords(e, e.count, row));
      m.words = lines.join('; ');
      const kind = m.events[0].kind;
      const mark = document.createElement('span');
      mark.className = 'mark ' + kind;
      mark.style.left = (player.lengthMs > 0 ? (100 * m.ms) / player.lengthMs : 0) + '%';
      bar.push(mark);
      const item = document.createElement('li');
      const go = document.createElement('button');
      go.type = 'button';
      go.className = 'event ' + kind;
      go.dataset.mark = String(i);
      go.tabIndex = i === 0 ? 0 : -1;
      const when = document.createElement('span');
      when.className = 'when';
      when.textContent = clock(m.ms) + ' tick ' + m.tick;
      go.append(when, ...lines.map((words) => {
        const line = document.createElement('span');
        line.className = 'line';
        line.textContent = words;
        return line;
      }));
      go.setAttribute('aria-label', when.textContent + ': ' + m.words);
      item.append(go);
      list.push(item);
    });
    $('marks').replaceChildren(...bar);
    $('events').replaceChildren(...list);
    $('events-box').hidden = marks.length === 0;
    currentMark = -1;
  }

  // None yet, the box for them kept.
  function noMarks() {
    marks = [];
    currentMark = -1;
    $('marks').replaceChildren();
    $('events').replaceChildren();
    $('events-box').hidden = false;
  }

  // The last event at or before the moment on show is the list's current one.
  function followMarks() {
    let i = -1;
    while (i + 1 < marks.length && (marks[i + 1].tick < player.tick || (marks[i + 1].tick === player.tick && player.afterTick))) ++i;
    if (i === currentMark) return;
    const buttons = $('events').querySelectorAll('button');
    if (buttons[currentMark]) buttons[currentMark].removeAttribute('aria-current');
    if (buttons[i]) {
      buttons[i].setAttribute('aria-current', 'true');
      // In sight in the list, the page itself not scrolled.
      const list = $('events');
      const top = buttons[i].getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
      const bottom = top + buttons[i].offsetHeight;
      if (top < list.scrollTop) list.scrollTop = top;
      else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
    }
    currentMark = i;
  }

  function goToMark(i) {
    pause();
    seekTick(marks[i].tick);
  }

  // In the list: ↑ and ↓ move between events (one Tab stop for all of them).
  function onEventKey(e) {
    const go = e.target.closest && e.target.closest('button[data-mark]');
    if (!go || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const buttons = [...$('events').querySelectorAll('button')];
    const i = Number(go.dataset.mark) + (e.key === 'ArrowDown' ? 1 : e.key === 'ArrowUp' ? -1 : NaN);
    if (!(i >= 0 && i < buttons.length)) return;
    e.preventDefault();
    e.stopPropagation();
    go.tabIndex = -1;
    buttons[i].tabIndex = 0;
    buttons[i].focus();
  }

  // Over the seek bar: the tick and time under the pointer.
  function seekBarTime(clientX) {
    const box = $('seek').getBoundingClientRect();
    const inset = SEEK_THUMB_PX / 2;
    const at = Math.max(0, Math.min(1, (clientX - box.left - inset) / Math.max(1, box.width - 2 * inset)));
    return at * player.lengthMs;
  }
  function showSeekTip(e) {
    if (!player.battle) return;
    const at = seekBarTime(e.clientX);
    const tip = $('seek-tip');
    // Near a mark: its tick and events.
    const mark = marks.find((m) => Math.abs(m.ms - at) <= player.lengthMs / 200);
    tip.textContent = mark ? clock(mark.ms) + ', tick ' + mark.tick + ': ' + mark.words : clock(at) + ', tick ' + tickAt(at);
    tip.hidden = false;
    const box = $('seek-box').getBoundingClientRect();
    const half = tip.offsetWidth / 2;
    tip.style.left = Math.max(-box.left + 4, Math.min(e.clientX - box.left - half, window.innerWidth - box.left - 2 * half - 4)) + 'px';
  }

  // ---------------------------------------------------------------------
  // [SECTION] Fitting
  // ---------------------------------------------------------------------
  // The largest scale, whole or not, at which the screen fits the window
  // with the bar above it and the controls below (the full screen: all of
  // it). The canvas keeps its pixels; CSS scales them, crisp.
  function fitScreen() {
    if (!screenW) return;
    const stage = $('stage');
    let roomW, roomH;
    if (document.fullscreenElement === stage) {
      roomW = window.innerWidth;
      roomH = window.innerHeight;
    } else {
      const section = $('player');
      const padding = parseFloat(getComputedStyle(section).paddingLeft) * 2;
      roomW = document.documentElement.clientWidth - padding;
      // The events' list beside the screen takes its room.
      const events = $('events-box');
      if (!events.hidden && getComputedStyle($('view')).flexDirection === 'row')
        roomW -= events.offsetWidth + parseFloat(getComputedStyle($('view')).columnGap);
      const above = stage.getBoundingClientRect().top + window.scrollY;
      const below = document.querySelector('#player .controls').offsetHeight + 16;
      roomH = Math.max(window.innerHeight - above - below, screenH / 4);
    }
    const scale = Math.min(roomW / screenW, roomH / screenH);
    screen.style.width = Math.floor(screenW * scale) + 'px';
    screen.style.height = Math.floor(screenH * scale) + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (player.battle) $('stage').requestFullscreen().catch((e) => message('warning', 'No full screen here: ' + e.message));
  }

  // ---------------------------------------------------------------------
  // [SECTION] Keys
  // ---------------------------------------------------------------------
  function onKey(e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    if ($('help').open) return;  // the dialog's own keys (Escape closes it)
    if (e.key === '?') {
      openHelp();
      e.preventDefault();
      return;
    }
    if ($('player').hidden) return;
    const target = e.target;
    if (target instanceof HTMLInputElement && target.type !== 'range') return;
    if (target instanceof HTMLSelectElement) return;
    // A focused button takes Space and Enter as its own click.
    if (target instanceof HTMLButtonElement && (e.key === ' ' || e.key === 'Enter')) return;
    switch (e.key) {
      case ' ': case 'k': case 'K': togglePlay(); break;
      case '+': case '=': stepSpeed(true); break;
      case '-': case '_': case '−': stepSpeed(false); break;
      case 'ArrowRight': if (e.shiftKey) { pause(); seekTime(player.ms + SHIFT_STEP_MS); } else stepTick(true); break;
      case 'ArrowLeft': if (e.shiftKey) { pause(); seekTime(player.ms - SHIFT_STEP_MS); } else stepTick(false); break;
      case '.': case '>': stepTick(true); break;
      case ',': case '<': stepTick(false); break;
      case 'l': case 'L': stepEvent(true); break;
      case 'j': case 'J': stepEvent(false); break;
      case 'End': pause(); layOutAll(); seekTime(player.lengthMs); break;
      case 'Home': pause(); seekTime(0); break;
      case 'r': case 'R': reverse(); break;
      case 'f': case 'F': toggleFullScreen(); break;
      case 'Escape': if (!document.fullscreenElement) backToList(); break;
      default: return;
    }
    e.preventDefault();
  }

  // In the list: the arrows move between rows, Enter plays one.
  function onRowKey(e) {
    const tr = e.target.closest && e.target.closest('tr[data-battle]');
    if (!tr || e.altKey || e.ctrlKey || e.metaKey) return;
    const place = Number(tr.getAttribute('aria-rowindex')) - 2;
    const page = Math.max(1, Math.floor(window.innerHeight / rowHeight()) - 1);
    switch (e.key) {
      case 'Enter': case ' ': play(Number(tr.dataset.battle)); break;
      case 'ArrowDown': moveCurrent(place + 1); break;
      case 'ArrowUp': moveCurrent(place - 1); break;
      case 'PageDown': moveCurrent(place + page); break;
      case 'PageUp': moveCurrent(place - page); break;
      case 'Home': moveCurrent(0); break;
      case 'End': moveCurrent(shown.length - 1); break;
      default: return;
    }
    e.preventDefault();
  }

  function openHelp() {
    stopPlayer();
    showPosition();
    $('help').showModal();
  }

  // ---------------------------------------------------------------------
  // [SECTION] Links
  // ---------------------------------------------------------------------
  // The address names the moment on show: #battle=4&tick=300 (after files
  // are loaded), or with the demo #demo&battle=4&tick=300, which loads it
  // first. It follows the show while it plays and at every seek, at most
  // every LINK_PLAYING_MS or LINK_EVERY_MS (browsers refuse an address
  // changed too often), the last change always written.
  let linkWritten = 0, linkTimer = 0;
  let sharedLink = null;  // the battle held in the address (#b=...), once opened
  const sharedText = () => { const m = /^#b=([^&]*)/.exec(location.hash); return m ? m[1] : null; };
  const linkOf = (battle, tick) => '#' + (sharedLink !== null ? 'b=' + sharedLink + '&' : fromDemo ? 'demo&' : '') +
    'battle=' + battle + '&tick=' + tick +
    hooks.linkArgs.map((f) => f()).join('');
  const listLink = () => (sharedLink !== null ? '#b=' + sharedLink : fromDemo ? '#demo' : location.pathname + location.search);

  function writeLink() {
    if (!player.battle || linkTimer) return;
    const wait = linkWritten + (player.playing ? LINK_PLAYING_MS : LINK_EVERY_MS) - performance.now();
    if (wait > 0) {
      linkTimer = setTimeout(() => { linkTimer = 0; writeLink(); }, wait);
      return;
    }
    linkWritten = performance.now();
    const link = linkOf(player.battle, player.tick);
    if (location.hash !== link) history.replaceState(history.state, '', link);
  }

  function linkedMoment() {
    const args = new URLSearchParams(location.hash.slice(1));
    return { demo: args.has('demo'), battle: Number(args.get('battle')) || 0, tick: Number(args.get('tick')) || 0 };
  }

  // After the files are loaded: the battle and tick of the address, with
  // the list one step back in the history.
  async function openLinkedMoment() {
    const { battle, tick } = linkedMoment();
    if (!(battle > 0 && rows.some((r) => r.battle === battle))) return;
    history.replaceState(null, '', listLink());
    await play(battle);
    pause();
    seekTick(tick);
  }

  // Back and Forward, and an address changed by hand.
  function followHistory() {
    const { battle, tick } = linkedMoment();
    if (battle > 0 && rows.some((r) => r.battle === battle)) {
      if (player.battle !== battle) play(battle, { replace: true }).then(() => { pause(); seekTick(tick); });
      return;
    }
    if (player.battle) closePlayer();
  }

  // A link opened before any files: what to choose to see its moment.
  function explainLink() {
    const { demo, battle, tick } = linkedMoment();
    if (demo || battle <= 0 || rows.length > 0) return;
    message('info', 'This link opens battle ' + battle + ' at tick ' + tick + ' of a turn: choose its game folder, or its ' +
      'battle file (KOR.HST, KOR.SVR, the pair files such as 1vs2.svr, or a player file such as KOR1.DAT) with ' +
      (gameFiles.join(', ') || 'the font, pictures and weapon tables') + ', and the battle opens at that moment.');
  }

  // ---------------------------------------------------------------------
  // [SECTION] Start
  // ---------------------------------------------------------------------
  $('choose-files').addEventListener('click', () => $('files').click());
  $('choose-folder').addEventListener('click', () => $('folder').click());
  // The pickers forget their choice, so that the same files can be chosen again.
  for (const id of ['files', 'folder']) {
    $(id).addEventListener('change', (e) => {
      const chosen = [...e.target.files];
      e.target.value = '';
      load(chosen);
    });
  }
  $('demo').addEventListener('click', () => loadDemo());
  $('help-button').addEventListener('click', openHelp);
  $('player-filter').addEventListener('change', () => { current = 0; orderRows(); });
  $('battles').tHead.addEventListener('click', (e) => {
    const th = e.target.closest('th');
    if (th && th.dataset.key) sortBy(th.dataset.key);
  });
  body.addEventListener('click', (e) => {
    const tr = e.target.closest('tr[data-battle]');
    if (tr) play(Number(tr.dataset.battle));
  });
  body.addEventListener('keydown', onRowKey);
  body.addEventListener('focusin', (e) => {
    const tr = e.target.closest('tr[data-battle]');
    if (!tr) return;
    current = Number(tr.getAttribute('aria-rowindex')) - 2;
    for (const other of body.querySelectorAll('tr[tabindex="0"]')) if (other !== tr) other.tabIndex = -1;
    tr.tabIndex = 0;
  });
  $('back').addEventListener('click', backToList);
  $('play-pause').addEventListener('click', togglePlay);
  $('reverse').addEventListener('click', reverse);
  $('faster').addEventListener('click', () => stepSpeed(true));
  $('slower').addEventListener('click', () => stepSpeed(false));
  $('seek').addEventListener('input', (e) => { pause(); seekTime(Number(e.target.value)); });
  $('save').addEventListener('click', savePng);
  $('events').addEventListener('click', (e) => {
    const go = e.target.closest('button[data-mark]');
    if (go) goToMark(Number(go.dataset.mark));
  });
  $('events').addEventListener('keydown', onEventKey);
  $('seek-box').addEventListener('pointermove', showSeekTip);
  $('seek-box').addEventListener('pointerleave', () => { $('seek-tip').hidden = true; });
  $('full-screen').addEventListener('click', toggleFullScreen);
  document.addEventListener('fullscreenchange', () => {
    $('full-screen').setAttribute('aria-pressed', String(!!document.fullscreenElement));
    fitScreen();
  });
  document.addEventListener('keydown', onKey);
  window.addEventListener('resize', () => { fitScreen(); drawRowsSoon(); });
  // The controls take a second line when their texts grow: the screen makes room.
  new ResizeObserver(() => fitScreen()).observe(document.querySelector('#player .controls'));
  window.addEventListener('scroll', drawRowsSoon, { passive: true });
  window.addEventListener('popstate', followHistory);
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    load(await droppedFiles(e.dataTransfer));
  });

  window.korwebPage = {
    hooks, engineReady, call, message, play, drawRows, orderRows, loadShared, demoFileBytes,
    rewriteLink: () => writeLink(),
    gameDir: GAME_DIR,
    engine: () => engine,
    rows: () => rows,
    battle: () => player.battle,
    // How long a slice of a show's layout takes, for the engine's calls that open a show.
    sliceMs: LAY_OUT_SLICE_MS,
    // The engine's WebAssembly where the page carries it (the single file); else null, fetched.
    wasmBytes: () => (bundle ? bytesOf(bundle.wasm) : null),
  };

  window.korweb = {
    load: (files) => load(files),
    loadDemo,
    battles: () => rows.map((r) => Object.assign(structuredClone(r), ...hooks.rowExtras.map((f) => f(r)))),
    listed: () => loading === 0 && listed === rows.length,
    loadsEnded: () => loadsEnded,
    play,
    pause,
    resume,
    reverse,
    setSpeed,
    seekTick,
    seekTime,
    messages: messageTexts,
    events: (battle) => { if (!engine) throw new Error('The engine is not loaded yet'); return events(battle); },
    state: () => ({ battle: player.battle, tick: player.tick, ms: player.ms, playing: player.playing,
                    speed: player.speed, ended: player.ended, backwards: player.backwards }),
  };
  // The GIF of a range (gif.js): its marks, its button and korweb.gif.
  if (window.korwebGif) Object.assign(window.korweb, window.korwebGif({ engineReady, call, player, pause, message }));

  // Served, the page keeps every file of the site for a visit without the
  // network; the single file needs no server and no worker.
  if (!bundle && 'serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('sw.js').catch((e) => message('warning', 'The page will not work offline: ' + e.message));
  }

  async function followLink() {
    await engineReady;
    const held = sharedText();
    if (held !== null) {
      if (await loadShared(held)) {
        sharedLink = held;
        if (linkedMoment().battle > 0) {
          await openLinkedMoment();
        } else {
          history.replaceState(null, '', listLink());
          await play(1);
        }
      }
    } else if (linkedMoment().demo) {
      await loadDemo();
      await openLinkedMoment();
    } else {
      explainLink();
    }
  }
  followLink();
})();
