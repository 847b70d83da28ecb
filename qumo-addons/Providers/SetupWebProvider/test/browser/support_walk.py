"""The support pages ("/QumoDebug") in the browser run of
setupweb_browser_test.py: run(ctx) with ctx the walk of that run.

On the walk's server: a monitor and a security administrator are refused;
the administrator logs in, a state change by GET shows the menu and changes
nothing, the marker reaches the server log, the log page shows a logged
line with markup as text, the level 'All' writes cimomlog.xml, a query's
rows equal what wbemcli reads and a statement that does not parse is
answered with its error on the result page (one that ends early saying
after what, and what was to come), and the local accounts file
shows its users and roles without a digest; the query form submitted
shows its rows in the server's own page (no style sheet, no banner over
the table), every link of
the menu answers, and the request logging switches stop and start the HTTP
trace. Then one server
of its own each for "Stop CIMOM" (exit code 0 through the shutdown path)
and "Terminate CIMOM" (exit code 0 without it).
"""

import html
import os
import re
import subprocess

from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.common.by import By

import qumo_browser as qb
from qumo_browser import check, check_equal

PASSWORD = "Support-Walk-Pass-5521"
REFUSED = (("walkmonitor", "monitor"), ("walkkeeper", "securityadministrator"))
BAD_STATEMENT = "SELECT QUMO_Repository.serviceID FROM QUMO_Repository '<b>bold</b>'"
GOOD_STATEMENT = "SELECT QUMO_Repository.serviceID FROM QUMO_Repository"
DEFAULT_STATEMENT = ("SELECT CIM_ObjectManager.Name,CIM_ObjectManager.ElementName,CIM_ObjectManager.Started "
                     "FROM CIM_ObjectManager")


def management(ctx, call, body):
    out = subprocess.run(["curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", "-u",
                          "admin:" + ctx.server.admin_password, "--data-raw", body,
                          ctx.url("/management/" + call)], capture_output=True, text=True)
    return out.stdout


def debug_login(ctx, user, password):
    b = ctx.browser
    b.get(ctx.url("/QumoDebug"))
    form = b.form("/QumoDebug/webLogin")
    b.fill("Username", user, form)
    b.fill("Password", password, form)
    b.submit(form)
    ctx.remember_session()
    return b.text()


def press(ctx, path):
    """Presses the menu's button that posts to path, confirming where the
    page asks; the next page's text."""
    b = ctx.browser
    old = b.driver.find_element(By.TAG_NAME, "html")
    asks = b.driver.find_element(By.CSS_SELECTOR, 'form[action="/QumoDebug%s"]' % path).get_attribute("onsubmit")
    b.driver.find_element(By.CSS_SELECTOR, 'form[action="/QumoDebug%s"] button' % path).click()
    if asks:
        check(qb.wait_until(lambda: alert_of(b) is not None, 10), "the confirmation of " + path)
        alert_of(b).accept()
    qb.wait_until(lambda: b._stale(old), 30)
    b.page()
    return b.text()


def alert_of(browser):
    try:
        return browser.driver.switch_to.alert
    except NoAlertPresentException:
        return None


def confirmations(ctx):
    """Every destructive button asks first; a cancelled one does nothing."""
    b = ctx.browser
    log_path = os.path.join(ctx.server.run, "logs", "cimomlog.txt")
    menu(ctx)
    asking = sorted(f.get_attribute("action").split("/QumoDebug", 1)[1]
                    for f in b.driver.find_elements(By.TAG_NAME, "form") if f.get_attribute("onsubmit"))
    check_equal(sorted(["/deleteLog", "/deleteIndicationsLog", "/stop", "/terminate", "/resetall",
                        "/resetdirectory", "/reset"]), asking, "the buttons that ask first")
    stop = b.driver.find_element(By.CSS_SELECTOR, 'form[action="/QumoDebug/stop"] button').text
    check("must then be started again by hand" in stop and "restart automatically" not in stop,
          "the stop button says what follows", stop)
    before = qb.read_text(log_path)
    for path, question in (("/deleteLog", "Delete the CIMOM log file?"),
                           ("/stop", "Stop the CIMOM? It must then be started again by hand.")):
        b.driver.find_element(By.CSS_SELECTOR, 'form[action="/QumoDebug%s"] button' % path).click()
        check(qb.wait_until(lambda: alert_of(b) is not None, 10), "the question of " + path)
        alert = alert_of(b)
        check_equal(question, alert.text, "the question of " + path)
        alert.dismiss()
        check("Wexaline Management Server Debugging Facility" in b.text(), "cancelled: still the menu")
    check(ctx.server.running(), "a cancelled stop leaves the server running")
    check(qb.read_text(log_path).startswith(before), "a cancelled deletion keeps the log")


