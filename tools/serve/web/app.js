// The page: the map's 741 cells over the program's world picture, a frame per
// UTC hour from /api/frame, the path table and band openings of a place, and
// the program's own picture of the frame.
import { Map as LeafletMap, ImageOverlay, GeoJSON, CircleMarker, LatLngBounds, Point }
  from "/leaflet/leaflet.esm.js";
import { pageCrs } from "/projection.js";

const $ = (id) => document.getElementById(id);
const two = (n) => String(n).padStart(2, "0");

async function getJson(url) {
  const response = await fetch(url);
  const body = await response.json();
  if (!response.ok) throw new Error(body.error || response.statusText);
  return body;
}

const [config, cells] = await Promise.all([getJson("/api/config"), getJson("/api/cells")]);
const colours = cells.bandColours;
let frame = null;  // the frame shown
let asked = 0;     // the latest frame asked for; older answers are dropped

// Inputs ------------------------------------------------------------------

$("date").value = `${config.year}-${config.today.replace("/", "-")}`;
$("hour").value = String(config.utcHour);
if (config.flux !== null) $("flux").value = String(config.flux);
$("flux-source").textContent = config.fluxSource === "observed"
  ? `observed on ${config.fluxDate}` : "from your settings";
$("kind").value = config.kind;
config.cutoffs.forEach((c, i) => { $(`cutoff${i + 1}`).value = String(c); });

function frameQuery() {
  const [, month, day] = $("date").value.split("-");
  const q = new URLSearchParams({
    date: `${month}/${day}`,
    utc: `${two($("hour").value)}00`,
    flux: $("flux").value,
    kind: $("kind").value,
    cutoffs: [1, 2, 3].map((i) => $(`cutoff${i}`).value).join(","),
  });
  return q.toString();
}

// The map -----------------------------------------------------------------

const crs = pageCrs(cells.projection);
const unproject = (x, y) => crs.projection.unproject(new Point(x, y));
const pageBounds = new LatLngBounds(unproject(0, 200), unproject(640, 0));
const map = new LeafletMap("map", {
  crs, zoomSnap: 0.1, minZoom: -2, maxZoom: 4, attributionControl: false,
  maxBounds: pageBounds.pad(0.1), keyboard: true,
});
map.fitBounds(pageBounds);
// The whole page in view again when the window changes size (a phone turned).
new ResizeObserver(() => {
  map.invalidateSize();
  map.fitBounds(pageBounds);
}).observe($("map"));
const world = new ImageOverlay("/world.png", pageBounds, { className: "page-picture", alt: "" });
world.addTo(map);

const byIndex = [];
const layer = new GeoJSON(cells, {
  style: (f) => ({ className: `cell c${f.properties.index}`, stroke: false, fillOpacity: 0 }),
  onEachFeature: (f, l) => {
    byIndex[f.properties.index] = l;
    l.bindTooltip(() => cellText(f.properties), { sticky: true });
    l.on("click", () => choosePlace(`${f.properties.latitude},${f.properties.longitudeWest}`));
  },
}).addTo(map);
new CircleMarker([config.from.latitude, config.from.longitudeEast], {
  radius: 5, color: "#fff", weight: 2, fillColor: "#e00", fillOpacity: 1, className: "home",
}).bindTooltip(`Your location ${config.location} (${config.from.locator})`).addTo(map);

function place(lat, west) {
  const ns = lat < 0 ? "S" : "N";
  const ew = west < 0 ? "E" : "W";
  return `${Math.abs(lat).toFixed(1)} ${ns}, ${Math.abs(west).toFixed(1)} ${ew}`;
}

function cellText(p) {
  if (!frame) return place(p.latitude, p.longitudeWest);
  const mhz = frame.mhz[p.index];
  const figure = p.index === frame.home ? "your location"
    : mhz === null ? "no figure" : `${frame.kind} ${mhz.toFixed(1)} MHz`;
  const band = frame.band[p.index];
  return `${place(p.latitude, p.longitudeWest)}: ${figure}, ${band ? `band ${band}` : "no band"}`;
}

function legend() {
  const items = [
    `above ${frame.cutoff3} MHz`, `${frame.cutoff2} to ${frame.cutoff3} MHz`,
    `${frame.cutoff1} to ${frame.cutoff2} MHz`];
  $("legend").replaceChildren(...[3, 2, 1].map((band, i) => {
    const li = document.createElement("li");
    const swatch = document.createElement("span");
    swatch.className = "swatch";
    swatch.style.background = colours[band - 1];
    li.append(swatch, `Band ${band}: ${items[i]}`);
    return li;
  }));
}

function showFrame(f) {
  frame = f;
  f.band.forEach((band, i) => {
    const l = byIndex[i];
    if (band > 0) l.setStyle({ fillColor: colours[band - 1], fillOpacity: 0.6 });
    else l.setStyle({ fillOpacity: 0 });
  });
  const hh = f.localTime.slice(0, 2), mm = f.localTime.slice(2);
  $("frame-text").textContent =
    `${f.kind} at UTC ${two($("hour").value)}:00 on ${$("date").value}` +
    ` (local ${f.date} ${hh}:${mm}), flux ${f.flux}`;
  $("map").dataset.frame = `${f.date} ${f.localTime}`;
  legend();
}

