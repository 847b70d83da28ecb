"""The harness of the browser tests of the setup web provider.

It makes a run directory from the shipped configuration with
scripts/make-run-config on free loop-back ports, starts the real qumo on
it and stops it, and drives one headless Chromium through Selenium
against the server's HTTPS port. The server's own authentication of web
requests is met by an Authorization header that the browser adds to every
request (set through the DevTools protocol); the pages' own logins are
typed into their forms.

The sanitizers' reports of every process a walk starts go to files of a
directory of the walk's own (as the C++ test programs route theirs): a
report there or in a server's console, and a server that the walk left
running and that does not end on SIGTERM with its shutdown's status, fail
the walk.
"""

import argparse
import base64
import http.server
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import sys
import time
import traceback
import urllib.parse

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.by import By


class CheckFailed(AssertionError):
    pass


def check(condition, what, detail=""):
    if not condition:
        raise CheckFailed(what + ("\n" + detail if detail else ""))


def check_equal(expected, actual, what):
    if expected != actual:
        raise CheckFailed("%s: expected %r, got %r" % (what, expected, actual))


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(condition, seconds, step=0.2):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


# The exit status of a server stopped with SIGTERM: its shutdown's code.
TERMINATED_STATUS = 4

# The lines that open a report of AddressSanitizer, the leak checker,
# ThreadSanitizer or UndefinedBehaviorSanitizer.
REPORT_OPENINGS = (
    "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
    "ThreadSanitizer: reported", "ThreadSanitizer: CHECK failed", "AddressSanitizer: CHECK failed",
    "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer", "SUMMARY: ThreadSanitizer",
    "SUMMARY: LeakSanitizer", ": runtime error: ")


def sanitizer_reports(output):
    """Every line of output from the first that opens a report to the end;
    empty when there is none."""
    found = [at for at in (output.find(o) for o in REPORT_OPENINGS) if at >= 0]
    if not found:
        return ""
    return output[output.rfind("\n", 0, min(found)) + 1:]


class ProcessReports:
    """What the processes a walk starts leave behind for it to read: the
    reports their sanitizers write to <directory>/report.<pid> once route()
    has put log_path=<directory>/report in every sanitizer's options of this
    process's environment (the walk's own interpreter has no sanitizer), and
    the faults found where its servers ended."""

    VARIABLES = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS")

    def __init__(self):
        self.directory = None
        self.read = {}
        self.faults = []

    def route(self):
        self.directory = tempfile.mkdtemp(prefix="qumo-reports")
        for variable in self.VARIABLES:
            given = os.environ.get(variable, "")
            # The last value of an option is the one that holds.
            os.environ[variable] = (given + ":" if given else "") + \
                "log_path=" + os.path.join(self.directory, "report")

    def fresh(self):
        """The reports written since the last call, each headed by its
        process id."""
        out = ""
        if self.directory is None:
            return out
        for name in sorted(os.listdir(self.directory)):
            if not name.startswith("report."):
                continue
            text = read_text(os.path.join(self.directory, name))
            seen = self.read.get(name, 0)
            reports = sanitizer_reports(text[seen:])
            if reports:
                out += "---- process %s:\n%s" % (name[len("report."):], reports)
            self.read[name] = len(text)
        return out

    def fault(self, what):
        self.faults.append(what)

    def take(self):
        """The faults and the reports not yet taken."""
        reports = self.fresh()
        faults, self.faults = self.faults, []
        return "\n".join(faults + (["reported:\n" + reports] if reports else []))

    def remove(self):
        if self.directory is not None:
            shutil.rmtree(self.directory, ignore_errors=True)


REPORTS = ProcessReports()


def started_server(args, prepare=None, **start_args):
    """A server made on a run directory and ports of its own, readied by
    prepare(server) and started. A port that another test took between its
    choice and the server's start ends that start ("Address already in
    use"): then it is made anew on other ports, three times at most."""
    for attempt in range(3):
        server = Server(args.qumo, args.source, args.build, args.security)
        try:
            server.make()
            if prepare is not None:
                prepare(server)
            server.start(**start_args)
            return server
        except CheckFailed as e:
            server.stop()
            server.remove()
            if attempt == 2 or "Address already in use" not in str(e):
                raise
            print("-- a port was taken before the server started; once more on other ports",
                  flush=True)


