"""The storage-system setup pages in the browser run of
setupweb_browser_test.py: run(ctx) with ctx the walk of that run.

On the walk's server, which no storage-system provider serves: the IP
filter page shows empty boxes with Disable checked, and the confirmed
domain node reset answers "Could not get directory provider!" and
"Resetting the Domain Node ID failed.". The main page and the reset-all
question say that it deletes the storage system's account files (named)
and that the server keeps running; its "Yes" says each file was removed,
and the setup site answers on after it; the privileged-user, PSM and
first-account pages say that nothing is made here. Then on a server of its own with the
substitute storage-system providers: the IP filter page shows their local
and domain addresses and the state; posting them back unchanged gives
" No changes entered." and no apply button; enabling with the browser's own
address in a box gives the enable warning, without it the cut-off warning;
the apply page changes nothing; the reset confirmed with "Yes" writes one
entry with a new identifier and the substitute's nodes, also when its
answer, reached by a redirect, is reloaded, and "No" writes nothing.
"""

import os
import re
import time

from selenium.webdriver.common.by import By

from qumo_browser import check, check_equal

FIXTURE = ("systemName=ARRAY1\nproviderInfo=prov\nsystemID=OLD-ID\nlocalNodeName=spa\n"
           "localNodeIP=10.1.1.1\nlocalPort=80\nlocalSecurePort=443\npeerNodeIP=10.1.1.2\n"
           "peerNodeName=spb\npeerPort=81\npeerSecurePort=444\nfiltering=false\n"
           "trusted=local,10.0.0.5\ntrusted=domain,10.0.0.6\ntrusted=none,10.0.0.7\n"
           "success=true\n")
NO_CHANGES = "No changes entered."
ENABLE_YES = "WARNING: You are about to enable IP Filtering which may cut off access from clients."
RESET_ALL_ROW = ("Delete the storage system's security account files. No domain information is destroyed, "
                 "and the Management Server keeps running.")
RESET_ALL_KEEPS = ("No domain information is destroyed, as no directory provider serves this system; the "
                   "accounts of the security manager in use stay as they are, and the Management Server keeps "
                   "running.")
RESET_ALL_RUNNING = "The Management Server keeps running, with its accounts, settings and sessions as they were."
NO_AGENT = ("No privileged user is added here: this system runs no storage-system agent, so there is no agent "
            "configuration file to add one to.")
NO_PSM = ("This server reaches no storage system's objects, so no PSM LUN is created here: Create PSM answers "
          "\"Could not get local storage system objects.\" and changes nothing.")
NO_ACCOUNT = ("No account is made here: this system keeps no domain accounts. Local accounts are added on the "
              "administration site (Add User).")
CUTOFF = (ENABLE_YES + " If you proceed, this client (127.0.0.1) loses its access: it is not among the "
          "trusted clients, and its next connection is refused.")


def setup_login(ctx):
    b = ctx.browser
    b.get(ctx.url("/qumosetup"))
    form = b.form("/qumosetup/login")
    b.fill("Username", "admin", form)
    b.fill("Password", ctx.server.admin_password, form)
    b.submit(form)
    check("Management Server Networking Configuration" in b.text(), "the setup main page",
          b.text())
    ctx.remember_session()


def boxes(ctx):
    """The filter boxes of the change page: {name: value}."""
    return {e.get_attribute("name"): e.get_attribute("value")
            for e in ctx.browser.driver.find_elements(By.CSS_SELECTOR, "input[type=text]")
            if re.match(r"(LOCAL|DOMAIN)BOX_\d+$", e.get_attribute("name") or "")}


def checked_state(ctx):
    return [e.get_attribute("value") for e in ctx.browser.driver.find_elements(
        By.CSS_SELECTOR, "input[name=FilteringState]") if e.is_selected()]


def expected_boxes(local, domain):
    want = {}
    for prefix, values in (("LOCALBOX_", local), ("DOMAINBOX_", domain)):
        for k in range(20):
            want[prefix + str(k)] = values[k] if k < len(values) else ""
    return want


