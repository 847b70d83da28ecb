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

import importlib
import os
import re
import signal
import subprocess
import sys
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qumo_browser as qb  # noqa: E402
from qumo_browser import check, check_equal  # noqa: E402


LOGIN_FAILED = "Login failed: the user name or the password is not right."
DOMAIN_NOT_KEPT = ("This server belongs to no domain: filters for all storage systems of a domain are not "
                   "kept, and these boxes take no input.")
FILTER_UNAPPLIED = ("The legacy security manager in use does not apply the client IP filter: the "
                    "trusted clients and the filtering state set here are kept, but no client is "
                    "refused by them.")


class Walk:
    def __init__(self, args):
        self.args = args
        self.legacy = args.security == "legacy_security"
        self.server = None
        self.browser = None
        self.other = None
        self.secrets = []
        self.session_tokens = []
        # Servers set aside while a fresh one runs.
        self.parked = []

    # ---- set-up -------------------------------------------------------------

    def start(self):
        self.server = qb.started_server(self.args, self._prepare_server)
        self.secrets.append(self.server.admin_password)
        self.browser = qb.Browser("admin", self.server.admin_password)
        self.other = qb.OtherOrigin()

    @staticmethod
    def _prepare_server(server):
        # The trace of every request and answer, searched for secrets at the end.
        server.add_settings("Log", [("HTTPTraceInput", "boolean", "true"),
                                    ("HTTPTraceOutput", "boolean", "true")])
        server.add_settings("QUMO", [("LocalIPFilteringPersistence", "boolean", "true")])
        # A listener on 127.0.0.2 beside one on 127.0.0.1, for the quarantine.
        server.add_listeners(["127.0.0.1", "127.0.0.2"])
        # A class that a monitor may read.
        server.grant_monitor("ServerProfileProvider", ["QUMO_ObjectManager", "CIM_ObjectManager"])

    def stop(self):
        if self.browser is not None:
            self.browser.quit()
        if self.other is not None:
            self.other.stop()
        if self.server is not None:
            self.server.stop()
        for server in self.parked:
            server.stop()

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
        check(LOGIN_FAILED in b.text(), "a refused login says so", b.text())
        self.setup_site_login()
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
        offered = Select(b.driver.find_element(By.NAME, "IPAddress"))
        # What is stored comes first, chosen (on a fresh server: nothing).
        check_equal(("", "none stored"), (offered.first_selected_option.get_attribute("value"),
                                          offered.first_selected_option.text),
                    "the address chosen is the one stored")
        addresses = [o.get_attribute("value") for o in offered.options][1:]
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
        check(last.find_element(By.CSS_SELECTOR, "input[type=submit]").is_enabled() and
              last.find_element(By.NAME, "SecurityToken").get_attribute("value"),
              "the last menu item carries the session's form value")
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

    def setup_site_login(self):
        """The setup site's login as admin of the server in use."""
        b = self.browser
        b.get(self.url("/qumosetup"))
        form = b.form("/qumosetup/login")
        b.fill("Username", "admin", form)
        b.fill("Password", self.server.admin_password, form)
        b.submit(form)
        self.remember_session()

    def setup_access_restrictions(self):
        """"Set Administration Access Restrictions" from the menu: the filter
        page, which says before its form whether the manager in use applies
        the filter."""
        b = self.browser
        b.get(self.url("/qumosetup"))
        b.submit(b.form("/qumosetup/changeIPFilterParameters"))
        text = b.text()
        check("IP Filter Configuration" in text and
              b.driver.find_elements(By.NAME, "LOCALBOX_0"), "the filter page", text)
        check_equal(self.legacy, FILTER_UNAPPLIED in text,
                    "the page says the legacy manager does not apply the filter")
        if self.legacy:
            check(text.index(FILTER_UNAPPLIED) < text.index("Warning, values entered"),
                  "said before the form", text)
        # The server's own filter keeps no domain's: the page says so under
        # that table, whose boxes take no input.
        heading = "Filters that apply to all storage systems in the domain"
        check(heading + "\n\n" + DOMAIN_NOT_KEPT + "\n" in text, "the domain table says it is not kept", text)
        domain = b.driver.find_elements(By.CSS_SELECTOR, "input[name^=DOMAINBOX_]")
        local = b.driver.find_elements(By.CSS_SELECTOR, "input[name^=LOCALBOX_]")
        check_equal((20, 20), (len(domain), len(local)), "the boxes of both tables")
        check_equal(([False] * 20, [True] * 20), ([e.is_enabled() for e in domain], [e.is_enabled() for e in local]),
                    "the domain boxes take no input, the local ones do")

    def setup_page_icon(self):
        """The pages' icon, which the browser asks for after the pages: it
        answers, and neither it nor any page shown so far logged a missing
        file."""
        b = self.browser
        b.get(self.url("/favicon.ico"))
        log = self.server.log()
        check("File not found" not in log, "no page or icon logged a missing file",
              "\n".join(l for l in log.splitlines() if "File not found" in l))

    def setup_restart_under_supervisor(self):
        """On a server that scripts/supervise runs, as scripts/run does:
        "Restart Management Server" and Yes; the page says it restarts, the
        server comes back on the same run directory, and its login page and
        a new login answer."""
        old = self.server
        self.parked.append(old)
        self.server = qb.started_server(self.args, supervised=True)
        try:
            self.secrets.append(self.server.admin_password)
            self.browser.set_server_credentials("admin", self.server.admin_password)
            self.swap_session(None)
            b = self.browser
            self.setup_site_login()
            b.get(self.url("/qumosetup/restartCIMOM"))
            b.driver.find_element(By.CSS_SELECTOR, "input[name=restart][value=Yes]").click()
            b.submit(b.driver.find_elements(By.TAG_NAME, "form")[0])
            text = b.text()
            check("The Management Server has been stopped and will restart automatically." in text,
                  "the restart page", text)
            check(self.server.wait_started(self.server.started_lines + 2, 120) and
                  self.server.running(), "the supervisor starts the server again",
                  self.server.log()[-3000:])
            b.get(self.url("/qumosetup"))
            check(b.driver.find_elements(By.NAME, "Password"), "the restarted server's login page",
                  b.text())
            self.setup_site_login()
            check(b.driver.find_elements(By.NAME, "Ports"), "a login to the restarted server",
                  b.text())
            # A SIGTERM ends qumo (status 4) and the supervisor with it.
            self.server.process.send_signal(signal.SIGTERM)
            check_equal(4, self.server.wait_exit(120), "the supervisor's status after a SIGTERM")
        except Exception as e:
            # The walk reports the walk's own server; what the supervised one
            # said goes with the failure.
            raise AssertionError("%s\n--- the supervised server's console\n%s\n--- its log\n%s" % (
                e, qb.read_text(self.server.console.name)[-4000:], self.server.log()[-8000:])) from e
        finally:
            self.back_to_server(old)
        # The walk's own setup session may have timed out meanwhile: a new one.
        self.swap_session(None)
        self.setup_site_login()

    def setup_untouched_apply(self):
        """The network form applied as it stands, on a fresh server, changes
        nothing and asks for no restart; the help page says what a change
        does."""
        b = self.browser
        b.get(self.url("/qumosetup"))
        self.check_main_page()
        settings = (qb.read_text(self.server.setting_file("QUMO")),
                    qb.read_text(self.server.setting_file("NetworkPort")))
        b.submit(b.form("/qumosetup"))
        text = b.text()
        check("Nothing was changed: the address and the port pair applied are those stored." in text and
              "Applying these settings" not in text, "an untouched apply changes nothing", text)
        check_equal(settings, (qb.read_text(self.server.setting_file("QUMO")),
                               qb.read_text(self.server.setting_file("NetworkPort"))), "nothing is stored")
        check(self.server.running(), "the server goes on")
        b.get(self.url("/Help/HelpSetupPage_EN_US.html"))
        check("Applying a changed address or port pair first asks, saying what it stores; confirmed, it stores "
              "them and ends the management server to be restarted (a supervisor, such as scripts/run, starts "
              "it again; without one it must be started by hand). Nothing in the server reads the stored address "
              "or port pair: it listens where Port_settings.xml says, before and after the restart. Applying the "
              "settings as they stand changes nothing and asks for no restart." in b.text().replace("\n", " "),
              "the help page says what a network change does", b.text())

    def setup_network_change(self):
        """A new valid address: the result page, the address saved, and the
        server's end to be restarted (exit status 75)."""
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
        # The change asks first, saying what it stores and, as no
        # supervisor runs this server, that nothing starts it again.
        check_equal("Applying these settings:\nstores the management address %s (ManagementIPAddress, "
                    "QUMO_settings.xml)\nand restarts the Management Server.\n\nThe server listens where "
                    "Port_settings.xml says, as before: nothing reads the stored address or port pair. Ports in "
                    "force: %d/%d\nNo supervisor starts the Management Server again: it must be started again "
                    "by hand." % (new, self.server.http_port, self.server.https_port),
                    text[text.find("Applying"):text.find("by hand.") + len("by hand.")],
                    "the network change's question")
        b.submit(b.form("/qumosetup"))
        text = b.text()
        check("Management address stored" in text and "No supervisor starts it again: it must be started again "
              "by hand." in text and "is restarting" not in text,
              "the result page of the network change", text)
        check("Port pair stored" not in text, "the active port pair is no change")
        code = self.server.wait_exit(120)
        check_equal(75, code, "the server's exit status after the network change: the restart status")
        check('Name="ManagementIPAddress" Type="string" Value="%s"' % new in
              qb.read_text(self.server.setting_file("QUMO")),
              "ManagementIPAddress is saved", qb.read_text(self.server.setting_file("QUMO")))


    # ---- the administration pages ---------------------------------------------

    USER = "walker"
    PASSWORDS = ["Walk-Pass-1111-aa", "Walk-Pass-2222-bb"]

    def admin_open(self, path):
        self.browser.get(self.url(path))
        return self.browser.text()

    def admin_submit(self, action, fields, selects=None, radios=None):
        """Fills the form that posts to action and submits it; the text of
        the page that answers."""
        b = self.browser
        form = b.form(action)
        for name, value in fields.items():
            b.fill(name, value, form)
        for name, value in (selects or {}).items():
            Select(form.find_element(By.NAME, name)).select_by_value(value)
        for name, value in (radios or {}).items():
            form.find_element(By.CSS_SELECTOR,
                              'input[name="%s"][value="%s"]' % (name, value)).click()
        b.submit(form)
        return b.text()

    def admin_login(self, user, password, path="/QumoConfig"):
        b = self.browser
        b.get(self.url(path))
        form = b.form("/QumoConfig/WebLogin")
        b.fill("Username", user, form)
        b.fill("Password", password, form)
        b.submit(form)
        self.remember_session()
        return b.text()

    def users_listed(self):
        return self.admin_open("/QumoConfig/ListUsers")

    def accounts_file(self):
        """The legacy accounts file in clear: user name -> role."""
        out = subprocess.run(
            [self.args.accounts_dump, self.server.conf,
             os.path.join(self.server.run, "providers", "SecurityLocalAccounts.xml")],
            capture_output=True, text=True, timeout=60)
        check(out.returncode == 0, "the accounts file is read", out.stderr)
        accounts = {}
        for entry in re.findall(r"<AccountInformation>(.*?)</AccountInformation>", out.stdout):
            params = dict(re.findall(
                r'<AccountParam Name="(\w+)"><Value>(.*?)</Value></AccountParam>', entry))
            accounts[params.get("username")] = params.get("role")
        return accounts

    def cim_access(self, user, password):
        """(reads the class granted to monitor, is refused the other)."""
        _, granted = self.server.wbemcli(user, password, "ein", "/interop:QUMO_ObjectManager")
        _, other = self.server.wbemcli(user, password, "ein", "/interop:QUMO_Namespace")
        return granted, other

    def admin_walk_login(self):
        text = self.admin_login("admin", self.server.admin_password)
        check("Logged in as admin" in text, "the administration main page after the login", text)

    def admin_add_user(self):
        pw = self.PASSWORDS[0]
        self.secrets.append(pw)
        self.admin_open("/QumoConfig/AddUserPage")
        text = self.admin_submit("/QumoConfig/AddUser",
                                 {"Username": self.USER, "Password": pw, "ReEnterPassword": pw},
                                 selects={"Role": "monitor"})
        check('User "%s" added to Qumo User List' % self.USER in text, "the user is added", text)
        granted, other = self.cim_access(self.USER, pw)
        check("QUMO_ObjectManager.SystemCreationClassName" in granted,
              "the new monitor reads a class granted to monitor", granted)
        check("CIM_ERR_ACCESS_DENIED" in other, "the new monitor is refused another class", other)
        if self.legacy:
            check_equal("monitor", self.accounts_file().get(self.USER),
                        "the accounts file holds the user with the role monitor")

    def admin_list_and_modify(self):
        text = self.users_listed()
        check(self.USER in text and "admin" in text, "the user list", text)
        before = self.accounts_file() if self.legacy else None
        self.admin_open("/QumoConfig/ModifyUserPageList")
        text = self.admin_submit("/QumoConfig/ModifyUserPage", {},
                                 selects={"Username": self.USER})
        if self.legacy:
            check("Not supported by the configured security manager" in text,
                  "modifying a user is not supported by the legacy manager", text)
            check_equal(before, self.accounts_file(), "nothing changes in the accounts file")
            return
        # The user was made with a password that never expires.
        text = self.admin_submit("/QumoConfig/ModifyUser", {},
                                 radios={"PasswordNeverExpires": "false"})
        check(" successfully modified" in text, "the user is modified", text)

    def admin_change_password(self):
        old, new = self.PASSWORDS
        self.secrets.append(new)
        self.admin_open("/QumoConfig/ChangePasswordPage")
        text = self.admin_submit("/QumoConfig/ChangePassword",
                                 {"Username": self.USER, "CurrentPassword": old,
                                  "NewPassword": new, "ConfirmNewPassword": new})
        check("Password changed for user " in text, "the password is changed", text)
        # The page logs its caller in again as the user whose password it
        # changed: the administrator logs in anew.
        self.swap_session(None)
        self.admin_walk_login()
        granted, _ = self.cim_access(self.USER, old)
        check("QUMO_ObjectManager.SystemCreationClassName" not in granted,
              "the old password is refused", granted)
        granted, _ = self.cim_access(self.USER, new)
        check("QUMO_ObjectManager.SystemCreationClassName" in granted,
              "the new password is accepted", granted)

    def admin_password_quality(self):
        if self.legacy:
            return
        self.admin_open("/QumoConfig/ChangeLocalDirectorySettingsPage")
        text = self.admin_submit("/QumoConfig/ChangeLocalDirectorySettings",
                                 {"MinPasswordLength": "12"})
        check("Error" not in text, "the password quality is set", text)
        short = "Sh0rt-pw"
        self.secrets.append(short)
        self.admin_open("/QumoConfig/AddUserPage")
        text = self.admin_submit("/QumoConfig/AddUser",
                                 {"Username": "shorty", "Password": short,
                                  "ReEnterPassword": short}, selects={"Role": "monitor"})
        check("Create user failed: " in text, "a short password is refused on Add User with "
              "the plug-in's message", text)
        self.quality_message = text
        check("shorty" not in self.users_listed().replace("shorty\"", ""),
              "the user with the short password is not made")
        # Back to the shipped rules for the rest of the walk.
        self.admin_open("/QumoConfig/ChangeLocalDirectorySettingsPage")
        self.admin_submit("/QumoConfig/ChangeLocalDirectorySettings", {"MinPasswordLength": "8"})

    def admin_expired_password(self):
        """A password older than the rules allow: the login asks for a new
        one, and with it the user goes on."""
        if self.legacy:
            return
        b = self.browser
        aging, old, new = "aging", "Aging-Pass-1111-cc", "Aging-Pass-2222-dd"
        self.secrets += [old, new]
        # The administrator's own password must outlive the clock's jump.
        self.admin_open("/QumoConfig/ModifyUserPageList")
        self.admin_submit("/QumoConfig/ModifyUserPage", {}, selects={"Username": "admin"})
        self.admin_submit("/QumoConfig/ModifyUser", {}, radios={"PasswordNeverExpires": "true"})
        self.admin_open("/QumoConfig/ChangeLocalDirectorySettingsPage")
        text = self.admin_submit("/QumoConfig/ChangeLocalDirectorySettings",
                                 {"PasswordExpiresAfter": "1"})
        check("Error" not in text, "passwords expire after a day", text)
        self.admin_open("/QumoConfig/AddUserPage")
        text = self.admin_submit("/QumoConfig/AddUser",
                                 {"Username": aging, "Password": old, "ReEnterPassword": old},
                                 selects={"Role": "administrator"},
                                 radios={"PasswordNeverExpires": "false"})
        check('User "%s" added' % aging in text, "the ageing user is added", text)
        # Two days on. ThreadSanitizer cannot follow a process under this
        # preload: the library's condition waits release their lock unseen,
        # so it reports double locks and races under locks both sides hold.
        # This process alone reports nothing; the walk's other servers, and
        # the legacy walk through the same later steps, stay checked.
        self.server.restart({
            "LD_PRELOAD": "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
            "FAKETIME": "+2d", "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0",
            "TSAN_OPTIONS": os.environ.get("TSAN_OPTIONS", "") + ":report_bugs=0"})
        self.swap_session(None)
        self.browser.get(self.url("/QumoConfig"))
        form = b.form("/QumoConfig/WebLogin")
        b.fill("Username", aging, form)
        b.fill("Password", old, form)
        b.submit(form)
        text = b.text()
        check("Your password has expired" in text, "the expired password's form", text)
        form = b.form("/QumoConfig/ChangeExpiredPasswordLogin")
        b.fill("Username", aging, form)
        b.fill("Password", old, form)
        b.fill("NewPassword", new, form)
        b.fill("ConfirmNewPassword", new, form)
        b.submit(form)
        self.remember_session()
        text = b.text()
        check("Logged in as " + aging in text, "with the new password the user goes on", text)
        # Its session serves it with its own credentials from now on.
        b.set_server_credentials(aging, new)
        # Passwords expire no more for the rest of the walk.
        self.admin_open("/QumoConfig/ChangeLocalDirectorySettingsPage")
        self.admin_submit("/QumoConfig/ChangeLocalDirectorySettings", {"PasswordExpiresAfter": "0"})
        b.set_server_credentials("admin", self.server.admin_password)
        self.swap_session(None)
        self.admin_walk_login()

    def admin_local_ip(self):
        b = self.browser
        filtered = "127.0.0.2"

        def operation(op, address=""):
            self.admin_open("/QumoConfig/LocalIPFilteringPage")
            return self.admin_submit("/QumoConfig/LocalIPFilter", {"IPQuarantine": address},
                                     radios={"LocalIPFilteringOperation": op})

        operation("LocalFilteringEnabled")
        text = operation("QuarantineIP", filtered)
        check("Error" not in text, "the address is quarantined", text)
        check(filtered in qb.read_text(self.local_ip_database()),
              "LocalIPFilterDatabase.xml holds the address")
        check_equal(0, self.second_listener(filtered), "a request on 127.0.0.2 is refused")
        check(self.second_listener("127.0.0.1") in (200, 401),
              "a request on 127.0.0.1 is served")
        text = operation("ListQuarantineIPs")
        check(filtered in text, "the quarantine list names the address", text)
        operation("RemoveQuarantineIP", filtered)
        check(filtered not in qb.read_text(self.local_ip_database()),
              "the address is released")
        check(self.second_listener(filtered) in (200, 401), "127.0.0.2 is served again")
        operation("LocalFilteringDisabled")
        del b

    def local_ip_database(self):
        for root, _, names in os.walk(self.server.run):
            if "LocalIPFilterDatabase.xml" in names:
                return os.path.join(root, "LocalIPFilterDatabase.xml")
        return os.path.join(self.server.conf, "LocalIPFilterDatabase.xml")

    def second_listener(self, address):
        """The status of a plain request to the extra listener's address (0:
        refused, no answer)."""
        port = self.server.local_ports[address]
        out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                              "--max-time", "20", "-u", "admin:" + self.server.admin_password,
                              "http://%s:%d/index.html" % (address, port)],
                             capture_output=True, text=True)
        return int(out.stdout or "0")

    def swap_session(self, cookie):
        """Puts the given session cookie in the browser (None: none)."""
        b = self.browser
        b.get(self.url("/index.html"))
        b.driver.delete_cookie("SecurityToken")
        if cookie is not None:
            b.driver.add_cookie({k: cookie[k] for k in
                                 ("name", "value", "path", "secure", "httpOnly", "sameSite")
                                 if k in cookie})

    def admin_monitor_refused_and_deleted(self):
        """The user's own session lands on its menu and sees the
        access-denied page everywhere else; deleting the user ends that
        session and its access."""
        b = self.browser
        admin_cookie = b.cookie("SecurityToken")
        pw = self.PASSWORDS[1]
        self.swap_session(None)
        # A page session serves only the account the server let in.
        b.set_server_credentials(self.USER, pw)
        text = self.admin_login(self.USER, pw)
        check("Logged in as %s" % self.USER in text and "Change Password" in text,
              "a monitor's login lands on its menu", text)
        refusal = 'The role of account "%s" does not allow this page.' % self.USER
        text = self.admin_open("/QumoConfig/AddUserPage")
        check(refusal in text and b.form("/QumoConfig/Logout") is not None,
              "a monitor gets the refusal, saying why, with the logout", text)
        user_cookie = b.cookie("SecurityToken")
        check(user_cookie is not None, "the monitor has a web session")
        for path in ("/QumoConfig/AddUserPage",
                     "/QumoConfig/ModifyUserPageList",
                     "/QumoConfig/ChangeLocalDirectorySettingsPage", "/QumoConfig/DeleteUserPage",
                     "/QumoConfig/LocalIPFilteringPage", "/QumoConfig/ListUsers",
                     "/QEQumoConfig/Main"):
            check(refusal in self.admin_open(path), "a monitor is refused " + path)
        # Every role changes its own password.
        self.admin_open("/QumoConfig/ChangePasswordPage")
        check(self.browser.form("/QumoConfig/ChangePassword") is not None,
              "a monitor has the page that changes its own password")
        # Every management call, asked with the monitor's own credentials.
        calls = {"addUser": "Username=x1&Password=Xx-Pass-12345&Role=monitor"
                            "&PasswordNeverExpires=true",
                 "modifyUser": "Username=admin&PasswordNeverExpires=true",
                 "deleteUser": "Username=admin", "listUsers": "Username=admin",
                 "listQumoRoles": "Username=admin",
                 "changePassword": "Username=admin&CurrentPassword=a&NewPassword=b",
                 "listUserRoles": "Username=admin",
                 "changeUserRole": "Username=admin&NewRole=monitor",
                 "getPasswordExpiration": "Username=admin"}
        for call, body in calls.items():
            out = subprocess.run(["curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}",
                                  "-u", "%s:%s" % (self.USER, pw), "--data-raw", body,
                                  self.url("/management/" + call)],
                                 capture_output=True, text=True)
            # Refused for the right its role lacks, or, its own password
            # only, by the user manager for another's.
            check_equal("403", out.stdout, "a monitor is refused the management call " + call)
        check("x1" not in self.accounts_file() if self.legacy else True,
              "a monitor's management call creates nothing")

        b.set_server_credentials("admin", self.server.admin_password)
        self.swap_session(admin_cookie)
        self.admin_open("/QumoConfig/DeleteUserPage")
        text = self.admin_submit("/QumoConfig/DeleteUser", {"Username": self.USER})
        check(" deleted from QUMO User List" in text, "the user is deleted", text)
        granted, _ = self.cim_access(self.USER, pw)
        check("QUMO_ObjectManager.SystemCreationClassName" not in granted,
              "the deleted user is refused", granted)
        if self.legacy:
            check(self.USER not in self.accounts_file(), "the accounts file drops the user")
        self.swap_session(user_cookie)
        self.browser.get(self.url("/QumoConfig"))
        check(b.driver.find_elements(By.NAME, "Password"),
              "the deleted user's session gets the login page", b.text())
        self.swap_session(admin_cookie)
        check("Logged in as admin" in self.admin_open("/QumoConfig/Main"),
              "the administrator's session goes on")

    def admin_forgery(self):
        """Forms of another origin, changes by GET and without the form token
        create nothing."""
        b = self.browser
        forged = "forged1"
        self.other.pages["/adduser.html"] = (
            '<html><body><form id="f" method="POST" action="%s">'
            '<input name="Username" value="%s"><input name="Password" value="Forged-Pass-1234">'
            '<input name="ReEnterPassword" value="Forged-Pass-1234"><input name="Role" value="administrator">'
            '<input name="PasswordNeverExpires" value="true"><input type="submit"></form>'
            '</body></html>' % (self.url("/QumoConfig/AddUser"), forged))
        self.other.pages["/api.html"] = (
            '<html><body><form id="f" method="POST" action="%s">'
            '<input name="Username" value="forged2"><input name="Password" value="Forged-Pass-1234">'
            '<input name="Role" value="administrator"><input name="PasswordNeverExpires" value="true">'
            '<input type="submit"></form></body></html>' % self.url("/management/addUser"))
        for page in ("/adduser.html", "/api.html"):
            b.get(self.other.url(page))
            b.submit(b.driver.find_element(By.ID, "f"))
        b.get(self.url("/QumoConfig/AddUser?Username=forged3&Role=administrator"
                       "&PasswordNeverExpires=true"))
        # Without the form token and with a wrong one.
        self.admin_open("/QumoConfig/AddUserPage")
        for value in ("", "wrong"):
            self.admin_open("/QumoConfig/AddUserPage")
            b.driver.execute_script(
                "document.querySelector('form[action=\"/QumoConfig/AddUser\"] "
                "input[name=SecurityToken]').value = arguments[0];", value)
            self.admin_submit("/QumoConfig/AddUser",
                              {"Username": "forged4", "Password": "Forged-Pass-1234",
                               "ReEnterPassword": "Forged-Pass-1234"})
        text = self.users_listed()
        for name in (forged, "forged2", "forged3", "forged4"):
            check(name not in text, "a forged request creates nothing: " + name, text)

    def admin_escaping(self):
        """Markup in a user name, a posted role and an address comes back
        escaped, and no script runs."""
        b = self.browser
        pw = "Markup-Pass-1234"
        self.secrets.append(pw)
        self.admin_open("/QumoConfig/AddUserPage")
        b.driver.execute_script(
            "var s = document.querySelector('select[name=Role]');"
            "var o = document.createElement('option'); o.value = '<script>alert(2)</script>';"
            "s.appendChild(o); s.value = o.value;")
        self.admin_submit("/QumoConfig/AddUser",
                          {"Username": "<img src=x onerror=alert(1)>", "Password": pw,
                           "ReEnterPassword": pw})
        check_equal(None, b.no_alert(), "no script of a posted role or user name runs")
        check("<img src=x" not in b.page() and "<script>alert(2)" not in b.page(),
              "the posted values come back escaped")
        self.admin_open("/QumoConfig/LocalIPFilteringPage")
        self.admin_submit("/QumoConfig/LocalIPFilter",
                          {"IPQuarantine": "<script>alert(3)</script>"},
                          radios={"LocalIPFilteringOperation": "QuarantineIP"})
        check_equal(None, b.no_alert(), "no script of a posted address runs")
        check("<script>alert(3)" not in b.page(), "the address comes back escaped")

    def admin_logout(self):
        b = self.browser
        b.get(self.url("/QumoConfig/Main"))
        b.driver.find_element(By.LINK_TEXT, "Logout").click()
        qb.wait_until(lambda: b.driver.find_elements(By.NAME, "Password"), 30)
        b.page()
        check(b.driver.find_elements(By.NAME, "Password"), "the logout shows the login page")
        cookie = b.cookie("SecurityToken")
        check(cookie is None or cookie["value"] == "", "the logout ends the session cookie",
              repr(cookie))
        # After it every page of the site is its login form, and a login
        # there leads on to the main page.
        for path in ("/QumoConfig/Main", "/QumoConfig/DynamicSettings", "/QumoConfig/AddUserPage"):
            b.get(self.url(path))
            check("Access Denied" not in b.text() and b.driver.find_elements(By.NAME, "Password") and
                  b.form("/QumoConfig/WebLogin") is not None,
                  "after the logout %s is the login form" % path, b.text())
        text = self.admin_login("admin", self.server.admin_password, "/QumoConfig/DynamicSettings")
        check("Logged in as admin" in text, "the login form of a page leads to the main page", text)
        b.driver.find_element(By.LINK_TEXT, "Logout").click()
        qb.wait_until(lambda: b.driver.find_elements(By.NAME, "Password"), 30)
        b.get(self.url("/QumoConfig"))
        check(b.driver.find_elements(By.NAME, "Password"), "after the logout: the login page")

    # ---- the walks of the other page families -------------------------------------

    # Modules beside this one, each with run(ctx); an absent one is skipped.
    # ctx is this walk: ctx.browser (qb.Browser, .driver the Selenium driver),
    # ctx.server (the running qb.Server; .conf the configuration directory,
    # .run the run directory), ctx.url(path), ctx.args, ctx.legacy,
    # ctx.admin_walk_login(), ctx.admin_login(user, password, path),
    # ctx.admin_open(path), ctx.admin_submit(action, fields, selects, radios),
    # ctx.swap_session(cookie), ctx.remember_session(), ctx.secrets (append
    # every password typed), ctx.fresh_server() (a second server made and
    # started like the first; the browser then talks to it until
    # ctx.back_to_server(old)). A walk leaves the server it was given running,
    # with its shipped settings back where it changed them.
    OTHER_WALKS = ("support_walk", "admin_settings_walk", "admin_security_walk",
                   "setup_storage_walk")

    def other_walks(self):
        for name in self.OTHER_WALKS:
            try:
                module = importlib.import_module(name)
            except ModuleNotFoundError as e:
                if e.name != name:
                    raise
                print("-- %s: absent, skipped" % name, flush=True)
                continue
            print("--", name, flush=True)
            module.run(self)

    def fresh_server(self):
        """Makes and starts another server on new ports; returns the one the
        walk used so far."""
        old = self.server
        self.parked.append(old)
        self.server = qb.started_server(self.args)
        self.secrets.append(self.server.admin_password)
        self.browser.set_server_credentials("admin", self.server.admin_password)
        return old

    def back_to_server(self, old):
        """Stops and removes the fresh server and goes on with old."""
        logs = self.server.logs_and_traces()
        self.server.stop()
        qb.secrets_absent(logs, self.secrets + self.session_tokens)
        self.server.remove()
        self.parked.remove(old)
        self.server = old
        self.browser.set_server_credentials("admin", old.admin_password)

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
            self.admin_walk_login,
            self.admin_add_user,
            self.admin_list_and_modify,
            self.admin_change_password,
            self.admin_password_quality,
            self.admin_expired_password,
            self.admin_local_ip,
            self.admin_forgery,
            self.admin_escaping,
            self.admin_monitor_refused_and_deleted,
            self.admin_logout,
            self.other_walks,
            self.setup_login,
            self.setup_page_icon,
            self.setup_access_restrictions,
            self.setup_escaping,
            self.setup_invalid_address,
            self.setup_forged_change,
            self.setup_restart_under_supervisor,
            self.setup_untouched_apply,
            self.no_secrets_left,
            # Ends the server: the last step.
            self.setup_network_change,
            self.no_secrets_left,
        ]
        for step in steps:
            print("--", step.__name__, flush=True)
            step()


def main():
    return qb.run_walk(Walk, ("--accounts-dump",))


if __name__ == "__main__":
    sys.exit(main())
