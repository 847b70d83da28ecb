"""The logging, settings and client IP filter pages in the browser, run by
setupweb_browser_test.py as one of the other page families' walks (run(ctx)).

On a second server of its own (it ends that server): the security log's
severity changed in the running server, the three traces switched, a
dynamic setting persisted over a restart and a value that is not a number,
the trusted-client filter, the filter pages' state and their question
before a change that would keep out the client that posts it (checked by
that client's new connections, over a restart too), and a changed common
directory, saved, that ends the server. The server the walk was given is left as it was.
"""

import os
import subprocess

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

import qumo_browser as qb
from qumo_browser import check, check_equal


def _submit(ctx, action, texts=None, ticks=None, selects=None, radios=None):
    """Fills the first form posting to action: text fields, the check boxes
    to tick (name: True) or untick (name: False), selections by their
    visible text and radio buttons; the text of the page that answers."""
    b = ctx.browser
    form = b.form(action)
    for name, value in (texts or {}).items():
        b.fill(name, value, form)
    for name, on in (ticks or {}).items():
        box = form.find_element(By.NAME, name)
        if box.is_selected() != on:
            box.click()
    for name, text in (selects or {}).items():
        Select(form.find_element(By.NAME, name)).select_by_visible_text(text)
    for name, value in (radios or {}).items():
        form.find_element(By.CSS_SELECTOR, 'input[name="%s"][value="%s"]' % (name, value)).click()
    b.submit(form)
    return b.text()


def _log_options(ctx, log, severity, traces=(False, False, False)):
    ctx.admin_open("/QumoConfig/LoggingOptions")
    names = ("HTTPTraceInput", "HTTPTraceOutput", "TraceIndications")
    return _submit(ctx, "/QumoConfig/LogOptions", ticks=dict(zip(names, traces)),
                   selects={"LogID": log, "LogSeverity": severity})


def _ticked(ctx):
    """The trace boxes of the logging options page that are ticked."""
    form = ctx.browser.form("/QumoConfig/LogOptions")
    return tuple(form.find_element(By.NAME, n).is_selected()
                 for n in ("HTTPTraceInput", "HTTPTraceOutput", "TraceIndications"))


def _curl(ctx, path, source=None):
    """The status of a request of another client (0: refused, no answer)."""
    command = ["curl", "-s", "-k", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "20",
               "-u", "admin:" + ctx.server.admin_password]
    if source is not None:
        command += ["--interface", source]
    out = subprocess.run(command + [ctx.url(path)], capture_output=True, text=True)
    return int(out.stdout or "0")


def _file(ctx, *parts):
    return qb.read_text(os.path.join(ctx.server.run, *parts))


def security_log(ctx):
    """Lines of the security log follow its new severity at once."""
    text = _log_options(ctx, "SECURITYLOG", "WEXA_ERROR")
    check("Log settings applied successfully" in text, "the security log's severity is set", text)
    size = len(_file(ctx, "logs", "securitylog.txt"))
    ctx.admin_open("/QumoConfig/Main")
    added = _file(ctx, "logs", "securitylog.txt")[size:]
    check("-I-" not in added, "at error severity no information line is added", added)
    # An accepted request's steps are trace lines: they follow the severity too.
    text = _log_options(ctx, "SECURITYLOG", "WEXA_TRACE")
    check("Log settings applied successfully" in text, "the security log's severity is set to trace", text)
    size = len(_file(ctx, "logs", "securitylog.txt"))
    ctx.admin_open("/QumoConfig/Main")
    check(qb.wait_until(lambda: "-T- QUMO: Authenticated succeeded. context = "
                        in _file(ctx, "logs", "securitylog.txt")[size:], 10),
          "at trace severity the request's lines are in the security log at once",
          _file(ctx, "logs", "securitylog.txt")[size:])
    text = _log_options(ctx, "SECURITYLOG", "WEXA_INFORMATION")
    check("Log settings applied successfully" in text, "the security log's severity is set back", text)
    # The server log's severity is the one the page preselects.
    ctx.admin_open("/QumoConfig/LoggingOptions")
    selected = Select(ctx.browser.form("/QumoConfig/LogOptions").find_element(By.NAME, "LogSeverity"))
    check_equal("WEXA_INFORMATION", selected.first_selected_option.text.strip(),
                "the preselected severity")


