// korweb's odds worker: an engine of its own, with the game files the page
// was given, playing what the page asks of it and sending back the engine's
// JSON text: a battle's every course, one value of a sweep, the tick where a
// course parts from the record's own. The page keeps one per core.
//
// Served, it is a file of the site and loads the engine beside it; in the
// single file the page makes it from its own text with the engine's before it.
'use strict';
if (typeof createKorweb === 'undefined') importScripts('korweb.js');

const GAME_DIR = '/game';
let engine = null;
let opened = Promise.resolve();

function reply(name, types, args) {
  return engine.UTF8ToString(engine.ccall(name, 'number', types, args));
}

// The engine made from the page's compiled module (compiled once for every
// worker), and the files written into its folder and opened.
async function openFiles({ module, files }) {
  if (!engine) {
    engine = await createKorweb({
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
        return {};
      },
    });
  }
  const FS = engine.FS;
  if (FS.analyzePath(GAME_DIR).exists) {
    for (const name of FS.readdir(GAME_DIR)) if (name !== '.' && name !== '..') FS.unlink(GAME_DIR + '/' + name);
  } else {
    FS.mkdir(GAME_DIR);
  }
  for (const [name, bytes] of files) FS.writeFile(GAME_DIR + '/' + name, bytes);
  reply('korweb_open', ['string'], [files.map(([name]) => name).join('\n')]);
}

function work(job) {
  switch (job.kind) {
    case 'odds': return reply('korweb_odds', ['number', 'string'], [job.battle, job.sets]);
    case 'sweep':
      return reply('korweb_sweep_line', ['number', 'string', 'string', 'string'], [job.battle, job.sets, job.field, job.value]);
    case 'parting': return reply('korweb_parting_tick', ['number', 'number', 'string'], [job.battle, job.start, job.sets]);
    default: throw new Error('no such work: ' + job.kind);
  }
}

self.onmessage = (e) => {
  const job = e.data;
  if (job.kind === 'files') {
    opened = openFiles(job);
    opened.catch((err) => self.postMessage({ id: 0, failed: String(err && err.message || err) }));
    return;
  }
  opened.then(() => self.postMessage({ id: job.id, text: work(job) }))
    .catch((err) => self.postMessage({ id: job.id, failed: String(err && err.message || err) }));
};
