// tarvel-serve's page in Debian's headless Chromium (playwright-core): it
// loads cleanly, its cells, hours, path table and picture are the tools'
// figures, and it works by keyboard and on a 360 x 740 screen.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { chromium } = require("../node_modules/playwright-core");

const NOW = "2027-06-21T14:00";  // 09:00 local at the settings' UTC - 5
const env = { ...process.env };
const settings = join(process.env.TARVEL_INSTALL, "TARVELII.DAT");
const scratch = mkdtempSync(join(tmpdir(), "tarvel-page."));
env.HOME = scratch;
delete env.XDG_DATA_HOME;
delete env.XDG_CACHE_HOME;

const tool = (program, ...args) =>
  execFileSync(program, [...args, "--settings", settings], { env, cwd: scratch });
const predict = (...args) => tool(process.env.TARVEL_PREDICT, ...args, "--now", NOW).toString();

let server, base, browser;

before(async () => {
  server = spawn(process.env.TARVEL_SERVE,
    ["--listen", "127.0.0.1:0", "--now", NOW, "--settings", settings], { env, cwd: scratch });
  base = await new Promise((resolve, reject) => {
    let text = "";
    server.stderr.on("data", (chunk) => {
      text += chunk;
      const m = /serving (http:\/\/127\.0\.0\.1:\d+)\//.exec(text);
      if (m) resolve(m[1]);
    });
    server.on("exit", () => reject(new Error(`tarvel-serve ended: ${text}`)));
  });
  const executablePath = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
  browser = await chromium.launch({
    executablePath,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  server?.kill("SIGTERM");
  rmSync(scratch, { recursive: true, force: true });
});

// A page opened on the server, its console errors and failed requests gathered.
async function openPage(viewport = { width: 1280, height: 1000 }) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("requestfailed", (r) => errors.push(`${r.url()} ${r.failure()?.errorText}`));
  page.on("request", (r) => {
    if (!r.url().startsWith(base) && !r.url().startsWith("data:")) errors.push(`off-site ${r.url()}`);
  });
  await page.goto(`${base}/`);
  await page.waitForSelector("body[data-ready=yes]");
  return { page, errors };
}

// The cells of `tarvel-predict grid` (CSV): bands in the map's order.
function gridBands(date, time) {
  return predict("grid", "--date", date, "--time", time).trim().split("\n").slice(1)
    .map((line) => Number(line.split(",")[6]));
}

// Each cell's fill as the page shows it: [colour, opacity].
const cellFills = (page) => page.$$eval("path.cell", (paths) => paths
  .sort((a, b) => Number(/c(\d+)/.exec(a.getAttribute("class"))[1]) -
    Number(/c(\d+)/.exec(b.getAttribute("class"))[1]))
  .map((p) => [p.getAttribute("fill"), Number(p.getAttribute("fill-opacity"))]));

async function expectFrame(page, date, time) {
  await page.waitForSelector(`#map[data-frame="${date} ${time}"]`);
  const colours = await page.evaluate(
    () => fetch("/api/cells").then((r) => r.json()).then((c) => c.bandColours));
  const bands = gridBands(date, time);
  const fills = await cellFills(page);
  assert.equal(fills.length, 741);
  bands.forEach((band, i) => {
    if (band === 0) assert.equal(fills[i][1], 0, `cell ${i} has no band`);
    else assert.deepEqual(fills[i], [colours[band - 1], 0.6], `cell ${i} in band ${band}`);
  });
  return bands;
}

test("the page loads with no console error, nothing from elsewhere", async () => {
  const { page, errors } = await openPage();
  assert.equal(await page.getAttribute("html", "lang"), "en");
  assert.equal(await page.inputValue("#date"), "2027-06-21");
  assert.equal(await page.inputValue("#hour"), "14");
  assert.equal(await page.inputValue("#flux"), "150");
  await page.waitForFunction(() => document.querySelector("img.page-picture")?.complete);
  assert.deepEqual(errors, []);
  await page.close();
});

test("the cells are in their bands' colours and the slider shows that hour's frame", async () => {
  const { page, errors } = await openPage();
  const bands = await expectFrame(page, "06/21", "0900");
  assert.ok(new Set(bands).size >= 3, "the frame shows several bands");
  // A tooltip names the cell's figure and band.
  const i = bands.findIndex((b, k) => b === 3 && k % 39 > 5 && k % 39 < 33);
  const cell = await page.locator(`path.c${i}`).boundingBox();
  await page.mouse.move(cell.x + cell.width / 2, cell.y + cell.height / 2, { steps: 3 });
  const tip = await page.textContent(".leaflet-tooltip");
  const mhz = JSON.parse(predict("grid", "--date", "06/21", "--time", "0900", "--json")).cells[i].mhz;
  assert.match(tip, new RegExp(`MUF ${mhz.toFixed(1)} MHz, band 3`));
  // Three hours on, by the slider's own keys: 17:00 UTC is 12:00 local.
  await page.focus("#hour");
  for (let k = 0; k < 3; ++k) await page.keyboard.press("ArrowRight");
  assert.equal(await page.textContent("#hour-text"), "17:00");
  await expectFrame(page, "06/21", "1200");
  // Another kind and cutoffs.
  await page.selectOption("#kind", "HPF");
  await page.fill("#cutoff1", "10");
  await page.press("#cutoff1", "Enter");
  await page.waitForFunction(() => /HPF/.test(document.querySelector("#frame-text").textContent));
  const hpf = predict("grid", "--date", "06/21", "--time", "1200", "--kind", "HPF",
    "--cutoffs", "10,14,21").trim().split("\n").slice(1).map((l) => Number(l.split(",")[6]));
  await page.waitForFunction(() => document.querySelector("#frame-text").textContent.includes("HPF"));
  const fills = await cellFills(page);
  hpf.forEach((band, k) => assert.equal(fills[k][1], band ? 0.6 : 0, `cell ${k}`));
  assert.deepEqual(errors, []);
  await page.close();
});

// The rows of the text table of `tarvel-predict path`: [utc, local, hpf, muf,
// fot, marks], each band's mark (*) read from its five columns (the far end's
// time, which the page does not show, skipped).
function pathRows(text) {
  const lines = text.split("\n");
  const head = lines.find((l) => l.includes("HPF") && l.includes("FOT"));
  const bands = head.slice(head.indexOf("FOT") + 3).trim().split(/\s+/).length;
  const row =
    /^(\d\d:\d\d)  (?:(\d\d:\d\d)(-1|\+1|  )  )?\d\d:\d\d(?:-1|\+1|  )  (.{6}) (.{6}) (.{6})(.*)$/;
  return lines.filter((l) => /^\d\d:\d\d /.test(l)).map((l) => {
    const [, utc, local, day, hpf, muf, fot, rest] = row.exec(l);
    const marks = Array.from({ length: bands }, (_, k) => (rest[5 * k + 4] === "*" ? "*" : ""));
    return [utc, ...(local ? [day.trim() ? `${local} ${day}` : local] : []),
      hpf.trim(), muf.trim(), fot.trim(), ...marks];
  });
}

async function tableRows(page) {
  return page.$$eval("#path-table tr", (rows) => rows.slice(1).map((r) =>
    Array.from(r.querySelectorAll("td")).slice(1).map((c) => c.textContent)));
}

test("a click on a cell gives the path table of tarvel-predict path", async () => {
  const { page, errors } = await openPage();
  const cell = await page.evaluate(() => fetch("/api/cells").then((r) => r.json())
    .then((c) => c.features[200].properties));
  await page.click("path.c200", { force: true });
  await page.waitForSelector("#path-table:not([hidden]) tr:nth-child(25)");
  const want = pathRows(predict("path", "--to", `${cell.latitude},${cell.longitudeWest}`));
  assert.equal(want.length, 24);
  assert.deepEqual(await tableRows(page), want);
  // The openings: one row per place, 24 hours.
  // The openings: the place, then one per continent, 24 hours each.
  await page.waitForSelector("#openings-table tr:nth-child(10)");
  const open = await page.$$eval("#openings-table tr", (rows) => rows.slice(1, 10).map((r) =>
    Array.from(r.children).map((c) => c.textContent)));
  assert.equal(open.length, 9);
  const hours = JSON.parse(predict("openings", "--to", `${cell.latitude},${cell.longitudeWest}`,
    "--json")).places[0].hours.map((h) => (h.open ? "#" : "."));
  assert.deepEqual(open[0].slice(1), hours);
  open.forEach((r) => assert.equal(r.length, 25));
  assert.deepEqual(errors, []);
  await page.close();
});

test("the picture view is tarvel-export png of the same frame", async () => {
  const { page, errors } = await openPage();
  await page.click("#tab-picture");
  await page.waitForFunction(() => {
    const img = document.querySelector("#picture");
    return img.complete && img.naturalWidth > 0 && img.src.includes("utc=1400");
  });
  predict("map", "--date", "06/21", "--time", "0900", "-o", join(scratch, "JUNE.MAP"));
  tool(process.env.TARVEL_EXPORT, "png", join(scratch, "JUNE.MAP"), "-o", join(scratch, "june.png"));
  const exported = `data:image/png;base64,${readFileSync(join(scratch, "june.png")).toString("base64")}`;
  const same = await page.evaluate(async (url) => {
    const pixels = async (img) => {
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return [c.width, c.height, Array.from(g.getImageData(0, 0, c.width, c.height).data)];
    };
    const other = new Image();
    other.src = url;
    const [a, b] = [await pixels(document.querySelector("#picture")), await pixels(other)];
    return a[0] === b[0] && a[1] === b[1] && a[2].every((v, i) => v === b[2][i]) && a[0];
  }, exported);
  assert.equal(same, 640);
  assert.deepEqual(errors, []);
  await page.close();
});

test("keyboard only: every control by Tab, a locator typed gives its path", async () => {
  const { page, errors } = await openPage();
  const reached = [];
  for (let k = 0; k < 30; ++k) {
    await page.keyboard.press("Tab");
    reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.className));
  }
  for (const id of ["hour", "play", "date", "flux", "kind", "cutoff1", "cutoff2", "cutoff3",
    "greyline", "tab-map", "place"])
    assert.ok(reached.includes(id), `${id} is reached by Tab`);
  await page.focus("#place");
  await page.keyboard.type("IO91");
  await page.keyboard.press("Enter");
  await page.waitForSelector("#path-table:not([hidden]) tr:nth-child(25)");
  assert.deepEqual(await tableRows(page), pathRows(predict("path", "--to", "IO91")));
  // The night side by the space bar: the world picture of that UTC moment.
  await page.focus("#greyline");
  await page.keyboard.press("Space");
  await page.waitForFunction(() => document.querySelector("img.page-picture").src
    .endsWith("/world.png?date=06/21&utc=1400"));
  // Play and pause by keyboard; the tabs by arrow keys.
  await page.focus("#play");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelector("#hour").value !== "14");
  await page.keyboard.press("Enter");
  assert.equal(await page.getAttribute("#play", "aria-pressed"), "false");
  await page.focus("#tab-map");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.evaluate(() => document.activeElement.id), "tab-picture");
  assert.equal(await page.isVisible("#picture"), true);
  assert.deepEqual(errors, []);
  await page.close();
});

test("on a 360 x 740 screen: no sideways scrolling, the whole map, every control labelled", async () => {
  const { page, errors } = await openPage({ width: 360, height: 740 });
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360));
  const box = await page.locator("#map").boundingBox();
  assert.ok(box.width <= 360 && box.width > 300, `map width ${box.width}`);
  // The world picture lies inside the map's box.
  const picture = await page.locator("img.page-picture").boundingBox();
  assert.ok(picture.x >= box.x - 1 && picture.x + picture.width <= box.x + box.width + 1,
    `picture ${JSON.stringify(picture)} in ${JSON.stringify(box)}`);
  const unlabelled = await page.$$eval("input, select", (els) =>
    els.filter((e) => e.labels.length === 0 && !e.getAttribute("aria-label")).map((e) => e.id));
  assert.deepEqual(unlabelled, []);
  // The wide tables scroll in their own boxes.
  await page.fill("#place", "IO91");
  await page.press("#place", "Enter");
  await page.waitForSelector("#openings-table tr:nth-child(10)");
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360));
  assert.deepEqual(errors, []);
  await page.close();
});
