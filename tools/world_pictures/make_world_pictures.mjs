// Draws the installation world pictures from the Natural Earth land polygons
// (public domain) of the world-atlas package:
//   WORLD1.PIC  four-colour page, 320 x 200: land filled in pixel value 2, sea 0
//   WORLD2.PIC  two-colour page, 640 x 200: coastlines only, 1-pixel white outlines
// Both are screen image files: the 7-byte header FD 00 B8 00 00 00 40 and the
// 16384 bytes of the interleaved graphics page.
//
// The projection is the one the map grid uses, in the 640-wide frame:
//   column x = 316 - 1.7 * lambda            (lambda in degrees, west positive)
//   north:  row y = 124 - exp(2.04849 + 0.0324159 * phi)
//   south:  row y = 124 + exp(2.04849 - 0.0324159 * phi)
// The grid has only rows 116, 124 and 132 around the equator, at the latitudes
// the row formulas give for them (about 0.95 N, -2 and about 0.95 S). Between
// those rows the latitude is taken linearly from one grid row to the next, so the
// picture under each grid row shows the latitude that row is computed for.
// The four-colour page uses the same rows and half the columns (x / 2): its
// pixel is land where either of the two columns it covers is land.
// Land is drawn from row 16 to row 175 only: character rows 2, 23 and 24 carry
// the progress figure, the legend and the labels. The world repeats every 360
// degrees, so the page edges beyond 180 degrees show the land across the date line.
//
// Usage: node make_world_pictures.mjs [output directory] [--png directory]
// The output directory defaults to the repository's install/ folder; --png also
// writes WORLD1.png and WORLD2.png there for looking at the result.

import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { join, dirname } from 'node:path';
import { deflateSync } from 'node:zlib';
import { feature } from 'topojson-client';

const FRAME_WIDTH = 640;
const PAGE_HEIGHT = 200;
const PAGE_BYTES = 16384;
const FIRST_ROW = 16;
const LAST_ROW = 175;

const ROW_A = 2.04849;
const ROW_B = 0.0324159;
const EQUATOR_ROW = 124;
const BAND_TOP = 116;
const BAND_BOTTOM = 132;

const LAND = 2; // four-colour land: XOR and OR with the band sprites give 3
const COAST = 1; // two-colour coastline: white

// The latitudes of the grid rows that bound the equator band.
const latBandTop = (Math.log(EQUATOR_ROW - BAND_TOP) - ROW_A) / ROW_B;
const latEquatorRow = -2;
const latBandBottom = (Math.log(BAND_BOTTOM - EQUATOR_ROW) - ROW_A) / -ROW_B;

// Latitude shown at row coordinate y (continuous) of the frame.
function rowLatitude(y) {
  if (y <= BAND_TOP) return (Math.log(EQUATOR_ROW - y) - ROW_A) / ROW_B;
  if (y >= BAND_BOTTOM) return (Math.log(y - EQUATOR_ROW) - ROW_A) / -ROW_B;
  if (y <= EQUATOR_ROW) {
    const t = (y - BAND_TOP) / (EQUATOR_ROW - BAND_TOP);
    return latBandTop + t * (latEquatorRow - latBandTop);
  }
  const t = (y - EQUATOR_ROW) / (BAND_BOTTOM - EQUATOR_ROW);
  return latEquatorRow + t * (latBandBottom - latEquatorRow);
}

// Row coordinates that show a latitude. The band folds back on itself, so the
// latitudes from -2 to just under one degree south show on three rows.
function latitudeRows(phi) {
  if (phi >= latBandTop) return [EQUATOR_ROW - Math.exp(ROW_A + ROW_B * phi)];
  const south = EQUATOR_ROW + Math.exp(ROW_A - ROW_B * phi);
  if (phi < latEquatorRow) return [south];
  const rows = [
    BAND_TOP + ((latBandTop - phi) / (latBandTop - latEquatorRow)) * (EQUATOR_ROW - BAND_TOP),
  ];
  if (phi <= latBandBottom) {
    rows.push(
      EQUATOR_ROW +
        ((phi - latEquatorRow) / (latBandBottom - latEquatorRow)) * (BAND_BOTTOM - EQUATOR_ROW),
      south,
    );
  }
  return rows;
}

// Column of an east-positive longitude (the data's convention).
const lonColumn = (lonEast) => 316 + 1.7 * lonEast;