def menu(ctx):
    text = ctx.admin_open("/QumoDebug")
    check("Wexaline Management Server Debugging Facility" in text, "the support menu", text)
    return text


def post_query(ctx, statement, namespace="root/vantor/qumo"):
    """The answer to the query form posted by the page itself (the browser
    shows an XML answer in its own way)."""
    b = ctx.browser
    b.get(ctx.url("/QumoDebug/query"))
    area = b.driver.find_element(By.NAME, "Query")
    check_equal(DEFAULT_STATEMENT, area.get_attribute("value"), "the query form's default statement")
    check_equal("interop", b.driver.find_element(By.NAME, "Namespace").get_attribute("value"),
                "the query form's default namespace")
    return b.driver.execute_async_script(
        "var done = arguments[arguments.length - 1];"
        "var form = document.querySelector('form[action=\"/QumoDebug/query\"]');"
        "form.Query.value = arguments[0];"
        "form.Namespace.value = arguments[1];"
        "fetch(form.action, {method: 'POST', body: new URLSearchParams(new FormData(form))})"
        ".then(function (r) { return r.text(); }).then(done, function (e) { done('' + e); });",
        statement, namespace)


def refusals(ctx):
    for user, role in REFUSED:
        check_equal("200", management(ctx, "addUser", "Username=%s&Password=%s&Role=%s"
                                      "&PasswordNeverExpires=true" % (user, PASSWORD, role)),
                    "the account " + user + " is made")
    ctx.secrets.append(PASSWORD)
    for user, _ in REFUSED:
        ctx.swap_session(None)
        # A page session serves only the account the server let in.
        ctx.browser.set_server_credentials(user, PASSWORD)
        text = debug_login(ctx, user, PASSWORD)
        # The login lands on the first page the role may open: the
        # administration site's main page.
        b = ctx.browser
        check_equal(ctx.url("/QumoConfig/Main"), b.driver.current_url, user + "'s login lands on its main page")
        check("Logged in as " + user in text, user + "'s main page", text)
        refusal = 'The role of account "%s" does not allow this page.' % user
        for path in ("/QumoDebug", "/QumoDebug/log", "/QumoDebug/stop", "/QumoDebug/SecurityLocalAccounts"):
            check(refusal in ctx.admin_open(path), user + " is refused " + path)
        # The refusal's logout ends the session.
        b.submit(b.form("/QumoDebug/logout"))
        check(b.driver.find_elements(By.NAME, "Password"), user + ": the logout shows the login", b.text())
        text = ctx.admin_open("/QumoDebug/log")
        check(b.driver.find_elements(By.NAME, "Password") and "does not allow" not in text,
              user + ": logged out, a sub-page shows the login", text)
    check(ctx.server.running(), "a refused stop leaves the server running")
    ctx.browser.set_server_credentials("admin", ctx.server.admin_password)
    ctx.swap_session(None)


