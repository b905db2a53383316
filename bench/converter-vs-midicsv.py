#!/usr/bin/env python3
# Whole runs of the converter against midicsv (Debian package midicsv) on a generated one-track
# file: 300 000 note events of 4 bytes each (1.2 MB), closed by End of Track, without which
# midicsv would read past the chunk. The two programs run alternately, round after round, so
# that both see the same load on the machine; prints the medians of wall-clock and CPU time
# (user + system), their ratios, and each program's peak memory as /usr/bin/time reports it.
#   bench/converter-vs-midicsv.py [converter] [rounds]
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time


def write_melody(path, note_events):
    """One track of note-ons and note-offs with their status bytes, keys at random."""
    rnd = random.Random(5)
    body = bytearray()
    for i in range(note_events // 2):
        key = 48 + rnd.randrange(36)
        body += bytes([0x00 if i % 4 else 0x30, 0x90, key, 100])
        body += bytes([0x30, 0x80, key, 64])
    body += bytes([0x00, 0xFF, 0x2F, 0x00])
    with open(path, "wb") as out:
        out.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        out.write(b"MTrk" + struct.pack(">I", len(body)) + body)


def run(command):
    """Wall-clock seconds and CPU seconds of one whole run."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=null, stderr=null)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed with status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_memory(command, folder):
    """Peak resident memory in KB of one run, through /usr/bin/time: the figure a process
    started from Python would report includes the memory of Python itself."""
    report = os.path.join(folder, "time.txt")
    with open(os.devnull, "wb") as null:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command, stdout=null,
                       stderr=null, check=True)
    with open(report) as lines:
        return int(lines.read().split()[-1])


def main():
    converter = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/tools/ringscribe-notes")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 31
    midicsv = shutil.which("midicsv")
    if midicsv is None:
        sys.exit("midicsv is not installed (Debian package midicsv)")
    with tempfile.TemporaryDirectory(prefix="ringscribe-bench-") as folder:
        melody = os.path.join(folder, "melody.mid")
        write_melody(melody, 300000)
        programs = {"ringscribe-notes": [converter, melody], "midicsv": [midicsv, melody]}
        results = {name: [] for name in programs}
        for name, command in programs.items():
            run(command)  # warms the page cache and the program's own files
        for _ in range(rounds):
            for name, command in programs.items():
                results[name].append(run(command))
        print(f"{os.path.getsize(melody)} bytes, 300000 note events, {rounds} rounds each")
        medians = {}
        for name, runs in results.items():
            wall = statistics.median(r[0] for r in runs)
            cpu = statistics.median(r[1] for r in runs)
            peak = max(peak_memory(programs[name], folder) for _ in range(3))
            medians[name] = (wall, cpu)
            print(f"{name:>17}: wall {wall * 1000:7.2f} ms   cpu {cpu * 1000:7.2f} ms   "
                  f"peak {peak / 1024:6.1f} MB")
        ours, theirs = medians["ringscribe-notes"], medians["midicsv"]
        print(f"ratio ringscribe-notes / midicsv: wall {ours[0] / theirs[0]:.3f}x   "
              f"cpu {ours[1] / theirs[1]:.3f}x")


if __name__ == "__main__":
    main()
