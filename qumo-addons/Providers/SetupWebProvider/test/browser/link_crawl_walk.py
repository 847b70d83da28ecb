#!/usr/bin/python3
"""Every link a role is shown opens for it, in headless Chromium against
the real qumo on the shipped configuration (with the security manager
given).

An account of each role (administrator, security administrator, manager,
monitor) logs in at the administration site's form and the walk opens,
from the main page of each site (administration, its reduced form, setup,
support), every link of the server's own address on every page it
reaches, and every button of the setup and certificate pages that only
leads to a page (a form of hidden fields alone); the logout comes last.
The site's main page may refuse a role (403 with the way on), or offer
it nothing but the logout and say why; every page a link or such a button
leads to must answer 200 and must not be a refusal, a page saying that the
configured security manager cannot do what it offers, or a file the server
does not have. The security log sums as refusals only the requests the
server refused (each 403 the crawl met): the rights a page checks to
choose what it shows refuse the client nothing.
"""

import collections
import html.parser
import os
import re
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qumo_browser as qb  # noqa: E402
from qumo_browser import check, check_equal  # noqa: E402

ROLES = (("administrator", "crawladmin", "Cr4wl-Admin-Pass"),
         ("securityadministrator", "crawlsecadmin", "Cr4wl-SecAdm-Pass"),
         ("manager", "crawlmanager", "Cr4wl-Manager-Pass"),
         ("monitor", "crawlmonitor", "Cr4wl-Monitor-Pass"))
ENTRIES = ("/QumoConfig/Main", "/QEQumoConfig/Main", "/qumosetup", "/QumoDebug")
# Texts of a page that does not do what its link offered.
REFUSALS = ("Access Denied", "Page Not Found", "keeps no such role mappings",
            "keeps no certificate store", "No OS-login authority is configured",
            "Not supported by the configured security manager", "Unable to find or open the file",
            "The file does not exist")
# Buttons that lead to a page are followed on these paths only: the
# support site's buttons act.
BUTTON_SITES = ("/qumosetup", "/QumoConfig/manageCertificates", "/QEQumoConfig/manageCertificates")
PAGE_BOUND = 250
# Pages that show the server's logs, which may quote any of those texts.
LOG_VIEWS = ("/QumoConfig/log", "/QumoConfig/SecurityLog", "/QumoDebug/log", "/QumoDebug/indicationLogFile")


class Targets(html.parser.HTMLParser):
    """The links and the page-leading forms of a page."""

    def __init__(self):
        super().__init__()
        self.links = []
        self.forms = []
        self._form = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "a" and a.get("href"):
            self.links.append(a["href"])
        elif tag == "form":
            self._form = {"action": a.get("action") or "", "method": (a.get("method") or "get").lower(),
                          "fields": [], "plain": True}
        elif self._form is not None and tag in ("select", "textarea"):
            self._form["plain"] = False
        elif self._form is not None and tag == "input":
            kind = (a.get("type") or "text").lower()
            if kind == "hidden":
                self._form["fields"].append((a.get("name") or "", a.get("value") or ""))
            elif kind != "submit":
                self._form["plain"] = False

    def handle_endtag(self, tag):
        if tag == "form" and self._form is not None:
            self.forms.append(self._form)
            self._form = None


def refusals_summed(log):
    """The refusals the security log's sums count, by account."""
    summed = collections.Counter()
    for name, count in re.findall(r'Access denied in [0-9]+ s for user "([^"]*)": ([0-9]+) refusals? of', log):
        summed[name] += int(count)
    others = re.findall(r"Access denied in [0-9]+ s for (?:more than )?[0-9]+ other users?: .*", log)
    check_equal([], others, "sums of refusals that name no account")
    return dict(summed)