def pages(ctx):
    b = ctx.browser
    log_path = os.path.join(ctx.server.run, "logs", "cimomlog.txt")
    debug_login(ctx, "admin", ctx.server.admin_password)
    menu(ctx)
    levels = [b.driver.find_element(By.CSS_SELECTOR, 'form[action="/QumoDebug/%s"] button' % p)
              for p in ("setLogErrorsOnly", "setLogInfo", "setLogAll")]
    check_equal(1, len({e.location["y"] for e in levels}), "the level buttons stand on one line")

    # A state change by GET: the menu, nothing done.
    before = qb.read_text(log_path)
    for path in ("/QumoDebug/stop", "/QumoDebug/deleteLog", "/QumoDebug/logmarker"):
        check("Wexaline Management Server Debugging Facility" in ctx.admin_open(path),
              "a GET of %s shows the menu" % path)
    check(ctx.server.running(), "a GET of the stop leaves the server running")
    check(qb.read_text(log_path).startswith(before), "a GET of the deletion keeps the log")
    check(re.search(r"(?m)[^#]#{88}$", qb.read_text(log_path)) is None, "no marker by GET")

    # The marker.
    menu(ctx)
    text = press(ctx, "/logmarker")
    check("Marker was placed in log file." in text, "the marker page", text)
    check(qb.wait_until(lambda: re.search(r"(?m)-E- CIMOM: #{88}$", qb.read_text(log_path)), 10),
          "the server log holds the 88 '#' at error severity")

    # A statement that does not parse: its error line carries markup.
    answer = post_query(ctx, BAD_STATEMENT)
    error = re.findall(r'<p id="error">(.*?)</p>', answer)
    check(len(error) == 1, "one error on the result page", answer)
    check(html.unescape(error[0]).startswith("The query does not read as CQL: "),
          "the parse error's text", answer)
    check("<b>bold</b>" not in answer, "the markup of the statement is text on the page", answer)
    # One that ends early says where, and what was to come.
    answer = post_query(ctx, GOOD_STATEMENT + " WHERE")
    check_equal(["The query does not read as CQL: the query ends after 'WHERE': a value expected (a literal, a "
                 "property, a function or an expression in parentheses)."],
                [html.unescape(e) for e in re.findall(r'<p id="error">(.*?)</p>', answer)],
                "the error of a query that ends where a value was expected")
    line = [l for l in qb.read_text(log_path).splitlines() if "<b>bold</b>" in l]
    check(line, "the server log holds the line with markup")

    # The log page shows that line as text.
    b.get(ctx.url("/QumoDebug/log"))
    check(line[-1].split(" CQL: ", 1)[1] in b.text(), "the markup line shows as text", b.text()[-2000:])
    check(not b.driver.find_elements(By.XPATH, "//b[text()='bold']"), "the markup is not markup")

    # Level 'All'.
    menu(ctx)
    text = press(ctx, "/setLogAll")
    check("Logging parameters have been changed." in text, "the level page", text)
    level = qb.read_text(os.path.join(ctx.server.run, "logs", "cimomlog.xml"))
    check("<SEVERITY>WEXA_TRACE</SEVERITY>" in level, "cimomlog.xml holds WEXA_TRACE", level)

    # A query's rows are what wbemcli reads.
    _, read = ctx.server.wbemcli("admin", ctx.server.admin_password, "ei",
                                 "/root/vantor/qumo:QUMO_Repository")
    expected = re.findall(r' serviceID="([^"]*)"', read)
    check(expected, "wbemcli reads the class", read)
    answer = post_query(ctx, GOOD_STATEMENT)
    rows = [[html.unescape(v)] for v in re.findall(r"<tr><td>(.*?)</td></tr>", answer)]
    check_equal([[v] for v in expected], rows, "the query's rows")

    # The query as a user sends it: the server's page shows the rows, with
    # no style sheet for the browser to run.
    b.get(ctx.url("/QumoDebug/query"))
    form = b.form("/QumoDebug/query")
    b.fill("Query", GOOD_STATEMENT, form)
    b.fill("Namespace", "root/vantor/qumo", form)
    old = b.driver.find_element(By.TAG_NAME, "html")
    form.find_element(By.CSS_SELECTOR, "input[type=submit]").click()
    qb.wait_until(lambda: b._stale(old), 30)
    check(qb.wait_until(lambda: b.driver.find_elements(By.ID, "results"), 30),
          "the query's results show as a table", b.page())
    check_equal("text/html", b.driver.execute_script("return document.contentType;"), "the result page's type")
    check("XSLT" not in b.text() and b.driver.find_element(By.ID, "results").is_displayed(),
          "the table is shown, under no banner", b.text())
    heads = [th.text for th in b.driver.find_elements(By.CSS_SELECTOR, "#results th")]
    check_equal(["QUMO_REPOSITORY.serviceID"], heads, "the table's column")
    shown = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
             for tr in b.driver.find_elements(By.CSS_SELECTOR, "#results tr")[1:]]
    check_equal([[v] for v in expected], shown, "the table's rows")

    # Every link of the menu leads to a page.
    menu(ctx)
    links = [a.get_attribute("href") for a in b.driver.find_elements(By.TAG_NAME, "a")]
    check(links, "the menu has links")
    for link in links:
        out = subprocess.run(["curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", "-u",
                              "admin:" + ctx.server.admin_password, "-b",
                              "SecurityToken=" + b.driver.get_cookie("SecurityToken")["value"], link],
                             capture_output=True, text=True)
        check_equal("200", out.stdout, "the menu's link " + link)

    # Request logging: the requests after "off" are not traced, those after
    # "on" are (the walk's server traces from its start).
    trace = os.path.join(ctx.server.run, "logs", "HTTP_trace.log")
    menu(ctx)
    text = press(ctx, "/logrequestsoff")
    check("Request logging has been turned off." in text, "the switch says off", text)
    size = len(qb.read_text(trace))
    ctx.admin_open("/QumoDebug/getdomainnodes?mark=while-off")
    menu(ctx)
    text = press(ctx, "/logrequestson")
    check("Request logging has been turned on. From the next request on, requests and answers are "
          "written to HTTP_trace.log." in text, "the switch says on", text)
    ctx.admin_open("/QumoDebug/getdomainnodes?mark=on-again")
    check(qb.wait_until(lambda: "mark=on-again" in qb.read_text(trace)[size:], 10),
          "the request after 'on' is traced")
    check("mark=while-off" not in qb.read_text(trace)[size:], "the request while off is not traced")
    for path, state in (("/indicationloggingon", "On"), ("/indicationloggingoff", "Off")):
        menu(ctx)
        text = press(ctx, path)
        check("Indication logging is %s." % state in text, "the indication switch says " + state, text)

    # The local accounts file: users and roles, no digest.
    b.get(ctx.url("/QumoDebug/SecurityLocalAccounts"))
    text = b.text()
    if ctx.legacy:
        accounts = ctx.accounts_file()
        for user, role in accounts.items():
            check("<Value>%s</Value>" % user in text and "<Value>%s</Value>" % role in text,
                  "the accounts page shows " + user, text)
        digests = re.findall(r'Name="digest"><Value>([^<]*)</Value>', text)
        check_equal(["( value hidden )"] * len(accounts), digests, "every digest hidden")
        clear = subprocess.run([ctx.args.accounts_dump, ctx.server.conf,
                                os.path.join(ctx.server.run, "providers", "SecurityLocalAccounts.xml")],
                               capture_output=True, text=True, timeout=60).stdout
        for digest in re.findall(r'Name="digest"><Value>([^<]*)</Value>', clear):
            check(digest not in b.page(), "no digest text in the page")
    else:
        # Not offered by the menu; its address says why in words.
        check_equal("Contents of security file:\nUnable to find or open the file: the configured security "
                    "manager keeps no such file, or it has been removed.\nBack to debug menu", text,
                    "the toolkit keeps no accounts file")

    # Logout; the accounts made for the refusals go.
    menu(ctx)
    b.driver.find_element(By.CSS_SELECTOR, 'form[action="/QumoDebug/logout"] input[type=submit]').click()
    qb.wait_until(lambda: b.driver.find_elements(By.NAME, "Password"), 30)
    b.page()
    check("Wexaline CIMOM Debugging Tools" in b.text() and b.driver.find_elements(By.NAME, "Password"),
          "the logout shows the login page", b.text())
    check("Username" in ctx.admin_open("/QumoDebug"), "after the logout the entry asks for a login")
    for user, _ in REFUSED:
        management(ctx, "deleteUser", "Username=" + user)


def ending(ctx, path, text, through_shutdown):
    old = ctx.fresh_server()
    try:
        debug_login(ctx, "admin", ctx.server.admin_password)
        menu(ctx)
        shown = press(ctx, path)
        check(text in shown, "the page of " + path, shown)
        check_equal(0, ctx.server.wait_exit(120), "the exit code after " + path)
        log = ctx.server.log()
        mark = "Shutting down CIMOM per debug page request" if through_shutdown else \
            "Terminate CIMOM per debug page request"
        check(mark in log, "the log line of " + path, log[-3000:])
        check(("Shutdown called" in log.split(mark, 1)[1]) == through_shutdown,
              "the shutdown path %s after %s" % ("runs" if through_shutdown else "does not run", path),
              log[-3000:])
    finally:
        ctx.back_to_server(old)


def run(ctx):
    refusals(ctx)
    pages(ctx)
    debug_login(ctx, "admin", ctx.server.admin_password)
    confirmations(ctx)
    ending(ctx, "/stop", "CIMOM has been stopped.", True)
    ending(ctx, "/terminate", "CIMOM has been terminated.", False)
    # The walk ends logged out, without the ended servers' cookie.
    ctx.swap_session(None)
