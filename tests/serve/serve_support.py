"""A tarvel-serve started on a free loopback port for a test, and the tools."""
import os
import re
import subprocess
import tempfile


class Tools:
    def __init__(self, serve, predict, export, install):
        self.serve, self.predict, self.export, self.install = (
            os.path.abspath(p) for p in (serve, predict, export, install))
        self.settings = os.path.join(self.install, "TARVELII.DAT")

    def run(self, *args, env=None, cwd=None):
        return subprocess.run(args, capture_output=True, env=env, cwd=cwd, check=True).stdout


class Server:
    """tarvel-serve in a scratch HOME and folder, at a fixed --now."""

    def __init__(self, tools, *extra, now="2027-06-21T14:00"):
        self.home = tempfile.TemporaryDirectory(prefix="tarvel-serve-home.")
        self.env = dict(os.environ, HOME=self.home.name)
        self.env.pop("XDG_DATA_HOME", None)
        self.env.pop("XDG_CACHE_HOME", None)
        args = [tools.serve, "--listen", "127.0.0.1:0", "--now", now, *extra]
        if "--settings" not in extra and "-C" not in extra:
            args += ["--settings", tools.settings]
        self.process = subprocess.Popen(args, stderr=subprocess.PIPE, env=self.env,
                                        cwd=self.home.name, text=True)
        self.stderr = ""
        while True:
            line = self.process.stderr.readline()
            if not line:
                raise RuntimeError("tarvel-serve did not start: " + self.stderr)
            self.stderr += line
            m = re.search(r"serving http://127\.0\.0\.1:(\d+)/", line)
            if m:
                self.port = int(m.group(1))
                break

    def stop(self):
        self.process.terminate()
        status = self.process.wait(timeout=10)
        self.process.stderr.close()
        self.home.cleanup()
        return status
