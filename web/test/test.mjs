// Drives the web build (build-web/dist) in Debian's chromium, headless, and
// compares it with the native program: for each image and scripted input the
// RAM and the picture after N frames must equal what
//   build/brisca --headless --frames N --input SCRIPT --dump-ram F --screenshot P
// leaves; a file that is no image must show the program's reason; and the
// core must run spritecans at least ten times real time.
//   node test.mjs ROOT     (ROOT: the source tree, with build/ and build-web/)
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const root = path.resolve(process.argv[2] || '../..');
const dist = path.join(root, 'build-web', 'dist');
const program = path.join(root, 'build', 'brisca');
const carts = path.join(root, 'build', 'tests', 'carts');
const shared = path.resolve(root, '..', 'shared', 'roms');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'brisca-web-'));

// ---- The native side --------------------------------------------------------

const Buttons = { Z: 1, LSHIFT: 2, TAB: 4, RETURN: 8, UP: 16, DOWN: 32, LEFT: 64, RIGHT: 128 };

// An input script's lines as pad-1 bytes, one a frame from frame 1.
function buttonsOf(lines, frames) {
  const out = new Array(frames).fill(0);
  for (const [from, to, ...keys] of lines)
    for (let f = from; f <= Math.min(to, frames); f++) for (const k of keys) out[f - 1] |= Buttons[k];
  return out;
}

// A PNG as the program writes it (8-bit RGB or RGBA, not interlaced): width, height, RGB rows.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 3;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error(`${file}: not an 8-bit plain PNG`);
      channels = { 2: 3, 6: 4 }[body[9]];
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, rgb = Buffer.alloc(width * height * 3);
  let prior = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0, b = prior[x], c = x >= channels ? prior[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predict = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[x] = (line[x] + predict) & 255;
    }
    for (let x = 0; x < width; x++) line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    prior = line;
  }
  return { width, height, rgb };
}

function native(image, frames, lines) {
  const dir = fs.mkdtempSync(path.join(work, 'native-'));
  const copy = path.join(dir, path.basename(image));
  fs.copyFileSync(image, copy);
  const script = path.join(dir, 'input.txt');
  fs.writeFileSync(script, lines.map((l) => l.join(' ')).join('\n') + '\n');
  const ram = path.join(dir, 'ram.bin'), png = path.join(dir, 'screen.png');
  spawnSync(program, ['--headless', '--frames', String(frames), '--input', script, '--dump-ram', ram, '--screenshot', png, copy],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const shot = readPng(png);
  if (shot.width !== 320 || shot.height !== 240) throw new Error('the screenshot is not 320 x 240');
  // The picture sits at x = 32, y = 8 of the screen.
  const picture = Buffer.alloc(256 * 224 * 3);
  for (let y = 0; y < 224; y++) shot.rgb.copy(picture, y * 768, ((y + 8) * 320 + 32) * 3, ((y + 8) * 320 + 288) * 3);
  return { ram: fs.readFileSync(ram), picture };
}

// ---- The page ---------------------------------------------------------------

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
  const file = [path.join(dist, name), path.join(work, name)].find((f) => !name.includes('..') && fs.existsSync(f) && fs.statSync(f).isFile());
  if (!file) { response.writeHead(404); response.end(); return; }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
});

let passed = 0, failed = 0, skipped = 0;
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

async function openPage(query = 'test=1') {
  const page = await browser.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push(`page error: ${e.message}`));
  await page.goto(`${base}index.html?${query}`);
  await page.waitForSelector('#brisca[data-ready="true"]', { timeout: 30000 });
  return { page, logs };
}

function firstDifference(a, b, step) {
  for (let i = 0; i < Math.max(a.length, b.length); i++) if (a[i] !== b[i]) return Math.floor(i / step);
  return -1;
}

