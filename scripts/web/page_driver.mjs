// What the page's test and benchmark both do in Debian's headless chromium: the browser started
// with a fake camera playing a .y4m file, a page at the phone-like size the page is tried at, and
// taps at a point of the app's screen.
import {createRequire} from 'node:module';

const puppeteer = createRequire(process.env.PUPPETEER_MODULES + '/')('puppeteer-core');

export const kWidth = 1080, kHeight = 1920;  // the app's screen
export const kStart = {x: 540, y: 600};      // the menu's Start button, from the screen's bottom (assets/demo.script)
export const kWebsite = {x: 890, y: 184};    // the menu's "Our website" button
export const kMenuFrame = 120;               // two seconds into the menu, which stands still by then

// The browser and its page; close the browser when done.
// The camera is allowed unless `askFirst`: then the browser's permissions decide (Browser.setPermission).
export async function openPage(camera, {askFirst = false} = {}) {
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--use-fake-device-for-media-stream', ...(askFirst ? [] : ['--use-fake-ui-for-media-stream']),
           `--use-file-for-fake-video-capture=${camera}`, '--autoplay-policy=no-user-gesture-required',
           `--window-size=540,1000`],
  });
  const page = await browser.newPage();
  await page.setViewport({width: 540, height: 960});
  return {browser, page};
}

// A tap at a point of the app's screen (from its bottom), through the canvas's place on the page.
export async function tap(page, point) {
  const box = await (await page.$('canvas')).boundingBox();
  await page.mouse.click(box.x + (point.x + 0.5) * box.width / kWidth,
                         box.y + (kHeight - point.y - 0.5) * box.height / kHeight);
}
