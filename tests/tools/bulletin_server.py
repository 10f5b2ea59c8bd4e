"""A small HTTP server on 127.0.0.1 for the fetch tests: the bulletin fixtures
and the faults a fetch must survive, chosen by the first part of the path
(/good/NAME, /some/NAME (two files only), /404/NAME, /500/NAME, /html/NAME, /cut/NAME, /hang/NAME,
/loop/NAME, /big/NAME, /bigstream/NAME). Prints its port, then serves until
killed; each request's path and If-Modified-Since go to the log file."""

import email.utils
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FIXTURES = sys.argv[1]
LOG = sys.argv[2]
# The fixtures' time on the server: a conditional request after it is answered 304.
LAST_MODIFIED = email.utils.formatdate(1736152200, usegmt=True)  # 2025-01-06 08:30 UTC


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="text/plain", length=True, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in extra:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(LOG, "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("If-Modified-Since", "-")))
        parts = self.path.strip("/").split("/")
        mode, name = parts[0], parts[-1]
        path = os.path.join(FIXTURES, name)
        body = open(path, "rb").read() if os.path.isfile(path) else b""
        if mode == "some" and name not in ("wwv.txt", "27-day-outlook.txt"):
            self.send_body(404, b"no such file\n")
        elif mode in ("good", "some"):
            since = self.headers.get("If-Modified-Since")
            if since and email.utils.parsedate_to_datetime(since).timestamp() >= 1736152200:
                self.send_response(304)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if not body:
                self.send_body(404, b"no such file\n")
                return
            self.send_body(200, body, extra=[("Last-Modified", LAST_MODIFIED)])
        elif mode in ("404", "500"):
            self.send_body(int(mode), b"<html><body>Error</body></html>\n", "text/html")
        elif mode == "html":
            self.send_body(200, b"<!DOCTYPE html>\n<html><head><title>Maintenance</title></head>"
                           b"<body>Back soon</body></html>\n", "text/html")
        elif mode == "cut":
            self.send_body(200, body[: len(body) // 2 + 7])
        elif mode == "hang":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:40])
            self.wfile.flush()
            time.sleep(60)
        elif mode == "loop":
            self.send_response(302)
            self.send_header("Location", self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif mode == "big":
            self.send_body(200, b"#" * 79 + b"\n" * 1 + (b"#" * 79 + b"\n") * (5 * 1024 * 1024 // 80))
        elif mode == "bigstream":
            self.send_body(200, (b"#" * 79 + b"\n") * (5 * 1024 * 1024 // 80), length=False)
        else:
            self.send_body(404, b"no such mode\n")


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that gave up (a time-out, a refused large body) is no error here


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