// One image: the same frames and buttons in the page and the program.
async function compare(label, image, frames, lines) {
  const want = native(image, frames, lines);
  const { page, logs } = await openPage();
  const bytes = Array.from(fs.readFileSync(image));
  const loaded = await page.evaluate((b, n) => window.briscaTest.load(b, n), bytes, path.basename(image));
  if (!loaded.ok) { check(label, false, `not loaded: ${loaded.message}`); await page.close(); return; }
  const buttons = buttonsOf(lines, frames);
  await page.evaluate((n, b) => window.briscaTest.run(n, b), frames, buttons);
  const ram = await page.evaluate(() => window.briscaTest.ram());
  const rgba = await page.evaluate(() => window.briscaTest.canvasPicture());
  const rgb = Buffer.alloc(256 * 224 * 3);
  for (let i = 0; i < 256 * 224; i++) { rgb[i * 3] = rgba[i * 4]; rgb[i * 3 + 1] = rgba[i * 4 + 1]; rgb[i * 3 + 2] = rgba[i * 4 + 2]; }
  const ramAt = firstDifference(ram, want.ram, 1);
  check(`${label}: RAM after ${frames} frames`, ramAt < 0, ramAt < 0 ? '' : `first difference at byte ${ramAt}`);
  const pixelAt = firstDifference(rgb, want.picture, 3);
  check(`${label}: picture after ${frames} frames`, pixelAt < 0,
    pixelAt < 0 ? '' : `first difference at x=${pixelAt % 256} y=${Math.floor(pixelAt / 256)}`);
  const blank = want.picture.every((v) => v === 0);
  if (blank) console.log(`note ${label}: the picture is all black`);
  for (const line of logs) if (line.startsWith('page error')) check(`${label}: no page error`, false, line);
  await page.close();
}

