#!/usr/bin/python3
"""Who reaches the administration sites, in headless Chromium against the
real qumo on the shipped configuration (with the security manager given).

Plain HTTP to each of the three sites and to the management calls is sent
to the same path over HTTPS before any form (the first answer read apart
from the browser: a bare 301); an administrator and a security administrator log in through the
setup site's form: the administrator sees the restart page, the security
administrator is refused the restricted pages (and a restart posted from
its own page), the server going on (checked over CIM-XML); a wrong
password at the administration login says so and is in the security log
with the user and the address; the security administrator's Add User
offers only the role it may give, and one posted with the administrator
role is refused (the user list, CIM-XML, the security
log); it changes no administrator's password, nor (the toolkit manager)
its expiry or the password quality, which are shown without a form; the
administrator's change of a monitor's password keeps the
administrator's session (CIM-XML with both passwords) and its answer,
reached by a redirect, is reloaded without a second change; the monitor is
refused with a page that says why and logs out, and pages opened or
reloaded after a logout of each site show its login; the security
administrator's Delete User of an administrator account asks first, is
refused (the account kept) and its answer, reached by a redirect, is
reloaded without a second deletion; the administrator's deletion of it is
done once; the monitor changes its own password from its refusal page;
a login at the setup site opens the administration site, and an unknown
page of each of the three sites answers 404 with a page that says so and
leads back to the site's main page; the support site's query results are a table of
the server's own page, with no stylesheet for the browser to run; and
authentication switched off on the dynamic settings
page takes an explicit choice, shows in an anonymous CIM-XML call and in
the security log, and is switched on again.
"""

import http.client
import os
import re
import subprocess
import sys

from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qumo_browser as qb  # noqa: E402
from qumo_browser import check, check_equal  # noqa: E402

SECADMIN = "browsersecadmin"
SECADMIN_PASSWORD = "Br0wser-SecAdm-Pass"
MONITOR = "browsermon"
MONITOR_PASSWORDS = ("Br0wser-Mon-Pass-1", "Br0wser-Mon-Pass-2")
MADE = "browsermadeadm"
MADE_PASSWORD = "Br0wser-Made-Pass"
KEPT = "browserkeptadm"
KEPT_PASSWORD = "Br0wser-Kept-Pass"
MONITOR_OWN_PASSWORD = "Br0wser-Mon-Pass-3"
LOGIN_FAILED = "Login failed: the user name or the password is not right."
# The setup pages a security administrator is refused: those its role does
# not hold, and those whose effect another site asks a right for that it
# does not hold (the client IP filter, the resets).
RESTRICTED = ("/qumosetup/restartCIMOM", "/qumosetup/changeUpdateParameters",
              "/qumosetup/setAutomanage", "/qumosetup/changeIPFilterParameters",
              "/qumosetup/confirmIPFilterParameters", "/qumosetup/applyIPFilterParameters",
              "/qumosetup/resetSystemID", "/qumosetup/resetall")