def traces(ctx):
    """The HTTP traces follow their boxes for new connections."""
    trace = ("logs", "HTTP_trace.log")
    text = _log_options(ctx, "CIMOMLOG", "WEXA_INFORMATION", (True, True, True))
    check("Log settings applied successfully" in text, "the traces are switched on", text)
    check_equal((True, True, True), _ticked(ctx), "the three boxes are ticked")
    size = len(_file(ctx, *trace))
    check(_curl(ctx, "/index.html?traced") == 200, "a request while tracing")
    check(qb.wait_until(lambda: "GET /index.html?traced" in _file(ctx, *trace)[size:] and
                        "HTTP/1.1 200" in _file(ctx, *trace)[size:], 10),
          "the request and its answer are traced", _file(ctx, *trace)[size:][-2000:])
    text = _log_options(ctx, "CIMOMLOG", "WEXA_INFORMATION", (False, False, False))
    check_equal((False, False, False), _ticked(ctx), "the three boxes are unticked")
    size = len(_file(ctx, *trace))
    _curl(ctx, "/index.html?untraced")
    check("untraced" not in _file(ctx, *trace)[size:], "no trace once switched off")
    check("HTTPTrace" not in qb.read_text(ctx.server.setting_file("Log")),
          "the switches are not written to Log_settings.xml")


def dynamic_settings(ctx):
    """A persisted value holds over a restart, also one its file did not
    hold; an apply without a change says so; a value that is not a number
    is named with the reason."""
    ctx.admin_open("/QumoConfig/DynamicSettings")
    text = _submit(ctx, "/QumoConfig/ApplyDynamicSettings", texts={"CimTransactionTimeout": "300"},
                   ticks={"saveCimTransactionTimeout": True})
    check("QUMO_settings.xml: Applied: CimTransactionTimeout. Saved to QUMO_settings.xml: "
          "CimTransactionTimeout." in text, "the setting is applied and saved", text)
    stored = '<QumoSetting Name="CimTransactionTimeout" Type="uint32" Value="300"/>'
    check(stored in qb.read_text(ctx.server.setting_file("QUMO")), "QUMO_settings.xml holds 300")
    # A setting the file does not hold yet is added to it.
    check("WebTransactionTimeout" not in qb.read_text(ctx.server.setting_file("QUMO")),
          "QUMO_settings.xml holds no WebTransactionTimeout yet")
    text = _submit(ctx, "/QumoConfig/ApplyDynamicSettings", texts={"WebTransactionTimeout": "45"},
                   ticks={"saveWebTransactionTimeout": True})
    check("QUMO_settings.xml: Applied: WebTransactionTimeout. Saved to QUMO_settings.xml: "
          "WebTransactionTimeout." in text, "the new setting is applied and saved", text)
    added = '<QumoSetting Name="WebTransactionTimeout" Type="uint32" Value="45"/>'
    check(added in qb.read_text(ctx.server.setting_file("QUMO")), "QUMO_settings.xml holds the new 45")
    text = _submit(ctx, "/QumoConfig/ApplyDynamicSettings")
    check("QUMO_settings.xml: Nothing was changed: no value differs from the one in force and no "
          "setting was ticked to persist." in text, "an apply without a change says so", text)
    ctx.server.restart({})
    check(stored in qb.read_text(ctx.server.setting_file("QUMO")) and
          added in qb.read_text(ctx.server.setting_file("QUMO")),
          "QUMO_settings.xml holds 300 and 45 after the restart")
    ctx.admin_walk_login()
    ctx.admin_open("/QumoConfig/DynamicSettings")
    form = ctx.browser.form("/QumoConfig/ApplyDynamicSettings")
    check_equal("300", form.find_element(By.NAME, "CimTransactionTimeout").get_attribute("value"),
                "the restarted server reads 300")
    check_equal("45", form.find_element(By.NAME, "WebTransactionTimeout").get_attribute("value"),
                "the restarted server reads 45")
    box = form.find_element(By.CSS_SELECTOR, 'input[type="checkbox"][disabled]')
    check(box.is_selected() and not box.is_enabled(), "the page switch is ticked and disabled")
    text = _submit(ctx, "/QumoConfig/ApplyDynamicSettings", texts={"CimTransactionTimeout": "thirty"})
    check('QUMO_settings.xml: Refused: CimTransactionTimeout ("thirty"): not a whole number from 0 to '
          '4294967295.' in text, "a value that is not a number is named with the reason", text)
    form = ctx.browser.form("/QumoConfig/ApplyDynamicSettings")
    check_equal("300", form.find_element(By.NAME, "CimTransactionTimeout").get_attribute("value"),
                "the refused value is not applied")


