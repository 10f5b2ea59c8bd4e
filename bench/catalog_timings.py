#!/usr/bin/env python3
"""Times the movie catalog (F4) of the full-screen program on a pseudo-terminal,
with a maps folder of MOVIES movies of nearly a thousand frames each.

  catalog_timings.py TARVEL TARVEL_PREDICT INSTALL_DIR MOVIES [--rounds N]

Makes one movie with TARVEL_PREDICT, then MOVIES movies of its screen image,
a description and 934 or 935 frames each (hard links to one frame, 962 for a
single movie: 964 and 20,599 files for 1 and 22 movies). Prints, in
milliseconds, start-up to the main menu's last byte and, for each round, F4
on the main menu to the catalog's last byte (the last output before the
terminal has been quiet for 0.4 seconds), then the median.
"""
import argparse, os, shutil, statistics, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_timings import Run  # noqa: E402


def frames_for(movies):
    return 962 if movies == 1 else movies * 934 + 7


def fill(folder, predict, movies):
    subprocess.run([predict, "map", "--settings", os.path.join(folder, "TARVELII.DAT"),
                    "--date", "03/21", "--time", "0000", "--until", "0100", "-o",
                    os.path.join(folder, "SEED.MOV")], check=True, stdout=subprocess.DEVNULL)
    seed_movie = os.path.join(folder, "SEED.MOV")
    seed_frame = os.path.join(folder, "SEED.1")
    frames = frames_for(movies)
    files = 0
    for m in range(movies):
        name = os.path.join(folder, "MOVIE%d" % m)
        shutil.copy(seed_movie, name + ".MOV")
        with open(name + ".DES", "wb") as f:
            f.write(b"Movie %d\r\n\x1a" % m)
        own = frames // movies + (1 if m < frames % movies else 0)
        for k in range(1, own + 1):
            os.link(seed_frame, "%s.%d" % (name, k))
        files += 2 + own
    for leftover in os.listdir(folder):
        if leftover.startswith("SEED."):
            os.remove(os.path.join(folder, leftover))
    return files


def main():
    a = argparse.ArgumentParser()
    a.add_argument("program")
    a.add_argument("predict")
    a.add_argument("install")
    a.add_argument("movies", type=int)
    a.add_argument("--rounds", type=int, default=5)
    args = a.parse_args()
    folder = tempfile.mkdtemp(prefix="tarvel-catalog-")
    try:
        for name in os.listdir(args.install):
            shutil.copy(os.path.join(args.install, name), folder)
        files = fill(folder, args.predict, args.movies)
        run = Run(os.path.abspath(args.program), folder, 80, 25, True, "xterm-256color")
        menu = run.read_until_quiet(b"MAIN MENU") - run.start
        times = []
        for _ in range(args.rounds):
            sent = run.send(b"\x1bOS")  # F4
            times.append(run.read_until_quiet(b"MOVIE DESCRIPTION") - sent)
            run.send(b"\x1b")
            run.read_until_quiet(b"MAIN MENU")
        run.end()
        print("%d movies, %d files in the folder: start-up to menu %.1f ms, F4 to the catalog %s ms,"
              " median %.1f ms" % (args.movies, files + len(os.listdir(args.install)), menu * 1e3,
                                   " ".join("%.1f" % (t * 1e3) for t in times),
                                   statistics.median(times) * 1e3))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