class Walk(qb.ServerWalk):
    def __init__(self, args):
        super().__init__(args)
        self.refused = collections.Counter()

    def make_account(self, role, user, password):
        check_equal("200", self.management("addUser", {"Username": user, "Password": password, "Role": role,
                                                       "PasswordNeverExpires": "true"}),
                    "the %s account %s is made" % (role, user))

    def fetch(self, method, target, body=""):
        """What the page's own request answers: status, address and text."""
        return self.browser.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "var init = {method: arguments[0], credentials: 'same-origin'};"
            "if (arguments[0] == 'POST') { init.body = arguments[2]; init.headers = "
            "{'Content-Type': 'application/x-www-form-urlencoded'}; }"
            "fetch(arguments[1], init).then(function (r) { r.text().then(function (t) {"
            "done([r.status, r.url, t]); }); }, function (e) { done([0, '', '' + e]); });",
            method, target, body)

    def own(self, base, target):
        """The path and query of a target on the server's own address, or
        None for another address, a script or the page itself."""
        absolute = urllib.parse.urljoin(base, target.strip())
        parts = urllib.parse.urlsplit(absolute)
        if parts.scheme != "https" or parts.netloc != urllib.parse.urlsplit(self.server.base()).netloc:
            return None
        query = "&".join(q for q in parts.query.split("&") if q and not q.startswith("Outcome="))
        return parts.path + ("?" + query if query else "")

    def crawl(self, role, user):
        b = self.browser
        b.get(self.url("/QumoConfig/Main"))
        queue = [("GET", path, "", "the main page") for path in ENTRIES]
        seen = set()
        logouts = []
        opened = 0
        while queue:
            method, path, body, origin = queue.pop(0)
            key = (method, path.split("?")[0] if method == "POST" else path)
            if key in seen:
                continue
            seen.add(key)
            opened += 1
            check(opened <= PAGE_BOUND, "a crawl of at most %d pages as %s" % (PAGE_BOUND, role))
            status, address, text = self.fetch(method, path, body)
            what = "%s %s as %s (from %s)" % (method, path, role, origin)
            entry = origin == "the main page"
            targets = Targets()
            if "html" in text[:2000].lower():
                targets.feed(text)
            # An entry that offers nothing but the logout says why.
            offers_nothing = entry and all("logout" in link.lower() for link in targets.links)
            if status == 403:
                self.refused[user] += 1
            if entry and status == 403:
                # A refusing entry is checked again where a page links it.
                seen.discard(key)
            else:
                check_equal(200, status, "the status of " + what)
                plain = "" if path.split("?")[0] in LOG_VIEWS or offers_nothing else qb.strip_tags(text)
                for refusal in REFUSALS:
                    check(refusal not in plain, "%s does what it offers" % what, plain[:3000])
            # Only pages of the server's own sites lead on.
            if "html" not in text[:2000].lower():
                continue
            base = address or self.url(path)
            for link in targets.links:
                target = self.own(base, link)
                if target is None:
                    continue
                if "logout" in target.lower():
                    logouts.append(("GET", target, ""))
                    continue
                queue.append(("GET", target, "", path))
            here = urllib.parse.urlsplit(base).path
            if not any(here.lower().startswith(site.lower()) for site in BUTTON_SITES):
                continue
            for form in targets.forms:
                target = self.own(base, form["action"] or base)
                if target is None or not form["plain"] or form["method"] != "post":
                    continue
                if "logout" in target.lower():
                    continue
                queue.append(("POST", target, urllib.parse.urlencode(form["fields"]), path))
        for method, path, body in logouts[:1]:
            status, _, text = self.fetch(method, path, body)
            check_equal(200, status, "the logout link as " + role)
            check("Password" in text, "the logout leads to the login form as " + role, text[:2000])
        print("-- %s: %d pages opened" % (role, opened), flush=True)

    def login(self, user, password):
        b = self.browser
        b.driver.delete_cookie("SecurityToken")
        b.set_server_credentials(user, password)
        b.get(self.url("/QumoConfig"))
        form = b.form("/QumoConfig/WebLogin")
        b.fill("Username", user, form)
        b.fill("Password", password, form)
        b.submit(form)

    def run(self):
        for role, user, password in ROLES:
            self.make_account(role, user, password)
        for role, user, password in ROLES:
            print("--", role, flush=True)
            self.login(user, password)
            self.crawl(role, user)
        # The sums of the interval left open are written as the server
        # stops.
        self.server.stop()
        check_equal(dict(self.refused),
                    refusals_summed(qb.read_text(os.path.join(self.server.run, "logs", "securitylog.txt"))),
                    "the refusals summed in the security log, by account: the requests refused")


def main():
    return qb.run_walk(Walk, ())


if __name__ == "__main__":
    sys.exit(main())
