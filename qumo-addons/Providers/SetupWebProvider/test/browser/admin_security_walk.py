"""The LDAP, certificate-store, OS-login and GSS pages in the browser, run by
setupweb_browser_test.py as one of the other page families' walks (run(ctx)),
on the server it was given.

With the toolkit plug-in: the menus lead to the forms; a PEM certificate of
the import directory is chosen in the file input (the browser sends its
name), refused as the DER the form offers first with the type to choose
named, then added as PEM, listed, marked and removed (the removal asks first, and a
cancel removes nothing); a file outside the import directory is refused
naming the directory; a PKCS#12 container is added with
its three pass phrases, typed once each and found in no page or log later;
a GSS mapping is added, listed and deleted on the forms. With the legacy
manager: the LDAP pages reached by their address, the certificate pages
and the OS-login and GSS forms answer that the manager offers none of
them. The walk removes what it added.
"""

import os
import subprocess

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

import qumo_browser as qb
from qumo_browser import check, check_equal


def _submit(ctx, action, texts=None, selects=None, radios=None, files=None):
    """Fills the form posting to action and submits it; the answer's text."""
    b = ctx.browser
    form = b.form(action)
    for name, value in (texts or {}).items():
        b.fill(name, value, form)
    for name, value in (selects or {}).items():
        Select(form.find_element(By.NAME, name)).select_by_value(value)
    for name, value in (radios or {}).items():
        form.find_element(By.CSS_SELECTOR, 'input[name="%s"][value="%s"]' % (name, value)).click()
    for name, path in (files or {}).items():
        form.find_element(By.NAME, name).send_keys(path)
    b.submit(form)
    return b.text()


def _options(ctx, name):
    return [o.get_attribute("value")
            for o in Select(ctx.browser.driver.find_element(By.NAME, name)).options]


def _menus(ctx):
    text = ctx.admin_open("/QumoConfig/Main")
    # The legacy manager keeps no LDAP servers: the main page leads there
    # only under the toolkit manager; the page is reached by its address.
    if ctx.args.security == "legacy_security":
        check("LDAP Configuration" not in text and "OSLogin Configuration" not in text,
              "no LDAP or OS-login link under the legacy manager", text)
        ctx.browser.get(ctx.url("/QumoConfig/LDAPConfigPage"))
    else:
        ctx.browser.driver.find_element(By.LINK_TEXT, "LDAP Configuration").click()
    text = ctx.browser.text()
    for link in ("Add LDAP Server", "Delete LDAP Server", "Update LDAP Server", "Add Role Mapping",
                 "Delete Role Mapping", "Update Role Mapping", "List Role Mapping"):
        check(link in text, "the LDAP menu offers " + link, text)
    ctx.browser.driver.find_element(By.LINK_TEXT, "Add LDAP Server").click()
    text = ctx.browser.text()
    check("LDAP Server Information:" in text and "LDAP Authority Name:" in text, "the add-server form", text)
    check(ctx.browser.driver.find_element(By.NAME, "bindPassword").get_attribute("type") == "password",
          "the bind password is masked")
    ctx.browser.driver.find_element(By.LINK_TEXT, "Back to QUMO LDAP Config Page").click()
    ctx.browser.driver.find_element(By.LINK_TEXT, "Delete LDAP Server").click()
    text = ctx.browser.text()
    if ctx.args.security == "legacy_security":
        check("Error: QUMO LDAP Error:\n\nReason: Not supported by the configured security manager" in text,
              "the legacy manager keeps no LDAP servers, and says so", text)
    else:
        check("No LDAP server is configured yet" in text and "Error" not in text, "no server to delete", text)
    text = ctx.admin_open("/QumoConfig/OSLoginConfigPage")
    check("List User's Role Mapping" in text, "the OS-login menu", text)
    ctx.browser.driver.find_element(By.LINK_TEXT, "Add Role Mapping").click()
    check("OSLogin Add Role Mapping:" in ctx.browser.text(), "the OS-login add form", ctx.browser.text())
    text = ctx.admin_open("/QumoConfig/GSSConfigPage")
    check("Windows Authentication Protocol Configuration:" in text and "Update" not in text,
          "the GSS menu has no update link", text)


