#!/bin/sh
# player_cpu.sh TARVEL INSTALL_DIR FRAME_SECONDS [SECONDS]
# Plays a 25-frame time movie in tmux (80 x 25) with the given seconds between
# frames and prints the CPU the program used while playing, as a share of one
# core, from /proc/PID/stat over SECONDS (default 5).
set -eu
tarvel=$(realpath "$1"); install=$2; frame=$3; span=${4:-5}
dir=$(mktemp -d /tmp/tarvel-player-XXXXXX)
sock=tarvel-player-$$
cp "$install"/* "$dir"/
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
tmux -L "$sock" new-session -d -s p -x 80 -y 25 "cd '$dir' && HOME='$dir' exec '$tarvel'"
keys() { tmux -L "$sock" send-keys -t p "$@"; sleep 0.3; }
waitfor() {
    i=0
    until tmux -L "$sock" capture-pane -p -t p | grep -q "$1"; do
        i=$((i + 1)); [ $i -lt 200 ] || { echo "no '$1' on the screen" >&2; exit 1; }
        sleep 0.05
    done
}
waitfor "MAIN MENU"
# Set Defaults: the eleventh Tab reaches the seconds between frames.
keys F5; waitfor "SET DEFAULTS"
i=0; while [ $i -lt 11 ]; do tmux -L "$sock" send-keys -t p Tab; i=$((i + 1)); done
keys "$frame"; keys F10; waitfor "MAIN MENU"
# A time movie from 0000 to 2400 in steps of an hour.
keys F3; waitfor "MAKE A TARVELON"
keys -l 0; keys Tab; keys -l 24; keys Tab; keys Tab; keys Tab; keys Tab; keys -l storm; keys F10
i=0; until [ -e "$dir/STORM.24" ]; do i=$((i + 1)); [ $i -lt 400 ] || exit 1; sleep 0.05; done
sleep 1; keys x; waitfor "MAKE A TARVELON"; keys Escape; waitfor "MAIN MENU"
keys F4; waitfor "STORM"; keys Enter; sleep 1
pid=$(tmux -L "$sock" list-panes -t p -F '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N); sleep "$span"; t1=$(ticks); s1=$(date +%s.%N)
shown=$(tmux -L "$sock" capture-pane -p -t p | grep -c '[▀▄▌▐█▖▗▘▝]' || true)
echo "frameSeconds $frame: $(echo "$t0 $t1 $s0 $s1 $hz" |
    awk '{printf "%.1f%% of a core over %.1f s", 100 * ($2 - $1) / $5 / ($4 - $3), $4 - $3}')" \
    "($shown screen lines of block glyphs at the end)"
