#!/usr/bin/python3
"""bench/compare_with_peers.py: our tools against what a user would pick instead, on the same
generated files.

    bench/compare_with_peers.py [--build DIR] [--rows N] [--xlsx-rows N] [--hledger-rows N]
                                [--runs N] [--work DIR] [--threads N]

Generates, with the project's own generator (bench/tools/generate_bank_csv and bench/make_xlsx.py),
a bank export of --rows rows as CSV and of --xlsx-rows rows as XLSX, then times side by side:

  convert  colvaro-cli convert with bench/bank_profile.json (payee template, two clean-up rules,
           three rename rules, an account identifier) against the peers in ../shared/bench/
           (naive_csv2ofx.py, hledger with bank.rules) and against `wc -l` and `cat > /dev/null`
           as the floor of reading the file; a missing peer is skipped with a note;
  import   the CSV import alone (bench/tools/import_peak_memory), on one thread as the window
           imports and on every core as the command-line tool does, against `wc -l`;
  grid     colvaro-cli grid on the workbook against openpyxl in read-only mode, xlsx2csv and
           `unzip -p` inflating the same parts (our import alone via bench/tools/xlsx_import_time).

Every figure is the median of --runs runs (warm cache: each file is read once before timing),
wall-clock and CPU (user + system) seconds with the peak resident memory (getrusage of each run).
hledger is slow (minutes for a million rows, and slower per row as the file grows): it runs on a
file of --hledger-rows rows and its time is scaled linearly to --rows, marked "extrapolated",
which flatters it (0 runs it on the full file, once).

Ratios are ours / theirs: below 1 means we are faster.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
PEERS = os.path.normpath(os.path.join(REPO, "..", "shared", "bench"))
PROFILE = os.path.join(HERE, "bank_profile.json")
PYTHON = "/usr/bin/python3"  # Debian's interpreter, with openpyxl
TIME = "/usr/bin/time"


def note(text):
    print(text, flush=True)


class Measure:
    """Median wall and CPU seconds and the largest peak RSS over several runs of one command."""

    def __init__(self, label, wall, cpu, rss_kib, runs, scale=1.0, extrapolated=False):
        self.label, self.wall, self.cpu, self.rss_kib = label, wall, cpu, rss_kib
        self.runs, self.scale, self.extrapolated = runs, scale, extrapolated


def timed(label, argv, runs, stdout=subprocess.DEVNULL, env=None, check=True, output=None):
    # os.wait4 gives the CPU seconds of the run with its waited-for descendants, finer than
    # /usr/bin/time's 10 ms (wc -l takes a few tens of them). The peak RSS comes from
    # /usr/bin/time: a process started from here counts this Python's pages until its exec.
    walls, cpus, rss = [], [], 0
    report = tempfile.NamedTemporaryFile("r", suffix=".rss")
    for _ in range(runs):
        if output is not None and os.path.exists(output):
            # Every run writes a new file: replacing the previous run's output would add the
            # freeing of its blocks (0.1 to 0.2 s for 150 MB here) to some runs and not others.
            os.remove(output)
            os.sync()
        begin = time.perf_counter()
        child = subprocess.Popen([TIME, "-f", "%M", "-o", report.name] + argv, stdout=stdout, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        errors = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        walls.append(time.perf_counter() - begin)
        if check and child.returncode != 0:
            sys.exit(f"{label}: exit {child.returncode}\n{errors.decode(errors='replace')[-2000:]}")
        cpus.append(usage.ru_utime + usage.ru_stime)
        report.seek(0)
        rss = max(rss, int(report.read().split()[-1]))  # KiB
    return Measure(label, statistics.median(walls), statistics.median(cpus), rss, runs)


def mib(kib):
    return kib / 1024.0


def table(title, ours, peers, input_bytes):
    note(f"\n== {title}")
    note(f"{'':34} {'wall s':>9} {'cpu s':>9} {'peak MiB':>9}   ours/theirs (wall, cpu)")
    for m in [ours] + peers:
        wall, cpu = m.wall * m.scale, m.cpu * m.scale
        mark = "  (extrapolated)" if m.extrapolated else ""
        if m is ours:
            ratio = "-"
        else:
            factor = wall / ours.wall
            speed = f"{factor:.1f}x faster" if factor >= 1 else f"{1 / factor:.1f}x slower"
            ratio = f"{ours.wall / wall:8.4f}  {ours.cpu / max(cpu, 1e-3):8.4f}   (ours {speed})"
        note(f"{m.label:34} {wall:9.3f} {cpu:9.3f} {mib(m.rss_kib):9.1f}   {ratio}{mark}")
    note(f"peak memory of ours: {mib(ours.rss_kib):.1f} MiB = {ours.rss_kib * 1024 / input_bytes:.2f} x the "
         f"input's {input_bytes / 1e6:.1f} MB")


def find_build(requested):
    candidates = [requested] if requested else [os.environ.get("COLVARO_BUILD"),
                                                os.path.join(REPO, "build"),
                                                os.path.join(REPO, "build-release")]
    for build in filter(None, candidates):
        if os.path.exists(os.path.join(build, "src", "cli", "colvaro-cli")):
            return os.path.abspath(build)
    sys.exit("no build with src/cli/colvaro-cli found: pass --build DIR (a Release build)")


def tool(build, *parts):
    path = os.path.join(build, *parts)
    if not os.path.exists(path):
        sys.exit(f"missing {path}: build it first (ninja -C BUILD colvaro-cli generate_bank_csv "
                 f"import_peak_memory xlsx_import_time)")
    return path


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", help="build directory (default: $COLVARO_BUILD, build, build-release)")
    parser.add_argument("--rows", type=int, default=1_000_000, help="CSV rows (default 1,000,000)")
    parser.add_argument("--xlsx-rows", type=int, default=100_000, help="XLSX rows (default 100,000)")
    parser.add_argument("--hledger-rows", type=int, default=20_000,
                        help="rows hledger converts, scaled to --rows (default 20,000; 0: the full file)")
    parser.add_argument("--runs", type=int, default=3, help="runs per command, median taken (default 3)")
    parser.add_argument("--peer-runs", type=int, default=1,
                        help="runs of the slow peers (Python, hledger, openpyxl; default 1)")
    parser.add_argument("--work", help="folder for the generated files (kept; default a temporary one)")
    parser.add_argument("--only", choices=["convert", "import", "grid"], action="append",
                        help="run only these sections (repeatable)")
    args = parser.parse_args()
    sections = set(args.only or ["convert", "import", "grid"])

    build = find_build(args.build)
    cli = tool(build, "src", "cli", "colvaro-cli")
    generate = tool(build, "bench", "generate_bank_csv")
    if args.work is None:
        # Hundreds of megabytes of generated files: gone with the run unless --work keeps them.
        with tempfile.TemporaryDirectory(prefix="colvaro-compare-") as work:
            run(args, sections, build, cli, generate, work)
    else:
        os.makedirs(args.work, exist_ok=True)
        run(args, sections, build, cli, generate, args.work)


def run(args, sections, build, cli, generate, work):
    # An empty data folder: no saved profile of the user's may take part; a fixed clock.
    data = os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    env = dict(os.environ, XDG_DATA_HOME=data, SOURCE_DATE_EPOCH="1767225600", LC_ALL="C")

    note(f"build {build}; files in {work}; {os.cpu_count()} cores; "
         f"load average {os.getloadavg()[0]:.1f} (figures are noisy while it is high)")

    def generated(rows, name):
        path = os.path.join(work, name)
        if not os.path.exists(path):
            subprocess.run([generate, str(rows), path], check=True)
        warm(path)
        return path

    if sections & {"convert", "import"}:
        csv = generated(args.rows, f"bank-{args.rows}.csv")
        size = os.path.getsize(csv)
        note(f"CSV: {args.rows:,} rows, {size / 1e6:.1f} MB")

    if "convert" in sections:
        out = os.path.join(work, "ours.qfx")
        ours = timed("colvaro-cli convert", [cli, "convert", csv, "--profile-file", PROFILE, "-o", out, "--yes"],
                     args.runs, env=env, output=out)
        peers = [timed("wc -l", ["wc", "-l", csv], args.runs),
                 timed("cat > /dev/null", ["cat", csv], args.runs)]
        naive = os.path.join(PEERS, "naive_csv2ofx.py")
        if os.path.exists(naive):
            naive_out = os.path.join(work, "naive.qfx")
            peers.append(timed("naive_csv2ofx.py (Python)", [PYTHON, naive, csv, naive_out],
                               args.peer_runs, output=naive_out))
        else:
            note(f"skipped: the Python converter ({naive} is missing)")
        rules = os.path.join(PEERS, "bank.rules")
        hledger = shutil.which("hledger")
        if not os.path.exists(rules):
            note(f"skipped: hledger ({rules} is missing)")
        elif hledger is None:
            note("skipped: hledger (not installed; Debian package hledger)")
        else:
            rows = args.hledger_rows if 0 < args.hledger_rows < args.rows else args.rows
            sample = csv if rows == args.rows else generated(rows, f"bank-{rows}.csv")
            m = timed("hledger print", [hledger, "-f", sample, "--rules-file", rules, "print"],
                      args.peer_runs if rows != args.rows else 1)
            if rows != args.rows:
                m.label = f"hledger print ({rows:,} rows)"
                m.scale = args.rows / rows
                m.extrapolated = True
            peers.append(m)
        table(f"CSV -> QFX, {args.rows:,} rows", ours, peers, size)
        if any(p.extrapolated for p in peers):
            note("hledger: time scaled linearly from the smaller file (it grows faster than that, so "
                 "the figure flatters it); its peak memory is the smaller file's")

    if "import" in sections:
        probe = os.path.join(build, "bench", "import_peak_memory")
        if os.path.exists(probe):
            # One thread as the window imports; every core as the command-line tool does.
            note(f"\n== CSV import alone, {args.rows:,} rows")
            for threads in sorted({1, os.cpu_count() or 1}):
                speeds = []
                for _ in range(args.runs):
                    text = subprocess.run([probe, csv, str(threads)], check=True, capture_output=True,
                                          text=True).stdout
                    line = next(l for l in text.splitlines() if l.startswith("time"))
                    speeds.append(float(line.split()[1]))
                seconds = statistics.median(speeds)
                wc = timed("wc -l", ["wc", "-l", csv], args.runs)
                note(f"import, {threads} thread{'s' if threads > 1 else ''}: {seconds:.3f} s = "
                     f"{size / seconds / 1e9:.2f} GB/s; wc -l: {wc.wall:.3f} s = "
                     f"{size / max(wc.wall, 1e-3) / 1e9:.2f} GB/s; ours/theirs throughput "
                     f"{wc.wall / seconds:.3f} (target >= 0.125)")
        else:
            note(f"skipped: CSV import alone ({probe} is not built)")

    if "grid" in sections:
        csv_small = generated(args.xlsx_rows, f"bank-{args.xlsx_rows}.csv")
        prefix = os.path.join(work, f"bank-{args.xlsx_rows}")
        if not os.path.exists(prefix + "-inline.xlsx"):
            subprocess.run([PYTHON, os.path.join(HERE, "make_xlsx.py"), csv_small, prefix], check=True)
        for kind, written in (("inline", "written by openpyxl, inline strings"),
                              ("shared", "shared-string table, as spreadsheet applications write")):
            book = f"{prefix}-{kind}.xlsx"
            warm(book)
            size = os.path.getsize(book)
            ours = timed("colvaro-cli grid", [cli, "grid", book], args.runs, env=env)
            peers = []
            probe = os.path.join(build, "bench", "xlsx_import_time")
            parts = [p for p in subprocess.run(["unzip", "-Z1", book], capture_output=True, text=True,
                                               check=True).stdout.split()
                     if p.startswith("xl/worksheets/sheet") or p == "xl/sharedStrings.xml"]
            peers.append(timed("unzip -p (same parts)", ["unzip", "-p", book] + parts, args.runs))
            peers.append(timed("openpyxl read-only", [PYTHON, "-c", OPENPYXL, book], args.peer_runs))
            if shutil.which("xlsx2csv"):
                peers.append(timed("xlsx2csv", ["xlsx2csv", book], args.peer_runs))
            else:
                note("skipped: xlsx2csv (not installed; Debian package xlsx2csv)")
            table(f"XLSX -> grid, {args.xlsx_rows:,} rows, {written}", ours, peers, size)
            if os.path.exists(probe):
                for line in subprocess.run([probe, book, str(args.runs)], capture_output=True, text=True,
                                           check=True).stdout.splitlines():
                    note(f"  import alone: {line}")


OPENPYXL = """
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = 0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        n += len(row)
"""

if __name__ == "__main__":
    start = time.monotonic()
    main()
    note(f"\n(total {time.monotonic() - start:.0f} s)")