def _certificates(ctx):
    import_dir = os.path.join(ctx.server.run, "certs", "import")
    work = os.path.join(ctx.server.run, "work")
    subprocess.run(
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout walk.key -out walk.pem -days 2 "
        "-subj '/O=Qumo/CN=Qumo Walk Test' -set_serial 0x7A11 && "
        "openssl pkcs12 -export -in walk.pem -inkey walk.key -passout pass:Walk-Mac-Pass-7 "
        "-out walk.p12 && cp walk.pem walk.p12 " + import_dir + "/",
        shell=True, cwd=work, check=True, capture_output=True, timeout=120)
    pem_id = "7A11$CN=Qumo Walk Test,O=Qumo"
    mac, package, key = "Walk-Mac-Pass-7", "Walk-Package-Pass-8", "Walk-Key-Pass-9"
    ctx.secrets.extend([mac, package, key])

    ctx.admin_open("/QumoConfig/AddCertificatePage")
    # The type the form offers first, DER, for a PEM file: the refusal
    # says which type to choose.
    text = _submit(ctx, "/QumoConfig/AddCertificate", files={"CertificateFile": os.path.join(work, "walk.pem")})
    check('Reason: The certificate data cannot be read: the data is not a DER certificate; the file holds PEM text '
          '(it begins with "-----BEGIN"): choose PEM format.' in text,
          "a PEM file added as DER is refused, naming the type to choose", text)
    ctx.admin_open("/QumoConfig/AddCertificatePage")
    # The browser sends the chosen file's name; the server reads it from
    # its import directory.
    text = _submit(ctx, "/QumoConfig/AddCertificate", radios={"CertificateFileType": "3"},
                   files={"CertificateFile": os.path.join(work, "walk.pem")})
    check("Certificate successfully added to the cert store database" in text, "the PEM file is added", text)
    # A file the import directory does not hold: the refusal names the
    # directory and says what to do.
    with open(os.path.join(work, "elsewhere.pem"), "w") as f:
        f.write(qb.read_text(os.path.join(work, "walk.pem")))
    ctx.admin_open("/QumoConfig/AddCertificatePage")
    text = _submit(ctx, "/QumoConfig/AddCertificate", radios={"CertificateFileType": "3"},
                   files={"CertificateFile": os.path.join(work, "elsewhere.pem")})
    check('Reason: Could not open the certificate file "elsewhere.pem" in the import directory %s: copy the file '
          "into that directory (a file of its own, not a link out of it) and choose it again" % import_dir in text,
          "a file outside the import directory is refused naming it", text)
    ctx.admin_open("/QumoConfig/MarkCertificateTrustedPage")
    check(pem_id in _options(ctx, "CertificateId"), "the certificate is offered by its identifier",
          repr(_options(ctx, "CertificateId")))
    text = _submit(ctx, "/QumoConfig/MarkCertificateTrusted", selects={"CertificateId": pem_id},
                   radios={"TrustedCertificate": "untrusted"})
    check('Certificate "%s" successfully marked as untrusted' % pem_id in text, "marked untrusted", text)
    text = _submit(ctx, "/QumoConfig/MarkCertificateTrusted", selects={"CertificateId": pem_id})
    check('Certificate "%s" successfully marked as trusted' % pem_id in text, "marked trusted", text)

    ctx.admin_open("/QumoConfig/AddCertificatePage")
    fields = {"MACPassword": mac, "ConfirmMACPassword": mac, "PackagePassword": package,
              "ConfirmPackagePassword": package, "PKPassword": key, "ConfirmPKPassword": key}
    text = _submit(ctx, "/QumoConfig/AddCertificate", texts=fields, radios={"CertificateFileType": "12"},
                   files={"CertificateFile": os.path.join(work, "walk.p12")})
    check("Certificate successfully added to the cert store database" in text, "the container is added", text)
    for name in fields:
        check(ctx.browser.driver.find_element(By.NAME, name).get_attribute("value") == "",
              "the pass phrase field is empty again: " + name)

    # Remove asks first; a cancel removes nothing.
    ctx.admin_open("/QumoConfig/RemoveCertificatePage")
    b = ctx.browser
    form = b.form("/QumoConfig/RemoveCertificate")
    Select(form.find_element(By.NAME, "CertificateId")).select_by_value(pem_id)
    form.find_element(By.CSS_SELECTOR, "input[type=submit]").click()
    check(qb.wait_until(lambda: b._alert() is not None, 10), "Remove Certificate asks first")
    check_equal("Remove this certificate from the certificate store? It is deleted at once; only an import of its "
                "file brings it back.", b._alert().text, "the question of Remove Certificate")
    b._alert().dismiss()
    ctx.admin_open("/QumoConfig/RemoveCertificatePage")
    check(pem_id in _options(ctx, "CertificateId"), "a cancelled removal removes nothing",
          repr(_options(ctx, "CertificateId")))
    # Removed again: the container's certificate is the same one.
    text = _submit(ctx, "/QumoConfig/RemoveCertificate", selects={"CertificateId": pem_id})
    check('Certificate "%s" successfully removed from the cert store database' % pem_id in text,
          "the certificate is removed", text)
    for name in ("walk.pem", "walk.p12"):
        os.remove(os.path.join(import_dir, name))