async function update() {
  const id = ++asked;
  const query = frameQuery();
  $("hour-text").textContent = `${two($("hour").value)}:00`;
  try {
    const f = await getJson(`/api/frame?${query}`);
    if (id !== asked) return;
    $("error").textContent = "";
    showFrame(f);
    const [, month, day] = $("date").value.split("-");
    const utc = `${two($("hour").value)}00`;
    world.setUrl($("greyline").checked ? `/world.png?date=${month}/${day}&utc=${utc}` : "/world.png");
    $("picture").src = `/map.png?${query}`;
  } catch (e) {
    if (id === asked) $("error").textContent = e.message;
  }
}

for (const id of ["hour", "date", "flux", "kind", "cutoff1", "cutoff2", "cutoff3", "greyline"])
  $(id).addEventListener(id === "hour" ? "input" : "change", update);
$("controls").addEventListener("submit", (e) => { e.preventDefault(); update(); });

let timer = null;
$("play").addEventListener("click", () => {
  const playing = timer === null;
  $("play").setAttribute("aria-pressed", String(playing));
  $("play").textContent = playing ? "Pause" : "Play";
  if (playing) {
    timer = setInterval(() => {
      $("hour").value = String((Number($("hour").value) + 1) % 24);
      update();
    }, 1000);
  } else {
    clearInterval(timer);
    timer = null;
  }
});

// Views: the map and the program's picture ----------------------------------

const tabs = [$("tab-map"), $("tab-picture")];
function showTab(tab) {
  for (const t of tabs) {
    const on = t === tab;
    t.setAttribute("aria-selected", String(on));
    t.tabIndex = on ? 0 : -1;
    $(t.getAttribute("aria-controls")).hidden = !on;
  }
  if (tab === tabs[0]) map.invalidateSize();
}
tabs.forEach((t, i) => {
  t.addEventListener("click", () => showTab(t));
  t.addEventListener("keydown", (e) => {
    if (e.key !== "ArrowRight" && e.key !== "ArrowLeft") return;
    const next = tabs[(i + 1) % 2];
    showTab(next);
    next.focus();
  });
});

// Path and openings ---------------------------------------------------------

function cell(row, text, header = false) {
  const c = document.createElement(header ? "th" : "td");
  if (header) c.scope = "col";
  c.textContent = text;
  row.append(c);
  return c;
}

function fluxKind() {
  return new URLSearchParams({ flux: $("flux").value, kind: $("kind").value });
}

async function showPath(to) {
  const q = fluxKind();
  q.set("to", to);
  const p = await getJson(`/api/path?${q}`);
  const local = p.utcOffset !== 0;
  $("path-text").textContent =
    `From ${p.from.locator} to ${p.to.locator}: ${p.distanceText} km, bearing ` +
    `${p.bearingText} degrees (back ${p.backBearingText}), flux ${p.flux}; ` +
    `* marks a band below the ${p.kind}.`;
  const table = $("path-table");
  const head = document.createElement("tr");
  const names = ["Date", "UTC", ...(local ? ["Local"] : []), "HPF", "MUF", "FOT",
    ...p.bands.map(String)];
  names.forEach((n) => cell(head, n, true));
  const rows = p.rows.map((r) => {
    const tr = document.createElement("tr");
    cell(tr, r.date);
    cell(tr, r.utc);
    if (local) cell(tr, r.local + (r.localDay < 0 ? " -1" : r.localDay > 0 ? " +1" : ""));
    r.text.forEach((t) => cell(tr, t));
    r.open.forEach((o, k) => {
      const c = cell(tr, o ? "*" : "");
      c.setAttribute("aria-label", `${p.bands[k]} MHz ${o ? "open" : "closed"}`);
    });
    return tr;
  });
  const caption = document.createElement("caption");
  caption.textContent = `HPF, MUF and FOT in MHz from ${p.from.locator} to ${p.to.locator}, from now`;
  table.replaceChildren(caption, head, ...rows);
  table.hidden = false;
  if ($("band").options.length === 0) {
    for (const b of p.bands) $("band").append(new Option(`${b}`, `${b}`, b === 14, b === 14));
  }
  await showOpenings(to);
}

async function showOpenings(to) {
  const q = fluxKind();
  q.set("band", $("band").value || "14");
  const [one, continents] = await Promise.all([
    getJson(`/api/openings?${q}&to=${encodeURIComponent(to)}`),
    getJson(`/api/openings?${q}`)]);
  const table = $("openings-table");
  const head = document.createElement("tr");
  cell(head, "Place", true);
  for (let h = 0; h < 24; ++h) cell(head, two(h), true);
  const rows = [...one.places, ...continents.places].map((p) => {
    const tr = document.createElement("tr");
    cell(tr, p.name);
    p.open.forEach((o, h) => {
      const c = cell(tr, o ? "#" : ".");
      c.setAttribute("aria-label", `${two(h)} UTC ${o ? "open" : "closed"}`);
      if (o) c.className = "open";
    });
    return tr;
  });
  const share = document.createElement("tr");
  cell(share, "Map cells open");
  one.worldCells.forEach((n) => cell(share, String(n)));
  const caption = document.createElement("caption");
  caption.textContent = `${one.band} MHz open (# ) by UTC hour on ${one.date}, ${one.kind}`;
  table.replaceChildren(caption, head, ...rows, share);
}

async function choosePlace(text) {
  $("place").value = text;
  try {
    await showPath(text);
    $("error").textContent = "";
  } catch (e) {
    $("error").textContent = e.message;
  }
}
$("path-form").addEventListener("submit", (e) => {
  e.preventDefault();
  choosePlace($("place").value.trim());
});
$("band").addEventListener("change", () => {
  if ($("place").value.trim()) showOpenings($("place").value.trim()).catch((e) => {
    $("error").textContent = e.message;
  });
});

await update();
document.body.dataset.ready = "yes";
