// Brisca in a browser tab: the page's host around the WebAssembly core
// (brisca-core.js/.wasm, web/wasm_host.cpp). It shows the picture on a
// canvas, reads the keyboard, game pads and touch buttons, plays the sound
// through an AudioWorklet, paces frames at the console's 60.0988 Hz, and
// keeps battery RAM and the ten snapshot slots in IndexedDB per image.
'use strict';

(() => {
  const FrameRate = 60.0988;
  const FrameMs = 1000 / FrameRate;
  const Width = 256, Height = 224;
  const PadA = 1, PadB = 2, PadSelect = 4, PadStart = 8, PadUp = 16, PadDown = 32, PadLeft = 64, PadRight = 128;

  // The program's default keys (shell/keyboard.cpp), by KeyboardEvent.code.
  const Keys1 = {
    KeyZ: PadA, AltLeft: PadA, NumpadDecimal: PadA,
    ShiftLeft: PadB, ControlLeft: PadB, Numpad0: PadB,
    Tab: PadSelect, Enter: PadStart,
    ArrowUp: PadUp, KeyU: PadUp, ArrowDown: PadDown, KeyJ: PadDown,
    ArrowLeft: PadLeft, KeyH: PadLeft, ArrowRight: PadRight, KeyK: PadRight,
  };
  const Keys2 = { End: PadA, Delete: PadB, Numpad8: PadUp, Numpad5: PadDown, Numpad4: PadLeft, Numpad6: PadRight };
  const HotKeys = new Set(['KeyR', 'KeyP', 'F5', 'F7']);

  const root = document.getElementById('brisca') || document.body;
  const $ = (name) => root.querySelector(`[data-part="${name}"]`);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const message = $('message');
  const params = new URLSearchParams(location.search);

  const state = {
    core: null,            // the module
    handle: 0,             // the console
    loaded: false,
    name: '',              // the image's file name
    crc: 0,
    paused: false,
    hidden: document.visibilityState === 'hidden',
    testing: params.has('test'),
    keys1: 0, keys2: 0, touch: 0,
    digits: new Set(),
    batterySaved: null,    // the battery RAM last stored
    frames: 0,             // run by the page's own loop
    image: null,           // ImageData over the picture
  };

  // ---- Messages -----------------------------------------------------------

  function say(text, kind = 'notice') {
    message.textContent = text;
    message.dataset.kind = kind;
    if (kind === 'notice') {
      clearTimeout(say.timer);
      say.timer = setTimeout(() => { if (message.textContent === text) message.textContent = ''; }, 3000);
    }
  }
  const fail = (text) => say(text, 'error');

  // ---- The core -----------------------------------------------------------

  const heap = () => state.core.HEAPU8;

  function withBytes(bytes, use) {
    const p = state.core._malloc(Math.max(1, bytes.length));
    heap().set(bytes, p);
    try { return use(p, bytes.length); } finally { state.core._free(p); }
  }

  function coreError() { return state.core.UTF8ToString(state.core._bw_error(state.handle)); }

  // Loads an image's bytes; false with the reason shown when refused.
  async function loadImage(bytes, name) {
    storeBattery();
    // No frame runs until the battery RAM is back.
    state.loaded = false;
    const ok = withBytes(bytes, (p, n) => {
      state.crc = state.core._bw_crc32(p, n) >>> 0;
      return state.core._bw_load(state.handle, p, n);
    });
    state.name = name;
    if (!ok) {
      fail(`${name}: ${coreError()}`);
      clearPicture();
      return false;
    }
    say(`${name} loaded`);
    if (!state.core._bw_board_supported(state.handle))
      say(`Mapper ${state.core._bw_mapper(state.handle)} is not supported; the game runs without its board's registers.`, 'warning');
    document.title = `${name} - Brisca`;
    state.batterySaved = null;
    const saved = await store.get(key('battery'));
    if (saved && state.core._bw_battery_size(state.handle) === saved.length) {
      withBytes(saved, (p, n) => state.core._bw_set_battery(state.handle, p, n));
      state.batterySaved = saved;
    }
    $('battery-download').disabled = $('battery-upload').disabled = state.core._bw_battery_size(state.handle) === 0;
    sound.clear();
    state.loaded = true;
    return true;
  }

  // What the controllers hold now: keys, touch buttons and game pads.
  const buttons = () => [state.keys1 | state.touch | pads.read(0), state.keys2 | pads.read(1)];

  function runFrame(draw) {
    state.frames++;
    const [pad1, pad2] = buttons();
    state.core._bw_set_buttons(state.handle, pad1, pad2);
    const count = state.core._bw_run_frame(state.handle, draw ? 1 : 0);
    if (count > 0) sound.play(state.core._bw_samples(state.handle), count);
  }

  function drawPicture() {
    const p = state.core._bw_picture(state.handle);
    if (!state.image || state.image.data.buffer !== heap().buffer || state.image.offset !== p) {
      state.image = new ImageData(new Uint8ClampedArray(heap().buffer, p, Width * Height * 4), Width, Height);
      state.image.offset = p;
    }
    context.putImageData(state.image, 0, 0);
  }

  function clearPicture() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, Width, Height);
  }

  // ---- Saves in IndexedDB -------------------------------------------------

  const key = (what) => `${state.crc.toString(16).padStart(8, '0')}:${what}`;

  const store = (() => {
    let db = null;
    const open = () => db || (db = new Promise((resolve) => {
      if (!window.indexedDB) return resolve(null);
      const request = indexedDB.open('brisca', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('saves');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
    }));
    const run = async (mode, act) => {
      const d = await open();
      if (!d) return null;
      return new Promise((resolve) => {
        const request = act(d.transaction('saves', mode).objectStore('saves'));
        request.onsuccess = () => resolve(request.result === undefined ? null : request.result);
        request.onerror = () => resolve(null);
      });
    };
    return {
      get: (k) => run('readonly', (s) => s.get(k)),
      put: (k, value) => run('readwrite', (s) => s.put(value, k)),
    };
  })();

  function batteryBytes() {
    const n = state.core._bw_get_battery(state.handle);
    return n ? heap().slice(state.core._bw_buffer(state.handle), state.core._bw_buffer(state.handle) + n) : null;
  }

  // Stores the battery RAM when it changed since last stored.
  function storeBattery() {
    if (!state.loaded) return;
    const bytes = batteryBytes();
    if (!bytes) return;
    const last = state.batterySaved;
    if (last && last.length === bytes.length && last.every((b, i) => b === bytes[i])) return;
    state.batterySaved = bytes;
    return store.put(key('battery'), bytes);
  }

  function slot() { return state.digits.size ? Math.max(...state.digits) : 0; }

  async function saveSnapshot() {
    if (!state.loaded) return;
    const s = slot();
    const n = state.core._bw_save_state(state.handle);
    if (!n) return fail(`Snapshot ${s} not saved: ${coreError()}`);
    const p = state.core._bw_buffer(state.handle);
    const ok = await store.put(key(`slot${s}`), heap().slice(p, p + n));
    if (ok === null) return fail(`Snapshot ${s} not saved: this browser keeps no storage for the page`);
    say(`Snapshot ${s} saved`);
  }

  async function loadSnapshot() {
    if (!state.loaded) return;
    const s = slot();
    const bytes = await store.get(key(`slot${s}`));
    if (!bytes) return say(`No snapshot in slot ${s}`);
    const ok = withBytes(bytes, (p, n) => state.core._bw_load_state(state.handle, p, n));
    if (!ok) return fail(`Snapshot ${s} not loaded: ${coreError()}`);
    say(`Snapshot ${s} loaded`);
  }

  function downloadBattery() {
    const bytes = state.loaded && batteryBytes();
    if (!bytes) return say('This game keeps no battery RAM');
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = state.name.replace(/\.[^.]*$/, '') + '.sav';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  async function uploadBattery(file) {
    if (!state.loaded) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const ok = withBytes(bytes, (p, n) => state.core._bw_set_battery(state.handle, p, n));
    if (!ok) return fail(`${file.name}: ${coreError()}`);
    state.core._bw_reset(state.handle);
    storeBattery();
    say(`${file.name} loaded as the battery RAM; the game was reset`);
  }

  // ---- Sound --------------------------------------------------------------

  const sound = (() => {
    let audio = null, node = null, starting = false;
    return {
      // Starts on a user gesture, as browsers require.
      async start() {
        if (audio || starting || !window.AudioContext || !window.AudioWorkletNode) {
          if (audio && audio.state === 'suspended' && !state.hidden) audio.resume();
          return;
        }
        starting = true;
        try {
          const context = new AudioContext({ latencyHint: 'interactive' });
          await context.audioWorklet.addModule(new URL('audio-worklet.js', scriptUrl).href);
          node = new AudioWorkletNode(context, 'brisca-sound', { numberOfInputs: 0, outputChannelCount: [1] });
          node.connect(context.destination);
          node.port.onmessage = (e) => { sound.report = e.data; };
          audio = context;
        } catch (e) {
          say(`No sound: ${e.message || e}`, 'warning');
        }
        starting = false;
      },
      play(pointer, count) {
        if (!node || audio.state !== 'running') return;
        const samples = new Int16Array(count);
        samples.set(new Int16Array(heap().buffer, pointer, count));
        node.port.postMessage(samples, [samples.buffer]);
      },
      clear() { if (node) node.port.postMessage('clear'); },
      suspend() { if (audio) audio.suspend(); sound.clear(); },
      resume() { if (audio) audio.resume(); },
      report: null,
    };
  })();
  const scriptUrl = document.currentScript ? document.currentScript.src : location.href;

  // ---- Input --------------------------------------------------------------

  const pads = {
    state: [0, 0],
    poll() {
      this.state = [0, 0];
      if (!navigator.getGamepads) return;
      let port = 0;
      for (const g of navigator.getGamepads()) {
        if (!g || !g.connected || port > 1) continue;
        const b = (i) => g.buttons[i] && g.buttons[i].pressed;
        const x = g.axes[0] || 0, y = g.axes[1] || 0;
        // The standard layout, as the program maps a controller: the bottom
        // face button is A, the right one B.
        this.state[port++] = (b(0) ? PadA : 0) | (b(1) || b(2) ? PadB : 0) | (b(8) ? PadSelect : 0) |
          (b(9) ? PadStart : 0) | (b(12) || y < -0.5 ? PadUp : 0) | (b(13) || y > 0.5 ? PadDown : 0) |
          (b(14) || x < -0.5 ? PadLeft : 0) | (b(15) || x > 0.5 ? PadRight : 0);
      }
    },
    read(port) { return state.testing ? 0 : this.state[port]; },
  };

  function onKey(e, down) {
    if (e.target && (e.target.tagName === 'INPUT' || e.target.tagName === 'SELECT')) return;
    const code = e.code;
    if (/^Digit[1-9]$/.test(code)) {
      const d = Number(code.slice(5));
      if (down) state.digits.add(d); else state.digits.delete(d);
      return;
    }
    const b1 = Keys1[code], b2 = Keys2[code];
    if (b1 || b2 || HotKeys.has(code)) e.preventDefault();
    if (down) sound.start();
    if (state.testing) return;
    if (b1) state.keys1 = down ? state.keys1 | b1 : state.keys1 & ~b1;
    if (b2) state.keys2 = down ? state.keys2 | b2 : state.keys2 & ~b2;
    if (!down || e.repeat) return;
    if (code === 'KeyR' && state.loaded) { state.core._bw_reset(state.handle); say('Reset'); }
    if (code === 'KeyP') togglePause();
    if (code === 'F5') saveSnapshot();
    if (code === 'F7') loadSnapshot();
  }

  function setUpTouch() {
    const touchy = 'ontouchstart' in window || (window.matchMedia && matchMedia('(pointer: coarse)').matches);
    const panel = $('touch');
    if (!panel || !touchy) return;
    panel.hidden = false;
    const held = new Map();  // pointer id: button
    const update = () => { state.touch = 0; for (const b of held.values()) state.touch |= b; };
    const press = (e) => {
      const button = Number(e.target.dataset.button || 0);
      if (!button) return;
      e.preventDefault();
      sound.start();
      held.set(e.pointerId, button);
      update();
    };
    const release = (e) => { held.delete(e.pointerId); update(); };
    panel.addEventListener('pointerdown', press);
    panel.addEventListener('pointerup', release);
    panel.addEventListener('pointercancel', release);
    panel.addEventListener('pointerleave', release);
  }

  // ---- Showing ------------------------------------------------------------

  // The largest whole step of 256 x 224 (pixels 8:7 wide or square) that fits.
  function fitCanvas() {
    const wide = $('aspect').value === '8:7' ? 8 / 7 : 1;
    const room = canvas.parentElement.getBoundingClientRect();
    const across = Math.max(room.width, 256) / (Width * wide);
    const down = Math.max(window.innerHeight - canvas.getBoundingClientRect().top - 8, Height) / Height;
    const step = Math.max(1, Math.floor(Math.min(across, down)));
    canvas.style.width = `${Math.round(Width * wide * step)}px`;
    canvas.style.height = `${Height * step}px`;
  }

  function togglePause() {
    state.paused = !state.paused;
    say(state.paused ? 'Paused (P goes on)' : 'Going on', state.paused ? 'sticky' : 'notice');
    if (state.paused) sound.suspend(); else sound.resume();
  }

  // ---- Pacing -------------------------------------------------------------

  let last = 0, owed = 0, lastStored = 0;
  function tick(now) {
    requestAnimationFrame(tick);
    pads.poll();
    const running = state.loaded && !state.paused && !state.hidden && !state.testing;
    if (!running) { last = now; owed = 0; return; }
    owed += Math.min(now - last, 250);
    last = now;
    let frames = 0;
    while (owed >= FrameMs && frames < 4) { owed -= FrameMs; frames++; }
    if (owed >= FrameMs) owed = 0;  // too far behind: drop the debt
    for (let i = 0; i < frames; i++) runFrame(i === frames - 1);
    if (frames) drawPicture();
    if (now - lastStored > 5000) { lastStored = now; storeBattery(); }
  }

  // ---- Loading ------------------------------------------------------------

  async function loadFile(file) {
    sound.start();
    const bytes = new Uint8Array(await file.arrayBuffer());
    return loadImage(bytes, file.name);
  }

  async function loadUrl(url) {
    const name = decodeURIComponent(url.split(/[?#]/)[0].split('/').pop() || url);
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      return fail(`${name}: could not be fetched (${e.message || e})`);
    }
    if (!response.ok) return fail(`${name}: could not be fetched (${response.status} ${response.statusText})`);
    return loadImage(new Uint8Array(await response.arrayBuffer()), name);
  }

  function bench(frames) {
    const t0 = performance.now();
    for (let i = 0; i < frames; i++) runFrame(true);
    const seconds = (performance.now() - t0) / 1000;
    drawPicture();
    const fps = frames / seconds;
    const text = `bench: ${frames} frames in ${seconds.toFixed(3)} s, ${fps.toFixed(1)} frames per second (${(fps / FrameRate).toFixed(1)} times real time)`;
    $('bench').textContent = text;
    console.log(text);
    return fps;
  }

  // The test hook: scripted frames with given buttons, then what they left.
  const test = {
    async load(bytes, name = 'image.nes') { return { ok: await loadImage(new Uint8Array(bytes), name), message: message.textContent }; },
    // buttons: one pad-1 byte a frame (or a function of the frame from 0).
    run(frames, buttons) {
      for (let i = 0; i < frames; i++) {
        const b = typeof buttons === 'function' ? buttons(i) : (buttons && buttons[i]) || 0;
        state.core._bw_set_buttons(state.handle, b & 255, (b >> 8) & 255);
        state.core._bw_run_frame(state.handle, 1);
      }
      drawPicture();
    },
    ram() {
      const r = state.core._bw_ram(state.handle), w = state.core._bw_program_ram(state.handle);
      const out = new Uint8Array(10240);
      out.set(heap().subarray(r, r + 2048));
      out.set(heap().subarray(w, w + 8192), 2048);
      return Array.from(out);
    },
    // Writes a byte of CPU RAM ($0000-$07FF) behind the console's back.
    poke(address, value) { heap()[state.core._bw_ram(state.handle) + (address & 0x7FF)] = value; },
    picture() {
      const p = state.core._bw_picture(state.handle);
      return Array.from(heap().subarray(p, p + Width * Height * 4));
    },
    canvasPicture() { return Array.from(context.getImageData(0, 0, Width, Height).data); },
    message: () => message.textContent,
    battery: () => storeBattery(),
    frames: () => state.frames,
    buttons: () => { pads.poll(); return buttons(); },
    sound: () => sound.report,
    crc: () => state.crc,
    bench,
  };

  async function start() {
    canvas.width = Width;
    canvas.height = Height;
    clearPicture();
    if (typeof WebAssembly !== 'object') return fail('This browser cannot run Brisca: it has no WebAssembly.');
    if (typeof createBriscaCore !== 'function') return fail('The emulator could not start: brisca-core.js is not beside the page.');
    try {
      state.core = await createBriscaCore({ locateFile: (file) => new URL(file, scriptUrl).href });
    } catch (e) {
      return fail(`The emulator could not start: ${e.message || e}`);
    }
    state.handle = state.core._bw_create();
    if (!state.handle) return fail('The emulator could not start: out of memory.');

    window.addEventListener('keydown', (e) => onKey(e, true));
    window.addEventListener('keyup', (e) => onKey(e, false));
    window.addEventListener('blur', () => { state.keys1 = state.keys2 = 0; state.digits.clear(); });
    window.addEventListener('pointerdown', () => sound.start());
    document.addEventListener('visibilitychange', () => {
      state.hidden = document.visibilityState === 'hidden';
      if (state.hidden) { storeBattery(); sound.suspend(); } else if (!state.paused) sound.resume();
    });
    window.addEventListener('pagehide', storeBattery);
    window.addEventListener('resize', fitCanvas);
    const aspect = $('aspect');
    aspect.value = localStorage.getItem('brisca.aspect') || '8:7';
    // The keys go back to the game once a size is chosen.
    aspect.addEventListener('change', () => { localStorage.setItem('brisca.aspect', aspect.value); aspect.blur(); fitCanvas(); });
    $('open').addEventListener('change', (e) => { if (e.target.files[0]) loadFile(e.target.files[0]); e.target.value = ''; });
    $('battery-download').addEventListener('click', downloadBattery);
    $('battery-upload').addEventListener('change', (e) => { if (e.target.files[0]) uploadBattery(e.target.files[0]); e.target.value = ''; });
    document.addEventListener('dragover', (e) => e.preventDefault());
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      const file = e.dataTransfer.files[0];
      if (file) loadFile(file);
    });
    setUpTouch();
    fitCanvas();
    window.briscaTest = test;

    const rom = params.get('rom') || root.dataset.rom;
    if (rom) await loadUrl(new URL(rom, location.href).href);
    else say('Pick or drop a .nes file', 'sticky');
    const frames = Number(params.get('bench'));
    if (state.loaded && frames > 0) bench(Math.floor(frames));
    requestAnimationFrame(tick);
    root.dataset.ready = 'true';
  }

  start();
})();
