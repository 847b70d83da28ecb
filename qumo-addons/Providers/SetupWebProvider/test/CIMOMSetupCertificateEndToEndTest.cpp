// The certificate pages and the storage provider's settings pages of the
// real server, driven with curl and checked with openssl: a self-signed
// certificate and a signed request that the next TLS connection shows, a
// refused certificate of another key, CA import, audit lines; update
// parameters and automanage stored in their settings file across a
// restart, rejected values, a security administrator's 404, and the
// privileged-user and PSM pages' answers.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "QumoServerTestSupport.h"
#include "SetupWebTestServer.h"

namespace {

using servertest::contains;
using servertest::quoted;
using setuptest::Reply;
using setuptest::SetupServer;
using setuptest::roleRefusal;
using setuptest::formToken;

const char FarlightSettings[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoSettings>\n</QumoSettings>\n";

std::string login(const std::string& user, const std::string& password)
{
    return "Username=" + user + "&Password=" + password + "&Language=";
}

std::string sh(const std::string& command)
{
    return servertest::run(command);
}

// The certificate the server's HTTPS port presents now, as openssl prints
// its subject, issuer, serial and signature algorithm.
std::string presented(const SetupServer& s)
{
    return sh("openssl s_client -connect 127.0.0.1:" + std::to_string(s.httpsPort) +
              " </dev/null 2>/dev/null | openssl x509 -noout -subject -issuer -serial "
              "-certopt no_header,no_version,no_serial,no_validity,no_subject,no_issuer,no_pubkey,"
              "no_extensions,no_sigdump,no_aux -text 2>&1");
}

// The text of the named text area, its markup undone.
std::string textArea(const std::string& page, const std::string& name)
{
    const std::string open = "<textarea name=\"" + name + "\" cols=\"65\" rows=\"22\">";
    const size_t at = page.find(open);
    if (at == std::string::npos)
        return "";
    const size_t start = at + open.size();
    std::string text = page.substr(start, page.find("</textarea>", start) - start);
    const std::pair<const char*, const char*> entities[] = {
        {"&#10;", "\n"}, {"&#13;", "\r"}, {"&lt;", "<"}, {"&gt;", ">"},
        {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& e : entities)
        for (size_t p = text.find(e.first); p != std::string::npos; p = text.find(e.first, p + 1))
            text.replace(p, strlen(e.first), e.second);
    return text;
}

std::string setting(const std::string& name, const std::string& value)
{
    return "Name=\"" + name + "\" Type=\"uint32\" Value=\"" + value + "\"";
}

TEST(CertificateEndToEnd, CertificatesAndStorageProviderSettings)
{
    SetupServer s("kesto_security", [](const std::string& conf) {
        cimomtest::writeFile(conf + "/FarlightProviderV2_settings.xml", FarlightSettings);
        const std::string security = conf + "/Security_settings.xml";
        std::string text = wxn_test::readFile(security);
        text.insert(text.find("</QumoSettings>"),
                    "  <QumoSetting Name=\"SSLCAFile\" Type=\"string\" Value=\"trusted.pem\"/>\n");
        cimomtest::writeFile(security, text);
    });
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir work;
    const std::string dir = work.path();
    const std::string admin = dir + "/admin";
    Reply r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    ASSERT_EQ(200, r.status) << r.body << s.diagnostics();
    const std::string token = formToken(r.body);
    ASSERT_FALSE(token.empty()) << r.body;
    const std::string form = "&SecurityToken=" + token;
    const std::string certs = s.run + "/certs";

    // Both sites' certificate pages: every form of a page, its Back button
    // last, stays in the site the page was reached from.
    for (const std::string site : {"/qumosetup", "/QumoConfig"}) {
        const std::string main = site == "/qumosetup" ? site : site + "/Main";
        const std::string manage = site + "/manageCertificates";
        // Each page is headed as the button that leads to it.
        const struct {
            std::string page;
            std::vector<std::string> forms;
            std::string heading;
        } pages[] = {
            // The administration site's menu also leads to its store pages.
            {manage, site == "/QumoConfig"
                         ? std::vector<std::string>{site + "/generateCsr", site + "/submitCertificate",
                                                    site + "/selfSignedCertificate", site + "/importCAfile",
                                                    "/QumoConfig/AddCertificatePage",
                                                    "/QumoConfig/RemoveCertificatePage",
                                                    "/QumoConfig/MarkCertificateTrustedPage",
                                                    "/QumoConfig/AssignCertificatePurposePage", main}
                         : std::vector<std::string>{site + "/generateCsr", site + "/submitCertificate",
                                                    site + "/selfSignedCertificate", site + "/importCAfile", main},
             "SSL Certificate Management"},
            {site + "/generateCsr", {site + "/generateCsr", manage}, "Certificate Signing Request"},
            {site + "/selfSignedCertificate", {site + "/selfSignedCertificate", manage}, "Self-Signed Certificate"},
            {site + "/submitCertificate", {site + "/submitCertificate", manage}, "Import Signed Certificate"},
            {site + "/importCAfile", {site + "/importCAfile", manage}, "Import CA certificate file"},
        };
        for (const auto& p : pages) {
            r = s.request(p.page, admin);
            EXPECT_EQ(200, r.status) << p.page;
            EXPECT_TRUE(contains(r.body, "<body>\nSSL Certificate Management\n") || p.page != manage) << r.body;
            std::vector<std::string> forms;
            const std::regex action("<form method=\"POST\" action=\"([^\"]*)\"[^>]*>");
            for (std::sregex_iterator it(r.body.begin(), r.body.end(), action), end; it != end; ++it)
                forms.push_back((*it)[1].str());
            EXPECT_EQ(p.forms, forms) << p.page;
            EXPECT_TRUE(contains(r.body, "<head><title>" + p.heading + "</title></head>\n<body>\n" + p.heading + "\n"))
                << r.body;
        }
    }
    r = s.request("/QumoConfig/manageCertificates", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<b>Option #2: Self Signed Certificate</b>")) << r.body;
    r = s.request("/QEQumoConfig/manageCertificates", admin);
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "<b>Option #7: Assign Purpose to Certificate</b>")) << r.body;
    EXPECT_TRUE(contains(r.body, "action=\"/QEQumoConfig/Main\"")) << r.body;
    r = s.request("/qumosetup/manageCertificates", dir + "/nobody");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(contains(r.body, "action=\"/qumosetup/login\"")) << "no session: the login\n" << r.body;
    EXPECT_FALSE(contains(r.body, "Self Signed Certificate")) << r.body;

    // A self-signed certificate with two common names and serial 0x1F.
    const std::string subject = "CN=qumo-one.example%3Bqumo-two.example&C=DE&O=Test+%3COrg%3E";
    const std::string before = presented(s);
    r = s.request("/qumosetup/selfSignedCertificate", admin, subject + "&Serial+Number=0x1F");
    EXPECT_TRUE(contains(r.body, "name=\"CN\"")) << "without the form value: the form";
    EXPECT_EQ(before, presented(s));
    r = s.request("/qumosetup/selfSignedCertificate?" + subject + "&Serial+Number=0x1F" + form, admin);
    EXPECT_TRUE(contains(r.body, "name=\"CN\"")) << "by GET: the form";
    r = s.request("/qumosetup/selfSignedCertificate", admin, subject + "&Serial+Number=0x1F" + form);
    EXPECT_EQ(200, r.status);
    const std::string crt = textArea(r.body, "CRT");
    EXPECT_TRUE(contains(crt, "-----BEGIN CERTIFICATE-----")) << r.body;
    std::string shown = presented(s);
    // The key tool writes the subject's fields from the last to the first.
    EXPECT_TRUE(contains(shown, "subject=O = \"Test <Org>\", C = DE, CN = qumo-two.example, "
                                "CN = qumo-one.example\n"))
        << shown;
    EXPECT_TRUE(contains(shown, "serial=1F\n")) << shown;
    EXPECT_TRUE(contains(shown, "Signature Algorithm: sha256WithRSAEncryption")) << shown;
    EXPECT_EQ(wxn_test::readFile(certs + "/server.crt"), crt);

    // An invalid serial number changes nothing.
    r = s.request("/qumosetup/selfSignedCertificate", admin, "CN=x&Serial+Number=0x" + form);
    EXPECT_TRUE(contains(r.body, "  <br><i>Invalid serial number.</i><br>\n")) << r.body;
    EXPECT_EQ(shown, presented(s));

    // A signing request for the key in use, signed by a test CA.
    r = s.request("/qumosetup/generateCsr", admin, "CN=qumo-csr.example&O=Signed+Org" + form);
    EXPECT_TRUE(contains(r.body, "<a href=\"/qumosetup/submitCertificate?Language=\">Continue "
                                 "submit the signed certificate</a>"))
        << r.body;
    const std::string csr = textArea(r.body, "CSR");
    cimomtest::writeFile(dir + "/request.pem", csr);
    EXPECT_TRUE(contains(sh("openssl req -verify -noout -in " + quoted(dir + "/request.pem") + " 2>&1"),
                         "verify OK"))
        << csr;
    EXPECT_TRUE(contains(sh("openssl req -noout -text -in " + quoted(dir + "/request.pem")),
                         "Signature Algorithm: sha256WithRSAEncryption"));
    EXPECT_EQ(shown, presented(s)) << "a request changes nothing";
    sh("cd " + quoted(dir) +
       " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -subj '/CN=Qumo Test CA'"
       " -days 2 2>/dev/null && openssl x509 -req -in request.pem -CA ca.crt -CAkey ca.key"
       " -set_serial 0x2A -out signed.crt -days 1 2>/dev/null"
       " && openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.crt"
       " -subj '/CN=other.example' -days 1 2>/dev/null");
    ASSERT_TRUE(contains(wxn_test::readFile(dir + "/signed.crt"), "-----BEGIN CERTIFICATE-----"));

    // A text that is no PEM certificate says so and what to paste.
    r = s.request("/qumosetup/submitCertificate", admin, "Certificate=-----BEGIN+CERTIFICATE-----+garbage" + form);
    EXPECT_TRUE(contains(r.body, "  <br><i>The text holds no PEM certificate: paste the whole certificate, from the "
                                 "line -----BEGIN CERTIFICATE----- to the line -----END CERTIFICATE-----, and "
                                 "submit it again.</i><br>\n"))
        << r.body;
    // A certificate of another key is refused; the files stay as they were.
    const std::string key = wxn_test::readFile(certs + "/server.key");
    r = s.request("/qumosetup/submitCertificate", admin, form.substr(1),
                  "--data-urlencode Certificate@" + quoted(dir + "/other.crt"));
    EXPECT_TRUE(contains(r.body, "  <br><i>The certificate was not imported: it is not issued for the key of this "
                                 "server. Import the certificate signed for a signing request made here while that "
                                 "key is in use.</i><br>\n"))
        << r.body;
    EXPECT_EQ(key, wxn_test::readFile(certs + "/server.key"));
    EXPECT_EQ(crt, wxn_test::readFile(certs + "/server.crt"));
    EXPECT_EQ(shown, presented(s));

    r = s.request("/qumosetup/submitCertificate", admin, form.substr(1),
                  "--data-urlencode Certificate@" + quoted(dir + "/signed.crt"));
    EXPECT_TRUE(contains(r.body, "  <br><i>Your certificate has been successfully imported.</i><br>\n"))
        << r.body;
    shown = presented(s);
    EXPECT_TRUE(contains(shown, "subject=O = Signed Org, CN = qumo-csr.example\n")) << shown;
    EXPECT_TRUE(contains(shown, "issuer=CN = Qumo Test CA\n")) << shown;
    EXPECT_TRUE(contains(shown, "serial=2A\n")) << shown;
    EXPECT_EQ(key, wxn_test::readFile(certs + "/server.key"));

    // CA certificates: imported, then shown in the import form; a text
    // without a certificate is a failed import.
    r = s.request("/qumosetup/importCAfile", admin, form.substr(1),
                  "--data-urlencode Certificate@" + quoted(dir + "/ca.crt"));
    EXPECT_TRUE(contains(r.body, "  <br><i>Your CA certificate file has been successfully imported.</i><br>\n"))
        << r.body;
    r = s.request("/qumosetup/importCAfile", admin);
    EXPECT_TRUE(contains(textArea(r.body, "Certificate"), wxn_test::readFile(dir + "/ca.crt")))
        << r.body;
    r = s.request("/qumosetup/importCAfile", admin, "Certificate=no+certificate+here" + form);
    EXPECT_TRUE(contains(r.body, "  <br><i>The text holds no PEM certificate: paste the whole certificate, from the "
                                 "line -----BEGIN CERTIFICATE----- to the line -----END CERTIFICATE-----, and "
                                 "submit it again.</i><br>\n"))
        << r.body;
    // A block whose inside is no certificate is refused in words, as the
    // certificate tool reads it, for a CA certificate and the server's own.
    const std::string garbled =
        "Certificate=-----BEGIN+CERTIFICATE-----%0Abm90IGEgY2VydGlmaWNhdGU%3D%0A-----END+CERTIFICATE-----%0A";
    const std::string unreadable = "the text holds no certificate in PEM form that can be read: give the whole block "
                                   "from \"-----BEGIN CERTIFICATE-----\" to \"-----END CERTIFICATE-----\" as it was "
                                   "issued";
    const struct {
        const char* path;
        std::string shown;
    } garbledCases[] = {
        {"/qumosetup/importCAfile", "The certificate could not be used: " + unreadable + ". Check it and try again."},
        {"/qumosetup/submitCertificate", "The certificate was not imported: " + unreadable + "."},
    };
    for (const auto& c : garbledCases) {
        r = s.request(c.path, admin, garbled + form);
        EXPECT_TRUE(contains(r.body, "  <br><i>" + c.shown + "</i><br>\n")) << c.path << "\n" << r.body;
    }
    EXPECT_EQ(shown, presented(s));

    // Every action's audit line, with the user and the client address.
    const std::string audit = wxn_test::readFile(s.run + "/logs/securitylog.txt");
    for (const char* line :
         {"A new self-signed certificate has been successfully generated by 'admin' (127.0.0.1). "
          "Application Accessed: Management Server. Result: Success.",
          "A self-signed certificate could not be generated by 'admin' (127.0.0.1). Application "
          "Accessed: Management Server. Result: Failure.",
          "A certificate signing request has been successfully generated by 'admin' (127.0.0.1). "
          "Application Accessed: Management Server. Result: Success.",
          "A new certificate could not be imported by 'admin' (127.0.0.1). Application Accessed: "
          "Management Server. Result: Failure.",
          "A new certificate has been successfully imported by 'admin' (127.0.0.1). Application "
          "Accessed: Management Server. Result: Success.",
          "CA certificate file could not be imported by 'admin' (127.0.0.1). Application Accessed: "
          "Management Server. Result: Failure."})
        EXPECT_TRUE(contains(audit, line)) << line << "\n" << audit;

    // Update parameters: rejected values store nothing, 60 and 300 are
    // stored.
    r = s.request("/qumosetup/changeUpdateParameters", admin);
    EXPECT_TRUE(contains(r.body, "name=\"updateInterval\" value=\"60\" size=\"20\" maxlength=\"64\"")) << r.body;
    EXPECT_TRUE(contains(r.body, "name=\"timeout\" value=\"120\" size=\"20\" maxlength=\"64\"")) << r.body;
    for (const char* bad : {"updateInterval=59&timeout=300", "updateInterval=60&timeout=301",
                            "updateInterval=6+0&timeout=60", "updateInterval=%2B60&timeout=60",
                            "updateInterval=60&timeout=4294967356", "updateInterval=60&timeout=-60"}) {
        r = s.request("/qumosetup/changeUpdateParameters", admin, bad + form);
        EXPECT_TRUE(contains(r.body, "Result of changing update parameters: <em>Failed</em>\n<br><br>\n"
                                     "INVALID INPUT: the update parameters"))
            << bad << r.body;
    }
    r = s.request("/qumosetup/changeUpdateParameters?updateInterval=61&timeout=61" + form, admin);
    EXPECT_TRUE(contains(r.body, "name=\"updateInterval\"")) << "by GET: the form";
    EXPECT_EQ(FarlightSettings, s.settings("FarlightProviderV2"));
    r = s.request("/qumosetup/changeUpdateParameters", admin, "updateInterval=0060&timeout=300" + form);
    EXPECT_TRUE(contains(r.body, "Result of changing update parameters: <em>Success</em>\n<br><br>\nNote: for "
                                 "these changes to become effective, you must restart the Management Server."))
        << r.body;
    r = s.request("/qumosetup/setAutomanage", admin, "AutoManage=%3Cb%3EOff" + form);
    EXPECT_TRUE(contains(r.body, ": <em>Success [&lt;b&gt;Off] </em>")) << r.body;
    std::string stored = s.settings("FarlightProviderV2");
    EXPECT_TRUE(contains(stored, setting("PollingInterval", "60"))) << stored;
    EXPECT_TRUE(contains(stored, setting("Timeout", "300"))) << stored;
    EXPECT_TRUE(contains(stored, "Name=\"AutoManage\" Type=\"string\" Value=\"&lt;b&gt;Off\"")) << stored;

    // The privileged-user and PSM pages answer with this system's texts.
    r = s.request("/qumosetup/setprivilegeduser", admin, "NewUsername=agent%40host" + form);
    EXPECT_TRUE(contains(r.body, "Result of adding privileged user: <b>No privileged user is added here: this "
                                 "system runs no storage-system agent, so there is no agent configuration file to "
                                 "add one to.</b><p>\n"))
        << r.body;
    r = s.request("/qumosetup/createpsm", admin, "RaidType=RAID5&Disk0=true&Disk3=TRUE&Disk4=yes" + form);
    EXPECT_TRUE(contains(r.body, "<form method=\"POST\" action=\"/qumosetup\">\nCreate PSM LUN\n"
                                 "<hr width=\"100%\" size=\"2\"><br>\nRAID Type: <B>RAID5</B><BR>"
                                 "Disks: <B>Disk 0 Disk 3 </B><BR><BR>Could not get local storage "
                                 "system objects.<br><br>\n"))
        << r.body;

    // A security administrator alone gets no storage provider page.
    r = s.request("/management/addUser", "",
                  "Username=certsec&Password=Sec-Admin-Pass-7781&Role=securityadministrator"
                  "&PasswordNeverExpires=true");
    ASSERT_EQ(200, r.status) << r.body;
    const std::string secadmin = dir + "/secadmin";
    // With its own credentials: a page session serves only its account.
    const std::string own = "-u " + servertest::quoted("certsec:Sec-Admin-Pass-7781");
    r = s.request("/qumosetup/login", secadmin, login("certsec", "Sec-Admin-Pass-7781"), own);
    ASSERT_EQ(200, r.status) << r.body;
    const std::string secToken = formToken(r.body);
    for (const char* path : {"/qumosetup/changeUpdateParameters", "/qumosetup/setAutomanage"}) {
        r = s.request(path, secadmin, "", own);
        EXPECT_EQ(403, r.status) << path;
        EXPECT_EQ(roleRefusal("certsec", secToken, "/qumosetup/logout"), r.body) << path;
    }
    r = s.request("/qumosetup/manageCertificates", secadmin, "", own);
    EXPECT_EQ(200, r.status);

    // The values survive a restart.
    s.server().terminate();
    // The next start's log tells when it is up.
    unlink((s.run + "/logs/cimomlog.txt").c_str());
    {
        servertest::Server again(s.conf, s.run);
        ASSERT_TRUE(servertest::startedUp(again, s.run)) << again.output();
        r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
        ASSERT_EQ(200, r.status) << r.body << again.output();
        r = s.request("/qumosetup/changeUpdateParameters", admin);
        EXPECT_TRUE(contains(r.body, "name=\"updateInterval\" value=\"60\"")) << r.body;
        EXPECT_TRUE(contains(r.body, "name=\"timeout\" value=\"300\"")) << r.body;
        again.terminate();
    }

    // Without a settings file nothing can be kept: "Failed" with the
    // reason, no restart asked for, and no file.
    ASSERT_EQ(0, unlink((s.conf + "/FarlightProviderV2_settings.xml").c_str()));
    unlink((s.run + "/logs/cimomlog.txt").c_str());
    servertest::Server bare(s.conf, s.run);
    ASSERT_TRUE(servertest::startedUp(bare, s.run)) << bare.output();
    r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    const std::string bareForm = "&SecurityToken=" + formToken(r.body);
    r = s.request("/qumosetup/changeUpdateParameters", admin, "updateInterval=90&timeout=90" + bareForm);
    const std::string reason = "<br><br>\nReason: this installation keeps no FarlightProviderV2_settings.xml in "
                               "its configuration directory, so nothing was changed.\n<form method=\"POST\" "
                               "action=\"/qumosetup\">\n";
    EXPECT_TRUE(contains(r.body, "Result of changing update parameters: <em>Failed</em>\n" + reason))
        << r.body << bare.output();
    EXPECT_FALSE(contains(r.body, "restart")) << r.body;
    r = s.request("/qumosetup/setAutomanage", admin, "AutoManage=Enable" + bareForm);
    EXPECT_TRUE(contains(r.body, ": <em>Failed [Enable] </em>\n" + reason)) << r.body;
    EXPECT_FALSE(contains(r.body, "restart")) << r.body;
    EXPECT_EQ(-1, access((s.conf + "/FarlightProviderV2_settings.xml").c_str(), F_OK));
    EXPECT_TRUE(contains(servertest::serverLog(s.run), "Unable to save update settings."));
    // A store that cannot be written: the import fails.
    const std::string store = certs + "/trusted.pem";
    ASSERT_EQ(0, unlink(store.c_str()));
    ASSERT_EQ(0, mkdir(store.c_str(), 0700));
    r = s.request("/qumosetup/importCAfile", admin, bareForm.substr(1),
                  "--data-urlencode Certificate@" + quoted(dir + "/other.crt"));
    EXPECT_TRUE(contains(r.body, "  <br><i>The certificate could not be added to the trusted store</i><br>\n"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "successfully")) << r.body;
    bare.terminate();
}

}  // namespace

// On the shipped security settings, a self-signed certificate generated from
// either site's form is the one on disk, readable by openssl with the
// subject and serial the form gave, the one the next TLS connection
// presents, and its key stays the owner's alone. A serial typed in decimal
// or with zeros in front is written as the number it names.
TEST(CertificateEndToEnd, SelfSignedCertificateOfTheShippedConfigurationIsPresented)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir work;
    const std::string admin = work.path() + "/admin";
    Reply r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    ASSERT_EQ(200, r.status) << r.body << s.diagnostics();
    const std::string form = "&SecurityToken=" + formToken(r.body);
    const std::string crtFile = s.run + "/certs/server.crt";
    const std::string keyFile = s.run + "/certs/server.key";
    const std::string fingerprint = " -noout -fingerprint -sha256 2>&1";
    const std::string connect = "openssl s_client -connect 127.0.0.1:" + std::to_string(s.httpsPort) +
                                " </dev/null 2>/dev/null | openssl x509" + fingerprint;
    // The certificate of the first TLS connection, made with the defaults.
    std::string previous = sh(connect);
    ASSERT_TRUE(contains(previous, "sha256 Fingerprint=")) << previous << s.diagnostics();

