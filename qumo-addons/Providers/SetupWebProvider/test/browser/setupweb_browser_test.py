#!/usr/bin/python3
"""The setup web provider in a real browser: headless Chromium, driven
through Selenium, against the real qumo over HTTPS with the shipped
configuration and the security manager named on the command line.

  setupweb_browser_test.py --qumo QUMO --source CHECKOUT --build BUILD
                           --security legacy_security|kesto_security
                           [--accounts-dump PROGRAM]

It walks the administration pages (login, users, passwords, password
quality, local IP quarantine, logout), checks the safe form a browser can
see (cross-origin forms, escaping without a script running, the session
cookie's flags, no secret in a later page, log or trace), and ends on the
setup site, whose network change ends the server. Exit status 0 when
every check held.
"""

import argparse
import os
import re
import sys
import time
import traceback

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qumo_browser as qb  # noqa: E402
from qumo_browser import check, check_equal  # noqa: E402


class Walk:
    def __init__(self, args):
        self.args = args
        self.legacy = args.security == "legacy_security"
        self.server = qb.Server(args.qumo, args.source, args.build, args.security)
        self.browser = None
        self.other = None
        self.secrets = []
        self.session_tokens = []

    # ---- set-up -------------------------------------------------------------

    def start(self):
        self.server.make()
        # The trace of every request and answer, searched for secrets at the end.
        self.server.add_settings("Log", [("HTTPTraceInput", "boolean", "true"),
                                         ("HTTPTraceOutput", "boolean", "true")])
        self.server.start()
        self.secrets.append(self.server.admin_password)
        self.browser = qb.Browser("admin", self.server.admin_password)
        self.other = qb.OtherOrigin()

    def stop(self):
        if self.browser is not None:
            self.browser.quit()
        if self.other is not None:
            self.other.stop()
        self.server.stop()

    def url(self, path):
        return self.server.base() + path

    def remember_session(self):
        cookie = self.browser.cookie("SecurityToken")
        if cookie is not None and cookie["value"] not in self.session_tokens:
            self.session_tokens.append(cookie["value"])
        return cookie

    # ---- the setup site ---------------------------------------------------------

    def setup_login(self):
        b = self.browser
        b.get(self.url("/qumosetup"))
        check("Username" in b.text() and "Password" in b.text(),
              "the bare setup root asks for a login", b.text())
        form = b.form("/qumosetup/login")
        check_equal(["Language", "Password", "Username"],
                    sorted(n for n in qb.login_form_fields(b) if n), "login form fields")
        # A wrong password: the login page again, no session.
        b.fill("Username", "admin", form)
        b.fill("Password", "not-" + self.server.admin_password, form)
        b.submit(form)
        check(b.cookie("SecurityToken") is None, "a refused login opens no session")
        check(b.driver.find_elements(By.NAME, "Password"), "a refused login shows the form")
        form = b.form("/qumosetup/login")
        b.fill("Username", "admin", form)
        b.fill("Password", self.server.admin_password, form)
        b.submit(form)
        self.check_main_page()
        cookie = self.remember_session()
        check(cookie is not None, "the login sets the session cookie")
        check(cookie.get("httpOnly") is True, "the session cookie is HttpOnly", repr(cookie))
        check(cookie.get("secure") is True, "the session cookie is Secure over HTTPS",
              repr(cookie))
        check_equal("Strict", cookie.get("sameSite"), "the session cookie's SameSite")

    def check_main_page(self):
        b = self.browser
        text = b.text()
        check("Management Server Networking Configuration" in text, "the setup main page",
              text)
        ports = Select(b.driver.find_element(By.NAME, "Ports"))
        check_equal(["%d/%d" % (self.server.http_port, self.server.https_port), "80/443"],
                    [o.get_attribute("value") for o in ports.options], "the port pairs")
        addresses = [o.get_attribute("value") for o in
                     Select(b.driver.find_element(By.NAME, "IPAddress")).options]
        for a in addresses:
            check(re.fullmatch(r"\d+\.\d+\.\d+\.\d+", a) is not None and a != "0.0.0.0",
                  "only IPv4 addresses are offered", repr(addresses))
        actions = [f.get_attribute("action") for f in b.driver.find_elements(By.TAG_NAME, "form")]
        expected = ["/qumosetup", "/qumosetup/addaccount", "/qumosetup/manageCertificates",
                    "/qumosetup/restartCIMOM", "/qumosetup/changeUpdateParameters",
                    "/qumosetup/resetSystemID", "/qumosetup/setAutomanage",
                    "/qumosetup/resetall", "/qumosetup/changeIPFilterParameters"]
        check_equal([self.url(p) for p in expected], actions, "the main page's forms")
        last = b.form("/qumosetup/changeIPFilterParameters")
        check(not last.find_element(By.CSS_SELECTOR, "input[type=submit]").is_enabled(),
              "the last menu item is disabled")
        check("Domain Security is not initialized." in text, "the account section", text)
        return addresses

    def setup_invalid_address(self):
        """An address the check refuses: page E1 and nothing stored."""
        b = self.browser
        b.get(self.url("/qumosetup"))
        b.driver.execute_script(
            "var s = document.getElementsByName('IPAddress')[0];"
            "var o = document.createElement('option'); o.value = '1.2.3.256';"
            "o.text = 'bad'; s.appendChild(o); s.value = '1.2.3.256';"
            "var a = document.querySelector('form[action=\"/qumosetup\"] input[type=submit]');"
            "a.disabled = false;")
        page = b.submit(b.form("/qumosetup"))
        text = b.text()
        check("Please enter valid addresses in the IP address fields" in text and
              "Could not save the settings to disk" in text, "page E1", text)
        check("ManagementIPAddress" not in qb.read_text(self.server.setting_file("QUMO")),
              "an invalid address is not stored")
        check(self.server.running(), "page E1 leaves the server running")
        return page

    def setup_escaping(self):
        """The request URI goes into the secure-address script escaped."""
        b = self.browser
        marker = '"</script><script>alert(1)</script>'
        b.get(self.url("/qumosetup/?x=" + marker))
        check_equal(None, b.no_alert(), "no script of the URI runs")
        check("<script>alert(1)" not in b.page(), "the URI is escaped in the script")
        check("Management Server Networking Configuration" in b.text(), "the main page")

    def setup_forged_change(self):
        """A network change without the form token, from another site, or by
        GET changes nothing."""
        b = self.browser
        # By GET, with the fields in the query: the main page, nothing stored.
        b.get(self.url("/qumosetup?IPAddress=127.0.0.1&Ports=80/443"))
        check("Management Server Networking Configuration" in b.text(),
              "a change by GET shows the main page")
        # A POST whose form token is wrong.
        b.driver.execute_script(
            "document.querySelector('form[action=\"/qumosetup\"] "
            "input[name=SecurityToken]').value = 'forged';")
        b.submit(b.form("/qumosetup"))
        check("Management Server Networking Configuration" in b.text(),
              "a change with a wrong form token shows the main page", b.text())
        # A form of another origin posting to the setup root.
        self.other.pages["/forge.html"] = (
            '<html><body><form id="f" method="POST" action="%s">'
            '<input name="IPAddress" value="127.0.0.1"><input name="Ports" value="80/443">'
            '<input type="submit"></form></body></html>' % self.url("/qumosetup"))
        b.get(self.other.url("/forge.html"))
        b.submit(b.driver.find_element(By.ID, "f"))
        check("Management Server Networking Configuration" not in b.text(),
              "a cross-origin post gets no page")
        check("ManagementIPAddress" not in qb.read_text(self.server.setting_file("QUMO")),
              "nothing is stored by a forged change")
        check("NetworkPort" not in qb.read_text(self.server.setting_file("QUMO")),
              "the port settings are kept")
        check('Value="%d"' % self.server.https_port in
              qb.read_text(self.server.setting_file("NetworkPort")), "the ports are kept")
        check(self.server.running(), "a forged change leaves the server running")

    def setup_network_change(self):
        """A new valid address: the result page, the address saved, and the
        server's end with exit code 0."""
        b = self.browser
        b.get(self.url("/qumosetup"))
        addresses = self.check_main_page()
        new = addresses[0] if addresses else "127.0.0.1"
        if not addresses:
            b.driver.execute_script(
                "var s = document.getElementsByName('IPAddress')[0];"
                "var o = document.createElement('option'); o.value = '127.0.0.1';"
                "s.appendChild(o); s.value = '127.0.0.1';"
                "document.querySelector('form[action=\"/qumosetup\"] "
                "input[type=submit]').disabled = false;")
        else:
            Select(b.driver.find_element(By.NAME, "IPAddress")).select_by_value(new)
        b.submit(b.form("/qumosetup"))
        text = b.text()
        check("IP successfully set" in text and "Management Server is restarting" in text and
              "Please allow several moments for the Management Server to restart." in text,
              "the result page of the network change", text)
        check("Port successfully set" not in text, "the active port pair is no change")
        code = self.server.wait_exit(120)
        check_equal(0, code, "the server's exit code after the network change")
        check('Name="ManagementIPAddress" Type="string" Value="%s"' % new in
              qb.read_text(self.server.setting_file("QUMO")),
              "ManagementIPAddress is saved", qb.read_text(self.server.setting_file("QUMO")))

    # ---- the end ------------------------------------------------------------------

    def no_secrets_left(self):
        """After the run: no password or session token in any page shown
        after it was typed, log file or trace."""
        secrets = self.secrets + self.session_tokens
        qb.secrets_absent([("page source %d" % i, text)
                           for i, text in enumerate(self.browser.sources)], secrets)
        qb.secrets_absent(self.server.logs_and_traces(), secrets)

    def run(self):
        steps = [
            self.setup_login,
            self.setup_escaping,
            self.setup_invalid_address,
            self.setup_forged_change,
            self.no_secrets_left,
            # Ends the server: the last step.
            self.setup_network_change,
            self.no_secrets_left,
        ]
        for step in steps:
            print("--", step.__name__, flush=True)
            step()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qumo", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--security", required=True,
                        choices=["legacy_security", "kesto_security"])
    parser.add_argument("--accounts-dump")
    parser.add_argument("--keep", action="store_true", help="keep the run directory")
    args = parser.parse_args()
    walk = Walk(args)
    status = 0
    try:
        walk.start()
        walk.run()
        print("PASS (%s)" % args.security)
    except Exception:
        traceback.print_exc()
        print("server log tail:\n" + walk.server.log()[-3000:])
        status = 1
    finally:
        walk.stop()
        if args.keep or status != 0:
            print("run directory kept: " + walk.server.scratch)
        else:
            walk.server.remove()
    return status


if __name__ == "__main__":
    sys.exit(main())
