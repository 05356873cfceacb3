// korweb's GIF of a range: two marks on the seek bar, A and B (the keys A
// and B, or the buttons, at the tick on show), a scale of 1 to 4, and "save
// GIF", which writes the show on screen from A to B (without marks: the
// whole battle) as korgif --from A --to B --scale S writes it, with a
// progress bar: the record's own show, or another course of it (a start, a
// what-if) as korgif --set plays it. The engine does the work in slices of
// a few milliseconds, so that the page never stops answering.
//
// player.js hands in what it shares (window.korwebGif is called once, at its
// start) and adds what this returns to window.korweb: gif(battle, from, to,
// scale, sets), a promise of the GIF's bytes (to -1: to the outcome; sets:
// an object of field -> value as korgif --set takes them, the seed among
// them, none for the record itself).
'use strict';
window.korwebGif = ({ engineReady, call, player, pause, message }) => {
  const $ = (id) => document.getElementById(id);
  const SLICE_MS = 10;  // the engine's work between two turns of the page's own
  const TO_END = -1;
  const THUMB_PX = 16;  // the seek bar's thumb, about
  const marks = { show: '', a: null, b: null };  // the show they mark (see showKey), and their ticks or null
  const markMs = { a: 0, b: 0 };  // where on the seek bar (a time of the show) each mark stands
  let making = 0;  // the GIF being made: a new one ends the one before
  // The fields the show on screen is played with, as the engine takes a
  // what-if ("{}": the record's own show), and the words its files' names
  // carry for them; each course opened names both.
  const onShow = () => (player.course ? player.course.played : '{}');
  const onShowWords = () => (player.course ? player.course.words : '');
  // A show is its battle played with its fields: a start or a what-if of a
  // battle is another show than the record's own.
  const showKey = () => player.battle + ' ' + onShow();

  // ---------------------------------------------------------------------
  // The engine's GIF, slice by slice.
  // ---------------------------------------------------------------------
  const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

  async function gif(battle, from = 0, to = TO_END, scale = 1, sets = '{}', progress = () => {}) {
    const engine = await engineReady;
    const mine = ++making;
    const started = call('korweb_gif', ['number', 'number', 'number', 'number', 'string'], [battle, from, to, scale, sets]);
    if (started.error) throw new Error('No GIF of battle ' + battle + ': ' + started.error);
    for (;;) {
      const step = call('korweb_gif_step', ['number'], [SLICE_MS]);
      if (step.error) throw new Error('No GIF of battle ' + battle + ': ' + step.error);
      if (step.done) break;
      progress(step.tick);
      await nextTurn();
      if (mine !== making) throw new Error('The GIF of battle ' + battle + ' gave way to another');
    }
    const at = engine._korweb_gif_data();
    return engine.HEAPU8.slice(at, at + engine._korweb_gif_size());
  }

  // ---------------------------------------------------------------------
  // The marks and the range they make.
  // ---------------------------------------------------------------------
  // The overlay over the seek bar that shows the marks; the marks are told
  // in words by the range beside the button.
  const seek = $('seek');
  const overlay = document.createElement('div');
  overlay.id = 'gif-marks';
  overlay.setAttribute('aria-hidden', 'true');
  seek.closest('.controls').append(overlay);

  // Marks are the show's they were set on: another show (another battle, or
  // another course of the same one) starts without them.
  function forget() {
    const show = showKey();
    if (marks.show !== show) Object.assign(marks, { show, a: null, b: null });
  }

  function range() {
    forget();
    const set = [marks.a, marks.b].filter((t) => t !== null).sort((x, y) => x - y);
    if (set.length === 2) return { from: set[0], to: set[1] };
    if (marks.a !== null) return { from: marks.a, to: TO_END };
    if (marks.b !== null) return { from: 0, to: marks.b };
    return { from: 0, to: TO_END };
  }

  // The ticks from and to, short enough for a phone's row.
  function rangeText() {
    const { from, to } = range();
    if (marks.a === null && marks.b === null) return 'whole battle';
    return from + '–' + (to === TO_END ? 'end' : to);
  }

  // A mark's place on the bar: the time of its tick's end in the show.
  function drawMarks() {
    forget();
    overlay.replaceChildren();
    const bar = seek.getBoundingClientRect(), box = overlay.parentElement.getBoundingClientRect();
    overlay.style.left = (bar.left - box.left) + 'px';
    overlay.style.top = (bar.top - box.top) + 'px';
    overlay.style.width = bar.width + 'px';
    overlay.style.height = bar.height + 'px';
    for (const name of ['a', 'b']) {
      if (marks[name] === null) continue;
      const mark = document.createElement('span');
      mark.className = 'gif-mark';
      mark.textContent = name.toUpperCase();
      // The thumb's centre runs over the bar less half a thumb at each end.
      const share = markMs[name] / Math.max(1, player.lengthMs);
      mark.style.left = 'calc(' + THUMB_PX / 2 + 'px + (100% - ' + THUMB_PX + 'px) * ' + share + ')';
      overlay.append(mark);
    }
    $('gif-range').textContent = rangeText();
    $('clear-marks').disabled = marks.a === null && marks.b === null;
  }

  function setMark(name) {
    if (!player.battle) return;
    forget();
    marks[name] = player.tick;
    markMs[name] = player.ms;
    drawMarks();
  }

  function clearMarks() {
    marks.a = marks.b = null;
    drawMarks();
  }

  // ---------------------------------------------------------------------
  // Saving.
  // ---------------------------------------------------------------------
  async function saveGif() {
    if (!player.battle) return;
    pause();
    const battle = player.battle, sets = onShow(), words = onShowWords();
    const { from, to } = range();
    const scale = Number($('gif-scale').value);
    const last = to === TO_END ? player.lastTick : to;
    const bar = $('gif-progress'), button = $('save-gif');
    bar.max = Math.max(1, last - from);
    bar.value = 0;
    bar.hidden = false;
    button.disabled = true;
    try {
      const bytes = await gif(battle, from, to, scale, sets, (tick) => { bar.value = Math.max(0, tick - from); });
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([bytes], { type: 'image/gif' }));
      a.download = 'battle-' + battle + words + '-ticks-' + from + '-' + (to === TO_END ? 'end' : to) + '-x' + scale + '.gif';
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    } catch (e) {
      message('error', e.message);
    } finally {
      bar.hidden = true;
      button.disabled = false;
    }
  }

  $('mark-a').addEventListener('click', () => setMark('a'));
  $('mark-b').addEventListener('click', () => setMark('b'));
  $('clear-marks').addEventListener('click', clearMarks);
  $('save-gif').addEventListener('click', saveGif);
  document.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey || $('player').hidden || $('help').open) return;
    const target = e.target;
    if ((target instanceof HTMLInputElement && target.type !== 'range') || target instanceof HTMLSelectElement) return;
    const name = { a: 'a', A: 'a', b: 'b', B: 'b' }[e.key];
    if (!name) return;
    setMark(name);
    e.preventDefault();
  });
  const placed = new ResizeObserver(drawMarks);
  placed.observe(seek);
  placed.observe(seek.closest('.controls'));
  // A show opened (its title written): its own marks, none at first.
  new MutationObserver(drawMarks).observe($('title'), { childList: true, characterData: true, subtree: true });

  return {
    gif: (battle, from, to, scale, sets = {}) => gif(battle, from, to, scale, JSON.stringify(sets)),
    marks: () => { forget(); return { a: marks.a, b: marks.b }; },
  };
};
