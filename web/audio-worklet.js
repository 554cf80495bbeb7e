// The console's sound in the audio thread: blocks of 44100 Hz mono 16-bit
// samples arrive from the page a frame at a time and are resampled to the
// context's rate by linear interpolation. The ratio follows the queue's fill
// against a target of about two and a half frames, within half a per cent
// (as the program does), so the console's clock and the sound card's never
// drift apart far enough to starve or overflow.
const SourceRate = 44100;
const Target = 1837;          // samples queued at the source rate
const RateLimit = 0.005;
const Gain = RateLimit / 0.5;  // the limit at half the target off
const Smoothing = 0.009;      // per 128-sample block: the program's 0.05 a frame
const Capacity = 16384;       // a power of two, about 370 ms

class BriscaSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = new Float32Array(Capacity);
    this.read = 0;             // whole samples taken, position of the next one
    this.write = 0;
    this.position = 0;         // fraction between queue[read-1] and queue[read]
    this.last = 0;
    this.fill = Target;
    this.ratio = 1;
    this.started = false;
    this.blocks = 0;
    this.port.onmessage = (e) => this.take(e.data);
  }

  take(message) {
    if (message === 'clear') {
      this.read = this.write = 0;
      this.started = false;
      return;
    }
    const samples = message;   // an Int16Array of one frame
    const free = Capacity - (this.write - this.read);
    const n = Math.min(samples.length, free);
    for (let i = 0; i < n; ++i) this.queue[(this.write + i) & (Capacity - 1)] = samples[i] / 32768;
    this.write += n;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const queued = this.write - this.read;
    // Start once the target is queued, and again after running dry.
    if (!this.started) {
      if (queued < Target) {
        out.fill(0);
        return true;
      }
      this.started = true;
      this.fill = queued;
    }
    this.fill += Smoothing * (queued - this.fill);
    const error = (this.fill - Target) / Target;
    this.ratio = 1 + Math.max(-RateLimit, Math.min(RateLimit, Gain * error));
    const step = (SourceRate / sampleRate) * this.ratio;
    const mask = Capacity - 1;
    for (let i = 0; i < out.length; ++i) {
      if (this.read >= this.write) {
        out.fill(this.last, i);
        this.started = false;
        break;
      }
      const next = this.queue[this.read & mask];
      out[i] = this.last + (next - this.last) * this.position;
      this.position += step;
      while (this.position >= 1 && this.read < this.write) {
        this.position -= 1;
        this.last = this.queue[this.read & mask];
        this.read += 1;
      }
    }
    if (++this.blocks % 64 === 0) this.port.postMessage({ fill: this.fill, ratio: this.ratio });
    return true;
  }
}

registerProcessor('brisca-sound', BriscaSound);
