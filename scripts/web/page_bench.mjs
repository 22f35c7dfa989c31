// The page's figures in Debian's headless chromium (bench/page_bench.cpp runs it through
// page_bench.sh): the page loaded twice, the second time with the browser's cache warm, each time
// timed from the start of loading to the program ready and to the menu drawn (Start tapped as soon
// as it is ready); then on the second page Start opens the card scene and every host step is
// recorded with its frame, so the steps taken while the cat card is tracked (between its found and
// lost lines) can be told from the rest. Prints one JSON object on standard output.
//   node page_bench.mjs URL CAMERA.y4m TRACKED_STEPS   (PUPPETEER_MODULES: the node_modules holding puppeteer-core)
import {kMenuFrame, kStart, openPage, tap} from './page_driver.mjs';

const [url, camera, wantedSteps] = process.argv.slice(2);
const kTrackedSteps = Number(wantedSteps || 150);

async function waitFor(page, condition, what, seconds) {
  try {
    await page.waitForFunction(condition, {timeout: seconds * 1000, polling: 'raf'});
  } catch {
    const report = await page.evaluate('JSON.stringify(globalThis.flashcardsReport ?? null)');
    throw new Error(`${what} within ${seconds} s; the report: ${report.slice(0, 2000)}`);
  }
}

// From the start of loading: the program ready, and the first frame drawn after the tap.
async function load(page) {
  await page.goto(url);
  await waitFor(page, 'globalThis.flashcardsReport?.ready', 'the program was not ready', 120);
  const readyMs = await page.evaluate('performance.now()');
  await page.click('#start-button');
  await waitFor(page, 'globalThis.flashcardsReport.frames >= 1', 'no frame was drawn', 60);
  const menuMs = await page.evaluate('performance.now()');
  return {readyMs, menuMs};
}

// Every host step from now on, with its frame: the page's own report keeps the times alone.
async function recordSteps(page) {
  await page.evaluate(() => {
    const page = globalThis.flashcardsPage, told = page.frameDone;
    globalThis.benchSteps = [];
    page.frameDone = (frame, ms) => {
      globalThis.benchSteps.push([frame, ms]);
      told(frame, ms);
    };
  });
}

const {browser, page} = await openPage(camera);
try {
  const cold = await load(page);
  const warm = await load(page);
  await recordSteps(page);
  await waitFor(page, `globalThis.flashcardsReport.frames >= ${kMenuFrame}`, 'the menu did not settle', 60);
  const tapFrame = await page.evaluate('globalThis.flashcardsReport.frames');
  await tap(page, kStart);
  // Steps while the cat is tracked: between each found line and the lost line after it.
  const trackedSteps = `(() => {
    const r = globalThis.flashcardsReport, spans = [];
    for (const f of r.found) {
      const lost = r.lost.find((l) => l.frame >= f.frame);
      spans.push([f.frame, lost ? lost.frame : Infinity]);
    }
    return globalThis.benchSteps.filter(([frame]) => spans.some(([a, b]) => frame > a && frame < b));
  })()`;
  await waitFor(page, `${trackedSteps}.length >= ${kTrackedSteps}`, `${kTrackedSteps} steps were not taken with the cat tracked`, 180);
  const result = await page.evaluate((trackedSteps, tapFrame) => {
    const r = globalThis.flashcardsReport;
    const firstFound = r.found.length ? r.found[0].frame : null;
    const starting = globalThis.benchSteps.filter(([frame]) => frame > tapFrame && frame <= firstFound);
    const longest = starting.reduce((a, b) => (b[1] > a[1] ? b : a));
    const sceneStart = r.log.find((l) => l.text === 'screenHeight = 1920');
    return {
      tracked: eval(trackedSteps).map(([, ms]) => ms),
      startingLongest: longest[1], startingLongestFrame: longest[0], cardSceneFrame: sceneStart && sceneStart.frame,
      startingSteps: starting.length,
      tapFrame, firstFound, underruns: r.underruns, cameraPictures: r.cameraPictures,
      log: r.log.filter((l) => /camera: (recognising|cards of)/.test(l.text)),
    };
  }, trackedSteps, tapFrame);
  console.log(JSON.stringify({cold, warm, ...result}));
} finally {
  await browser.close();
}
