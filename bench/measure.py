# Runs inside the benchmark's own network namespace (see bench/run).
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from datetime import date

SERVER = "127.0.0.2"
NAME = "one.kov.test"
KOV = os.path.abspath("build/kov")
# Each processor's build: Debian's name, uname -m and the emulator that
# runs it here ("-" for this machine's own), from processors.
PROCESSORS = [line.split()[0:1] + line.split()[2:3] + line.split()[5:6]
              for line in open("processors") if not line.startswith("#")]
FLOOR = os.path.abspath("build/bench/floor")
RTT = os.path.abspath("build/bench/rtt")
OUT = "bench/README.md"
tmp = tempfile.mkdtemp(prefix="kov-bench-")

def cmd_for(tool, server=SERVER, name=NAME):
    return {
        "kov": [KOV, name, "@" + server],
        "busybox nslookup": ["busybox", "nslookup", name, server],
        "kdig +short": ["kdig", "@" + server, "+short", name],
        "drill": ["drill", name, "@" + server],
        "dig +short": ["dig", "@" + server, "+short", name],
    }[tool]

TOOLS = ["kov", "busybox nslookup", "kdig +short", "drill", "dig +short"]

def start(argv):
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return p

def wait_ready(server, name):
    for _ in range(200):
        if subprocess.run([KOV, name, "@" + server], capture_output=True).returncode == 0:
            return
        time.sleep(0.02)
    sys.exit("bench: the server on %s did not answer" % server)

servers = [
    start(["dnsmasq", "--conf-file=tests/e2e/dnsmasq.conf", "--listen-address=" + SERVER]),
]
# replies of 1, 10 and 100 records, bigger than dnsmasq sends without EDNS
SCALE = {1: "127.0.0.11", 10: "127.0.0.12", 100: "127.0.0.13"}
for count, ip in SCALE.items():
    servers.append(start(["/usr/bin/python3", "bench/serve.py", ip, str(count)]))
try:
    wait_ready(SERVER, NAME)
    for ip in SCALE.values():
        wait_ready(ip, NAME)

    # what each tool prints, to be sure all of them do the same lookup
    checks = {}
    for t in TOOLS:
        r = subprocess.run(cmd_for(t), capture_output=True, text=True)
        checks[t] = (r.returncode, "192.0.2.1" in r.stdout)
        if not checks[t][1]:
            sys.exit("bench: %s did not print the address:\n%s%s" % (t, r.stdout, r.stderr))

    # times, all in one hyperfine run
    timed = [(t, cmd_for(t)) for t in TOOLS] + [
        ("kov, closed port", [KOV, NAME, "@127.0.0.99"]),
        ("floor (exit only)", [FLOOR]),
    ]
    js = os.path.join(tmp, "times.json")
    argv = ["hyperfine", "-N", "-i",  # the closed port ends with status 1
             "--warmup", "20", "--min-runs", "300", "--export-json", js]
    for label, c in timed:
        argv += ["-n", label, " ".join(c)]
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
    times = {r["command"]: r for r in json.load(open(js))["results"]}

    # Every call in the trace, exit included (strace -c leaves out the calls
    # that never return, such as exit); a call split by another thread's
    # counts once.
    def strace_calls(c):
        f = os.path.join(tmp, "strace")
        subprocess.run(["strace", "-f", "-o", f] + c, capture_output=True)
        return sum(1 for line in open(f)
                   if not re.match(r"^\d*\s*(\+\+\+|---)", line) and "resumed>" not in line)

    def instructions(c):
        r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + c,
                           capture_output=True, text=True)
        m = re.search(r"Collected : (\d+)", r.stderr)
        return int(m.group(1)) if m else None

    def peak_kib(c):
        f = os.path.join(tmp, "time")
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", f] + c, capture_output=True)
        return int(open(f).read().split()[-1])

    def sizes(c):
        path = os.path.realpath(shutil.which(c[0]))
        own = os.path.getsize(path)
        libs = 0
        r = subprocess.run(["ldd", path], capture_output=True, text=True)
        for m in re.finditer(r"(/\S+) \(0x", r.stdout):
            libs += os.path.getsize(os.path.realpath(m.group(1)))
        return own, own + libs

    rows = {t: dict(calls=strace_calls(cmd_for(t)), ins=instructions(cmd_for(t)),
                    rss=peak_kib(cmd_for(t)), size=sizes(cmd_for(t))) for t in TOOLS}
    rows["floor (exit only)"] = dict(calls=strace_calls([FLOOR]), ins=instructions([FLOOR]),
                                     rss=peak_kib([FLOOR]), size=sizes([FLOOR]))
    scale = {n: dict(calls=strace_calls(cmd_for("kov", ip)), ins=instructions(cmd_for("kov", ip)),
                     lines=len(subprocess.run(cmd_for("kov", ip), capture_output=True,
                                              text=True).stdout.splitlines()))
             for n, ip in SCALE.items()}
    # Each other processor's binary: its size, and the calls of one lookup
    # as its emulator's own trace shows them. No times: they would be the
    # emulator's.
    def guest_calls(emulator, c):
        f = os.path.join(tmp, "qemu-strace")
        r = subprocess.run([emulator, "-strace", "-D", f] + c, capture_output=True, text=True)
        if "192.0.2.1" not in r.stdout:
            sys.exit("bench: %s %s did not print the address:\n%s" % (emulator, c[0], r.stdout))
        # execve, which the emulator does not show, counted as strace counts it
        return sum(1 for _ in open(f)) + 1
    # The same processor's binary by Clang (bench/run builds it), where it
    # has one: its size beside GCC's.
    def clang_bytes(arch, own):
        binary = "build-clang/kov" if own else "build-%s-clang/kov" % arch
        clang = subprocess.run(["tests/lib/clang-of", arch], capture_output=True, text=True,
                               check=True).stdout.strip()
        if not clang or not os.path.exists(binary):
            return "(its only build is Clang's)" if not clang else "-"
        return "%s (%s)" % (format(os.path.getsize(binary), ","),
                            "clang++" if own else clang)
    processors = []
    for arch, uname, emulator in PROCESSORS:
        own = emulator == "-"
        binary = KOV if own else os.path.abspath("build-%s/kov" % arch)
        calls = rows["kov"]["calls"] if own else guest_calls(emulator, [binary, NAME, "@" + SERVER])
        processors.append([arch, uname, format(os.path.getsize(binary), ","),
                           clang_bytes(arch, own), str(calls),
                           "`strace -f`" if own else "`%s -strace`" % emulator])
    rtt_us = float(subprocess.run([RTT, SERVER, "20000"], capture_output=True, text=True,
                                  check=True).stdout)
