// The page end to end in Debian's headless chromium (scripts/web/test.sh runs it): a fake camera
// plays the demo's camera video, the menu's frame is held to the native build's frame of the
// same moment within one level a channel, then a tap on Start opens the card scene, and the
// page's own report must tell that the cat card was found and lost and its name was heard.
//   node page_test.mjs URL CAMERA.y4m NATIVE_MENU.png   (PUPPETEER_MODULES: the node_modules holding puppeteer-core)
import {readFileSync} from 'node:fs';

import {kHeight, kMenuFrame, kStart, kWidth, openPage, tap} from './page_driver.mjs';

const [url, camera, nativeMenu] = process.argv.slice(2);

function fail(why) {
  console.error(`page test: ${why}`);
  process.exitCode = 1;
}

async function waitForReport(page, condition, what, seconds) {
  try {
    await page.waitForFunction(`(() => { const r = globalThis.flashcardsReport; return r && (${condition}); })()`,
                               {timeout: seconds * 1000, polling: 100});
    return true;
  } catch {
    const report = await page.evaluate('JSON.stringify(globalThis.flashcardsReport ?? null)');
    fail(`${what} within ${seconds} s; the report: ${report.slice(0, 2000)}`);
    return false;
  }
}

// Pixels more than one level apart in some channel, between the canvas and a PNG, read in the
// page itself (its own PNG decoder) so the test needs no image library.
async function pixelsApart(page, png) {
  const dataUrl = 'data:image/png;base64,' + readFileSync(png).toString('base64');
  return page.evaluate(async (dataUrl, width, height) => {
    const drawn = document.querySelector('canvas').getContext('2d').getImageData(0, 0, width, height).data;
    const image = new Image();
    image.src = dataUrl;
    await image.decode();
    const scratch = new OffscreenCanvas(width, height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const native = scratch.getImageData(0, 0, width, height).data;
    let apart = 0;
    for (let i = 0; i < native.length; i += 4)
      for (let c = 0; c < 3; ++c)
        if (Math.abs(native[i + c] - drawn[i + c]) > 1) { ++apart; break; }
    return apart;
  }, dataUrl, kWidth, kHeight);
}

const {browser, page} = await openPage(camera);
try {
  await page.goto(url);
  if (await waitForReport(page, 'r.ready', 'the program was not ready', 60)) {
    await page.click('#start-button');
    // The menu stands still once its chooser is in (by frame 60), so a later frame of the page
    // is the native run's frame of the same moment.
    if (await waitForReport(page, `r.frames >= ${kMenuFrame}`, `the menu did not reach frame ${kMenuFrame}`, 60)) {
      const apart = await pixelsApart(page, nativeMenu);
      console.error(`page test: the menu's frame differs from the native one in ${apart} pixels by more than one level`);
      if (apart > 0) fail('the menu is not drawn as the native build draws it');
    }
    await tap(page, kStart);
    const found = "r.found.some((f) => f.name.includes('cat'))";
    if (await waitForReport(page, found, 'the cat card was not found', 90) &&
        await waitForReport(page, "r.lost.some((f) => f.name.includes('cat'))", 'the cat card was not lost', 60))
      await waitForReport(page, "r.clips.some((c) => c.name.endsWith('/cat')) && r.heard > 0",
                          'the cat\'s name was not heard', 30);
  }
  const report = await page.evaluate(() => globalThis.flashcardsReport);
  console.error(`page test: frames ${report.frames}, found ${report.found.length}, lost ${report.lost.length}, ` +
                `clips ${report.clips.map((c) => c.name).join(' ')}, heard ${report.heard}, camera ${report.camera}`);
} finally {
  await browser.close();
}
