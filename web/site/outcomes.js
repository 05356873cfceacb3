// korweb's outcomes worker: plays every battle of the folder the page has
// opened, off the page's thread, and posts their rows as they come, a batch
// every BATCH_MS. The page sends {files: [[name, bytes], ...], count, wasm}
// (wasm: the engine's bytes, where the page carries them in itself; else it
// is fetched beside this script).
'use strict';
const BATCH_MS = 50;

self.onmessage = async (e) => {
  const { files, count, wasm } = e.data;
  if (typeof createKorweb === 'undefined') importScripts('korweb.js');
  const m = await createKorweb(wasm ? { wasmBinary: wasm } : {});
  const call = (name, types, args) => JSON.parse(m.UTF8ToString(m.ccall(name, 'number', types, args)));
  m.FS.mkdir('/game');
  for (const [name, bytes] of files) m.FS.writeFile('/game/' + name, bytes);
  call('korweb_open', ['string'], [files.map(([name]) => name).join('\n')]);
  let batch = [], sent = performance.now();
  for (let n = 1; n <= count; n++) {
    batch.push(call('korweb_battle', ['number'], [n]));
    if (n === count || performance.now() - sent >= BATCH_MS) {
      postMessage(batch);
      batch = [];
      sent = performance.now();
    }
  }
};
