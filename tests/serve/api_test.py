"""tarvel-serve's API against the tools: the same figures, every bad parameter
refused with its name, the page's headers, and 64 clients at once.
usage: api_test.py TARVEL_SERVE TARVEL_PREDICT TARVEL_EXPORT INSTALL_DIR"""
import gzip
import http.client
import json
import os
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from serve_support import Server, Tools  # noqa: E402

TOOLS = None
NOW = "2027-06-21T14:00"


def png_chunks(data, kinds=(b"IHDR", b"PLTE", b"IDAT")):
    """The picture's own chunks, without the text ones."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    out, i = [], 8
    while i < len(data):
        (n,) = struct.unpack(">I", data[i:i + 4])
        kind = data[i + 4:i + 8]
        if kind in kinds:
            out.append((kind, data[i + 8:i + 8 + n]))
        i += 12 + n
    return out


class ApiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(TOOLS, now=NOW)
        cls.env = dict(os.environ)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def get(self, path, headers=None, method="GET"):
        c = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
        c.request(method, path, headers=headers or {})
        r = c.getresponse()
        body = r.read()
        c.close()
        return r, body

    def tool(self, *args):
        now = ["--now", NOW] if args[0] == TOOLS.predict else []
        return TOOLS.run(*args, *now, "--settings", TOOLS.settings, env=self.env)

    def test_grid_geojson_and_frame_are_the_grids(self):
        for date, time in [("06/21", "1800"), ("12/01", "0000"), ("03/15", "2400")]:
            r, body = self.get(f"/api/grid.geojson?date={date}&time={time}")
            self.assertEqual(r.status, 200)
            want = self.tool(TOOLS.predict, "grid", "--date", date, "--time", time, "--geojson")
            self.assertEqual(body, want)
            cells = json.loads(self.tool(TOOLS.predict, "grid", "--date", date, "--time", time,
                                         "--json"))["cells"]
            r, body = self.get(f"/api/frame?date={date}&time={time}")
            frame = json.loads(body)
            self.assertEqual(frame["mhz"], [c["mhz"] for c in cells])
            self.assertEqual(frame["band"], [c["band"] for c in cells])
            self.assertEqual([i for i, c in enumerate(cells) if c["home"]], [frame["home"]])
        # Flux, kind, cutoffs and place given.
        q = "date=09/01&time=0630&flux=80&kind=fot&cutoffs=5,9.5,12&from=JO62"
        _, body = self.get("/api/grid.geojson?" + q)
        self.assertEqual(body, self.tool(TOOLS.predict, "grid", "--date", "09/01", "--time", "0630",
                                         "--flux", "80", "--kind", "FOT", "--cutoffs", "5,9.5,12",
                                         "--from", "JO62", "--geojson"))

    def test_utc_time_is_the_local_map_of_that_moment(self):
        # UTC -5: 03:00 UTC on 06/21 is 22:00 on 06/20 there.
        frame = json.loads(self.get("/api/frame?date=06/21&utc=0300")[1])
        self.assertEqual((frame["date"], frame["localTime"]), ("06/20", "2200"))
        cells = json.loads(self.tool(TOOLS.predict, "grid", "--date", "06/20", "--time", "2200",
                                     "--json"))["cells"]
        self.assertEqual(frame["mhz"], [c["mhz"] for c in cells])
        # Without a time: the current UTC hour of today (--now 14:00).
        frame = json.loads(self.get("/api/frame")[1])
        self.assertEqual((frame["date"], frame["localTime"]), ("06/21", "0900"))

    def test_map_png_is_the_exported_map(self):
        with tempfile.TemporaryDirectory() as d:
            for date, time, extra in [("06/21", "1800", []), ("01/10", "0700",
                                                              ["--kind", "HPF", "--flux", "200"])]:
                name = os.path.join(d, "M.MAP")
                self.tool(TOOLS.predict, "map", "--date", date, "--time", time, "-o", name, *extra)
                out = os.path.join(d, "m.png")
                self.tool(TOOLS.export, "png", name, "-o", out)
                q = f"date={date}&time={time}" + ("&kind=HPF&flux=200" if extra else "")
                r, body = self.get("/map.png?" + q)
                self.assertEqual(r.getheader("Content-Type"), "image/png")
                with open(out, "rb") as f:
                    self.assertEqual(png_chunks(body), png_chunks(f.read()))

    def test_world_picture_and_its_night_side_are_the_exported_ones(self):
        world = os.path.join(TOOLS.install, "WORLD1.PIC")
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "w.png")
            for query, extra in [("", []), ("?date=06/21&utc=1500",
                                            ["--greyline", "--date", "06/21", "--time", "1000"]),
                                 ("?date=12/21&utc=0330",
                                  ["--greyline", "--date", "12/20", "--time", "2230"])]:
                self.tool(TOOLS.export, "png", world, "--pixel-double", *extra, "-o", out)
                with open(out, "rb") as f:
                    self.assertEqual(png_chunks(self.get("/world.png" + query)[1]),
                                     png_chunks(f.read()), query)

    def test_path_and_openings_are_the_tools(self):
        p = json.loads(self.get("/api/path?to=IO91&date=06/21&flux=120&kind=HPF")[1])
        want = json.loads(self.tool(TOOLS.predict, "path", "--to", "IO91", "--date", "06/21",
                                    "--flux", "120", "--kind", "HPF", "--json"))
        self.assertEqual(len(p["rows"]), 24)
        for got, row in zip(p["rows"], want["rows"]):
            self.assertEqual([got[k] for k in ("date", "utc", "local", "hpf", "muf", "fot")],
                             [row[k] for k in ("date", "utc", "local", "hpf", "muf", "fot")])
            self.assertEqual(got["open"], [row["open"][b] for b in row["open"]])
        self.assertEqual(p["distanceKm"], want["distanceKm"])
        self.assertEqual(p["hops"], want["hops"])
        # From now (14:00 UTC), 30 hours: rows into the next day.
        p = json.loads(self.get("/api/path?to=-33.9,-151.2&hours=30")[1])
        want = json.loads(self.tool(TOOLS.predict, "path", "--to", "-33.9,-151.2", "--hours", "30",
                                    "--json"))
        self.assertEqual([(r["date"], r["utc"], r["muf"]) for r in p["rows"]],
                         [(r["date"], r["utc"], r["muf"]) for r in want["rows"]])
        o = json.loads(self.get("/api/openings?band=21&date=06/21&to=IO91&to=PM95")[1])
        want = json.loads(self.tool(TOOLS.predict, "openings", "--band", "21", "--date", "06/21",
                                    "--to", "IO91", "--to", "PM95", "--json"))
        self.assertEqual([(p["name"], p["open"]) for p in o["places"]],
                         [(pl["name"], [h["open"] for h in pl["hours"]]) for pl in want["places"]])
        world = json.loads(self.tool(TOOLS.predict, "openings", "--band", "21", "--date", "06/21",
                                     "--world", "--json"))
        self.assertEqual(o["worldCells"], [h["openCells"] for h in world["hours"]])
        # Without places: one per continent, as the tool.
        o = json.loads(self.get("/api/openings?date=06/21")[1])
        want = json.loads(self.tool(TOOLS.predict, "openings", "--date", "06/21", "--json"))
        self.assertEqual([(p["name"], p["open"]) for p in o["places"]],
                         [(pl["name"], [h["open"] for h in pl["hours"]]) for pl in want["places"]])

    def test_bad_parameters_are_named(self):
        cases = [
            ("/api/frame?date=13/01", "date"), ("/api/frame?date=x", "date"),
            ("/api/frame?time=2500", "time"), ("/api/frame?utc=12", "utc"),
            ("/api/frame?time=1200&utc=1200", "utc"), ("/api/frame?flux=64", "flux"),
            ("/api/frame?flux=abc", "flux"), ("/api/frame?kind=LUF", "kind"),
            ("/api/frame?cutoffs=14,7,21", "cutoffs"), ("/api/frame?cutoffs=1,2", "cutoffs"),
            ("/api/frame?from=91,0", "from"), ("/api/frame?from=ZZ99", "from"),
            ("/api/frame?flux=100&flux=120", "flux"), ("/api/frame?color=1", "color"),
            ("/api/grid.geojson?kind=x", "kind"), ("/map.png?date=02/30", "date"),
            ("/api/path", "to"), ("/api/path?to=AA", "to"), ("/api/path?to=IO91&hours=0", "hours"),
            ("/api/path?to=IO91&hours=241", "hours"), ("/api/path?to=IO91&start=24", "start"),
            ("/api/path?to=IO91&time=2400", "time"), ("/api/path?to=IO91&start=1&time=0100", "time"),
            ("/api/path?to=IO91&bands=7,x", "bands"), ("/api/path?to=IO91&to=JO62", "to"),
            ("/api/openings?band=0", "band"), ("/api/openings?band=81", "band"),
            ("/api/openings?to=" + "&to=".join(f"IO9{k}" for k in range(9)), "to"),
            ("/api/openings?to=200,0", "to"), ("/api/cells?x=1", "x"), ("/api/config?y=", "y"),
            ("/world.png?date=06/21", "utc"), ("/world.png?utc=1200", "date"),
            ("/world.png?date=06/21&utc=9999", "utc"), ("/?a=1", "parameters"),
        ]
        for path, name in cases:
            with self.subTest(path=path):
                r, body = self.get(path)
                self.assertEqual(r.status, 400)
                self.assertEqual(r.getheader("Content-Type"), "application/json")
                self.assertIn(name, json.loads(body)["error"])

    def test_unknown_paths_methods_and_headers(self):
        for path in ["/nothing", "/api", "/api/frame/", "/../install/TARVELII.DAT",
                     "/%2e%2e/TARVELII.DAT", "/app.js/x", "/leaflet/images/layers.png",
                     "/index.html", "/api/solar"]:
            with self.subTest(path=path):
                r, body = self.get(path)
                self.assertEqual(r.status, 404)
                self.assertIn("error", json.loads(body))
        self.assertEqual(json.loads(self.get("/api/solar")[1])["error"], "no solar data")
        r, _ = self.get("/api/frame", method="POST")
        self.assertEqual(r.status, 405)
        for path in ["/", "/app.js", "/api/frame", "/nothing", "/map.png", "/leaflet/leaflet.esm.js"]:
            r, _ = self.get(path)
            self.assertIn("default-src 'none'", r.getheader("Content-Security-Policy"))
            self.assertEqual(r.getheader("X-Content-Type-Options"), "nosniff")
        r, body = self.get("/")
        self.assertEqual(r.getheader("Content-Type"), "text/html; charset=utf-8")
        self.assertIn(b'<html lang="en">', body)

    def test_compressed_when_asked(self):
        r, plain = self.get("/api/frame?date=06/21&time=1200")
        self.assertIsNone(r.getheader("Content-Encoding"))
        r, packed = self.get("/api/frame?date=06/21&time=1200", {"Accept-Encoding": "gzip"})
        self.assertEqual(r.getheader("Content-Encoding"), "gzip")
        self.assertLess(len(packed), len(plain) // 2)
        self.assertEqual(gzip.decompress(packed), plain)

    def test_limits(self):
        r, _ = self.get("/api/frame?date=" + "1" * 10000)
        self.assertIn(r.status, (400, 414))
        c = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
        c.request("POST", "/api/frame", body=b"x" * 100000)
        self.assertIn(c.getresponse().status, (405, 413))
        c.close()
        # The server still answers.
        self.assertEqual(self.get("/api/config")[0].status, 200)

    def test_64_clients_at_once(self):
        want = self.get("/api/frame?date=06/21&utc=1500")[1]
        start = threading.Barrier(64)
        results = [None] * 64

        def client(k):
            c = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=30)
            start.wait()
            bodies = []
            for _ in range(20):
                c.request("GET", "/api/frame?date=06/21&utc=1500")
                r = c.getresponse()
                bodies.append((r.status, r.read()))
            c.close()
            results[k] = bodies

        threads = [threading.Thread(target=client, args=(k,)) for k in range(64)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for bodies in results:
            self.assertEqual(bodies, [(200, want)] * 20)


class SolarTest(unittest.TestCase):
    """The flux of today from the bulletins tarvel-solar keeps."""

    def setUp(self):
        self.cache = tempfile.TemporaryDirectory(prefix="tarvel-serve-cache.")
        fixtures = os.path.join(os.path.dirname(__file__), "..", "solar", "fixtures")
        for name in ["daily-solar-indices.txt", "27-day-outlook.txt"]:
            with open(os.path.join(fixtures, name), "rb") as f, \
                    open(os.path.join(self.cache.name, name), "wb") as out:
                out.write(f.read())

    def tearDown(self):
        self.cache.cleanup()

    def answers(self, now, *paths):
        server = Server(TOOLS, "--cache", self.cache.name, now=now)
        try:
            out = []
            for path in paths:
                c = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
                c.request("GET", path)
                r = c.getresponse()
                out.append((r.status, json.loads(r.read())))
                c.close()
            return out
        finally:
            server.stop()

    def test_latest_observed_flux_is_the_default(self):
        (s, solar), (_, config), (_, frame) = self.answers(
            "2025-01-06T12:00", "/api/solar", "/api/config", "/api/frame?date=01/06&time=0700")
        self.assertEqual(s, 200)
        self.assertEqual((solar["observed"]["flux"], solar["observed"]["date"]), (182, "2025-01-05"))
        self.assertEqual(solar["observed"]["usedByDefault"], True)
        self.assertEqual(solar["outlook"]["days"][0], {"date": "2025-01-06", "flux": 172, "a": 22,
                                                       "kp": 5})
        self.assertEqual((config["flux"], config["fluxSource"], config["fluxDate"]),
                         (182, "observed", "2025-01-05"))
        cells = json.loads(TOOLS.run(TOOLS.predict, "grid", "--settings", TOOLS.settings, "--date",
                                     "01/06", "--time", "0700", "--flux", "182", "--json"))["cells"]
        self.assertEqual((frame["flux"], frame["mhz"]), (182, [c["mhz"] for c in cells]))

    def test_an_old_observed_flux_leaves_the_settings_flux(self):
        (s, solar), (_, config) = self.answers("2025-01-20T12:00", "/api/solar", "/api/config")
        self.assertEqual((s, solar["observed"]["ageDays"], solar["observed"]["usedByDefault"]),
                         (200, 15, False))
        self.assertEqual((config["flux"], config["fluxSource"], config["fluxDate"]),
                         (150, "settings", None))

    def test_an_empty_cache_is_no_solar_data(self):
        self.cache.cleanup()
        os.mkdir(self.cache.name)
        (s, body), = self.answers("2025-01-06T12:00", "/api/solar")
        self.assertEqual((s, body), (404, {"error": "no solar data"}))


class CommandLineTest(unittest.TestCase):
    def run_serve(self, *args):
        return subprocess.run([TOOLS.serve, *args], capture_output=True, text=True, timeout=10)

    def test_bad_options_and_files(self):
        for args, status, text in [
            (["--listen", "127.0.0.1"], 2, "--listen"), (["--listen", "x:99999"], 2, "--listen"),
            (["--connections", "0"], 2, "--connections"), (["--bogus"], 2, "--bogus"),
            (["-C", "/nonexistent-folder"], 1, "/nonexistent-folder"),
            (["--settings", "/nonexistent.dat"], 1, "/nonexistent.dat"),
            (["--settings", TOOLS.settings, "--web", "/nonexistent-web"], 1, "/nonexistent-web"),
        ]:
            with self.subTest(args=args):
                r = self.run_serve(*args)
                self.assertEqual(r.returncode, status)
                self.assertIn(text, r.stderr)
        self.assertIn("tarvel-serve (Tarvel II)", self.run_serve("--version").stdout)
        self.assertIn("--listen ADDR:PORT", self.run_serve("--help").stdout)

    def test_writes_no_file(self):
        server = Server(TOOLS)
        try:
            before = sorted(os.walk(server.home.name))
            c = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
            for path in ["/", "/api/frame", "/map.png", "/api/path?to=IO91", "/api/openings",
                         "/world.png?date=01/01&utc=0000", "/api/grid.geojson"]:
                c.request("GET", path)
                self.assertEqual(c.getresponse().read()[:1] != b"", True)
            c.close()
            self.assertEqual(sorted(os.walk(server.home.name)), before)
        finally:
            self.assertEqual(server.stop(), 0)


if __name__ == "__main__":
    TOOLS = Tools(*sys.argv[1:5])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
