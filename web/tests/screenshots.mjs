// The README's pictures of the page: the demo's list and a battle playing,
// at a desktop's 1400x900 and a phone's 390x844, in headless Chromium.
//
//   node web/tests/screenshots.mjs [OUT_DIR]   (default web/screenshots; after make web)
import fs from 'node:fs';
import path from 'node:path';
import { launchChromium, listed, openPage, root, serveSite } from './support.mjs';

const out = path.resolve(process.argv[2] || path.join(root, 'web/screenshots'));
fs.mkdirSync(out, { recursive: true });
const cleanups = [];
const t = { after: (f) => cleanups.push(f) };
try {
  const site = await serveSite(t);
  const browser = await launchChromium(t);
  for (const [width, height] of [[1400, 900], [390, 844]]) {
    const phone = width < 700;
    const { page } = await openPage(browser, site.url + '#demo', { width, height, isMobile: phone, hasTouch: phone });
    await listed(page);
    await page.screenshot({ path: path.join(out, `table-${width}x${height}.png`) });
    // Battle 26 as its torpedoes fly, the seek bar's time under the pointer.
    await page.evaluate(() => window.korweb.play(26).then(() => { window.korweb.pause(); window.korweb.seekTick(176); }));
    await page.evaluate(() => window.scrollTo(0, 0));
    if (!phone) {
      const bar = await page.$eval('#seek', (e) => { const r = e.getBoundingClientRect(); return [r.left + r.width * 0.62, r.top + r.height / 2]; });
      await page.mouse.move(...bar);
    }
    await new Promise((r) => setTimeout(r, 300));
    await page.screenshot({ path: path.join(out, `show-${width}x${height}.png`) });
    await page.close();
  }
} finally {
  for (const f of cleanups.reverse()) await f();
}
console.log('screenshots in ' + out);