    const struct {
        const char* page;
        const char* fields;
        const char* subject;  // as openssl prints it, the fields from the last to the first
        const char* serial;   // as openssl prints it; null: drawn at random
    } cases[] = {
        // The form's own default serial 0 asks for a random one.
        {"/qumosetup/selfSignedCertificate", "CN=legacy-one.example&O=Legacy+Org&C=DE&Serial+Number=0",
         "subject=O = Legacy Org, C = DE, CN = legacy-one.example\n", nullptr},
        {"/QumoConfig/selfSignedCertificate", "CN=legacy-two.example&OU=Admin+Site&Serial+Number=0x002B",
         "subject=OU = Admin Site, CN = legacy-two.example\n", "serial=2B\n"},
        {"/qumosetup/selfSignedCertificate",
         "CN=legacy-all.example&C=US&ST=Colorado&L=Fort+Collins&O=Legacy+Org&OU=Ops&E=ops%40legacy.example"
         "&Serial+Number=77",
         "subject=emailAddress = ops@legacy.example, OU = Ops, O = Legacy Org, L = Fort Collins, ST = Colorado, "
         "C = US, CN = legacy-all.example\n",
         "serial=4D\n"},
        {"/QumoConfig/selfSignedCertificate", "CN=legacy-big.example&Serial+Number=4000000000",
         "subject=CN = legacy-big.example\n", "serial=EE6B2800\n"},
    };
    for (const auto& c : cases) {
        // The outcome page, answered to the post or reached by its redirect
        // (the request follows one), shows the certificate stored.
        r = s.request(c.page, admin, std::string(c.fields) + form);
        ASSERT_EQ(200, r.status) << c.page << "\n" << r.head << r.body;
        EXPECT_EQ(wxn_test::readFile(crtFile), textArea(r.body, "CRT")) << c.page << "\n" << r.body;
        EXPECT_EQ(c.subject, sh("openssl x509 -in " + quoted(crtFile) + " -noout -subject 2>&1")) << c.page;
        const std::string serial = sh("openssl x509 -in " + quoted(crtFile) + " -noout -serial 2>&1");
        if (c.serial != nullptr)
            EXPECT_EQ(c.serial, serial) << c.page;
        else
            EXPECT_TRUE(std::regex_match(serial, std::regex("serial=(0[1-9A-F]|[1-7][0-9A-F])[0-9A-F]{14}\n")))
                << c.page << "\n" << serial;
        const std::string stored = sh("openssl x509 -in " + quoted(crtFile) + fingerprint);
        ASSERT_TRUE(contains(stored, "sha256 Fingerprint=")) << c.page << "\n" << stored;
        EXPECT_NE(previous, stored) << c.page;
        EXPECT_EQ(stored, sh(connect)) << c.page << "\n" << s.diagnostics();
        struct stat st {};
        ASSERT_EQ(0, stat(keyFile.c_str(), &st)) << c.page;
        EXPECT_EQ(0600u, st.st_mode & 07777u) << c.page;
        previous = stored;
    }
    EXPECT_TRUE(contains(wxn_test::readFile(s.run + "/logs/securitylog.txt"),
                         "A new self-signed certificate has been successfully generated by 'admin' (127.0.0.1). "
                         "Application Accessed: Management Server. Result: Success."));
    EXPECT_EQ(4, s.server().terminate()) << "SIGTERM ends the server through its shutdown\n" << s.diagnostics();
}