// Land rings as [lon, lat] arrays with the longitude made continuous along each
// ring; a ring around the pole is closed along the pole.
function loadLandRings() {
  const require = createRequire(import.meta.url);
  const topo = JSON.parse(readFileSync(require.resolve('world-atlas/land-50m.json'), 'utf8'));
  const land = feature(topo, topo.objects.land);
  const rings = [];
  for (const f of land.features) {
    const g = f.geometry;
    const polygons = g.type === 'Polygon' ? [g.coordinates] : g.coordinates;
    for (const polygon of polygons) {
      for (const ring of polygon) {
        const out = [];
        let shift = 0;
        for (let i = 0; i < ring.length; i++) {
          if (i > 0) {
            const step = ring[i][0] + shift - out[i - 1][0];
            if (step > 180) shift -= 360;
            else if (step < -180) shift += 360;
          }
          out.push([ring[i][0] + shift, ring[i][1]]);
        }
        const first = out[0];
        const last = out[out.length - 1];
        if (Math.abs(last[0] - first[0]) > 180) {
          const pole = first[1] + last[1] > 0 ? 90 : -90;
          out.push([last[0], pole], [first[0], pole], first);
        }
        rings.push(out);
      }
    }
  }
  return rings;
}

// Copies of each ring one world to the left and right where they reach the page.
function placedRings(rings) {
  const placed = [];
  for (const ring of rings) {
    let lo = Infinity;
    let hi = -Infinity;
    for (const [lon] of ring) {
      lo = Math.min(lo, lon);
      hi = Math.max(hi, lon);
    }
    for (const offset of [-360, 0, 360]) {
      if (lonColumn(hi + offset) >= 0 && lonColumn(lo + offset) < FRAME_WIDTH)
        placed.push(ring.map(([lon, lat]) => [lon + offset, lat]));
    }
  }
  return placed;
}

// Land mask of a page `width` pixels wide; pixel i covers frame columns from
// i * scale to (i + 1) * scale. Each pixel takes the land or sea at its centre,
// with even-odd filling over all rings (the land has no overlapping rings).
// Rings too small to cover a pixel centre still mark the pixels of their points.
function landMask(rings, width) {
  const scale = FRAME_WIDTH / width;
  const mask = new Uint8Array(width * PAGE_HEIGHT);
  for (let row = FIRST_ROW; row <= LAST_ROW; row++) {
    const lat = rowLatitude(row + 0.5);
    const crossings = [];
    for (const ring of rings) {
      for (let i = 1; i < ring.length; i++) {
        const [lon0, lat0] = ring[i - 1];
        const [lon1, lat1] = ring[i];
        if (lat0 > lat === lat1 > lat) continue;
        const lon = lon0 + ((lat - lat0) / (lat1 - lat0)) * (lon1 - lon0);
        crossings.push(lonColumn(lon));
      }
    }
    crossings.sort((a, b) => a - b);
    for (let k = 0; k + 1 < crossings.length; k += 2) {
      const from = Math.max(0, Math.ceil(crossings[k] / scale - 0.5));
      const to = Math.min(width, Math.ceil(crossings[k + 1] / scale - 0.5));
      for (let i = from; i < to; i++) mask[row * width + i] = 1;
    }
  }
  for (const ring of rings) {
    const xs = ring.map(([lon]) => lonColumn(lon) / scale);
    const ys = ring.map(([, lat]) => latitudeRows(lat)[0]);
    const spanX = Math.max(...xs) - Math.min(...xs);
    const spanY = Math.max(...ys) - Math.min(...ys);
    if (spanX >= 2 && spanY >= 2) continue;
    ring.forEach(([, lat], i) => {
      const x = Math.floor(xs[i]);
      for (const row of latitudeRows(lat)) {
        const y = Math.floor(row);
        if (x >= 0 && x < width && y >= FIRST_ROW && y <= LAST_ROW) mask[y * width + x] = 1;
      }
    });
  }
  return mask;
}

// Land pixels with a sea pixel above, below, left or right. The page edges and
// the rows left blank are not sea, so clipped land gets no outline there.
function coastline(mask, width) {
  const coast = new Uint8Array(mask.length);
  const isSea = (x, y) =>
    x >= 0 && x < width && y >= FIRST_ROW && y <= LAST_ROW && mask[y * width + x] === 0;
  for (let y = FIRST_ROW; y <= LAST_ROW; y++) {
    for (let x = 0; x < width; x++) {
      if (!mask[y * width + x]) continue;
      if (isSea(x - 1, y) || isSea(x + 1, y) || isSea(x, y - 1) || isSea(x, y + 1))
        coast[y * width + x] = 1;
    }
  }
  return coast;
}