class Walk(qb.ServerWalk):
    def security_log(self):
        return qb.read_text(os.path.join(self.server.run, "logs", "securitylog.txt"))

    def cim_answers(self, user, password):
        code, out = self.server.wbemcli(user, password, "ecn", "/interop")
        return code == 0 and "CIM_ObjectManager" in out, out

    # ---- plain HTTP ---------------------------------------------------------------

    def http_sent_to_tls(self):
        b = self.browser
        for path in ("/management", "/qumosetup", "/QumoConfig", "/QumoDebug", "/QumoConfig/WebLogin"):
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
            # The browser lands on the HTTPS page (the management calls
            # answer programs, in plain text).
            if path == "/management":
                continue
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
        check_equal(["Create New Account", "Manage SSL/TLS Certificate"],
                    [e.get_attribute("value") for e in b.driver.find_elements(By.CSS_SELECTOR, 'input[type="submit"]')],
                    "the security administrator's setup menu")
        refusal = ('Access Denied\nThe role of account "%s" does not allow this page.\n'
                   'Change the password of this account\nBack to the menu of this account' % SECADMIN)
        for path in RESTRICTED:
            b.get(self.url(path))
            check_equal(refusal, b.text(), "the security administrator's refusal at " + path)
            check_equal([self.url("/qumosetup/logout")],
                        [f.get_attribute("action") for f in b.driver.find_elements(By.TAG_NAME, "form")],
                        "the refusal's one form, the logout, at " + path)
        b.get(self.url("/qumosetup"))
        check_equal(403, self.fetch_status("/qumosetup/restartCIMOM",
                                           "restart=Yes&SecurityToken=" + token),
                    "a restart posted by the security administrator")
        filter_file = os.path.join(self.server.run, "IPFilterDatabase.xml")
        kept = qb.read_text(filter_file) if os.path.exists(filter_file) else None
        check_equal(403, self.fetch_status(
            "/qumosetup/applyIPFilterParameters",
            "FilteringState=Enable&UrlLocContent=LOCALBOX_0%3D10.9.9.9%2C&UrlDomContent=&NumOfLocBoxes=20"
            "&NumOfDomBoxes=20&Language=&SecurityToken=" + token),
            "a client filter posted by the security administrator")
        check_equal(kept, qb.read_text(filter_file) if os.path.exists(filter_file) else None,
                    "the client filter is as it was")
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
        text = self.admin_login("admin", "not-the-password")
        check(self.browser.driver.find_elements(By.NAME, "Password"),
              "a refused login shows the form again")
        check(LOGIN_FAILED in text, "a refused login says so", text)
        # Failures are summed, per account and per client, when their
        # interval ends.
        summed = re.compile(r'Failed logins in \d+ s for user "admin": [1-9][0-9]* refused after checking, '
                            r'[0-9]+ refused unchecked, from [1-9][0-9]* clients?\n')
        check(qb.wait_until(lambda: summed.search(self.security_log()), 30),
              "the failed login is summed in the security log", self.security_log()[-3000:])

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

    def cim_status(self, user, password):
        """The HTTP status of a CIM-XML call with these credentials."""
        body = ('<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
                '<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ><IMETHODCALL NAME="EnumerateClassNames">'
                '<LOCALNAMESPACEPATH><NAMESPACE NAME="root"/><NAMESPACE NAME="cimv2"/></LOCALNAMESPACEPATH>'
                '</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>')
        out = subprocess.run(["curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", "-u",
                              "%s:%s" % (user, password), "-H", "Content-Type: application/xml; charset=utf-8",
                              "-H", "CIMOperation: MethodCall", "-H", "CIMMethod: EnumerateClassNames",
                              "-H", "CIMObject: root/cimv2", "--data-raw", body, self.url("/cimom")],
                             capture_output=True, text=True)
        return out.stdout

    def list_users(self):
        out = subprocess.run(["curl", "-sk", "-u", "admin:" + self.server.admin_password, "-X", "POST",
                              "-H", "Content-Length: 0", self.url("/management/listUsers")],
                             capture_output=True, text=True)
        return out.stdout.split()

    def security_administrator_grants_no_more_than_it_holds(self):
        """The security administrator's Add User offers the one role it may
        give; posted with the administrator role all the same, it is refused
        on the page and in the security log, and the account is not made
        (the user list, a CIM-XML call by it)."""
        b = self.browser
        b.set_server_credentials(SECADMIN, SECADMIN_PASSWORD)
        text = self.admin_login(SECADMIN, SECADMIN_PASSWORD)
        check("Logged in as " + SECADMIN in text, "the security administrator's main page", text)
        b.get(self.url("/QumoConfig/AddUserPage"))
        form = b.form("/QumoConfig/AddUser")
        roles = Select(form.find_element(By.NAME, "Role"))
        check_equal(["securityadministrator"], [o.get_attribute("value") for o in roles.options],
                    "the roles the security administrator is offered")
        b.fill("Username", MADE, form)
        b.fill("Password", MADE_PASSWORD, form)
        b.fill("ReEnterPassword", MADE_PASSWORD, form)
        # A role the form does not offer, posted all the same.
        b.driver.execute_script(
            "var s = document.querySelector('select[name=Role]');"
            "var o = document.createElement('option'); o.value = 'administrator';"
            "s.appendChild(o); s.value = o.value;")
        b.submit(form)
        text = b.text()
        # The security manager refuses it, saying why, on every road.
        refusal = ('Access Denied: the role "administrator" grants rights that the role of "%s" does not hold'
                   % SECADMIN)
        check(refusal in text and "added to Qumo User List" not in text, "the page refuses the role", text)
        check(MADE not in self.list_users(), "the account is not made", repr(self.list_users()))
        check_equal("401", self.cim_status(MADE, MADE_PASSWORD), "no CIM-XML call by the refused account")
        why = refusal[len("Access Denied: "):]
        check(why in self.security_log(), "the refusal is in the security log", self.security_log()[-3000:])
        b.set_server_credentials("admin", self.server.admin_password)

    def security_administrator_weakens_no_administrator(self):
        """The security administrator changes no administrator: the
        administrator's password, given with its current one, is refused
        saying why and still works (CIM-XML); under the toolkit manager the
        Modify User list offers only the accounts its role may change, the
        administrator's own Modify User page has no form and says why, and
        the password quality, which binds the administrator too, is shown
        without a form; the administrator's expiry is as it was (the
        management call)."""
        b = self.browser
        b.set_server_credentials(SECADMIN, SECADMIN_PASSWORD)
        text = self.admin_login(SECADMIN, SECADMIN_PASSWORD)
        check("Logged in as " + SECADMIN in text, "the security administrator's main page", text)
        held = ('the role "administrator" of "admin" holds rights that the role of "%s" does not hold'
                % SECADMIN)
        b.get(self.url("/QumoConfig/ChangePasswordPage"))
        form = b.form("/QumoConfig/ChangePassword")
        b.fill("Username", "admin", form)
        b.fill("CurrentPassword", self.server.admin_password, form)
        b.fill("NewPassword", "Weak-Browser-Pass-1", form)
        b.fill("ConfirmNewPassword", "Weak-Browser-Pass-1", form)
        b.submit(form)
        refusal = ("Access Denied: " if self.args.security == "legacy_security"
                   else "Change password failed: Access Denied: ") + held
        check("Error: Change Password Operation Failed\n\nReason: %s" % refusal in b.text(),
              "the administrator's password change is refused, saying why", b.text())
        check_equal("200", self.cim_status("admin", self.server.admin_password),
                    "the administrator's password still works")
        if self.args.security == "kesto_security":
            b.get(self.url("/QumoConfig/ModifyUserPageList"))
            users = Select(b.form("/QumoConfig/ModifyUserPage").find_element(By.NAME, "Username"))
            check_equal([SECADMIN], [o.get_attribute("value") for o in users.options],
                        "Modify User offers only the accounts the role may change")
            b.get(self.url("/QumoConfig/ModifyUserPage?Username=admin"))
            check("Error: Modify user page Failed\n\nReason: Access Denied: " + held in b.text(),
                  "the administrator's Modify User page says why", b.text())
            check(not b.driver.find_elements(By.CSS_SELECTOR, 'form[action="/QumoConfig/ModifyUser"]'),
                  "and offers no form to change it", b.page())
            b.get(self.url("/QumoConfig/ChangeLocalDirectorySettingsPage"))
            check("The password quality is shown, not offered for change: the password quality binds every "
                  "local account, \"admin\" too: %s." % held in b.text(),
                  "the password quality says why it cannot be changed", b.text())
            check(not b.driver.find_elements(By.TAG_NAME, "form"), "and offers no form", b.page())
            out = subprocess.run(["curl", "-sk", "-u", "admin:" + self.server.admin_password, "--data-raw",
                                  "Username=admin", self.url("/management/getPasswordExpiration")],
                                 capture_output=True, text=True)
            check_equal("Password never expires\n", out.stdout, "the administrator's expiry is as it was")
        b.set_server_credentials("admin", self.server.admin_password)

    def password_change_keeps_the_session(self):
        """The administrator changes a monitor's password: the next page is
        still the administrator's; the old password is refused over CIM-XML,
        the new one let in."""
        b = self.browser
        check_equal("200", self.management("addUser", {
            "Username": MONITOR, "Password": MONITOR_PASSWORDS[0], "Role": "monitor",
            "PasswordNeverExpires": "true"}), "the monitor's account is made")
        text = self.admin_login("admin", self.server.admin_password)
        check("Logged in as admin" in text, "the administrator's main page", text)
        b.get(self.url("/QumoConfig/ChangePasswordPage"))
        form = b.form("/QumoConfig/ChangePassword")
        b.fill("Username", MONITOR, form)
        b.fill("CurrentPassword", MONITOR_PASSWORDS[0], form)
        b.fill("NewPassword", MONITOR_PASSWORDS[1], form)
        b.fill("ConfirmNewPassword", MONITOR_PASSWORDS[1], form)
        b.submit(form)
        check('Password changed for user "%s"' % MONITOR in b.text(), "the change is made", b.text())
        # The answer was reached by a redirect: its reload shows it again
        # and posts nothing (a second post would fail on the old password).
        answer = b.driver.current_url
        check("/QumoConfig/ChangePasswordPage?Outcome=" in answer, "the answer's address", answer)
        b.driver.refresh()
        b.page()
        check('Password changed for user "%s"' % MONITOR in b.text() and "Failed" not in b.text(),
              "the reloaded answer is the same, not a second change", b.text())
        b.get(self.url("/QumoConfig/Main"))
        check("Logged in as admin" in b.text(), "the administrator's next page is its own", b.text())
        check_equal("401", self.cim_status(MONITOR, MONITOR_PASSWORDS[0]), "the old password over CIM-XML")
        check_equal("200", self.cim_status(MONITOR, MONITOR_PASSWORDS[1]), "the new password over CIM-XML")

    def monitor_lands_on_its_menu(self, text, where, address="/QumoConfig/WebLogin"):
        """The monitor's login landed on the main page with its menu (at
        the login's own address, or where another site's login sent it)."""
        check_equal("QUMO Administration Page", self.browser.driver.title, "the monitor's landing page " + where)
        check_equal(self.url(address), self.browser.driver.current_url, "the monitor's landing address " + where)
        lines = text.split("\n")
        check(len(lines) > 2 and lines[1].startswith("QUMO Version "), "the version line " + where, text)
        check_equal(["QUMO Administration", "Logged in as " + MONITOR, "", "", "Security:", "Change Password", "",
                     "Logout"], lines[:1] + lines[2:], "the monitor's menu " + where)

    def refusal_page_and_logged_out_pages(self):
        """A monitor's login at the administration and the setup site lands
        on its menu (its own password, the logout); a page its role does not
        open is refused with a page that says why and logs out; a sub-page
        opened after the logout, and a reloaded result page, show the
        login."""
        b = self.browser
        b.set_server_credentials(MONITOR, MONITOR_PASSWORDS[1])
        self.monitor_lands_on_its_menu(self.admin_login(MONITOR, MONITOR_PASSWORDS[1]), "from its login")
        b.driver.delete_cookie("SecurityToken")
        b.get(self.url("/qumosetup"))
        form = b.form("/qumosetup/login")
        b.fill("Username", MONITOR, form)
        b.fill("Password", MONITOR_PASSWORDS[1], form)
        b.submit(form)
        self.monitor_lands_on_its_menu(b.text(), "from the setup login", "/QumoConfig/Main")
        b.get(self.url("/QumoConfig/AddUserPage"))
        check('The role of account "%s" does not allow this page.' % MONITOR in b.text(),
              "the monitor's refusal says why", b.text())
        # The refusal leads back to the monitor's menu.
        b.driver.find_element(By.LINK_TEXT, "Back to the menu of this account").click()
        b.page()
        self.monitor_lands_on_its_menu(b.text(), "from its refusal", "/QumoConfig/Main")
        b.get(self.url("/QumoConfig/AddUserPage"))
        b.submit(b.form("/QumoConfig/Logout"))
        check(b.driver.find_elements(By.NAME, "Password"), "the refusal's logout shows the login", b.text())
        b.get(self.url("/QumoConfig/AddUserPage"))
        check(b.form("/QumoConfig/WebLogin") is not None, "logged out: the login form", b.text())
        b.set_server_credentials("admin", self.server.admin_password)
        # The setup and support sites: a page open at the logout, reloaded.
        self.setup_login("admin", self.server.admin_password)
        token = b.driver.find_element(By.NAME, "SecurityToken").get_attribute("value")
        b.get(self.url("/qumosetup/restartCIMOM"))
        check_equal(200, self.fetch_status("/qumosetup/logout", "SecurityToken=" + token), "the setup logout")
        b.driver.refresh()
        b.page()
        check(b.form("/qumosetup/login") is not None and b.driver.find_elements(By.NAME, "Password"),
              "a setup page reloaded after the logout is the login", b.text())
        b.driver.delete_cookie("SecurityToken")
        b.get(self.url("/QumoDebug"))
        form = b.form("/QumoDebug/webLogin")
        b.fill("Username", "admin", form)
        b.fill("Password", self.server.admin_password, form)
        b.submit(form)
        b.get(self.url("/QumoDebug/query"))
        check(b.driver.find_elements(By.NAME, "Namespace"), "the query page", b.text())
        b.get(self.url("/QumoDebug"))
        b.submit(b.form("/QumoDebug/logout"))
        b.get(self.url("/QumoDebug/query"))
        check(b.form("/QumoDebug/webLogin") is not None, "a support sub-page after the logout is the login",
              b.text())
        check(self.server.running(), "the server goes on")

    def alert(self):
        try:
            return self.browser.driver.switch_to.alert
        except NoAlertPresentException:
            return None

    def delete_user(self, name, confirmed):
        """Posts the Delete User form for name, answering its question; the
        question's text."""
        b = self.browser
        b.get(self.url("/QumoConfig/DeleteUserPage"))
        form = b.form("/QumoConfig/DeleteUser")
        b.fill("Username", name, form)
        old = b.driver.find_element(By.TAG_NAME, "html")
        form.find_element(By.CSS_SELECTOR, "input[type=submit]").click()
        check(qb.wait_until(lambda: self.alert() is not None, 10), "Delete User asks first")
        question = self.alert().text
        if confirmed:
            self.alert().accept()
            qb.wait_until(lambda: b._stale(old), 30)
            b.page()
        else:
            self.alert().dismiss()
        return question

    def deletion_asks_stays_within_rights_and_is_not_posted_twice(self):
        b = self.browser
        check_equal("200", self.management("addUser", {
            "Username": KEPT, "Password": KEPT_PASSWORD, "Role": "administrator",
            "PasswordNeverExpires": "true"}), "an administrator account is made")
        b.set_server_credentials(SECADMIN, SECADMIN_PASSWORD)
        self.admin_login(SECADMIN, SECADMIN_PASSWORD)
        question = self.delete_user(KEPT, False)
        check_equal("Delete this user? The account and its sessions end at once.", question,
                    "the question of Delete User")
        check(KEPT in self.list_users(), "a cancelled deletion deletes nothing")
        self.delete_user(KEPT, True)
        # Either security manager refuses it, saying why.
        refusal = ('the role "administrator" of "%s" holds rights that the role of "%s" does not hold'
                   % (KEPT, SECADMIN))
        check(refusal in b.text(), "the security administrator may not delete an administrator", b.text())
        check("/QumoConfig/DeleteUserPage?Outcome=" in b.driver.current_url,
              "the answer is reached by a redirect", b.driver.current_url)
        line = refusal
        once = self.security_log().count(line)
        check(once >= 1, "the refusal is in the security log", self.security_log()[-3000:])
        b.driver.refresh()
        b.page()
        check(refusal in b.text(), "the reloaded answer shows the outcome again", b.text())
        check_equal(once, self.security_log().count(line), "a reload posts nothing")
        check(KEPT in self.list_users(), "the administrator account is kept", repr(self.list_users()))
        check_equal("200", self.cim_status(KEPT, KEPT_PASSWORD), "the kept account still works")
        # The administrator may; the reload deletes nothing twice.
        b.set_server_credentials("admin", self.server.admin_password)
        self.admin_login("admin", self.server.admin_password)
        self.delete_user(KEPT, True)
        done = '"%s" deleted from QUMO User List' % KEPT
        check(done in b.text(), "the administrator deletes the account", b.text())
        b.driver.refresh()
        b.page()
        check(done in b.text() and "User does not exist" not in b.text(),
              "the reloaded answer is the same, not a second deletion", b.text())
        check(KEPT not in self.list_users(), "the account is gone", repr(self.list_users()))

    def monitor_changes_its_own_password(self):
        b = self.browser
        b.set_server_credentials(MONITOR, MONITOR_PASSWORDS[1])
        self.monitor_lands_on_its_menu(self.admin_login(MONITOR, MONITOR_PASSWORDS[1]), "before its change")
        b.driver.find_element(By.LINK_TEXT, "Change Password").click()
        b.page()
        form = b.form("/QumoConfig/ChangePassword")
        b.fill("Username", MONITOR, form)
        b.fill("CurrentPassword", MONITOR_PASSWORDS[1], form)
        b.fill("NewPassword", MONITOR_OWN_PASSWORD, form)
        b.fill("ConfirmNewPassword", MONITOR_OWN_PASSWORD, form)
        # The browser still sends the old password: the answer itself shows
        # the outcome and the way on, a new login with the new password.
        b.submit(form)
        check_equal(
            'Password changed for user "%s"\n'
            "The sessions of this account have ended and the browser still holds its old password: log in "
            "again with the new one. Where the browser asks for the user name and password, give the new "
            "password.\nLog in with the new password" % MONITOR, b.text(), "the answer to the monitor's change")
        check_equal("QUMO Security Change Password", b.driver.title, "the answer's title")
        check(b.cookie("SecurityToken") is None or b.cookie("SecurityToken")["value"] == "",
              "the answer ends the session cookie", repr(b.cookie("SecurityToken")))
        # The way on, once the browser has been given the new password, as
        # it asks when the old one is refused: the login, then the session.
        b.set_server_credentials(MONITOR, MONITOR_OWN_PASSWORD)
        b.driver.find_element(By.LINK_TEXT, "Log in with the new password").click()
        b.page()
        form = b.form("/QumoConfig/WebLogin")
        b.fill("Username", MONITOR, form)
        b.fill("Password", MONITOR_OWN_PASSWORD, form)
        b.submit(form)
        check("Logged in as %s" % MONITOR in b.text(),
              "a new login with the new password opens the monitor's session", b.text())
        check_equal("401", self.cim_status(MONITOR, MONITOR_PASSWORDS[1]), "the old password over CIM-XML")
        check_equal("200", self.cim_status(MONITOR, MONITOR_OWN_PASSWORD), "the new password over CIM-XML")
        b.set_server_credentials("admin", self.server.admin_password)

    def setup_login_opens_the_admin_site(self):
        b = self.browser
        self.setup_login("admin", self.server.admin_password)
        b.get(self.url("/QumoConfig"))
        check("Logged in as admin" in b.text(), "a setup login opens the administration site", b.text())
        check("Access Denied" not in b.text(), "no refusal", b.text())
        # An unknown page of each site says so, with the way back to the
        # site's main page.
        for path, site, back, main in (
                ("/QumoConfig/NoSuchPage", "The administration site", "Back to QUMO Config Page",
                 "Logged in as admin"),
                ("/qumosetup/NoSuchPage", "The setup site", "Back to the Setup Page",
                 "Management Server Networking Configuration"),
                ("/QumoDebug/NoSuchPage", "The support site", "Back to debug menu",
                 "Wexaline Management Server Debugging Facility")):
            status = b.driver.execute_async_script(
                "var done = arguments[arguments.length - 1];"
                "fetch(arguments[0]).then(function (r) { done(r.status); },"
                " function (e) { done('' + e); });", path)
            check_equal(404, status, "the status of " + path)
            b.get(self.url(path))
            check_equal("Page Not Found", b.driver.title, "the title of " + path)
            check_equal('Page Not Found\n%s has no page "%s".\n%s' % (site, path, back), b.text(),
                        "the page of " + path)
            b.driver.find_element(By.LINK_TEXT, back).click()
            b.page()
            check(main in b.text(), "the way back from %s leads to the main page" % path, b.text())
        # And the other way: a login at the administration site opens the
        # setup site.
        self.admin_login("admin", self.server.admin_password)
        b.get(self.url("/qumosetup"))
        check("Management Server Networking Configuration" in b.text(),
              "an administration login opens the setup site", b.text())

    def query_results_are_the_servers_page(self):
        b = self.browser
        b.driver.delete_cookie("SecurityToken")
        b.get(self.url("/QumoDebug"))
        form = b.form("/QumoDebug/webLogin")
        b.fill("Username", "admin", form)
        b.fill("Password", self.server.admin_password, form)
        b.submit(form)
        b.get(self.url("/QumoDebug/query"))
        b.submit(b.form("/QumoDebug/query"))
        check_equal("CIM Query Results", b.driver.title, "the result page's title")
        check_equal("text/html", b.driver.execute_script("return document.contentType;"),
                    "the result is the server's HTML")
        check("XSLT" not in b.text(), "no stylesheet banner", b.text())
        table = b.driver.find_element(By.ID, "results")
        check(table.is_displayed(), "the result table is shown")
        heads = [h.text for h in table.find_elements(By.TAG_NAME, "th")]
        check_equal(["CIM_OBJECTMANAGER.Name", "CIM_OBJECTMANAGER.ElementName", "CIM_OBJECTMANAGER.Started"],
                    heads, "the columns of the example")
        rows = table.find_elements(By.TAG_NAME, "tr")[1:]
        check_equal(1, len(rows), "one object manager")
        cells = [c.text for c in rows[0].find_elements(By.TAG_NAME, "td")]
        check(len(cells) == 3 and all(cells[:2]), "its name and element name", repr(cells))
        check_equal("1 row(s)", b.driver.find_element(By.ID, "count").text, "the row count")

    def run(self):
        for step in (self.http_sent_to_tls, self.administrator_sees_the_restart_page,
                     self.security_administrator_refused, self.failed_login_logged,
                     self.security_administrator_grants_no_more_than_it_holds,
                     self.security_administrator_weakens_no_administrator,
                     self.password_change_keeps_the_session, self.refusal_page_and_logged_out_pages,
                     self.deletion_asks_stays_within_rights_and_is_not_posted_twice,
                     self.monitor_changes_its_own_password, self.setup_login_opens_the_admin_site,
                     self.query_results_are_the_servers_page,
                     self.authentication_switch):
            print("--", step.__name__, flush=True)
            step()


def main():
    return qb.run_walk(Walk, ())


if __name__ == "__main__":
    sys.exit(main())
