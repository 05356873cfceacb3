// korweb's page: loads a game folder into the engine, lists its battles and
// plays any of them on the canvas with pause, speed, seek and step.
//
// [SECTION] The engine       the WebAssembly module and its calls
// [SECTION] Messages         errors and warnings on the page
// [SECTION] Loading          files, folders, drag and drop, the demo
// [SECTION] The battle list  rows, filter, sorting
// [SECTION] The player       the clock, frames, seeking, keys, PNG, link
// [SECTION] Start            window.korweb and the link in the address
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const GAME_DIR = '/game';
  const SPEEDS = [0.25, 0.5, 1, 2, 4, 8, 16];

  // ---------------------------------------------------------------------
  // [SECTION] The engine
  // ---------------------------------------------------------------------
  let engine = null;  // the module, once loaded
  const engineReady = createKorweb().then((m) => { engine = m; return m; });

  // Calls an engine function that returns JSON text.
  function call(name, types, args) {
    return JSON.parse(engine.UTF8ToString(engine.ccall(name, 'number', types, args)));
  }

  // ---------------------------------------------------------------------
  // [SECTION] Messages
  // ---------------------------------------------------------------------
  function clearMessages() { $('messages').replaceChildren(); }
  function message(kind, text) {
    const p = document.createElement('p');
    p.className = kind;
    p.textContent = text;
    $('messages').append(p);
    return p;
  }
  // Nothing goes wrong on the console alone.
  window.addEventListener('error', (e) => message('error', 'The page stopped: ' + e.message));
  window.addEventListener('unhandledrejection', (e) =>
    message('error', 'The page stopped: ' + (e.reason && e.reason.message || e.reason)));

  // ---------------------------------------------------------------------
  // [SECTION] Loading
  // ---------------------------------------------------------------------
  let rows = [];
  let fromDemo = false;
  let loadCount = 0;  // a newer load makes an older one give up

  // The files of a game folder: any File objects; only their names count,
  // and the engine matches them without regard to case.
  async function load(files, demo = false) {
    const m = await engineReady;
    const mine = ++loadCount;
    stopPlayer();
    player.battle = 0;
    $('player').hidden = true;
    clearMessages();
    rows = [];
    renderRows();
    fromDemo = demo;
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
    const folder = call('korweb_open', ['string'], [names.join('\n')]);
    if (folder.error) {
      message('error', folder.error);
      $('list').hidden = true;
      return;
    }
    for (const w of folder.warnings) message('warning', w);
    $('source').textContent = folder.file + ': ' + folder.count + (folder.count === 1 ? ' battle' : ' battles');
    $('list').hidden = false;
    const progress = message('info', 'Reading the battles…');
    for (let n = 1; n <= folder.count; n++) {
      rows.push(call('korweb_battle', ['number'], [n]));
      if (n % 25 === 0) {
        progress.textContent = 'Reading the battles… ' + n + ' of ' + folder.count;
        await new Promise((r) => setTimeout(r));
        if (mine !== loadCount) return;
      }
    }
    progress.remove();
    fillPlayerFilter();
    renderRows();
    if (!demo) await openLinkedMoment();
  }

  async function loadDemo() {
    const list = await (await fetch('demo/files.json')).json();
    const files = await Promise.all(list.map(async (name) =>
      new File([await (await fetch('demo/' + encodeURIComponent(name))).arrayBuffer()], name)));
    await load(files, true);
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
  let sortKey = 'battle', sortUp = true;

  function sortValue(r, key) {
    switch (key) {
      case 'left': return r.left.name.toLowerCase();
      case 'right': return r.right.name.toLowerCase();
      case 'left_owner': return r.left.owner;
      case 'right_owner': return r.right.owner;
      case 'result': return r.error ? '~' + r.error : r.result;
      case 'ticks': return r.error ? -1 : r.ticks;
      default: return r.battle;
    }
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

  function cell(tr, text, cls) {
    const td = tr.insertCell();
    td.textContent = text;
    if (cls) td.className = cls;
    return td;
  }

  function renderRows() {
    const player = $('player-filter').value;
    const shown = rows.filter((r) => player === '' || String(r.left.owner) === player || String(r.right.owner) === player);
    shown.sort((a, b) => {
      const x = sortValue(a, sortKey), y = sortValue(b, sortKey);
      const c = x < y ? -1 : x > y ? 1 : a.battle - b.battle;
      return sortUp ? c : -c;
    });
    const body = $('battles').tBodies[0];
    body.replaceChildren();
    for (const r of shown) {
      const tr = body.insertRow();
      tr.dataset.battle = r.battle;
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
      if (r.error) {
        cell(tr, 'error: ' + r.error, 'error');
        cell(tr, '', 'num');
      } else {
        cell(tr, r.result);
        cell(tr, r.ticks, 'num');
      }
    }
    for (const th of $('battles').tHead.rows[0].cells) {
      th.classList.toggle('sorted-up', th.dataset.key === sortKey && sortUp);
      th.classList.toggle('sorted-down', th.dataset.key === sortKey && !sortUp);
    }
  }

  // ---------------------------------------------------------------------
  // [SECTION] The player
  // ---------------------------------------------------------------------
  // The page keeps the show's clock: `ms` of virtual time since the show's
  // start, moved on by the wall clock times the speed while playing. Every
  // frame asks the engine for the screen at that moment.
  const player = {
    battle: 0, ms: 0, tick: 0, lengthMs: 0, lastTick: 0,
    playing: false, speed: 1, ended: false,
    afterTick: false,  // the screen shows the end of `tick` exactly (a tick step), not a frame
    error: '', lastWall: 0, frame: 0,
  };
  const screen = $('screen');
  // Opaque: the compositor need not blend the screen with the page.
  const context = screen.getContext('2d', { alpha: false });
  let image = null;  // the engine's frame in its own memory, seen as canvas pixels
  let shownAt = 0;   // when the position under the screen was last written

  function drawFrame() {
    // Only the rows that changed go to the canvas. The view is made again,
    // and all of it drawn, when the engine's memory has grown.
    let first = engine._korweb_changed_first(), last = engine._korweb_changed_last();
    if (!image || image.data.buffer !== engine.HEAPU8.buffer) {
      image = new ImageData(new Uint8ClampedArray(engine.HEAPU8.buffer, engine._korweb_frame(), 640 * 480 * 4), 640, 480);
      first = 0;
      last = 479;
    }
    if (first <= last) context.putImageData(image, 0, 0, 0, first, 640, last - first + 1);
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

  // While playing, the time and tick under the screen change a few times a
  // second, not with every frame: each change lays out the page again.
  function showPosition() {
    const now = performance.now();
    if (player.playing && now - shownAt < 200) return;
    shownAt = now;
    $('seek').value = String(Math.round(player.ms));
    $('position').textContent = clock(player.ms) + ' / ' + clock(player.lengthMs) +
      '  tick ' + player.tick + ' / ' + player.lastTick;
    $('play-pause').textContent = player.playing ? 'pause' : 'play';
    $('speed').textContent = '×' + (player.speed < 1 ? '¼½'[SPEEDS.indexOf(player.speed)] : player.speed);
  }

  function writeLink() {
    if (!player.battle) return;
    const link = '#' + (fromDemo ? 'demo&' : '') + 'battle=' + player.battle + '&tick=' + player.tick;
    history.replaceState(null, '', link);
  }

  function loop(wall) {
    player.frame = 0;
    if (!player.playing) return;
    const ms = player.ms + (wall - player.lastWall) * player.speed;
    player.lastWall = wall;
    showAt(Math.min(ms, player.lengthMs));
    if (player.ms >= player.lengthMs) {
      player.playing = false;
      showPosition();
      writeLink();
      return;
    }
    player.frame = requestAnimationFrame(loop);
  }

  function startLoop() {
    player.lastWall = performance.now();
    if (!player.frame) player.frame = requestAnimationFrame(loop);
  }

  function stopPlayer() {
    player.playing = false;
    if (player.frame) cancelAnimationFrame(player.frame);
    player.frame = 0;
  }

  // Opens battle n and plays it from its start.
  async function play(n) {
    await engineReady;
    const row = rows.find((r) => r.battle === n);
    if (!row) throw new Error('There is no battle ' + n);
    stopPlayer();
    for (const p of $('messages').querySelectorAll('.show-error')) p.remove();
    const show = call('korweb_play', ['number'], [n]);
    Object.assign(player, { battle: n, ms: 0, tick: 0, lengthMs: show.ms, lastTick: show.ticks, ended: false, error: show.error });
    if (show.error) message('error show-error', 'Battle ' + n + ' stops at tick ' + show.ticks + ': ' + show.error);
    $('seek').max = String(Math.ceil(show.ms));
    const l = row.left, r = row.right;
    $('title').textContent = 'Battle ' + n + ': ' + l.name + ' (' + l.owner + ') against ' + r.name +
      (r.planet ? ' (planet, ' : ' (') + r.owner + ')';
    $('list').hidden = true;
    $('player').hidden = false;
    fitScreen();
    showAt(0);
    player.playing = true;
    startLoop();
    writeLink();
  }

  function pause() {
    stopPlayer();
    showPosition();
    writeLink();
  }

  function resume() {
    if (!player.battle) return;
    if (player.ms >= player.lengthMs) showAt(0);
    player.playing = true;
    startLoop();
    showPosition();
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
  async function seekTick(t) {
    showAfterTick(t);
    player.lastWall = performance.now();
    writeLink();
  }

  async function seekTime(ms) {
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

  function savePng() {
    screen.toBlob((blob) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'battle-' + player.battle + '-tick-' + player.tick + '.png';
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }, 'image/png');
  }

  function backToList() {
    stopPlayer();
    $('player').hidden = true;
    $('list').hidden = rows.length === 0;
    player.battle = 0;
    history.replaceState(null, '', fromDemo ? '#demo' : location.pathname);
  }

  // The largest whole scale that fits the window; CSS scales, pixels stay crisp.
  function fitScreen() {
    const room = Math.min((window.innerWidth - 32) / 640, (window.innerHeight - 160) / 480);
    const scale = Math.max(1, Math.floor(room));
    screen.style.width = 640 * scale + 'px';
    screen.style.height = 480 * scale + 'px';
  }

  function onKey(e) {
    if ($('player').hidden || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.target instanceof HTMLInputElement && e.target.type !== 'range') return;
    switch (e.key) {
      case ' ': player.playing ? pause() : resume(); break;
      case '+': case '=': stepSpeed(true); break;
      case '-': case '_': stepSpeed(false); break;
      case 'ArrowRight': stepTick(true); break;
      case 'ArrowLeft': stepTick(false); break;
      case 'End': pause(); seekTime(player.lengthMs); break;
      case 'Home': pause(); seekTime(0); break;
      case 'Escape': backToList(); break;
      default: return;
    }
    e.preventDefault();
  }

  // ---------------------------------------------------------------------
  // [SECTION] Start
  // ---------------------------------------------------------------------
  $('files').addEventListener('change', (e) => load([...e.target.files]));
  $('folder').addEventListener('change', (e) => load([...e.target.files]));
  $('demo').addEventListener('click', () => loadDemo());
  $('player-filter').addEventListener('change', renderRows);
  $('battles').tHead.addEventListener('click', (e) => {
    const key = e.target.dataset && e.target.dataset.key;
    if (!key) return;
    sortUp = key === sortKey ? !sortUp : true;
    sortKey = key;
    renderRows();
  });
  $('battles').tBodies[0].addEventListener('click', (e) => {
    const tr = e.target.closest('tr');
    if (tr) play(Number(tr.dataset.battle));
  });
  $('back').addEventListener('click', backToList);
  $('play-pause').addEventListener('click', () => (player.playing ? pause() : resume()));
  $('faster').addEventListener('click', () => stepSpeed(true));
  $('slower').addEventListener('click', () => stepSpeed(false));
  $('seek').addEventListener('input', (e) => { pause(); seekTime(Number(e.target.value)); });
  $('save').addEventListener('click', savePng);
  document.addEventListener('keydown', onKey);
  window.addEventListener('resize', fitScreen);
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    load(await droppedFiles(e.dataTransfer));
  });

  window.korweb = {
    load: (files) => load(files),
    loadDemo,
    battles: () => rows.map((r) => structuredClone(r)),
    play,
    pause,
    resume,
    setSpeed,
    seekTick,
    seekTime,
    state: () => ({ battle: player.battle, tick: player.tick, ms: player.ms, playing: player.playing,
                    speed: player.speed, ended: player.ended }),
  };

  // A link to a moment: #battle=4&tick=300 (after files are loaded), or with
  // the demo #demo&battle=4&tick=300, which loads it first.
  async function openLinkedMoment() {
    const args = new URLSearchParams(location.hash.slice(1));
    const battle = Number(args.get('battle')), tick = Number(args.get('tick') || 0);
    if (battle > 0 && rows.some((r) => r.battle === battle)) {
      await play(battle);
      pause();
      await seekTick(tick);
    }
  }
  async function followLink() {
    if (new URLSearchParams(location.hash.slice(1)).has('demo')) {
      await loadDemo();
      await openLinkedMoment();
    }
  }
  followLink();
})();
