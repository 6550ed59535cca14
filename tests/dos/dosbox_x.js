// Runs one DOS test scenario in DOSBox-X, as the npm package `emulators` ships it, headless in Node:
//   node dosbox_x.js DRIVE PRESSES [CPUTYPE]
// DRIVE is the folder that is drive C: (its files go in; what the run leaves comes back into it); PRESSES
// holds keyboard steps, one a line, pressed once RUN.BAT has started KESTREL and its first screen shows. The
// run ends when the batch writes DONE.TXT. A subfolder D is drive D:, mounted read-only. Exit status 0 when
// the run ended, 1 when it did not, 3 when the emulator itself crashed. CPUTYPE (8086, 286) makes the
// emulated processor an older one.
//
// The driver waits on what the running screen shows, not on fixed sleeps: it reads the screen's text from
// the emulator's pictures of it, cell by cell against the video BIOS's 8x16 font (FONT.DAT, which RUN.BAT
// has DUMP.COM write first). A "see" step waits until a row reads as it says and writes the row as it then
// read into SEEN.TXT, one line a step, for the test to check.
"use strict";
const fs = require("fs");
const path = require("path");

// The emulator hands its screenshots over as ImageData, which Node lacks.
globalThis.ImageData ??= class {
  constructor(data, width, height) {
    Object.assign(this, { data, width, height });
  }
};

const dist = process.env.KESTREL_EMULATORS;
require(path.join(dist, "emulators.js"));
const emulators = globalThis.emulators;
emulators.pathPrefix = dist + "/";

const [drive, pressesFile, cpuType] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const CRASHED = 3;

const readOnlyDrive = fs.existsSync(path.join(drive, "D")) ? ["mount -ro d D"] : [];
const conf = [
  "[sdl]", "autolock=false", "[dosbox]", "machine=svga_s3", "[cpu]",
  // An older processor only at a fixed speed: "max" brings back the newest.
  ...(cpuType ? ["cputype=" + cpuType, "core=normal", "cycles=3000"] : ["cycles=max"]), "[mixer]", "nosound=true",
  "[speaker]", "pcspeaker=false", "[autoexec]", "mount c .", ...readOnlyDrive, "c:", "CALL RUN.BAT", "",
].join("\n");

// Key codes of the emulator's keyboard (GLFW's numbering).
const KEYS = {
  enter: 257, esc: 256, tab: 258, backspace: 259, insert: 260, delete: 261, right: 262, left: 263, down: 264,
  up: 265, home: 268, end: 269, pause: 284, ctrl: 341, space: 32,
};

function codeOf(character) {
  const c = character.toUpperCase();
  if (c === " ") return KEYS.space;
  if (/[A-Z0-9]/.test(c)) return c.charCodeAt(0);
  throw new Error("no key for " + character);
}

async function press(ci, font, step) {
  const [what, ...rest] = step.split(" ");
  const arg = rest.join(" ");
  if (what === "type") {
    for (const character of arg) {
      ci.simulateKeyPress(codeOf(character));
      await sleep(60);
    }
  } else if (what === "key") {
    ci.simulateKeyPress(KEYS[arg]);
  } else if (what === "ctrl") {
    ci.sendKeyEvent(KEYS.ctrl, true);
    await sleep(60);
    ci.simulateKeyPress(arg === "end" || arg === "left" || arg === "right" ? KEYS[arg] : codeOf(arg));
    await sleep(60);
    ci.sendKeyEvent(KEYS.ctrl, false);
  } else if (what === "ctrl-break") {
    ci.sendKeyEvent(KEYS.ctrl, true);
    await sleep(60);
    ci.simulateKeyPress(KEYS.pause);
    await sleep(60);
    ci.sendKeyEvent(KEYS.ctrl, false);
  } else if (what === "wait") {
    await sleep(Number(arg));
    return;
  } else if (what === "see") {
    // see ROW TEXT: row ROW (from 1) reads TEXT, trailing blanks aside.
    const [row, ...words] = rest;
    const expected = words.join(" ").replace(/ +$/, "");
    const rows = await waitForScreen(ci, font, (shown) => shown[Number(row) - 1] === expected);
    seen.push(rows[Number(row) - 1] ?? "");
    return;
  }
  await sleep(150);
}

// The screen's text from a picture of it: each cell's lit pixels (its first 8 columns, 16 scan lines) are
// looked up among the font's characters; a cell the font does not give, such as the one under the cursor,
// is looked up without its last three scan lines, and else is "?".
function fontIndex(font) {
  const whole = new Map();
  const top = new Map();
  // Later characters never replace earlier ones: the space wins over NUL and 255, the letters over look-alikes.
  for (const code of [...Array(256).keys()].sort((a, b) => (a === 32 ? -1 : b === 32 ? 1 : a - b))) {
    const glyph = font.subarray(code * 16, code * 16 + 16);
    const key = Array.from(glyph).join(",");
    const topKey = Array.from(glyph.subarray(0, 13)).join(",");
    if (!whole.has(key)) whole.set(key, code);
    if (!top.has(topKey)) top.set(topKey, code);
  }
  return { whole, top };
}