def ip_filter(ctx):
    """Trusted clients alone are served while filtering is on."""
    def operation(op, address=""):
        ctx.admin_open("/QumoConfig/IPFilteringPage")
        return _submit(ctx, "/QumoConfig/IPFilter", texts={"IPFilter": address},
                       radios={"IPFilteringOperation": op})

    text = operation("AddTrustedClient", "127.0.0.1")
    check("QUMO IPFilter: Added trusted client's IP 127.0.0.1 to QUMO's IP Filter list" in text,
          "the trusted client is added", text)
    check("<ipaddress>127.0.0.1</ipaddress>" in _file(ctx, "IPFilterDatabase.xml"),
          "IPFilterDatabase.xml holds the address")
    text = operation("FilteringEnabled")
    check("QUMO IPFilter: Enabled IP Filtering" in text, "filtering is enabled", text)
    if ctx.legacy:
        # The legacy manager consults the quarantine list alone.
        check_equal(200, _curl(ctx, "/index.html", "127.0.0.2"),
                    "the legacy manager serves 127.0.0.2 whatever the trusted list")
    else:
        # The toolkit manager consults the trusted list for a loop-back
        # client only while the local filter is on as well.
        ctx.admin_open("/QumoConfig/LocalIPFilteringPage")
        _submit(ctx, "/QumoConfig/LocalIPFilter",
                radios={"LocalIPFilteringOperation": "LocalFilteringEnabled"})
        check_equal(0, _curl(ctx, "/index.html", "127.0.0.2"), "a client on 127.0.0.2 is refused")
    check_equal(200, _curl(ctx, "/index.html", "127.0.0.1"), "a client on 127.0.0.1 is served")
    text = operation("ListTrustedClients")
    check("QUMO IPFilter: List of trusted clients:\n127.0.0.1" in text, "the list names it", text)
    if not ctx.legacy:
        ctx.admin_open("/QumoConfig/LocalIPFilteringPage")
        _submit(ctx, "/QumoConfig/LocalIPFilter",
                radios={"LocalIPFilteringOperation": "LocalFilteringDisabled"})
    text = operation("FilteringDisabled")
    check("QUMO IPFilter: Disabled IP Filtering" in text, "filtering is disabled", text)
    check_equal(200, _curl(ctx, "/index.html", "127.0.0.2"), "127.0.0.2 is served again")
    check('Name="EnableIPFiltering" Type="boolean" Value="false"'
          in qb.read_text(ctx.server.setting_file("QUMO")), "the switch is saved off")


def _checked(ctx, action, name):
    """The value of the radio button of the form posting to action that is
    checked (None: none is)."""
    form = ctx.browser.form(action)
    checked = [r.get_attribute("value") for r in form.find_elements(By.CSS_SELECTOR, 'input[name="%s"]' % name)
               if r.is_selected()]
    return checked[0] if len(checked) == 1 else None


def _switch(ctx, name):
    """The stored value of a switch of QUMO_settings.xml (None: not there)."""
    text = qb.read_text(ctx.server.setting_file("QUMO"))
    for value in ("true", "false"):
        if 'Name="%s" Type="boolean" Value="%s"' % (name, value) in text:
            return value
    return None


def _paragraphs(ctx):
    return [p.text for p in ctx.browser.driver.find_elements(By.TAG_NAME, "p")]


