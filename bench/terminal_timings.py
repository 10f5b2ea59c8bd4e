#!/usr/bin/env python3
"""Times the full-screen program on a pseudo-terminal of a given size.

  terminal_timings.py TARVEL INSTALL_DIR COLS ROWS [--never-answers] [--term TERM]
                      [--predict TARVEL_PREDICT]

Prints, in milliseconds: start to the main menu's last byte, F10 on the Make
a Tarvel form to the map's last byte (block glyphs: the terminal answers
without sixel, or not at all), the resident memory then (VmRSS, VmHWM), and with --predict (which makes a
25-frame movie first) one step forward of the paused player to its last byte.
A "last byte" is the last output before the terminal has been quiet for
QUIET seconds.
"""
import argparse, fcntl, os, pty, select, shutil, signal, struct, subprocess, tempfile, termios, time

QUIET = 0.4


class Run:
    def __init__(self, program, folder, cols, rows, answers, term):
        self.answers = answers
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(folder)
            env = dict(os.environ, TERM=term, HOME=folder, LANG="C.UTF-8")
            env.pop("TMUX", None)
            os.execve(program, [program], env)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.start = time.monotonic()
        self.out = bytearray()

    def answer(self, chunk):
        if not self.answers:
            return
        # Device attributes without sixel; other queries get no reply.
        if b"\x1b[c" in chunk or b"\x1b[0c" in chunk:
            os.write(self.fd, b"\x1b[?62;22c")

    def read_until_quiet(self, want=None, limit=20.0):
        """Reads until `want` has been seen and then QUIET passes without
        output; the time of the last byte."""
        last = time.monotonic()
        seen = want is None
        mark = len(self.out)
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            r, _, _ = select.select([self.fd], [], [], QUIET)
            if not r:
                if seen:
                    return last
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            last = time.monotonic()
            self.out += chunk
            self.answer(chunk)
            if not seen and want in self.out[mark:]:
                seen = True
        raise SystemExit("timed out waiting for %r" % want)

    def drain(self, want, seconds):
        """Reads until `want` has been seen, then for `seconds` more (the form's
        cursor blinks, so it is never quiet)."""
        mark = len(self.out)
        deadline = time.monotonic() + 20.0
        end = None
        while time.monotonic() < (end or deadline):
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if r:
                chunk = os.read(self.fd, 65536)
                self.out += chunk
                self.answer(chunk)
            if end is None and want in self.out[mark:]:
                end = time.monotonic() + seconds
        if end is None:
            raise SystemExit("timed out waiting for %r" % want)

    def send(self, data):
        t = time.monotonic()
        os.write(self.fd, data)
        return t

    def memory(self):
        fields = {}
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                k, _, v = line.partition(":")
                fields[k] = v.strip()
        return fields.get("VmRSS"), fields.get("VmHWM")

    def end(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        except OSError:
            pass


def main():
    a = argparse.ArgumentParser()
    a.add_argument("program")
    a.add_argument("install")
    a.add_argument("cols", type=int)
    a.add_argument("rows", type=int)
    a.add_argument("--never-answers", action="store_true")
    a.add_argument("--term", default="xterm-256color")
    a.add_argument("--predict")
    args = a.parse_args()
    folder = tempfile.mkdtemp(prefix="tarvel-timings-")
    try:
        for name in os.listdir(args.install):
            shutil.copy(os.path.join(args.install, name), folder)
        if args.predict:
            subprocess.run([args.predict, "map", "--settings", os.path.join(folder, "TARVELII.DAT"),
                            "--date", "03/21", "--time", "0000", "--until", "2400", "-o",
                            os.path.join(folder, "STORM.MOV")], check=True,
                           stdout=subprocess.DEVNULL)
        run = Run(os.path.abspath(args.program), folder, args.cols, args.rows,
                  not args.never_answers, args.term)
        menu = run.read_until_quiet(b"MAIN MENU") - run.start
        run.send(b"\x1bOP")  # F1
        run.drain(b"MAKE A TARVEL", 0.3)
        sent = run.send(b"\x1b[21~")  # F10
        shown = run.read_until_quiet(b"\xe2\x96") - sent
        rss, hwm = run.memory()
        step = ""
        if args.predict:
            run.send(b"x")
            run.drain(b"MAKE A TARVEL", 0.3)
            run.send(b"\x1b")
            run.read_until_quiet(b"MAIN MENU")
            run.send(b"\x1bOS")  # F4
            run.read_until_quiet(b"STORM")
            run.send(b"\r")  # plays
            run.drain(b"\xe2\x96", 0.5)
            run.send(b"p")  # pauses once the frame's two seconds are over
            run.drain(b"", 2.5)
            sent = run.send(b"\x1b[5~")  # PageUp: one frame on
            step = ", movie step %.1f ms" % ((run.read_until_quiet() - sent) * 1e3)
        run.end()
        print("%dx%d %s%s: start-up to menu %.1f ms, F10 to map %.1f ms, VmRSS %s, VmHWM %s%s" %
              (args.cols, args.rows, args.term,
               " (never answers)" if args.never_answers else "", menu * 1e3, shown * 1e3,
               rss, hwm, step))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