try {
  const startA = [[30, 33, 'RETURN'], [60, 64, 'Z'], [70, 90, 'RIGHT'], [95, 99, 'LSHIFT'], [100, 120, 'DOWN', 'LEFT']];
  await compare('program_probe', path.join(carts, 'program_probe.nes'), 120, startA);
  await compare('picture_tiles', path.join(carts, 'picture_tiles.nes'), 60, [[10, 20, 'RETURN']]);

  const images = fs.existsSync(shared) ? ['spritecans.nes', 'nes15-NTSC.nes'].filter((n) => fs.existsSync(path.join(shared, n))) : [];
  if (!images.length) { skipped += 2; console.log('skip the shared images: ../shared/roms is not there'); }
  for (const name of images) {
    const copy = path.join(work, name);
    fs.copyFileSync(path.join(shared, name), copy);  // never used in place
    await compare(name, copy, 300, [[120, 124, 'RETURN'], [150, 200, 'RIGHT'], [210, 215, 'Z'], [220, 280, 'DOWN']]);
  }

  // A file that is no image: the page says the program's reason.
  const bad = path.join(work, 'bad.nes');
  fs.writeFileSync(bad, 'not a cartridge image\n');
  const said = spawnSync(program, ['--headless', '--frames', '1', bad], { encoding: 'utf8' }).stderr;
  const reason = (said.match(/^brisca: .*?bad\.nes: (.*)$/m) || [])[1];
  {
    const { page } = await openPage('rom=bad.nes');
    const shown = await page.$eval('[data-part="message"]', (e) => `${e.dataset.kind}: ${e.textContent}`);
    check('a bad file shows its error', !!reason && shown === `error: bad.nes: ${reason}`, `page "${shown}", program "${reason}"`);
    await page.close();
  }

  // An unsupported board runs, with the program's words for it.
  {
    const odd = Buffer.from(fs.readFileSync(path.join(carts, 'picture_tiles.nes')));
    odd[6] |= 0xF0;
    odd[7] |= 0xF0;
    fs.writeFileSync(path.join(work, 'odd.nes'), odd);
    const said = spawnSync(program, ['--headless', '--frames', '1', path.join(work, 'odd.nes')], { encoding: 'utf8' }).stderr;
    const { page } = await openPage('rom=odd.nes');
    const shown = await page.$eval('[data-part="message"]', (e) => `${e.dataset.kind}: ${e.textContent}`);
    check('an unsupported board is said as the program says it',
      said.includes('mapper 255 is not supported; the game runs without its board\'s registers') &&
      shown === "warning: Mapper 255 is not supported; the game runs without its board's registers.", shown);
    await page.close();
  }

  // The .wasm stays within 400 KB compressed.
  {
    const size = zlib.gzipSync(fs.readFileSync(path.join(dist, 'brisca-core.wasm')), { level: 9 }).length;
    check('brisca-core.wasm is at most 400 KB with gzip -9', size <= 400 * 1024, `${size} bytes`);
  }

  // The ROM named in the address loads and runs on its own.
  {
    fs.copyFileSync(path.join(carts, 'picture_tiles.nes'), path.join(work, 'game.nes'));
    const { page, logs } = await openPage('rom=game.nes');
    await new Promise((r) => setTimeout(r, 500));
    const shown = await page.$eval('[data-part="message"]', (e) => e.textContent);
    check('?rom= loads the image beside the page', shown.includes('game.nes loaded') && !logs.some((l) => l.startsWith('page error')), shown);
    // Paused (P), a snapshot saved with F5 into slot 3 (digit held) and
    // loaded with F7 after more frames brings the RAM back; slot 0 is empty.
    const result = await page.evaluate(async () => {
      const t = window.briscaTest;
      const key = (code, down) => window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', { code }));
      const tap = async (code) => { key(code, true); key(code, false); await new Promise((r) => setTimeout(r, 300)); };
      await tap('KeyP');
      t.run(3, []);
      const before = t.ram();
      key('Digit3', true);
      await tap('F5');
      const saved = t.message();
      for (let a = 0; a < 0x800; a += 7) t.poke(a, before[a] ^ 0xA5);
      const moved = t.ram().some((b, i) => b !== before[i]);
      await tap('F7');
      const loaded = t.message();
      const same = t.ram().every((b, i) => b === before[i]);
      key('Digit3', false);
      await tap('F7');
      return { saved, moved, loaded, same, empty: t.message() };
    });
    check('F5/F7 save and load a snapshot slot', result.saved === 'Snapshot 3 saved' && result.moved && result.same &&
      result.loaded === 'Snapshot 3 loaded' && result.empty === 'No snapshot in slot 0', JSON.stringify(result));
    await page.close();
  }

  // Battery RAM: kept in IndexedDB per image and put back at the next load
  // (the cartridge counts its runs at $6000), and a battery file uploaded.
  {
    fs.copyFileSync(path.join(carts, 'save_battery.nes'), path.join(work, 'save.nes'));
    const runs = [];
    for (let i = 0; i < 2; i++) {
      const { page } = await openPage('rom=save.nes&test=1');
      runs.push(await page.evaluate(async () => {
        const t = window.briscaTest;
        t.run(5, []);
        await t.battery();
        return t.ram()[2048];
      }));
      await page.close();
    }
    check('battery RAM persists per image', runs[0] === 1 && runs[1] === 2, `runs ${runs.join(', ')}`);
    const file = path.join(work, 'save.sav');
    const battery = Buffer.alloc(8192);
    battery[0] = 41;
    fs.writeFileSync(file, battery);
    const { page } = await openPage('rom=save.nes&test=1');
    const input = await page.$('[data-part="battery-upload"]');
    await input.uploadFile(file);
    await page.waitForFunction(() => window.briscaTest.message().includes('battery RAM'), { timeout: 5000 }).catch(() => {});
    const after = await page.evaluate(() => { window.briscaTest.run(5, []); return window.briscaTest.ram()[2048]; });
    check('an uploaded battery file is the battery RAM', after === 42, `$6000 = ${after}`);
    fs.writeFileSync(file, Buffer.alloc(100));
    await input.uploadFile(file);
    await page.waitForFunction(() => window.briscaTest.message().includes('100'), { timeout: 5000 }).catch(() => {});
    const refused = await page.evaluate(() => window.briscaTest.message());
    check('a battery file of the wrong size is refused', refused === 'save.sav: a battery file of this game is 8192 bytes, not 100', refused);
    await page.close();
  }

  // The controls: the program's keys, a game pad in the standard layout and
  // the touch buttons each drive the controllers' buttons.
  {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 700, hasTouch: true });
    await page.evaluateOnNewDocument(() => {
      const pressed = new Set([1, 9, 14]);  // B, Start, left
      navigator.getGamepads = () => [{ connected: true, axes: [0, window.fakePad ? 0.9 : 0], buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: window.fakePad && pressed.has(i) })) }];
    });
    await page.goto(`${base}index.html?rom=game.nes`);
    await page.waitForSelector('#brisca[data-ready="true"]');
    const keys = [
      ['KeyZ', 1, 0], ['AltLeft', 1, 0], ['ShiftLeft', 2, 0], ['ControlLeft', 2, 0], ['Tab', 4, 0], ['Enter', 8, 0],
      ['ArrowUp', 16, 0], ['KeyU', 16, 0], ['ArrowDown', 32, 0], ['KeyJ', 32, 0], ['ArrowLeft', 64, 0], ['KeyH', 64, 0],
      ['ArrowRight', 128, 0], ['KeyK', 128, 0], ['End', 0, 1], ['Delete', 0, 2], ['Numpad8', 0, 16], ['Numpad6', 0, 128],
    ];
    const wrong = await page.evaluate((table) => {
      const out = [];
      for (const [code, pad1, pad2] of table) {
        window.dispatchEvent(new KeyboardEvent('keydown', { code }));
        const held = window.briscaTest.buttons();
        window.dispatchEvent(new KeyboardEvent('keyup', { code }));
        const after = window.briscaTest.buttons();
        if (held[0] !== pad1 || held[1] !== pad2 || after[0] || after[1]) out.push(`${code}: ${held} then ${after}`);
      }
      return out;
    }, keys);
    check('the program\'s keys drive the controllers', wrong.length === 0, wrong.join('; '));
    const pad = await page.evaluate(() => { window.fakePad = true; const b = window.briscaTest.buttons(); window.fakePad = false; return b; });
    check('a game pad drives controller 1', pad[0] === (2 | 8 | 64 | 32) && pad[1] === 0, `${pad}`);
    const touch = await page.evaluate(() => {
      const panel = document.querySelector('[data-part="touch"]');
      const a = panel.querySelector('[data-button="1"]'), start = panel.querySelector('[data-button="8"]');
      a.dispatchEvent(new PointerEvent('pointerdown', { pointerId: 5, bubbles: true }));
      start.dispatchEvent(new PointerEvent('pointerdown', { pointerId: 6, bubbles: true }));
      const both = window.briscaTest.buttons()[0];
      a.dispatchEvent(new PointerEvent('pointerup', { pointerId: 5, bubbles: true }));
      return { shown: !panel.hidden, both, after: window.briscaTest.buttons()[0] };
    });
    const sizes = await page.evaluate(() => {
      const canvas = document.querySelector('canvas'), aspect = document.querySelector('[data-part="aspect"]');
      const size = () => [parseInt(canvas.style.width), parseInt(canvas.style.height)];
      aspect.value = '8:7'; aspect.dispatchEvent(new Event('change'));
      const wide = size();
      aspect.value = '1:1'; aspect.dispatchEvent(new Event('change'));
      return { wide, square: size() };
    });
    const step = sizes.square[1] / 224;
    check('the picture is a whole step, pixels 8:7 or square', Number.isInteger(step) && step >= 1 &&
      sizes.square[0] === 256 * step && sizes.wide[1] === 224 * step && sizes.wide[0] === Math.round(256 * 8 / 7 * step),
      JSON.stringify(sizes));
    check('touch buttons show on a touch screen and press', touch.shown && touch.both === 9 && touch.after === 8, JSON.stringify(touch));
    await page.close();
  }

  // Pacing: frames come at the console's rate, never faster, and not while
  // the tab is hidden.
  {
    const { page } = await openPage('rom=game.nes');
    const counts = await page.evaluate(async () => {
      const t = window.briscaTest, wait = (ms) => new Promise((r) => setTimeout(r, ms));
      const seen = (hidden) => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      };
      await wait(200);
      const a = t.frames();
      await wait(2000);
      const b = t.frames();
      seen(true);
      await wait(100);
      const c = t.frames();
      await wait(1000);
      const d = t.frames();
      seen(false);
      await wait(500);
      return { shown: b - a, hidden: d - c, again: t.frames() - d };
    });
    check('frames come at 60.0988 Hz at most, none while hidden',
      counts.shown >= 30 && counts.shown <= 125 && counts.hidden === 0 && counts.again > 0, JSON.stringify(counts));
    await page.close();
  }

  // Sound: the worklet starts on a gesture and its queue fills.
  {
    const { page, logs } = await openPage('rom=game.nes');
    await page.mouse.click(10, 10);
    await new Promise((r) => setTimeout(r, 1500));
    const report = await page.evaluate(() => window.briscaTest.sound());
    check('the sound worklet plays the frames', !!report && report.fill > 0 && Math.abs(report.ratio - 1) <= 0.005,
      JSON.stringify(report) + logs.filter((l) => /sound|error/i.test(l)).join(' | '));
    await page.close();
  }

  // Speed: spritecans at least ten times real time.
  if (images.includes('spritecans.nes')) {
    const { page, logs } = await openPage('rom=spritecans.nes&bench=3000&test=1');
    const text = await page.$eval('[data-part="bench"]', (e) => e.textContent);
    const fps = Number((text.match(/([\d.]+) frames per second/) || [])[1]);
    check('spritecans runs at least 10 times real time', fps >= 601, text || logs.join(' | '));
    await page.close();
  } else skipped++;
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`web: ${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed ? 1 : 0);