def ip_filter_lock_out(ctx):
    """The filter pages show the state in force; a change that would keep
    out the client that posts it says so and asks first: No changes
    nothing, Yes makes it and says how to undo it, checked by a new
    connection from that client; where the change is stored (the toolkit
    manager's switches), a restart stays shut and says so in one line, and
    the settings file undoes it as the line says."""
    undo = ("set EnableIPFiltering and EnableLocalIPFiltering to false in %s and start the server again"
            % ctx.server.setting_file("QUMO"))
    # No trusted client left from the step before.
    ctx.admin_open("/QumoConfig/IPFilteringPage")
    _submit(ctx, "/QumoConfig/IPFilter", texts={"IPFilter": "127.0.0.1"},
            radios={"IPFilteringOperation": "DeleteTrustedClient"})
    check_equal("FilteringDisabled", _checked(ctx, "/QumoConfig/IPFilter", "IPFilteringOperation"),
                "the client IP filter page shows filtering off")
    ctx.admin_open("/QumoConfig/LocalIPFilteringPage")
    check_equal("LocalFilteringDisabled", _checked(ctx, "/QumoConfig/LocalIPFilter", "LocalIPFilteringOperation"),
                "the local IP filter page shows it off")
    # Filtering on with no trusted client keeps this loop-back client in
    # while local IP filtering is off (the legacy manager applies no list).
    ctx.admin_open("/QumoConfig/IPFilteringPage")
    text = _submit(ctx, "/QumoConfig/IPFilter", radios={"IPFilteringOperation": "FilteringEnabled"})
    check("QUMO IPFilter: Enabled IP Filtering" in text, "filtering is switched on without a question", text)
    check_equal("FilteringEnabled", _checked(ctx, "/QumoConfig/IPFilter", "IPFilteringOperation"),
                "the page shows filtering on")
    check_equal(200, _curl(ctx, "/index.html"), "this client is still served")
    if ctx.legacy:
        ctx.admin_open("/QumoConfig/LocalIPFilteringPage")
        text = _submit(ctx, "/QumoConfig/LocalIPFilter",
                       radios={"LocalIPFilteringOperation": "LocalFilteringEnabled"})
        check("QUMO LocalIPFilter: Enabled Local IP Filtering" in text, "local filtering on without a question",
              text)
        change = {"texts": {"IPQuarantine": "127.0.0.1"}, "radios": {"LocalIPFilteringOperation": "QuarantineIP"}}
        warning = ("WARNING! If you proceed, this client (127.0.0.1) loses its access: local IP filtering "
                   "quarantines the address it connects to, 127.0.0.1:%d, and its next connection is refused."
                   % ctx.server.https_port)
        done = "QUMO LocalIPFilter: Added 127.0.0.1 to QUMO's IP Quarantine List"
    else:
        change = {"radios": {"LocalIPFilteringOperation": "LocalFilteringEnabled"}}
        warning = ("WARNING! If you proceed, this client (127.0.0.1) loses its access: it is not among the "
                   "trusted clients, and its next connection is refused.")
        done = "QUMO LocalIPFilter: Enabled Local IP Filtering"
    asked = [warning, "No page can undo it then for this client: to let clients in again, %s." % undo,
             "Apply this change?"]
    # No changes nothing.
    ctx.admin_open("/QumoConfig/LocalIPFilteringPage")
    _submit(ctx, "/QumoConfig/LocalIPFilter", **change)
    check_equal("Local IP Filtering", ctx.browser.driver.title, "the question's title")
    check_equal(asked, _paragraphs(ctx), "the question before the change")
    stored = (_switch(ctx, "EnableLocalIPFiltering"), qb.read_text(ctx.server.setting_file("QUMO")))
    ctx.browser.submit(ctx.browser.form("/QumoConfig/LocalIPFilteringPage"))
    check("WARNING" not in ctx.browser.text() and "Added" not in ctx.browser.text() and
          "Enabled Local IP Filtering" not in ctx.browser.text(), "No leads back to the page", ctx.browser.text())
    check_equal("LocalFilteringEnabled" if ctx.legacy else "LocalFilteringDisabled",
                _checked(ctx, "/QumoConfig/LocalIPFilter", "LocalIPFilteringOperation"),
                "the page shows the state as it was")
    check_equal(stored[1], qb.read_text(ctx.server.setting_file("QUMO")), "No stores nothing")
    text = _submit(ctx, "/QumoConfig/LocalIPFilter", radios={"LocalIPFilteringOperation": "ListQuarantineIPs"})
    check("127.0.0.1" not in text.split("List of Quarantined IPs:")[-1], "No quarantines nothing", text)
    check_equal(200, _curl(ctx, "/index.html"), "after No this client is served")
    # Yes makes the change, and the answer says how to undo it.
    ctx.admin_open("/QumoConfig/LocalIPFilteringPage")
    _submit(ctx, "/QumoConfig/LocalIPFilter", **change)
    ctx.browser.submit(ctx.browser.form("/QumoConfig/LocalIPFilter"))
    text = ctx.browser.text()
    check(done in text, "Yes makes the change", text)
    check("This client's next connection is refused: to let it in again, %s." % undo in text,
          "the answer says how to undo it", text)
    check_equal(0, _curl(ctx, "/index.html"), "a new connection of this client is refused")
    check_equal("true", _switch(ctx, "EnableLocalIPFiltering"), "local IP filtering is stored on")
    warning_line = ("-W- IP filtering lets no client in: EnableIPFiltering and EnableLocalIPFiltering are on and "
                    "IPFilterDatabase.xml lists no trusted client, so every connection but one over a "
                    "point-to-point link is refused, over the loop-back interface too. To let clients in again, "
                    "%s.\n" % undo)
    ctx.server.restart({})
    console = qb.read_text(ctx.server.console.name)
    if ctx.legacy:
        # The quarantine list lives in memory only: a restart lets the
        # client in again, and says nothing of the filter.
        check("lets no client in" not in console, "the legacy manager's start says nothing", console)
        check_equal(200, _curl(ctx, "/index.html"), "after a restart this client is served again")
        ctx.admin_walk_login()
        ctx.admin_open("/QumoConfig/LocalIPFilteringPage")
        check_equal("LocalFilteringEnabled", _checked(ctx, "/QumoConfig/LocalIPFilter", "LocalIPFilteringOperation"),
                    "the page shows local IP filtering on")
        _submit(ctx, "/QumoConfig/LocalIPFilter", radios={"LocalIPFilteringOperation": "LocalFilteringDisabled"})
    else:
        # Stored: the restart stays shut, and says so once.
        check_equal(1, console.count(warning_line), "the start says so in one line:\n" + console)
        check(warning_line[4:-1] in ctx.server.log(), "and in the server log", ctx.server.log()[-3000:])
        check_equal(0, _curl(ctx, "/index.html"), "after the restart this client is still refused")
        # Undone as the line says, in the settings file.
        path = ctx.server.setting_file("QUMO")
        settings = qb.read_text(path)
        for name in ("EnableIPFiltering", "EnableLocalIPFiltering"):
            settings = settings.replace('Name="%s" Type="boolean" Value="true"' % name,
                                        'Name="%s" Type="boolean" Value="false"' % name)
        with open(path, "w") as f:
            f.write(settings)
        ctx.server.restart({})
        check("lets no client in" not in qb.read_text(ctx.server.console.name)[len(console):],
              "the start after the undo says nothing of the filter")
        check_equal(200, _curl(ctx, "/index.html"), "after the undo this client is served")
        ctx.admin_walk_login()
    ctx.admin_open("/QumoConfig/IPFilteringPage")
    if ctx.legacy:
        _submit(ctx, "/QumoConfig/IPFilter", radios={"IPFilteringOperation": "FilteringDisabled"})
    check_equal("FilteringDisabled", _checked(ctx, "/QumoConfig/IPFilter", "IPFilteringOperation"),
                "the client IP filter page shows filtering off again")
    ctx.admin_open("/QumoConfig/LocalIPFilteringPage")
    check_equal("LocalFilteringDisabled", _checked(ctx, "/QumoConfig/LocalIPFilter", "LocalIPFilteringOperation"),
                "the local IP filter page shows it off again")