async function screenRows(ci, font) {
  const picture = await ci.screenshot().catch(() => null);  // none before the first frame
  if (picture === null) return [];
  const { width, height, data } = picture;
  const rows = Math.floor(height / 16);
  const cellWidth = Math.floor(width / 80);
  const text = [];
  for (let row = 0; row < rows; row++) {
    let line = "";
    for (let col = 0; col < 80; col++) {
      const bytes = [];
      for (let scan = 0; scan < 16; scan++) {
        let bits = 0;
        for (let x = 0; x < 8; x++) {
          const at = ((row * 16 + scan) * width + col * cellWidth + x) * 4;
          if (data[at] + data[at + 1] + data[at + 2] > 150) bits |= 0x80 >> x;
        }
        bytes.push(bits);
      }
      const code = font.whole.get(bytes.join(",")) ?? font.top.get(bytes.slice(0, 13).join(","));
      line += code === undefined ? "?" : code >= 32 && code < 127 ? String.fromCharCode(code) : ".";
    }
    text.push(line.replace(/ +$/, ""));
  }
  return text;
}

const SEE_DEADLINE_MS = 10000;

// Waits until `test` holds for the screen's rows; the rows as they were last read.
async function waitForScreen(ci, font, test) {
  const end = Date.now() + SEE_DEADLINE_MS;
  for (;;) {
    const rows = await screenRows(ci, font);
    if (test(rows) || Date.now() > end) return rows;
    await sleep(30);
  }
}

const seen = [];

function listFiles(folder, prefix = "") {
  const files = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) files.push(...listFiles(path.join(folder, entry.name), name + "/"));
    // A fresh copy each: a Buffer from Node's shared pool would arrive as the whole pool.
    else files.push({ path: name, contents: new Uint8Array(fs.readFileSync(path.join(folder, entry.name))) });
  }
  return files;
}

async function hasFile(ci, name) {
  const tree = await ci.fsTree();
  return (tree.nodes || []).some((node) => node.name === name);
}

async function bringBack(ci, node, prefix) {
  for (const child of node.nodes || []) {
    if (child.name === ".jsdos") continue;
    const name = prefix + child.name;
    if (child.nodes) {
      fs.mkdirSync(path.join(drive, name), { recursive: true });
      await bringBack(ci, child, name + "/");
    } else {
      fs.writeFileSync(path.join(drive, name), await ci.fsReadFile(name));
    }
  }
}

async function main() {
  const steps = fs.readFileSync(pressesFile, "utf8").split("\n").filter((line) => line.length > 0);
  const ci = await emulators.dosboxXNode([{ dosboxConf: conf, jsdosConf: { version: "8" } }, ...listFiles(drive)]);
  let started = false;
  for (let i = 0; i < 200 && !started; i++) {
    await sleep(50);
    started = await hasFile(ci, "STARTED.TXT");
  }
  if (started && steps.length > 0) {
    const font = fontIndex(await ci.fsReadFile("FONT.DAT"));
    // KESTREL's first screen: the banner, or the help screen.
    await waitForScreen(ci, font, (rows) => /HALCYONIX|Use this great utility/.test(rows[0]));
    for (const step of steps) await press(ci, font, step);
  }
  let done = false;
  for (let i = 0; i < 300 && !done; i++) {
    await sleep(50);
    done = await hasFile(ci, "DONE.TXT");
  }
  await bringBack(ci, await ci.fsTree(), "");
  fs.writeFileSync(path.join(drive, "SEEN.TXT"), seen.map((row) => row + "\n").join(""));
  await ci.exit();
  return done ? 0 : 1;
}

// The emulator's own crash, whether thrown or only logged, is told apart from every other failure.
const CRASH = /null function or function signature mismatch|RuntimeError: unreachable/;
let crashed = false;
for (const name of ["log", "warn", "error"]) {
  const write = console[name];
  console[name] = (...args) => {
    if (CRASH.test(args.map(String).join(" "))) crashed = true;
    write(...args);
  };
}
function fail(error) {
  console.error(String(error && error.stack ? error.stack : error));
  process.exit(crashed || CRASH.test(String(error)) ? CRASHED : 1);
}
process.on("uncaughtException", fail);
process.on("unhandledRejection", fail);
main().then((status) => process.exit(status !== 0 && crashed ? CRASHED : status), fail);