// On the shipped security settings, which name no file for trusted CA
// certificates, an import says which setting it needs.
TEST(CertificateEndToEnd, ImportCAWithoutACAFileSaysWhichSettingItNeeds)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    ASSERT_FALSE(contains(wxn_test::readFile(s.conf + "/Security_settings.xml"), "SSLCAFile"));
    wxn_test::ScratchDir work;
    const std::string admin = work.path() + "/admin";
    Reply r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    ASSERT_EQ(200, r.status) << r.body << s.diagnostics();
    const std::string form = "&SecurityToken=" + formToken(r.body);
    servertest::run("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + quoted(work.path() + "/ca.key") +
                    " -out " + quoted(work.path() + "/ca.crt") + " -subj '/CN=No File CA' -days 1 2>/dev/null");
    r = s.request("/qumosetup/importCAfile", admin, form.substr(1),
                  "--data-urlencode Certificate@" + quoted(work.path() + "/ca.crt"));
    EXPECT_TRUE(contains(r.body, "  <br><i>No file for trusted CA certificates is configured: set SSLCAFile of the "
                                 "category Security to a file name in the certificate directory, then import the "
                                 "certificate again.</i><br>\n"))
        << r.body;
    EXPECT_FALSE(contains(r.body, "unknown error")) << r.body;
}

// On the shipped configuration, which sets none of the update page's
// settings, the pages show their defaults and the log holds no error line.
TEST(CertificateEndToEnd, UpdatePagesOfTheShippedConfigurationLogNoError)
{
    SetupServer s("legacy_security");
    ASSERT_TRUE(s.started) << s.diagnostics();
    wxn_test::ScratchDir work;
    const std::string admin = work.path() + "/admin";
    Reply r = s.request("/qumosetup/login", admin, login("admin", s.adminPassword));
    ASSERT_EQ(200, r.status) << r.body << s.diagnostics();
    r = s.request("/qumosetup/changeUpdateParameters", admin);
    EXPECT_TRUE(contains(r.body, "name=\"updateInterval\" value=\"60\"")) << r.body;
    r = s.request("/qumosetup/setAutomanage", admin);
    EXPECT_TRUE(contains(r.body, "value=\"Enable\" checked")) << r.body;
    const std::string log = servertest::serverLog(s.run);
    EXPECT_FALSE(contains(log, "-E- FarlightProviderV2")) << log;
    EXPECT_FALSE(contains(log, "Unable get")) << log;
}