// The mask at half the columns: a pixel is land when either of its two columns
// is, so narrow land stays visible and every coastline pixel of the two-colour
// picture lies on land of the four-colour one.
function halfWidth(mask) {
  const half = new Uint8Array(mask.length / 2);
  for (let i = 0; i < half.length; i++) half[i] = mask[2 * i] | mask[2 * i + 1];
  return half;
}

// Byte offset of scan line y in the interleaved page.
const lineOffset = (y) => (y % 2 === 0 ? (y / 2) * 80 : 8192 + ((y - 1) / 2) * 80);

function fourColourPage(mask) {
  const page = new Uint8Array(PAGE_BYTES);
  for (let y = 0; y < PAGE_HEIGHT; y++)
    for (let x = 0; x < 320; x++)
      if (mask[y * 320 + x]) page[lineOffset(y) + (x >> 2)] |= LAND << (6 - 2 * (x & 3));
  return page;
}

function twoColourPage(pixels) {
  const page = new Uint8Array(PAGE_BYTES);
  for (let y = 0; y < PAGE_HEIGHT; y++)
    for (let x = 0; x < 640; x++)
      if (pixels[y * 640 + x]) page[lineOffset(y) + (x >> 3)] |= COAST << (7 - (x & 7));
  return page;
}

function screenImage(page) {
  const header = Uint8Array.from([0xfd, 0x00, 0xb8, 0x00, 0x00, 0x00, 0x40]);
  return Buffer.concat([header, page]);
}

// --- PNG preview -----------------------------------------------------------

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const out = Buffer.alloc(body.length + 8);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), body.length + 4);
  return out;
}

// RGB PNG of a page decoded back from its bytes, each pixel scaled to sx by sy.
function pagePng(page, mode, colours, sx, sy) {
  const width = mode === 1 ? 320 : 640;
  const w = width * sx;
  const h = PAGE_HEIGHT * sy;
  const raw = Buffer.alloc(h * (1 + w * 3));
  for (let y = 0; y < h; y++) {
    const line = lineOffset(Math.floor(y / sy));
    raw[y * (1 + w * 3)] = 0;
    for (let x = 0; x < w; x++) {
      const px = Math.floor(x / sx);
      const value =
        mode === 1
          ? (page[line + (px >> 2)] >> (6 - 2 * (px & 3))) & 3
          : (page[line + (px >> 3)] >> (7 - (px & 7))) & 1;
      colours[value].forEach((c, i) => (raw[y * (1 + w * 3) + 1 + x * 3 + i] = c));
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', ihdr),
    pngChunk('IDAT', deflateSync(raw)),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// --- main --------------------------------------------------------------------

function main() {
  const args = process.argv.slice(2);
  let pngDir = null;
  const pngAt = args.indexOf('--png');
  if (pngAt >= 0) {
    pngDir = args[pngAt + 1];
    args.splice(pngAt, 2);
  }
  const here = dirname(fileURLToPath(import.meta.url));
  const outDir = args[0] ?? join(here, '..', '..', 'install');

  const rings = placedRings(loadLandRings());
  const land = landMask(rings, 640);
  const world1 = fourColourPage(halfWidth(land));
  const world2 = twoColourPage(coastline(land, 640));

  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, 'WORLD1.PIC'), screenImage(world1));
  writeFileSync(join(outDir, 'WORLD2.PIC'), screenImage(world2));
  console.log(`wrote ${join(outDir, 'WORLD1.PIC')} and ${join(outDir, 'WORLD2.PIC')}`);

  if (pngDir) {
    mkdirSync(pngDir, { recursive: true });
    const cyanMagentaWhite = [[0, 0, 0], [85, 255, 255], [255, 85, 255], [255, 255, 255]];
    const blackWhite = [[0, 0, 0], [255, 255, 255]];
    writeFileSync(join(pngDir, 'WORLD1.png'), pagePng(world1, 1, cyanMagentaWhite, 2, 2));
    writeFileSync(join(pngDir, 'WORLD2.png'), pagePng(world2, 2, blackWhite, 1, 2));
    console.log(`wrote ${join(pngDir, 'WORLD1.png')} and ${join(pngDir, 'WORLD2.png')}`);
  }
}

main();
