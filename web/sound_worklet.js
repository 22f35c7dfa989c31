// The page's sound: an audio worklet that plays the app's mix from the ring the program fills
// (src/host/audio/sound_ring.cpp) in its shared memory. Counters, as four 32-bit integers: where
// the frames it may play end and where those it has played end (both modulo twice the ring's
// size), the calls that found the ring short, and the ring's size. The program decides when
// there is enough to play (it holds a cushion back until it is queued); the worklet plays what
// it is given. What the program mixed before sound was allowed is not played. It tells the
// page, four times a second, how many samples it has played that were not silent, which is how
// a test hears that a name was spoken.
class FlashcardsSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const shared = options.processorOptions;
    this.counters = new Int32Array(shared.buffer, shared.counters, 4);
    this.frames = shared.frames;
    this.ring = new Float32Array(shared.buffer, shared.ring, shared.frames * 2);
    Atomics.store(this.counters, 1, Atomics.load(this.counters, 0));
    this.started = false;
    this.heard = 0;
    this.played = 0;
    this.sinceReport = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0];
    const right = out[1] || out[0];
    const wanted = left.length;
    const twice = 2 * this.frames;
    const written = Atomics.load(this.counters, 0);
    const taken = Atomics.load(this.counters, 1);
    const count = Math.min(wanted, (written - taken + twice) % twice);
    for (let i = 0; i < count; ++i) {
      const at = ((taken + i) % this.frames) * 2;
      const l = this.ring[at];
      const r = this.ring[at + 1];
      left[i] = l;
      right[i] = r;
      if (Math.abs(l) > 1e-4 || Math.abs(r) > 1e-4) ++this.heard;
    }
    if (count > 0) this.started = true;
    if (this.started && count < wanted) Atomics.add(this.counters, 2, 1);
    Atomics.store(this.counters, 1, (taken + count) % twice);
    left.fill(0, count);
    if (right !== left) right.fill(0, count);
    this.played += count;
    this.sinceReport += wanted;
    if (this.sinceReport >= sampleRate / 4) {
      this.sinceReport = 0;
      this.port.postMessage({heard: this.heard, played: this.played, underruns: Atomics.load(this.counters, 2)});
    }
    return true;
  }
}

registerProcessor('flashcards-sound', FlashcardsSound);