def _gss(ctx):
    ctx.admin_open("/QumoConfig/AddGSSRoleMappingPage")
    text = _submit(ctx, "/QumoConfig/AddGSSRoleMapping", texts={"Value": "CORP\\walker"},
                   selects={"Type": "1", "Role": "monitor"})
    check('Role mapping "monitor" has been successfully added to account.' in text, "the GSS mapping", text)
    ctx.admin_open("/QumoConfig/ListGSSRoleMappingPage")
    text = _submit(ctx, "/QumoConfig/ListGSSRoleMapping", texts={"Value": "CORP\\walker"},
                   selects={"Type": "1"})
    check("Roles List for account:" in text and "monitor" in text.split("Roles List for account:")[1],
          "the GSS mapping is listed", text)
    ctx.admin_open("/QumoConfig/DeleteGSSRoleMappingPage")
    text = _submit(ctx, "/QumoConfig/DeleteGSSRoleMapping", texts={"Value": "CORP\\walker"},
                   selects={"Type": "1", "Role": "monitor"})
    check('Role mapping "monitor" has been successfully deleted to account.' in text, "the GSS mapping goes",
          text)


def _legacy(ctx):
    text = ctx.admin_open("/QumoConfig/RemoveCertificatePage")
    check("Not supported by the configured security manager" in text, "no certificate store", text)
    ctx.admin_open("/QumoConfig/AddOSLoginRoleMappingPage")
    text = _submit(ctx, "/QumoConfig/AddOSLoginRoleMapping", texts={"Value": "staff"},
                   selects={"Role": "monitor"})
    check("The configured security manager keeps no such role mappings" in text, "no OS-login manager", text)
    ctx.admin_open("/QumoConfig/AddGSSRoleMappingPage")
    text = _submit(ctx, "/QumoConfig/AddGSSRoleMapping", texts={"Value": "CORP\\walker"},
                   selects={"Role": "monitor"})
    check("The configured security manager keeps no such role mappings" in text, "no GSS manager", text)


def run(ctx):
    ctx.admin_walk_login()
    _menus(ctx)
    if ctx.legacy:
        _legacy(ctx)
    else:
        _certificates(ctx)
        _gss(ctx)
    ctx.admin_open("/QumoConfig/Logout")
