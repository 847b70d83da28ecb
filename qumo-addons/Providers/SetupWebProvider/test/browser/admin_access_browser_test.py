#!/usr/bin/python3
"""Who reaches the administration sites, in headless Chromium against the
real qumo on the shipped configuration (with the security manager given).

Plain HTTP to each of the three sites is sent to the same path over HTTPS
before any form (the first answer read apart from the browser: a bare
301); an administrator and a security administrator log in through the
setup site's form: the administrator sees the restart page, the security
administrator is refused the restricted pages (and a restart posted from
its own page), the server going on (checked over CIM-XML); a wrong
password at the administration login is in the security log with the user
and the address; and authentication switched off on the dynamic settings
page takes an explicit choice, shows in an anonymous CIM-XML call and in
the security log, and is switched on again.
"""

import http.client
import os
import subprocess
import sys
import urllib.parse

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qumo_browser as qb  # noqa: E402
from qumo_browser import check, check_equal  # noqa: E402

SECADMIN = "browsersecadmin"
SECADMIN_PASSWORD = "Br0wser-SecAdm-Pass"
RESTRICTED = ("/qumosetup/restartCIMOM", "/qumosetup/changeUpdateParameters",
              "/qumosetup/setAutomanage")


class Walk:
    def __init__(self, args):
        self.args = args
        self.server = None
        self.browser = None

    def start(self):
        self.server = qb.started_server(self.args)
        self.browser = qb.Browser("admin", self.server.admin_password)

    def stop(self):
        if self.browser is not None:
            self.browser.quit()
        if self.server is not None:
            self.server.stop()

    def url(self, path):
        return self.server.base() + path

    def security_log(self):
        return qb.read_text(os.path.join(self.server.run, "logs", "securitylog.txt"))

    def management(self, call, fields):
        out = subprocess.run(["curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", "-u",
                              "admin:" + self.server.admin_password, "--data-raw",
                              urllib.parse.urlencode(fields), self.url("/management/" + call)],
                             capture_output=True, text=True)
        return out.stdout

    def cim_answers(self, user, password):
        code, out = self.server.wbemcli(user, password, "ecn", "/interop")
        return code == 0 and "CIM_ObjectManager" in out, out

    # ---- plain HTTP ---------------------------------------------------------------

    def http_sent_to_tls(self):
        b = self.browser
        for path in ("/qumosetup", "/QumoConfig", "/QumoDebug", "/QumoConfig/WebLogin"):
            # The first answer, as the browser gets it before following it.
            connection = http.client.HTTPConnection("127.0.0.1", self.server.http_port,
                                                    timeout=30)
            connection.request("GET", path)
            answer = connection.getresponse()
            body = answer.read()
            connection.close()
            check_equal(301, answer.status, "plain HTTP to " + path)
            check_equal("https://127.0.0.1:%d%s" % (self.server.https_port, path),
                        answer.getheader("Location"), "the address over HTTPS for " + path)
            check_equal(b"", body, "no form over plain HTTP for " + path)
            check(answer.getheader("WWW-Authenticate") is None,
                  "no password asked over plain HTTP for " + path)
            # The browser lands on the HTTPS page.
            b.get("http://127.0.0.1:%d%s" % (self.server.http_port, path))
            check(b.driver.current_url.startswith(self.url(path)),
                  "the browser is on HTTPS for " + path, b.driver.current_url)
        check(b.driver.find_elements(By.NAME, "Password"), "the login form, over HTTPS")

    # ---- the setup site's roles -----------------------------------------------------

    def setup_login(self, user, password):
        b = self.browser
        b.driver.delete_cookie("SecurityToken")
        b.get(self.url("/qumosetup"))
        form = b.form("/qumosetup/login")
        b.fill("Username", user, form)
        b.fill("Password", password, form)
        b.submit(form)
        check("Management Server Networking Configuration" in b.text(),
              user + " reaches the setup main page", b.text())

    def fetch_status(self, path, body):
        """The status of a post made by the page itself, with its session."""
        return self.browser.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "fetch(arguments[0], {method: 'POST', body: arguments[1], headers: "
            "{'Content-Type': 'application/x-www-form-urlencoded'}})"
            ".then(function (r) { done(r.status); }, function (e) { done('' + e); });",
            path, body)

    def administrator_sees_the_restart_page(self):
        b = self.browser
        self.setup_login("admin", self.server.admin_password)
        b.get(self.url("/qumosetup/restartCIMOM"))
        check_equal("Restart Management Server", b.driver.title, "the administrator's restart page")
        check(b.driver.find_elements(By.CSS_SELECTOR, 'input[name="restart"][value="Yes"]'),
              "the restart page asks to confirm", b.page())

    def security_administrator_refused(self):
        b = self.browser
        check_equal("200", self.management("addUser", {
            "Username": SECADMIN, "Password": SECADMIN_PASSWORD,
            "Role": "securityadministrator", "PasswordNeverExpires": "true"}),
            "the security administrator's account is made")
        b.set_server_credentials(SECADMIN, SECADMIN_PASSWORD)
        self.setup_login(SECADMIN, SECADMIN_PASSWORD)
        token = b.driver.find_element(By.NAME, "SecurityToken").get_attribute("value")
        for path in RESTRICTED:
            b.get(self.url(path))
            # The browser's own page for an empty 404.
            check("HTTP ERROR 404" in b.text(), "the security administrator gets 404 at " + path,
                  b.text())
            check(not b.driver.find_elements(By.TAG_NAME, "form"), "no form at " + path)
        b.get(self.url("/qumosetup"))
        check_equal(404, self.fetch_status("/qumosetup/restartCIMOM",
                                           "restart=Yes&SecurityToken=" + token),
                    "a restart posted by the security administrator")
        check(self.server.running(), "the server is still running")
        answered, out = self.cim_answers("admin", self.server.admin_password)
        check(answered, "the server still answers CIM-XML", out)
        b.set_server_credentials("admin", self.server.admin_password)

    # ---- the administration site ------------------------------------------------------

    def admin_login(self, user, password):
        b = self.browser
        b.driver.delete_cookie("SecurityToken")
        b.get(self.url("/QumoConfig"))
        form = b.form("/QumoConfig/WebLogin")
        b.fill("Username", user, form)
        b.fill("Password", password, form)
        b.submit(form)
        return b.text()

    def failed_login_logged(self):
        self.admin_login("admin", "not-the-password")
        check(self.browser.driver.find_elements(By.NAME, "Password"),
              "a refused login shows the form again")
        line = ('Administration page login: login failed. User "admin" from client 127.0.0.1')
        check(line in self.security_log(), "the failed login is in the security log",
              self.security_log()[-3000:])

    def apply_security(self, choices):
        b = self.browser
        b.get(self.url("/QumoConfig/DynamicSettings"))
        form = None
        for f in b.driver.find_elements(By.CSS_SELECTOR,
                                        'form[action="/QumoConfig/ApplyDynamicSettings"]'):
            if f.find_element(By.NAME, "Category").get_attribute("value") == "Security":
                form = f
        check(form is not None, "the Security form of the dynamic settings", b.page())
        for name, value in choices.items():
            Select(form.find_element(By.NAME, name)).select_by_value(value)
        return b.submit(form)

    def authentication_switch(self):
        b = self.browser
        text = self.admin_login("admin", self.server.admin_password)
        check("Logged in as admin" in text, "the administrator's main page", text)
        anonymous_before = self.cim_answers("", "")
        check(not anonymous_before[0], "an anonymous CIM-XML call is refused",
              anonymous_before[1])
        # Apply without touching the switches: nothing changes.
        self.apply_security({})
        check(not self.cim_answers("", "")[0], "still refused after an untouched apply")
        self.apply_security({"CIMRequest_AuthenticationEnabled": "false"})
        shown = Select(b.driver.find_element(By.NAME, "CIMRequest_AuthenticationEnabled"))
        check_equal("false", shown.first_selected_option.get_attribute("value"),
                    "the page shows the switch off")
        answered, out = self.cim_answers("", "")
        check(answered, "an anonymous CIM-XML call is served with authentication off", out)
        check('CIMRequest_AuthenticationEnabled turned off by user "admin"' in self.security_log(),
              "turning authentication off is in the security log", self.security_log()[-3000:])
        self.apply_security({"CIMRequest_AuthenticationEnabled": "true"})
        check(not self.cim_answers("", "")[0], "refused again once switched back on")
        check('CIMRequest_AuthenticationEnabled turned on by user "admin"' in self.security_log(),
              "turning it on again is in the security log")

    def run(self):
        for step in (self.http_sent_to_tls, self.administrator_sees_the_restart_page,
                     self.security_administrator_refused, self.failed_login_logged,
                     self.authentication_switch):
            print("--", step.__name__, flush=True)
            step()


def main():
    return qb.run_walk(Walk, ())


if __name__ == "__main__":
    sys.exit(main())
