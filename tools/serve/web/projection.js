// The map's own projection, as the program draws its world picture: page
// columns 0 to 640 evenly in longitude (1.7 per degree, 316 at Greenwich) and
// page rows 0 to 200 logarithmic in latitude away from the equator, linear
// between rows 116 and 132. `rows` holds the latitudes of rows 116, 124, 132.
import { CRS, LatLng, Point, Bounds, Transformation, extend } from "/leaflet/leaflet.esm.js";

const kA = 0.0324159;
const kB = 2.04849;

export function rowLatitude(rows, y) {
  if (y >= 116 && y <= 124) return rows.row116 + ((rows.row124 - rows.row116) * (y - 116)) / 8;
  if (y > 124 && y <= 132) return rows.row124 + ((rows.row132 - rows.row124) * (y - 124)) / 8;
  if (y < 116) return (Math.log(124 - y) - kB) / kA;
  return (Math.log(y - 124) - kB) / -kA;
}

export function latitudeRow(rows, lat) {
  if (lat <= rows.row116 && lat >= rows.row124)
    return 116 + (8 * (lat - rows.row116)) / (rows.row124 - rows.row116);
  if (lat < rows.row124 && lat >= rows.row132)
    return 124 + (8 * (lat - rows.row124)) / (rows.row132 - rows.row124);
  if (lat > rows.row116) return 124 - Math.exp(lat * kA + kB);
  return 124 + Math.exp(kB - lat * kA);
}

// A Leaflet CRS in page pixels, rows 2.4 times as tall as columns are wide:
// the screen's 4:3 shape.
export function pageCrs(rows) {
  const projection = {
    project: (ll) => new Point(316 + 1.7 * ll.lng, latitudeRow(rows, ll.lat)),
    unproject: (p) => new LatLng(rowLatitude(rows, p.y), (p.x - 316) / 1.7),
    bounds: new Bounds([0, 0], [640, 200]),
  };
  return extend({}, CRS, {
    projection,
    transformation: new Transformation(1, 0, 2.4, 0),
    scale: (zoom) => Math.pow(2, zoom),
    zoom: (scale) => Math.log(scale) / Math.LN2,
    infinite: true,
  });
}