def confirm(ctx, state, fills):
    b = ctx.browser
    b.get(ctx.url("/qumosetup/changeIPFilterParameters"))
    form = b.form("/qumosetup/confirmIPFilterParameters")
    for name, value in fills.items():
        b.fill(name, value, form)
    b.driver.find_element(By.CSS_SELECTOR,
                          "input[name=FilteringState][value=%s]" % state).click()
    b.submit(form)
    return b.text()


def reset(ctx, answer):
    b = ctx.browser
    b.get(ctx.url("/qumosetup/resetSystemID"))
    form = b.driver.find_elements(By.TAG_NAME, "form")[0]
    b.driver.find_element(By.CSS_SELECTOR, "input[name=restart][value=%s]" % answer).click()
    started = time.time()
    b.submit(form)
    return b.text(), time.time() - started


def without_substitutes(ctx):
    setup_login(ctx)
    ctx.browser.get(ctx.url("/qumosetup/changeIPFilterParameters"))
    check_equal(expected_boxes([], []), boxes(ctx), "no provider: empty boxes")
    check_equal(["Disable"], checked_state(ctx), "no provider: Disable checked")
    text, took = reset(ctx, "Yes")
    check("Result of destroying the directory: Could not get directory provider!" in text,
          "no provider: the directory result", text)
    check("Resetting the Domain Node ID failed." in text, "no provider: the reset fails", text)
    check(took >= 5, "the reset waits 5 s", str(took))
    pages_say_what_they_do(ctx)
    ctx.swap_session(None)


def account_files(ctx):
    common = os.path.join(ctx.server.run, "common", "Providers")
    return [os.path.join(common, "SecurityProvider", "SecurityLocalAccounts.xml"),
            os.path.join(common, "PersistenceProvider", "GlobalDir", "SecurityGlobalAccounts.xml")]


def pages_say_what_they_do(ctx):
    b = ctx.browser
    files = account_files(ctx)
    for f in files:
        os.makedirs(os.path.dirname(f), exist_ok=True)
        with open(f, "w") as out:
            out.write("<accounts/>")
    deleted = ('If you choose "Yes", the storage system\'s security account files are deleted: %s and %s.'
               % tuple(files))
    b.get(ctx.url("/qumosetup"))
    check(RESET_ALL_ROW in b.text(), "the main page's reset-all entry", b.text())
    b.get(ctx.url("/qumosetup/resetall"))
    check("Warning: This option should only be used by authorized support personnel. " + deleted + " " +
          RESET_ALL_KEEPS in b.text(), "the reset-all question", b.text())
    form = b.driver.find_elements(By.TAG_NAME, "form")[0]
    b.driver.find_element(By.CSS_SELECTOR, "input[name=resetall][value=Yes]").click()
    b.submit(form)
    text = b.text()
    check("Could not get directory provider! Removed %s. Removed %s." % tuple(files) in text and
          RESET_ALL_RUNNING in text, "the reset-all answer", text)
    check(not any(os.path.exists(f) for f in files), "the reset-all deletes the account files")
    b.get(ctx.url("/qumosetup"))
    check(RESET_ALL_ROW in b.text(), "the setup site answers on in the same session", b.text())

    b.get(ctx.url("/qumosetup/setprivilegeduser"))
    check(NO_AGENT in b.text(), "the privileged-user form", b.text())
    form = b.form("/qumosetup/setprivilegeduser")
    b.fill("NewUsername", "agent@host", form)
    b.submit(form)
    check("Result of adding privileged user: " + NO_AGENT in b.text(), "the privileged-user answer", b.text())
    b.get(ctx.url("/qumosetup/createpsm"))
    check(NO_PSM in b.text() and "automatically directed" not in b.text(), "the PSM form", b.text())
    b.get(ctx.url("/qumosetup/addaccount"))
    check(NO_ACCOUNT in b.text() and "Enter the following data" not in b.text(), "the first-account form",
          b.text())


