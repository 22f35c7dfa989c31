// The page around the app's program (flashcards.js, built from web/page_main.cpp): it checks
// that the page may run threads, mounts the device folder from the browser's storage, shows the
// "Tap to start" screen that lets a phone's browser play sound, opens the camera, and starts the
// program. The program calls back into `flashcardsPage` (below); what it tells is kept in
// `flashcardsReport` and printed on the console as "flashcards: ..." lines (docs/web.md).
'use strict';
(() => {
  const report = {
    isolated: false, ready: false, started: false, ended: false, error: null,
    frames: 0, hostMs: [], camera: 'off', cameraPictures: 0,
    found: [], lost: [], clips: [], log: [], downloads: [],
    sound: 'off', heard: 0, played: 0, underruns: 0, saves: 0, opened: [],
  };
  globalThis.flashcardsReport = report;
  const $ = (id) => document.getElementById(id);
  const say = (text) => console.log('flashcards: ' + text);
  const kKeptLines = 1000, kKeptTimes = 600;

  function showProblem(text) {
    $('start').hidden = true;
    $('problem').hidden = false;
    $('problem-text').textContent = text;
  }

  // --- the device folder, kept in the browser's IndexedDB between visits ---
  let saving = false, saveAgain = false;
  function saveDevice() {
    if (!report.started) return;
    if (saving) { saveAgain = true; return; }
    saving = true;
    FS.syncfs(false, (error) => {
      saving = false;
      if (error) say('the device folder could not be saved: ' + error);
      else ++report.saves;
      if (saveAgain) { saveAgain = false; saveDevice(); }
    });
  }

  // --- sound ---
  let context = null, ring = null, node = null, workletLoaded = null;
  function unlockSound() {
    if (context) return context.resume();
    try {
      context = new AudioContext({sampleRate: 48000, latencyHint: 'interactive'});
    } catch (error) {
      report.sound = 'unavailable';
      say('no sound: ' + error);
      return;
    }
    workletLoaded = context.audioWorklet.addModule('sound_worklet.js');
    context.resume();
    connectSound();
  }
  async function connectSound() {
    if (!context || !ring || node) return;
    try {
      await workletLoaded;
      if (node) return;
      node = new AudioWorkletNode(context, 'flashcards-sound', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: ring,
      });
      node.port.onmessage = (message) => Object.assign(report, message.data);
      node.connect(context.destination);
      report.sound = 'on';
    } catch (error) {
      report.sound = 'unavailable';
      say('no sound: ' + error);
    }
  }

  // --- the camera ---
  let video = null, grabCanvas = null, grabContext = null, newPicture = false, lastTime = -1;
  function cameraProblem(error) {
    const name = error && error.name;
    if (name === 'NotAllowedError' || name === 'SecurityError')
      return ['denied', 'The camera is not allowed, so no card can be found. The app still runs. ' +
              'Allow the camera for this page in the browser\'s settings, then tap Retry.'];
    if (name === 'NotFoundError' || name === 'OverconstrainedError')
      return ['missing', 'No camera was found. The app still runs without cards. Connect one and tap Retry.'];
    if (name === 'NotReadableError')
      return ['busy', 'The camera is in use by another app. Close it and tap Retry.'];
    if (name === 'NoSecureContext')
      return ['insecure', 'The camera needs a secure page: open it over HTTPS, or at localhost.'];
    return ['failed', 'The camera could not be opened (' + (error && error.message || error) + '). Tap Retry.'];
  }
  async function openCamera() {
    $('camera-note').hidden = true;
    report.camera = 'asking';
    try {
      if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
        const error = new Error('no camera API'); error.name = 'NoSecureContext'; throw error;
      }
      const stream = await navigator.mediaDevices.getUserMedia({
        audio: false, video: {facingMode: 'environment', width: {ideal: 640}, height: {ideal: 640}},
      });
      video = document.createElement('video');
      video.muted = true;
      video.playsInline = true;
      video.srcObject = stream;
      await video.play();
      const watch = () => { newPicture = true; video.requestVideoFrameCallback(watch); };
      if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(watch);
      report.camera = 'on';
      say('camera: on, ' + video.videoWidth + 'x' + video.videoHeight);
    } catch (error) {
      const [state, text] = cameraProblem(error);
      report.camera = state;
      say('camera: ' + state + ' (' + (error && error.name) + ')');
      $('camera-text').textContent = text;
      $('camera-retry').hidden = state === 'insecure';
      $('camera-note').hidden = false;
    }
  }
  // The newest video picture, scaled to fit maxWidth x maxHeight; null when there is none new.
  function grabCamera(maxWidth, maxHeight) {
    if (!video || video.readyState < 2 || !video.videoWidth) return null;
    if (video.requestVideoFrameCallback) {
      if (!newPicture) return null;
      newPicture = false;
    } else {
      if (video.currentTime === lastTime) return null;
      lastTime = video.currentTime;
    }
    const scale = Math.min(1, maxWidth / video.videoWidth, maxHeight / video.videoHeight);
    const width = Math.max(1, Math.floor(video.videoWidth * scale));
    const height = Math.max(1, Math.floor(video.videoHeight * scale));
    if (!grabCanvas) grabCanvas = document.createElement('canvas');
    if (grabCanvas.width !== width || grabCanvas.height !== height) {
      grabCanvas.width = width;
      grabCanvas.height = height;
      grabContext = grabCanvas.getContext('2d', {willReadFrequently: true});
    }
    grabContext.drawImage(video, 0, 0, width, height);
    ++report.cameraPictures;
    return grabContext.getImageData(0, 0, width, height);
  }

  // --- what the program calls ---
  globalThis.flashcardsPage = {
    offerSound(shared) { ring = shared; connectSound(); },
    withdrawSound() { if (node) node.disconnect(); node = null; ring = null; },
    grabCamera,
    logLine(frame, error, text) {
      (error ? console.error : console.log)('flashcards: ' + text);
      report.log.push({frame, error, text});
      if (report.log.length > kKeptLines) report.log.shift();
      const seen = /^camera: (found|lost) (\S+)/.exec(text);
      if (seen) report[seen[1]].push({name: seen[2], frame});
    },
    clipStarted(name) {
      report.clips.push({name, frame: report.frames});
      say('clip ' + name);
    },
    offerDownload(name, bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      report.downloads.push(name);
      say('download ' + name);
      saveDevice();
    },
    // In a tab of its own, so the app keeps running beside it; the tab is given no hold on the page.
    openAddress(url) {
      report.opened.push(url);
      window.open(url, '_blank', 'noopener,noreferrer');
      say('open ' + url);
    },
    frameDone(frame, hostMs) {
      report.frames = frame;
      report.hostMs.push(hostMs);
      if (report.hostMs.length > kKeptTimes) report.hostMs.shift();
    },
    failed(why) {
      report.error = why;
      say('stopped: ' + why);
      showProblem('The app stopped: ' + why);
    },
    ended() {
      report.ended = true;
      saveDevice();
      say('ended');
      showProblem('The app has ended. Reload the page to start again.');
    },
  };

  // --- starting ---
  // The packs' folder: packs/ beside the page, or another folder of the same origin named by
  // ?packs=PATH. A server of another origin is not taken from the address: a link could point a
  // child's page at anyone's packs.
  function packServer() {
    const own = new URL('packs/', location.href);
    const asked = new URLSearchParams(location.search).get('packs');
    if (!asked) return own.href;
    let named = null;
    try { named = new URL(asked, location.href); } catch (error) { /* not an address */ }
    if (named && named.origin === location.origin) return named.href;
    say('packs: ' + asked + ' is not of this page\'s origin; using ' + own.href);
    return own.href;
  }
  // The loader's status ("Downloading data... (BYTES/TOTAL)", "Running...") as a parent reads it:
  // how far loading has come, not two counts of bytes.
  function loadingText(status) {
    const counts = /\((\d+)\/(\d+)\)/.exec(status);
    if (!counts || !Number(counts[2])) return 'Loading…';
    return 'Loading… ' + Math.floor(100 * Number(counts[1]) / Number(counts[2])) + ' %';
  }
  let tapped = false;
  function startWhenReady() {
    if (!tapped || !report.ready || report.started) return;
    report.started = true;
    $('start').hidden = true;
    const packs = packServer();
    Module.ccall('flashcards_start', null, ['string'], [packs]);
    say('started');
    setInterval(saveDevice, 2000);
  }
  function tap() {
    if (tapped) return;
    tapped = true;
    $('start-button').disabled = true;
    unlockSound();
    openCamera();
    startWhenReady();
  }

  report.isolated = globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
  if (!report.isolated) {
    say('not cross-origin isolated');
    showProblem('This page cannot run here: it needs cross-origin isolation for its threads, and the ' +
                'server did not send it. Serve the page with "flashcards serve --web DIR", or add the ' +
                'Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy headers (docs/web.md).');
    return;
  }
  $('start').addEventListener('click', tap);
  $('camera-retry').addEventListener('click', (event) => { event.stopPropagation(); openCamera(); });
  $('camera-close').addEventListener('click', (event) => { event.stopPropagation(); $('camera-note').hidden = true; });
  document.addEventListener('visibilitychange', () => { if (document.hidden) saveDevice(); });
  addEventListener('pagehide', saveDevice);

  globalThis.Module = {
    canvas: $('canvas'),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => { if (text) $('start-text').textContent = loadingText(text); },
    preRun: [() => {
      FS.mkdir('/device');
      FS.mount(IDBFS, {}, '/device');
      addRunDependency('device');
      FS.syncfs(true, (error) => {
        if (error) say('the device folder could not be read back: ' + error);
        removeRunDependency('device');
      });
    }],
    // After main(), which registers the app's components: a tap taken while loading starts the
    // app at once here, and started before main() it found no component of its first scene.
    postRun: [() => {
      report.ready = true;
      $('start-text').textContent = 'Hold up a card to the camera.';
      $('start-button').classList.remove('waiting');
      say('ready');
      startWhenReady();
    }],
    onAbort: (why) => globalThis.flashcardsPage.failed(String(why)),
  };
  const script = document.createElement('script');
  script.src = 'flashcards.js';
  script.onerror = () => showProblem('The app\'s program (flashcards.js) could not be loaded.');
  document.body.appendChild(script);
})();
