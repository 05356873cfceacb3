// What korweb's tests share: the built site and native programs, a game folder
// made by the native kordemo with the benchmarks' battle files, native korsim's
// report, and the engine module loaded under node.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = process.env.KORWEB_SITE || path.join(root, 'build-web/site');
export const bin = process.env.KOR_BIN || path.join(root, 'build/bin');
export const gameFiles = ['TECH.MOF', 'RESOURCE.JEX', 'BEAMSPEC.DAT', 'TORPSPEC.DAT'];

export function tempDir(t, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korweb-' + name + '-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// kordemo's game folder, with varied1000.dat and heavy.dat beside it.
export function demoFolder(t) {
  const dir = tempDir(t, 'demo');
  execFileSync(path.join(bin, 'kordemo'), [dir], { stdio: 'ignore' });
  execFileSync('python3', [path.join(root, 'bench/bench_battles.py'), dir]);
  return dir;
}

// Native korsim --json over a battle file, run in the game folder.
export function korsimLines(dir, file) {
  let out;
  try {
    out = execFileSync(path.join(bin, 'korsim'), ['--json', file], { cwd: dir, maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'ignore'] });
  } catch (e) {
    out = e.stdout;  // status 1: a battle stopped with the viewer's error
  }
  return out.toString().split('\n').filter(Boolean);
}

// The engine module under node; the .wasm is handed in, as node cannot fetch it.
export async function loadEngine() {
  const require = createRequire(import.meta.url);
  const createKorweb = require(path.join(site, 'korweb.js'));
  const m = await createKorweb({ wasmBinary: fs.readFileSync(path.join(site, 'korweb.wasm')) });
  const call = (name, types, args) => JSON.parse(m.UTF8ToString(m.ccall(name, 'number', types, args)));
  // Opens the named files of a folder as the page does (all into /game).
  m.openFiles = (dir, names) => {
    if (m.FS.analyzePath('/game').exists) {
      for (const n of m.FS.readdir('/game')) if (n !== '.' && n !== '..') m.FS.unlink('/game/' + n);
    } else {
      m.FS.mkdir('/game');
    }
    for (const n of names) m.FS.writeFile('/game/' + n, fs.readFileSync(path.join(dir, n)));
    return call('korweb_open', ['string'], [names.join('\n')]);
  };
  m.row = (n) => call('korweb_battle', ['number'], [n]);
  m.korsimLine = () => m.UTF8ToString(m._korweb_korsim_line());
  m.playBattle = (n) => call('korweb_play', ['number'], [n]);
  return m;
}

// The site over loopback. Every request is kept, so a test can see that the
// page asks for nothing else; stop() ends the server and its connections (the
// network gone, for the offline test).
export async function serveSite(t) {
  const http = await import('node:http');
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    const file = path.join(site, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      const index = path.join(file, 'index.html');
      if (!fs.existsSync(index)) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end(fs.readFileSync(index));
      return;
    }
    res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    server.close();
    server.closeAllConnections();
  };
  t.after(stop);
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, stop };
}

// The single-file page beside the site (build-web/korweb.html).
export const singleFile = path.join(path.dirname(site), 'korweb.html');

// The system's Chromium: $CHROMIUM, else chromium (or chromium-browser) on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(':')) {
      const p = path.join(dir, name);
      if (dir && fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH; install Debian\'s chromium or set CHROMIUM');
}

// Headless Chromium with a fresh profile; the sandbox is off only for root,
// where Chromium refuses to start with it.
export async function launchChromium(t) {
  const puppeteer = (await import('puppeteer-core')).default;
  // The profile goes once the browser has closed (its processes write to it until then).
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korweb-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: profile,
    protocolTimeout: 60_000 });
  t.after(async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  });
  return browser;
}

// A page of the browser (or of one of its contexts) at a size, once it has
// opened url and the page's window.korweb is there. problems gathers the
// page's uncaught errors, and with consoleErrors the console's errors too;
// watch(page), when given, is called before the page opens, to listen for
// more.
export async function openPage(browser, url, { width = 1400, height = 900, isMobile = false, hasTouch = false,
  bypassCsp = false, consoleErrors = false, watch } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, isMobile, hasTouch });
  if (bypassCsp) await page.setBypassCSP(true);
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  if (consoleErrors) page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  watch?.(page);
  await page.goto(url);
  await page.waitForFunction(() => window.korweb);
  return { page, problems };
}

// Waits until the page lists count battles (by default the demo's 42).
export function listed(page, count = 42, { timeout = 60_000 } = {}) {
  return page.waitForFunction((n) => window.korweb.listed() && window.korweb.battles().length === n, { timeout }, count);
}

// The demo's battles opened as the page's demo button opens them, and listed.
export async function loadDemo(page) {
  await page.evaluate(() => window.korweb.loadDemo());
  await listed(page);
}

// How many pixels of the page's screen differ from a 640x480 PNG; -1 when
// the PNG has another size.
export function differingPixels(page, png) {
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    if (bitmap.width !== 640 || bitmap.height !== 480) return -1;
    const other = new OffscreenCanvas(640, 480).getContext('2d');
    other.drawImage(bitmap, 0, 0);
    const want = other.getImageData(0, 0, 640, 480).data;
    const have = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let n = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) ++n;
    }
    return n;
  }, png.toString('base64'));
}

// korsim's table rows as the page lists them: number, both sides, result
// words and last tick, or the error.
export function korsimTable(dir, file) {
  let out;
  try {
    out = execFileSync(path.join(bin, 'korsim'), [file], { cwd: dir, stdio: ['ignore', 'pipe', 'ignore'] });
  } catch (e) {
    out = e.stdout;
  }
  const json = korsimLines(dir, file).map((l) => JSON.parse(l));
  return out.toString().split('\n').slice(1).filter(Boolean).map((line, i) => {
    const field = (a, b) => line.slice(a, b).trim();
    let right = field(36, 65);
    const planet = right.endsWith(' (planet)');
    if (planet) right = right.slice(0, -' (planet)'.length);
    const row = { battle: Number(field(0, 6)), left: { name: field(8, 28), owner: Number(field(29, 34)) },
      right: { name: right, owner: Number(field(66, 71)), planet } };
    const rest = line.slice(73);
    if (rest.startsWith('error: ')) return { ...row, error: rest.slice(7) };
    return { ...row, result: field(73, 103), ticks: json[i].ticks };
  });
}
