// The page end to end in Debian's headless chromium (scripts/web/page_test.sh runs it), twice:
// - a fake camera plays the demo's camera video: the menu's frame is held to the native build's
//   frame of the same moment within one level a channel, then a tap on Start opens the card
//   scene, and the page's own report must tell that the cat card was found and lost and its name
//   was heard;
// - a fake camera shows the video's first picture, with no card in it: a frame of the card scene,
//   the camera picture behind it, is held to the native build's frame of the same moment, the
//   native run shown the very picture the page took from its camera;
// - the camera refused: the note and its Retry; a phone held sideways: the hint to turn it; the
//   start tapped while loading; the menu's website button: a tab of the site's own.
//   node page_test.mjs URL CAMERA.y4m STILL.y4m NATIVE_MENU.png FLASHCARDS SCRATCH
//   (PUPPETEER_MODULES: the node_modules holding puppeteer-core)
import {execFileSync} from 'node:child_process';
import {readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';

import {kHeight, kMenuFrame, kStart, kWebsite, kWidth, openPage, tap} from './page_driver.mjs';

const [url, camera, stillCamera, nativeMenu, flashcards, scratch] = process.argv.slice(2);
const kIntoCardScene = 90;  // the card scene's frame compared: 1.5 s in, its hint shown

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

// Pixels more than `levels` apart in some channel, between a frame of the page and a PNG, read
// in the page itself (its own PNG decoder) so the test needs no image library. The page's frame:
// the canvas as it is now, or the one kept by keepCardSceneFrame.
async function pixelsApart(page, png, levels, kept = false) {
  const dataUrl = 'data:image/png;base64,' + readFileSync(png).toString('base64');
  return page.evaluate(async (dataUrl, width, height, levels, kept) => {
    const drawn = kept ? globalThis.keptFrame.pixels
                       : document.querySelector('canvas').getContext('2d').getImageData(0, 0, width, height).data;
    const image = new Image();
    image.src = dataUrl;
    await image.decode();
    const scratch = new OffscreenCanvas(width, height).getContext('2d');
    scratch.drawImage(image, 0, 0);
    const native = scratch.getImageData(0, 0, width, height).data;
    let apart = 0;
    for (let i = 0; i < native.length; i += 4)
      for (let c = 0; c < 3; ++c)
        if (Math.abs(native[i + c] - drawn[i + c]) > levels) { ++apart; break; }
    return apart;
  }, dataUrl, kWidth, kHeight, levels, kept);
}

// The canvas at the first frame at least `after` frames into the card scene (from its
// "screenHeight = 1920" line), kept as that frame is drawn: the scene's balloon floats on.
async function keepCardSceneFrame(page, after) {
  await page.evaluate((after) => {
    const p = globalThis.flashcardsPage, r = globalThis.flashcardsReport, told = p.frameDone;
    p.frameDone = (frame, ms) => {
      told(frame, ms);
      if (globalThis.keptFrame) return;
      const start = r.log.find((l) => l.text === 'screenHeight = 1920');
      if (!start || frame < start.frame + after) return;
      const canvas = document.querySelector('canvas');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      globalThis.keptFrame = {frame, start: start.frame, pixels};
    };
  }, after);
}

// The pictures the page takes from its camera, the last one kept as it was handed in.
async function keepCameraPictures(page) {
  await page.evaluate(() => {
    const p = globalThis.flashcardsPage, grab = p.grabCamera;
    p.grabCamera = (maxWidth, maxHeight) => {
      const picture = grab(maxWidth, maxHeight);
      if (picture) globalThis.keptPicture = picture;
      return picture;
    };
  });
}

// The last picture the page handed in, written as a PNG.
async function saveCameraPicture(page, file) {
  const dataUrl = await page.evaluate(async () => {
    const picture = globalThis.keptPicture;
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    canvas.getContext('2d').putImageData(picture, 0, 0);
    const blob = await canvas.convertToBlob({type: 'image/png'});
    return new Promise((done) => {
      const reader = new FileReader();
      reader.onload = () => done(reader.result);
      reader.readAsDataURL(blob);
    });
  });
  writeFileSync(file, Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
}

// The native run on the same path, shown `picture` as its camera: the frame `into` frames after
// its card scene started, as a PNG. A first run finds the frames of its scene start and of its
// frame line, so the second writes the frame wanted.
function nativeCardSceneFrame(picture, into) {
  const frames = `${scratch}/cards`;
  const run = (waited) => {
    rmSync(frames, {recursive: true, force: true});
    writeFileSync(`${scratch}/cards.script`, `wait 2s\npress ${kStart.x} ${kStart.y}\nwait 1\nrelease\nwait ${waited}\nframe\n`);
    execFileSync(flashcards, ['run', '--camera', picture, '--frames-out', frames, '--log', `${scratch}/cards.log`,
                              `${scratch}/cards.script`], {cwd: scratch, stdio: 'ignore'});
    const start = readFileSync(`${scratch}/cards.log`, 'utf8').split('\n').find((l) => l.endsWith('\tscreenHeight = 1920'));
    return {start: Number(start.split('\t')[0]), written: Number(readdirSync(frames)[0].match(/\d+/)[0]), file: `${frames}/${readdirSync(frames)[0]}`};
  };
  const first = run(400);
  return run(400 + first.start + into - first.written).file;
}

// Every text the start screen shows while the program loads, kept in globalThis.startTexts.
async function keepStartTexts(page) {
  await page.evaluateOnNewDocument(() => {
    globalThis.startTexts = [];
    document.addEventListener('DOMContentLoaded', () => {
      const text = document.getElementById('start-text');
      new MutationObserver(() => globalThis.startTexts.push(text.textContent))
          .observe(text, {childList: true, characterData: true, subtree: true});
    });
  });
}

async function movingCamera() {
  const {browser, page} = await openPage(camera);
  try {
    await keepStartTexts(page);
    await page.goto(url);
    if (!await waitForReport(page, 'r.ready', 'the program was not ready', 60)) return;
    // A parent reads how far loading has come, not the loader's counts of bytes.
    const texts = await page.evaluate(() => globalThis.startTexts);
    if (!texts.some((text) => /\d+ %/.test(text)) || texts.some((text) => /\d+\/\d+/.test(text)))
      fail(`the start screen told its loading as ${JSON.stringify(texts)}`);
    await page.click('#start-button');
    // The menu stands still once its chooser is in (by frame 60), so a later frame of the page
    // is the native run's frame of the same moment.
    if (await waitForReport(page, `r.frames >= ${kMenuFrame}`, `the menu did not reach frame ${kMenuFrame}`, 60)) {
      const apart = await pixelsApart(page, nativeMenu, 1);
      console.error(`page test: the menu's frame differs from the native one in ${apart} pixels by more than one level`);
      if (apart > 0) fail('the menu is not drawn as the native build draws it');
    }
    await tap(page, kStart);
    const found = "r.found.some((f) => f.name.includes('cat'))";
    if (await waitForReport(page, found, 'the cat card was not found', 90) &&
        await waitForReport(page, "r.lost.some((f) => f.name.includes('cat'))", 'the cat card was not lost', 60))
      await waitForReport(page, "r.clips.some((c) => c.name.endsWith('/cat')) && r.heard > 0",
                          'the cat\'s name was not heard', 30);
    const report = await page.evaluate(() => globalThis.flashcardsReport);
    console.error(`page test: frames ${report.frames}, found ${report.found.length}, lost ${report.lost.length}, ` +
                  `clips ${report.clips.map((c) => c.name).join(' ')}, heard ${report.heard}, ` +
                  `played ${report.played} (underruns ${report.underruns}), camera ${report.camera}`);
  } finally {
    await browser.close();
  }
}

async function stillCameraInTheCardScene() {
  const {browser, page} = await openPage(stillCamera);
  try {
    await page.goto(url);
    if (!await waitForReport(page, 'r.ready', 'the program was not ready', 60)) return;
    await page.click('#start-button');
    if (!await waitForReport(page, `r.frames >= ${kMenuFrame} && r.camera === 'on'`, 'the menu or the camera did not start', 60))
      return;
    await keepCameraPictures(page);
    await keepCardSceneFrame(page, kIntoCardScene);
    await tap(page, kStart);
    if (!await waitForReport(page, 'globalThis.keptFrame', 'the card scene did not start', 90)) return;
    const kept = await page.evaluate(() => ({frame: globalThis.keptFrame.frame, start: globalThis.keptFrame.start}));
    await saveCameraPicture(page, `${scratch}/camera.png`);
    const native = nativeCardSceneFrame(`${scratch}/camera.png`, kept.frame - kept.start);
    // Held to two levels: FreeType built for 32-bit WebAssembly renders a few coverage values a
    // unit or two off the desktop's 64-bit build (the "m" of Noto Sans at 60 pixels: 8 of its
    // 1,551 pixels, at most 2), so one edge pixel of the hint's "camera" is two levels apart.
    const into = kept.frame - kept.start;
    const [oneApart, twoApart] = [await pixelsApart(page, native, 1, true), await pixelsApart(page, native, 2, true)];
    console.error(`page test: the card scene's frame ${into} frames in, its camera picture behind it, differs from ` +
                  `the native one in ${oneApart} pixels by more than one level, ${twoApart} by more than two`);
    if (twoApart > 0) fail('the card scene is not drawn as the native build draws it');
    const found = await page.evaluate(() => globalThis.flashcardsReport.found.length);
    if (found > 0) fail('a card was found in a picture with none');
  } finally {
    await browser.close();
  }
}

// The camera refused: the note says so across the page with buttons a finger can hit, and once
// the camera is allowed, Retry opens it and the note goes.
async function refusedCamera() {
  const {browser, page} = await openPage(stillCamera, {askFirst: true});
  try {
    const setCamera = async (setting) => (await browser.target().createCDPSession()).send(
        'Browser.setPermission', {origin: new URL(url).origin, permission: {name: 'camera'}, setting});
    await setCamera('denied');
    await page.goto(url);
    if (!await waitForReport(page, 'r.ready', 'the program was not ready', 60)) return;
    await page.click('#start-button');
    if (!await waitForReport(page, "r.camera === 'denied'", 'a refused camera was not told', 20)) return;
    const note = await page.$eval('#camera-note', (note) => {
      const box = (element) => element.getBoundingClientRect();
      return {hidden: note.hidden, width: box(note).width, page: innerWidth,
              buttons: [...note.querySelectorAll('button')].map((b) => Math.min(box(b).width, box(b).height))};
    });
    console.error(`page test: the refused camera's note: ${JSON.stringify(note)}`);
    if (note.hidden) fail('the refused camera\'s note is not shown');
    if (note.width < 0.6 * note.page) fail(`the refused camera's note is squeezed into ${note.width} of the page's ${note.page} pixels`);
    if (note.buttons.some((side) => side < 44)) fail('the refused camera\'s buttons are too small for a finger');
    await setCamera('granted');
    await page.click('#camera-retry');
    if (await waitForReport(page, "r.camera === 'on'", 'Retry did not open the allowed camera', 20) &&
        !await page.$eval('#camera-note', (note) => note.hidden))
      fail('the camera\'s note stays after the camera opened');
  } finally {
    await browser.close();
  }
}

// A phone held sideways is asked to be turned upright, beside the app and never over it; held
// upright, it is not.
async function turnedPhone() {
  const {browser, page} = await openPage(stillCamera);
  try {
    const hint = async (width, height) => {
      await page.setViewport({width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
      return page.evaluate(() => {
        const hint = document.getElementById('turn-upright')?.getBoundingClientRect() ?? {width: 0, height: 0, right: 0};
        const canvas = document.querySelector('canvas').getBoundingClientRect();
        return {shown: hint.width > 0 && hint.height > 0, right: hint.right, canvasLeft: canvas.left};
      });
    };
    await page.goto(url);
    const sideways = await hint(740, 360), upright = await hint(360, 740);
    console.error(`page test: the hint to turn the phone, sideways ${JSON.stringify(sideways)}, upright ${JSON.stringify(upright)}`);
    if (!sideways.shown) fail('a phone held sideways is not asked to turn upright');
    if (sideways.right > sideways.canvasLeft + 0.5) fail('the hint to turn the phone lies over the app');
    if (upright.shown) fail('a phone held upright is asked to turn upright');
  } finally {
    await browser.close();
  }
}

// Tap to start tapped while the program still loads (its data slowed down) starts the app once
// it is ready, with no second tap; then the menu's website button opens its address in a tab
// of its own (on the page it did nothing).
async function earlyTapAndWebsiteButton() {
  const {browser, page} = await openPage(stillCamera);
  try {
    const network = await page.createCDPSession();
    await network.send('Network.emulateNetworkConditions', {offline: false, latency: 20, downloadThroughput: 4 << 20, uploadThroughput: -1});
    await page.goto(url);
    await page.click('#start-button');
    if (await page.evaluate(() => globalThis.flashcardsReport.ready)) fail('the program was ready before the early tap');
    await network.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    if (!await waitForReport(page, 'r.started', 'a tap while loading did not start the app', 20)) return;
    if (!await waitForReport(page, `r.frames >= ${kMenuFrame}`, 'the menu did not start', 60)) return;
    const tab = browser.waitForTarget((target) => target.type() === 'page' && target.url().startsWith('https://'),
                                      {timeout: 10000}).catch(() => null);
    await tap(page, kWebsite);
    const opened = await tab;
    console.error(`page test: the website button opened ${opened ? opened.url() : 'no tab'}`);
    if (!opened) fail('the website button opened no tab');
  } finally {
    await browser.close();
  }
}

await movingCamera();
await stillCameraInTheCardScene();
await refusedCamera();
await turnedPhone();
await earlyTapAndWebsiteButton();