finally:
    for p in servers:
        p.terminate()
        p.wait()

def med_us(label):
    return times[label]["median"] * 1e6

kov_us = med_us("kov")
floor_us = med_us("floor (exit only)")
closed_us = med_us("kov, closed port")
out = []

# One Markdown table: aligns holds "l" or "r" for each column.
def table(title, head, aligns, cells):
    out.extend(["### " + title, "", "| " + " | ".join(head) + " |",
                "|" + "|".join("---" if a == "l" else "---:" for a in aligns) + "|"])
    out.extend("| " + " | ".join(row) + " |" for row in cells)
    out.append("")

out.append("Measured by `bench/run` on %s (x86_64, %d cores, %s). Absolute times "
           "vary by machine; the ratios are the point." %
           (date.today().isoformat(), os.cpu_count(), os.uname().release))
out.append("")
table("Time for one lookup (hyperfine, median of at least 300 runs)",
      ["command", "median", "mean ± σ", "× kov"], "lrrr",
      [[label, "%.0f µs" % (times[label]["median"] * 1e6),
        "%.0f ± %.0f µs" % (times[label]["mean"] * 1e6, times[label]["stddev"] * 1e6),
        "%.2f" % (times[label]["median"] * 1e6 / kov_us)] for label, _ in timed])
out.append("kov is %.2f× the floor." % (kov_us / floor_us))
out.append("")
table("Where kov's time goes", ["share", "µs", "how it is measured"], "lrl", [
    ["exec and exit", "%.0f" % floor_us, "the floor: a static process that only exits"],
    ["socket work, refused at once", "%.0f" % (closed_us - floor_us),
     "kov against a closed port, less the floor"],
    ["server round trip", "%.0f" % rtt_us,
     "one process, the same query on one socket, median of 20,000"],
    ["the rest (waking on the reply, the walk, the writes)",
     "%.0f" % (kov_us - closed_us - rtt_us), "kov less all of the above"],
    ["**kov, one lookup**", "**%.0f**" % kov_us, ""],
])
table("System calls (`strace -f`, execve and exit counted)", ["command", "calls"], "lr",
      [[t, str(r["calls"])] for t, r in rows.items()])
table("User-space instructions (`valgrind --tool=callgrind`)",
      ["command", "instructions", "× kov"], "lrr",
      [[t, format(r["ins"], ","), "%.1f" % (r["ins"] / rows["kov"]["ins"])]
       for t, r in rows.items()])
table("Peak resident memory (`/usr/bin/time -f %M`)", ["command", "KiB"], "lr",
      [[t, str(r["rss"])] for t, r in rows.items()])
table("File size", ["command", "binary", "with its shared libraries"], "lrr",
      [[t, format(r["size"][0], ","), format(r["size"][1], ",")] for t, r in rows.items()])
table("kov on every processor (stripped binary; system calls of one lookup, execve and "
      "exit counted; no times under an emulator)",
      ["Debian arch", "uname -m", "bytes", "bytes by Clang", "system calls", "counted by"],
      "llrrrl", processors)
table("kov's cost as the reply grows (scripted server, one A record each)",
      ["addresses", "reply bytes", "printed", "instructions", "system calls"], "rrrrr",
      [[str(n), str(30 + 16 * n), str(r["lines"]), format(r["ins"], ","), str(r["calls"])]
       for n, r in scale.items()])
text = "\n".join(out).rstrip("\n") + "\n"
# the tables go between the bench markers of OUT, whose other text stays
page = open(OUT).read()
start, end = "<!-- bench: written by bench/run -->\n", "<!-- end bench -->"
a, b = page.index(start) + len(start), page.index(end)
open(OUT, "w").write(page[:a] + text + page[b:])
print(text)