def common_directory(ctx):
    """A changed common directory is saved, then the server stops."""
    ctx.admin_open("/QumoConfig/GenSettings")
    form = ctx.browser.form("/QumoConfig/ChangeSettings")
    check_equal("common", form.find_element(By.NAME, "CommonDir").get_attribute("value"),
                "the page shows the common directory")
    _submit(ctx, "/QumoConfig/ChangeSettings", texts={"CommonDir": "common2"})
    check_equal(0, ctx.server.wait_exit(120), "the server ends with exit code 0")
    check('<QumoSetting Name="CommonDir" Type="string" Value="common2"/>'
          in qb.read_text(ctx.server.setting_file("QUMO")), "QUMO_settings.xml holds the new directory")
    check("PostStartup Leaving." in ctx.server.log(), "the server had started")


def run(ctx):
    old = ctx.fresh_server()
    try:
        # Security logging and a run-time setting that the file names.
        ctx.server.add_settings("Security", [("SecurityLoggingEnabled", "boolean", "true")])
        ctx.server.add_settings("QUMO", [("CimTransactionTimeout", "uint32", "600")])
        ctx.server.restart({})
        ctx.admin_walk_login()
        for step in (security_log, traces, dynamic_settings, ip_filter, ip_filter_lock_out, common_directory):
            print("--   ", step.__name__, flush=True)
            step(ctx)
    finally:
        ctx.back_to_server(old)
