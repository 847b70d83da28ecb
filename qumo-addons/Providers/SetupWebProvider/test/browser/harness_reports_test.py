#!/usr/bin/python3
"""The browser walks' harness reads what their servers leave behind.

  harness_reports_test.py --qumo QUMO --source CHECKOUT --build BUILD
                          --security legacy_security|kesto_security
                          --plant LIBRARY [--walk clean|planted|planted-halting]

Without --walk it runs a short walk (the setup site's login page in the
browser) three times, each as a command of its own, and checks its
outcome: on a server with LIBRARY preloaded (it commits, as the server
exits, the fault its sanitizer reports) the walk fails and shows the
report, both where the sanitizer lets the server end with its shutdown's
status and where the sanitizer ends it with its own; on a plain server
it passes. Exit status 77 where the build has neither AddressSanitizer
nor ThreadSanitizer.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qumo_browser as qb  # noqa: E402
from qumo_browser import check, check_equal  # noqa: E402

SKIPPED = 77


def sanitizer_runtime(library):
    """The sanitizer runtime the library was linked with, and which one
    ("address" or "thread"); (None, None) for neither."""
    out = subprocess.run(["ldd", library], capture_output=True, text=True, timeout=60).stdout
    for line in out.splitlines():
        found = re.search(r"=>\s*(\S*(?:clang_rt\.(asan|tsan)|lib(asan|tsan))\S*\.so\S*)", line)
        if found:
            kind = found.group(2) or found.group(3)
            return found.group(1), "address" if kind == "asan" else "thread"
    return None, None


class Walk:
    """The setup site's login page on a server that may carry the library."""

    def __init__(self, args):
        self.args = args
        self.server = None
        self.browser = None

    def server_environment(self):
        if self.args.walk == "clean":
            return {}
        runtime, _ = sanitizer_runtime(self.args.plant)
        # The runtime ahead of the library, as it must be loaded first.
        env = {"LD_PRELOAD": runtime + ":" + os.path.abspath(self.args.plant)}
        if self.args.walk == "planted":
            # The report alone tells: the server keeps its own status.
            env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":halt_on_error=0"
            env["TSAN_OPTIONS"] = os.environ.get("TSAN_OPTIONS", "") + ":exitcode=0"
        return env

    def start(self):
        self.server = qb.started_server(self.args, extra_env=self.server_environment())
        self.browser = qb.Browser("admin", self.server.admin_password)

    def run(self):
        self.browser.get(self.server.base() + "/qumosetup")
        check(self.browser.form("/qumosetup/login") is not None, "the setup site's login page")

    def stop(self):
        if self.browser is not None:
            self.browser.quit()
        if self.server is not None:
            self.server.stop()


def walk_command(args, walk, env):
    return subprocess.run(
        [sys.executable, os.path.abspath(__file__), "--qumo", args.qumo, "--source", args.source,
         "--build", args.build, "--security", args.security, "--plant", args.plant,
         "--walk", walk], env=env, capture_output=True, text=True, timeout=600)


def failure_block(output):
    """The harness's account of the servers' ends, from its FAIL line on."""
    at = output.find("FAIL: the walk's processes did not end cleanly:\n")
    return output[at:] if at >= 0 else ""


def check_cases(args):
    runtime, sanitizer = sanitizer_runtime(args.plant)
    if runtime is None:
        print("SKIPPED: the build has neither AddressSanitizer nor ThreadSanitizer")
        return SKIPPED
    opening = ("ERROR: AddressSanitizer: heap-use-after-free" if sanitizer == "address"
               else "WARNING: ThreadSanitizer: data race")
    halted_status = 1 if sanitizer == "address" else 66
    # An inherited log_path elsewhere does not hide the reports from the
    # harness: the walk's own holds over it.
    elsewhere = tempfile.mkdtemp(prefix="qumo-elsewhere")
    inherited = dict(os.environ)
    for variable in qb.ProcessReports.VARIABLES:
        given = inherited.get(variable, "")
        inherited[variable] = (given + ":" if given else "") + "log_path=" + elsewhere + "/report"
    try:
        cases = [
            # (walk, environment, exit status, fault lines of the FAIL block)
            ("planted", inherited, 1, []),
            ("planted-halting", dict(os.environ), 1,
             [r"the server on port \d+ ended by SIGTERM with status %d, not with its shutdown's "
              r"status 4" % halted_status]),
            ("clean", inherited, 0, None),
        ]
        for walk, env, status, faults in cases:
            print("--", walk, flush=True)
            out = walk_command(args, walk, env)
            shown = out.stdout + out.stderr
            check_equal(status, out.returncode, "the exit status of the %s walk\n%s" % (walk, shown))
            if faults is None:
                check_equal("", failure_block(shown), "the %s walk's failure" % walk)
                check(re.search(r"(?m)^PASS \(%s\)$" % args.security, out.stdout),
                      "the %s walk passes" % walk, shown)
                continue
            block = failure_block(shown)
            lines = block.splitlines()
            check(len(lines) > len(faults) + 2, "the %s walk's failure" % walk, shown)
            check_equal("FAIL: the walk's processes did not end cleanly:", lines[0],
                        "the %s walk's failure" % walk)
            for index, fault in enumerate(faults):
                check(re.fullmatch(fault, lines[1 + index]), "the %s walk's fault %d" % (walk, index),
                      block)
            check_equal("reported:", lines[1 + len(faults)], "the %s walk's report" % walk)
            check(re.fullmatch(r"---- process \d+:", lines[2 + len(faults)]),
                  "the report names its process", block)
            check(opening in block, "the %s walk shows the report" % walk, block)
            check("PASS" not in out.stdout, "the %s walk does not pass" % walk, shown)
        check_equal([], os.listdir(elsewhere), "nothing is written to the inherited log_path")
    finally:
        shutil.rmtree(elsewhere, ignore_errors=True)
    print("PASS")
    return 0


def main():
    if "--walk" in sys.argv:
        return qb.run_walk(Walk, ("--plant", "--walk"))
    parser = argparse.ArgumentParser()
    for name in ("--qumo", "--source", "--build", "--security", "--plant"):
        parser.add_argument(name, required=True)
    try:
        return check_cases(parser.parse_args())
    except qb.CheckFailed as e:
        print("FAIL: %s" % e)
        return 1


if __name__ == "__main__":
    sys.exit(main())