class Server:
    """qumo on a run directory of its own, made by make-run-config."""

    def __init__(self, qumo, source, build, security_plugin):
        self.qumo = qumo
        self.source = source
        self.build = build
        self.security_plugin = security_plugin
        self.scratch = tempfile.mkdtemp(prefix="setupweb-browser-")
        self.run = os.path.join(self.scratch, "run")
        self.http_port = free_port()
        self.https_port = free_port()
        while self.https_port == self.http_port:
            self.https_port = free_port()
        self.process = None
        self.exit_code = None
        self.conf = None
        self.admin_password = None
        self.checked = False

    def make(self):
        env = dict(os.environ)
        env["QUMO_BUILD_DIR"] = self.build
        env["QUMO_SECURITY_PLUGIN"] = self.security_plugin
        out = subprocess.run(
            ["bash", os.path.join(self.source, "scripts", "make-run-config"), self.run,
             str(self.http_port), str(self.https_port)],
            env=env, capture_output=True, text=True, timeout=60)
        check(out.returncode == 0, "make-run-config", out.stderr)
        self.conf = out.stdout.strip()
        return self.conf

    def setting_file(self, category):
        return os.path.join(self.conf, category + "_settings.xml")

    def add_settings(self, category, lines):
        """Adds QumoSetting lines to a settings file of the run directory."""
        path = self.setting_file(category)
        text = read_text(path)
        text = text.replace("</QumoSettings>", "".join(
            '  <QumoSetting Name="%s" Type="%s" Value="%s"/>\n' % line for line in lines)
            + "</QumoSettings>")
        with open(path, "w") as f:
            f.write(text)

    def add_listeners(self, addresses):
        """A plain HTTP listener of its own on each address."""
        self.local_ports = {}
        path = self.setting_file("Port")
        text = read_text(path)
        extra = ""
        for index, address in enumerate(addresses):
            port = free_port()
            self.local_ports[address] = port
            extra += ('  <QumoSetting Name="Port%d"><port>%d</port><interfaces><interface>'
                      '<ip>%s</ip></interface></interfaces></QumoSetting>\n'
                      % (index + 2, port, address))
        with open(path, "w") as f:
            f.write(text.replace("</QumoSettings>", extra + "</QumoSettings>"))

    def grant_monitor(self, provider, classes):
        path = os.path.join(self.run, "providers", provider + "_Roles.xml")
        text = read_text(path)
        for cls in classes:
            old = '<Object Name="%s"><Role Name="administrator"/></Object>' % cls
            check(old in text, "the roles file names " + cls)
            text = text.replace(old, '<Object Name="%s"><Role Name="administrator"/>'
                                '<Role Name="monitor"/></Object>' % cls)
        with open(path, "w") as f:
            f.write(text)

    def start(self, extra_env=None, supervised=False):
        """Starts qumo, or with supervised scripts/supervise running it as
        scripts/run does (the process is then the supervisor's)."""
        env = dict(os.environ)
        env.pop("PELK_QUMO_DIR_CONFIG", None)
        env.update(extra_env or {})
        self.console = open(os.path.join(self.scratch, "qumo_out.txt"), "ab")
        self.started_lines = self.log().count("PostStartup Leaving.")
        command = [self.qumo, "-c", self.conf]
        if supervised:
            command = ["bash", os.path.join(self.source, "scripts", "supervise")] + command
        self.process = subprocess.Popen(command, env=env,
                                        stdout=self.console, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        started = self.wait_started(self.started_lines + 1)
        check(started and self.process.poll() is None, "qumo starts",
              read_text(self.console.name) + self.log()[-4000:])
        self.admin_password = read_text(
            os.path.join(self.conf, "DefaultAdminPassword.txt")).strip()
        check(len(self.admin_password) >= 16, "the first password of admin is written")

    def wait_started(self, starts, seconds=180):
        """Whether the log tells of that many finished starts in all while
        the process runs."""
        return wait_until(
            lambda: self.process.poll() is not None or
            self.log().count("PostStartup Leaving.") >= starts, seconds)

    def restart(self, extra_env):
        """Stops the server in order and starts it again on the same run
        directory with more environment."""
        self.process.send_signal(signal.SIGTERM)
        stopped = self.wait_exit(120) is not None
        check(stopped, "the server stops for the restart",
              "" if stopped else self.thread_stacks() + self.log()[-4000:])
        check_equal(TERMINATED_STATUS, self.exit_code,
                    "the server's status after SIGTERM for the restart")
        self.console.close()
        self.start(extra_env)

    def log(self):
        return read_text(os.path.join(self.run, "logs", "cimomlog.txt"))

    def logs_and_traces(self):
        """Every log and trace file of the run directory, and the console,
        as (name, text) pairs."""
        files = []
        for root, _, names in os.walk(os.path.join(self.run, "logs")):
            for name in sorted(names):
                path = os.path.join(root, name)
                files.append((path, read_text(path)))
        files.append((self.console.name, read_text(self.console.name)))
        return files

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, seconds):
        try:
            self.exit_code = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None
        return self.exit_code

    def thread_stacks(self):
        """Where every thread of a server that does not stop is waiting."""
        gdb = shutil.which("gdb")
        if gdb is None or not self.running():
            return ""
        out = subprocess.run([gdb, "-p", str(self.process.pid), "-batch", "-ex",
                              "thread apply all bt"], capture_output=True, text=True,
                             timeout=120)
        return out.stdout[-60000:]

    def stop(self):
        """Ends the server if it still runs: SIGTERM, and past a bound
        SIGKILL. One left running must end with its shutdown's status (one
        the walk ended itself, the walk checks); a report in its console or
        in the report files fails the walk (REPORTS)."""
        if self.process is None or self.checked:
            return
        self.checked = True
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            if self.wait_exit(90) is None:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
                REPORTS.fault("the server on port %d did not end within 90 s of SIGTERM and "
                              "was killed" % self.https_port)
            elif self.exit_code != TERMINATED_STATUS:
                REPORTS.fault("the server on port %d ended by SIGTERM with status %d, not with "
                              "its shutdown's status %d"
                              % (self.https_port, self.exit_code, TERMINATED_STATUS))
        self.console.close()
        reports = sanitizer_reports(read_text(self.console.name))
        if reports:
            REPORTS.fault("the server on port %d reported in its console:\n%s"
                          % (self.https_port, reports))

    def remove(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def base(self):
        return "https://127.0.0.1:%d" % self.https_port

    def wbemcli(self, user, password, command, path):
        url = "https://%s:%s@127.0.0.1:%d%s" % (user, password, self.https_port, path)
        out = subprocess.run(["timeout", "30", "wbemcli", "-noverify", command, url],
                             capture_output=True, text=True)
        return out.returncode, out.stdout + out.stderr


class OtherOrigin:
    """A plain HTTP server on another loop-back port: the page of another
    site, served to the same browser."""

    def __init__(self):
        self.pages = {}
        pages = self.pages

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = pages.get(self.path, "").encode("utf-8")
                self.send_response(200 if self.path in pages else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium; every request carries the server's Basic
    credentials. Keeps the source of every page it has shown."""

    def __init__(self, user, password):
        options = webdriver.ChromeOptions()
        # The browser's own services (updates, sync, translation, metrics)
        # have nothing to do with the pages and would take processor time.
        for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--disable-extensions", "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-default-apps", "--disable-sync",
                    "--disable-domain-reliability", "--disable-client-side-phishing-detection",
                    "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication",
                    "--metrics-recording-only", "--no-default-browser-check", "--mute-audio"):
            options.add_argument(arg)
        options.set_capability("acceptInsecureCerts", True)
        # Chromium leaves its singleton folder in TMPDIR even when it quits
        # in order: give it a folder of its own, removed at quit().
        self.scratch = tempfile.mkdtemp(prefix="qumo-chromium")
        service = ChromeService(env=dict(os.environ, TMPDIR=self.scratch))
        try:
            self.driver = webdriver.Chrome(options=options, service=service)
        except Exception:
            shutil.rmtree(self.scratch, ignore_errors=True)
            raise
        self.driver.set_page_load_timeout(60)
        self.sources = []
        self.titles = []  # (address, title) of every HTML page shown
        self.set_server_credentials(user, password)

    def set_server_credentials(self, user, password):
        token = base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setExtraHTTPHeaders",
                                    {"headers": {"Authorization": "Basic " + token}})

    def get(self, url):
        self.driver.get(url)
        return self.page()

    def page(self):
        source = self.driver.page_source
        self.sources.append(source)
        if self.driver.execute_script("return document.contentType;") == "text/html":
            self.titles.append((self.driver.current_url, self.driver.title))
        return source

    def text(self):
        return self.driver.find_element(By.TAG_NAME, "body").text

    def fill(self, name, value, form=None):
        scope = form if form is not None else self.driver
        field = scope.find_element(By.NAME, name)
        field.clear()
        field.send_keys(value)

    def submit(self, form, read=True):
        """Submits the form, confirming where it asks first, and waits for
        the next page; reads it unless asked not to (a page a browser would
        cover with its own prompt)."""
        old = self.driver.find_element(By.TAG_NAME, "html")
        asks = "confirm(" in (form.get_attribute("onsubmit") or "")
        form.find_element(By.CSS_SELECTOR, "input[type=submit]").click()
        if asks:
            wait_until(lambda: self._alert() is not None, 10)
            self._alert().accept()
        wait_until(lambda: self._stale(old), 30)
        return self.page() if read else None

    def _alert(self):
        try:
            return self.driver.switch_to.alert
        except NoAlertPresentException:
            return None

    def form(self, action):
        for f in self.driver.find_elements(By.TAG_NAME, "form"):
            if (f.get_attribute("action") or "").lower().endswith(action.lower()):
                return f
        raise CheckFailed("no form posting to %s in\n%s" % (action, self.driver.page_source))

    def _stale(self, element):
        try:
            element.is_enabled()
            return False
        except Exception:
            return True

    def no_alert(self):
        try:
            alert = self.driver.switch_to.alert
            text = alert.text
            alert.dismiss()
            return "alert %r" % text
        except NoAlertPresentException:
            return None

    def cookie(self, name):
        return self.driver.get_cookie(name)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.scratch, ignore_errors=True)


def login_form_fields(browser):
    names = sorted(e.get_attribute("name") for e in
                   browser.driver.find_elements(By.CSS_SELECTOR, "form input"))
    return names


def secrets_absent(named_texts, secrets):
    """named_texts: (name, text) pairs; no secret may occur in any text."""
    for index, secret in enumerate(secrets):
        if not secret:
            continue
        for name, text in named_texts:
            at = text.find(secret)
            check(at < 0, "no secret in %s" % name,
                  "secret %d found in: %r" % (index, text[max(0, at - 80):at].strip()))


def strip_tags(html):
    return re.sub(r"<[^>]*>", "", html)


class ServerWalk:
    """A walk on a server of its own on the shipped configuration, with one
    browser that meets the server's authentication as admin."""

    def __init__(self, args):
        self.args = args
        self.server = None
        self.browser = None

    def start(self):
        self.server = started_server(self.args)
        self.browser = Browser("admin", self.server.admin_password)

    def stop(self):
        if self.browser is not None:
            self.browser.quit()
        if self.server is not None:
            self.server.stop()

    def url(self, path):
        return self.server.base() + path

    def management(self, call, fields):
        """The status code of a "/management" call made as admin."""
        out = subprocess.run(["curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", "-u",
                              "admin:" + self.server.admin_password, "--data-raw",
                              urllib.parse.urlencode(fields), self.url("/management/" + call)],
                             capture_output=True, text=True)
        return out.stdout


def run_walk(walk_class, extra_arguments=()):
    """The command of a browser walk: parses its arguments, runs the walk
    on a server of its own and says PASS, or the failure with the server
    log's tail; the run directory stays when asked or when it failed."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--qumo", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--security", required=True,
                        choices=["legacy_security", "kesto_security"])
    for name in extra_arguments:
        parser.add_argument(name)
    parser.add_argument("--keep", action="store_true", help="keep the run directory")
    args = parser.parse_args()
    REPORTS.route()
    walk = walk_class(args)
    status = 0
    try:
        walk.start()
        walk.run()
        # Every page of the server's sites (all over TLS; the walks' own
        # pages are plain HTTP) has a title.
        untitled = sorted({url.split("?")[0] for url, title in getattr(walk.browser, "titles", [])
                           if url.startswith("https:") and not title.strip()})
        check_equal([], untitled, "pages without a title")
    except Exception:
        traceback.print_exc()
        if walk.server is not None:
            print("server log tail:\n" + walk.server.log()[-3000:])
        status = 1
    finally:
        walk.stop()
        faults = REPORTS.take()
        REPORTS.remove()
        if faults:
            print("FAIL: the walk's processes did not end cleanly:\n" + faults)
            status = 1
        elif status == 0:
            print("PASS (%s)" % args.security)
        if walk.server is None:
            pass
        elif args.keep or status != 0:
            print("run directory kept: " + walk.server.scratch)
        else:
            walk.server.remove()
    return status