def with_substitutes(ctx):
    old = ctx.fresh_server()
    try:
        server = ctx.server
        fixture = os.path.join(server.scratch, "storage")
        os.makedirs(fixture)
        with open(os.path.join(fixture, "storage.txt"), "w") as f:
            f.write(FIXTURE)
        prg = os.path.join(server.source, "qumo-addons", "Providers", "SetupWebProvider", "test",
                           "storage", "SetupStorageSubstitutes_prg.xml")
        with open(prg) as src, open(os.path.join(server.run, "providers",
                                                 "SetupStorageSubstitutes_prg.xml"), "w") as dst:
            dst.write(src.read())
        server.restart({"QUMO_SETUP_STORAGE_DIR": fixture})
        ctx.secrets.append(server.admin_password)
        ctx.browser.set_server_credentials("admin", server.admin_password)
        calls = os.path.join(fixture, "calls.txt")
        setup_login(ctx)
        b = ctx.browser
        b.get(ctx.url("/qumosetup/changeIPFilterParameters"))
        check_equal(expected_boxes(["10.0.0.5"], ["10.0.0.6"]), boxes(ctx),
                    "the substitute's addresses in their boxes")
        check_equal(["Disable"], checked_state(ctx), "the substitute's state")

        text = confirm(ctx, "Disable", {})
        check(NO_CHANGES in text, "posted back unchanged", text)
        check(not b.driver.find_elements(
            By.CSS_SELECTOR, 'form[action$="/qumosetup/applyIPFilterParameters"]'),
            "no apply button without changes")

        text = confirm(ctx, "Enable", {"LOCALBOX_5": "127.0.0.1"})
        check(ENABLE_YES + " If you proceed, this client (127.0.0.1) keeps its access: it is among the trusted "
              "clients." in text, "enabling with the client's own address", text)
        text = confirm(ctx, "Enable", {"LOCALBOX_5": "10.20.30.40"})
        check(CUTOFF in text, "enabling without the client's address", text)
        b.submit(b.form("/qumosetup/applyIPFilterParameters"))
        check("IP Filter Configuration - Apply" in b.text(), "the apply page", b.text())
        check(not os.path.exists(calls), "the apply page changes nothing")

        text, _ = reset(ctx, "No")
        check("The Domain Node ID was not reset." in text, "No resets nothing", text)
        check(not os.path.exists(calls), "No calls nothing")
        text, _ = reset(ctx, "Yes")
        check("The Domain Node ID has been reset successfully." in text and
              "Please initialize security for the storage system at this point." in text,
              "the reset's lines", text)
        # The answer was reached by a redirect: its reload shows it again
        # and writes no second entry.
        answer = b.driver.current_url
        check("/qumosetup/resetSystemID?Outcome=" in answer, "the reset's answer address", answer)
        b.driver.refresh()
        b.page()
        check_equal(text, b.text(), "the reloaded answer")
        with open(calls) as f:
            lines = f.read().splitlines()
        check_equal(1, len(lines), "one modifyLocalDirectory call")
        m = re.match(r"addOnlyIfSystemExists=false domainID= \| class=WexaDir_DirectoryEntry "
                     r"systemID=(\S+) systemName=ARRAY1 providerInfo=prov versionStamp=\S+ "
                     r"nodeInfo=(\S+) reserved=0$", lines[0])
        check(m is not None, "the written entry", lines[0])
        check(m.group(1) != "OLD-ID" and len(m.group(1)) == 36, "a new systemID", m.group(1))
        check_equal("ipAddress=10.1.1.1,name=spa,port=80,securePort=443;"
                    "ipAddress=10.1.1.2,name=spb,port=81,securePort=444;", m.group(2),
                    "the entry's nodeInfo")
        ctx.swap_session(None)
    finally:
        ctx.back_to_server(old)


def run(ctx):
    without_substitutes(ctx)
    with_substitutes(ctx)
