#!/usr/bin/env python3
"""The whole job as a user meets it, against the peers doing the same.

Each run installs the package headless (process start to exit) on a copy of
a machine in use (its registry made, nothing installed) and, right after it, joins the same disk files with cat and extracts the same archive
with bsdtar (both programs, start of the first to exit of the second); the
next run takes them in the other order, so that a slow spell of the shared
machine weighs on both sides alike. Prints one line of figures:

  setup_s peer_s ratio setup_cpu_s peer_cpu_s cpu_ratio peak_kib

times and CPU (user + system) the medians of the runs, each ratio the median
of the runs' own ratios, peak the largest resident set of the setup in a first
untimed run under /usr/bin/time (a child of this script would count the
script's own memory, which it has until it starts the program).

  whole_job.py RUNS TEMPLATE MACHINE SCRIPT TRANSCRIPT OUTDIR JOINED ARCHIVE SETUP [DISK...]
"""
import os
import shutil
import statistics
import subprocess
import sys
import time


def timed(commands, env=None, stdout=None):
    """Runs the commands one after the other: wall seconds, CPU seconds, peak KiB."""
    start = time.perf_counter()
    cpu = 0.0
    peak = 0
    for command in commands:
        child = subprocess.Popen(command, env=env, stdout=stdout)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            sys.exit(f"whole_job: {command[0]} ended with {child.returncode}")
        cpu += usage.ru_utime + usage.ru_stime
        peak = max(peak, usage.ru_maxrss)
    return time.perf_counter() - start, cpu, peak


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def main():
    runs = int(sys.argv[1])
    template, machine, script, transcript, outdir, joined, archive, setup = sys.argv[2:10]
    disks = sys.argv[10:]
    env = dict(os.environ, KES_ROOT=machine, KES_UI="headless", KES_UI_SCRIPT=script,
               KES_UI_TRANSCRIPT=transcript)
    setup_times, peer_times, ratios = [], [], []
    setup_cpus, peer_cpus, cpu_ratios = [], [], []

    def install(command):
        shutil.rmtree(machine, ignore_errors=True)
        shutil.copytree(template, machine, symlinks=True)
        os.sync()
        seconds, cpu, _ = timed([command], env=env)
        with open(transcript, encoding="latin-1") as text:
            if "installed successfully" not in text.read():
                sys.exit(f"whole_job: the install did not finish; see {transcript}")
        shutil.rmtree(machine)
        return seconds, cpu

    def peers():
        fresh(outdir)
        os.sync()
        with open(joined, "wb") as out:
            seconds, cpu, _ = timed([["cat", setup, *disks]], stdout=out)
        peer = timed([["bsdtar", "-xf", archive, "-C", outdir]])
        os.remove(joined)
        shutil.rmtree(outdir)
        return seconds + peer[0], cpu + peer[1]

    peak_file = transcript + ".peak"
    install(["/usr/bin/time", "-f", "%M", "-o", peak_file, setup])
    with open(peak_file) as text:
        peak = int(text.read().split()[-1])
    os.remove(peak_file)
    for run in range(runs):
        if run % 2 == 0:
            setup_s, setup_cpu = install([setup])
            peer_s, peer_cpu = peers()
        else:
            peer_s, peer_cpu = peers()
            setup_s, setup_cpu = install([setup])
        setup_times.append(setup_s)
        peer_times.append(peer_s)
        ratios.append(setup_s / peer_s)
        setup_cpus.append(setup_cpu)
        peer_cpus.append(peer_cpu)
        cpu_ratios.append(setup_cpu / peer_cpu if peer_cpu > 0 else float("nan"))
    median = statistics.median
    print(f"{median(setup_times):.4f} {median(peer_times):.4f} {median(ratios):.3f} "
          f"{median(setup_cpus):.4f} {median(peer_cpus):.4f} {median(cpu_ratios):.3f} {peak}")


if __name__ == "__main__":
    main()
