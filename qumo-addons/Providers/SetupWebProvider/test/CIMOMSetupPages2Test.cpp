// The certificate pages' readers and bodies, their audit records, the
// rejection page of the update parameters, the PSM status text with the
// storage queries of this system, and pages that refuse a caller.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CIMOMI18N.h"
#include "CIMOMSetup.h"
#include "CIMOMSetupHtmlHelper.h"
#include "CIMApi.h"
#include "CIMUtil.h"
#include "FakeCimPeer.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaActualParameter.h"
#include "IWexaObject.h"
#include "CWebSessionManager.h"
#include "CertificateInfo.h"
#include "HTTPTestStreams.h"
#include "QumoConfigManager.h"
#include "SetupSiteTestLog.h"
#include "SetupWebForm.h"
#include "TestContextHandler.h"
#include "UtilityException.h"
#include "WXNHTTPRequest.h"
#include "WXNNetUtil.h"

namespace {

::testing::Environment* const g_log =
    ::testing::AddGlobalTestEnvironment(new setuptest::ServerLog());


using qumo::CIMOMSetup;
using qumo::CIMOMSetupHtmlHelper;

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

std::string hex(const WXNBuffer& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint32_t i = 0; i < bytes.size(); ++i) {
        if (!out.empty())
            out += ' ';
        out += digits[bytes.buffer()[i] >> 4];
        out += digits[bytes.buffer()[i] & 0xF];
    }
    return out;
}

TEST(CertificateReaders, SerialNumbers)
{
    const struct {
        const char* text;
        const char* bytes;  // null: invalid
    } cases[] = {
        {"0x", nullptr},          {"0X", nullptr},        {"0xZ1", nullptr},
        {"0x1Z", "01"},           {"0XaB", "AB"},         {"0x1", "01"},
        {"0x1F", "1F"},           {"0x0102ff", "01 02 FF"}, {"0x-1", "FF"},
        {"0x -", nullptr},        {"12345", "00 00 30 39"}, {"abc", "00 00 00 00"},
        {"", "00 00 00 00"},      {"0", "00 00 00 00"},   {"-1", "FF FF FF FF"},
        {"0x123", "01 23"},
    };
    for (const auto& c : cases) {
        CertificateInfo info;
        if (c.bytes == nullptr) {
            try {
                CIMOMSetup::_setSerialNumber(info, c.text);
                ADD_FAILURE() << c.text << " was taken";
            } catch (const UtilityException& e) {
                EXPECT_EQ(16536, e.getCode()) << c.text;
                EXPECT_EQ("Invalid serial number.", str(e.getMessage())) << c.text;
            }
            continue;
        }
        CIMOMSetup::_setSerialNumber(info, c.text);
        WXNBuffer serial;
        info.getSerialNumber(serial);
        EXPECT_EQ(c.bytes, hex(serial)) << c.text;
    }
}

TEST(CertificateReaders, CommonNames)
{
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"host1;host2", {"host1", "host2"}},
        {"host1;;host2", {"host1"}},
        {"a.example ; b", {"a.example", "b"}},
        {";a", {}},
        {"", {}},
        {"a; \t;b", {"a", "", "b"}},
        {"a;", {"a"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const WXNString& n : CIMOMSetup::_parseCommonNameList(c.text))
            names.push_back(str(n));
        EXPECT_EQ(c.names, names) << c.text;
    }
}

const std::string HIDDEN = "    <input type=\"hidden\" name=\"SecurityToken\" value=\"f&amp;1\">\n"
                           "    <input type=\"hidden\" name=\"Language\" value=\"\">\n";

std::string postForm(const std::string& action, const std::string& button)
{
    return "  <form method=\"POST\" action=\"" + action +
           "\">\n    <input type=\"submit\" value=\"" + button + "\">\n" + HIDDEN + "  </form>\n";
}

std::string wiki(const std::string& text, const std::string& address)
{
    return "See Wikipedia for more information about <a href=\"" + address +
           "\" target=\"_blank\">" + text + "</a>.<br>\n";
}

std::string steps(unsigned highlight)
{
    const char* texts[] = {"1. Generate a Certificate Signing Request.",
                           "2. Export the PKCS#10 formatted Certificate Signing Request.",
                           ("3. Get Certificate Signing Request signed by your Certificate "
                            "Authority (CA)."),
                           "4. Import the signed certificate as PEM data."};
    std::string out = "<b>Option #1: Signed Certificate</b><br> <br>\n"
                      "Sign a QUMO generated Certificate Signing Request (CSR).<br>\n";
    for (unsigned i = 0; i < 4; ++i) {
        out += "&nbsp;&nbsp;&nbsp ";
        out += i + 1 == highlight ? "<font color=\"#8866EC\">" + std::string(texts[i]) + "</font>"
                                  : std::string(texts[i]);
        out += "<br>\n";
    }
    return out;
}

std::string option(const std::string& heading, const std::string& description,
                   const std::string& action, const std::string& button)
{
    return "<hr>\n<table width=\"700\" cellspacing=\"10\">\n  <tr><td></td></tr>\n  <tr><td>" +
           heading + "<br> <br>" + description + "<br></td></tr>\n  <tr><td align=\"Center\">\n" +
           postForm(action, button) + "  </td></tr>\n</table>\n";
}

std::string input(const std::string& label, const std::string& name, const std::string& value,
                  int size, int maxLength)
{
    return "  <tr>\n    <td align=\"right\" valign=\"top\">" + label +
           "</td>\n    <td align=\"left\"><input type=\"text\" name=\"" + name + "\" value=\"" +
           value + "\" size=\"" + std::to_string(size) + "\" maxlength=\"" +
           std::to_string(maxLength) + "\"></td>\n  </tr>\n";
}

const char* const TABLE = "<table align=\"Center\" cellspacing=\"5\">\n"
                          "  <tr><td colspan=\"2\" align=\"left\">\n";

TEST(CertificateBodies, OptionListsWhole)
{
    CIMOMSetupHtmlHelper helper("f&1", "");
    std::ostringstream body;
    helper.manageCertificatesPage(body);
    EXPECT_EQ("<hr>\n<table align=\"Center\" cellspacing=\"10\">\n  <tr><td>\n" + steps(0) +
                  wiki("Certificate Signing Requests",
                       "https://en.wikipedia.org/wiki/Certificate_signing_request") +
                  "  </td></tr>\n  <tr><td align=\"Center\">\n" +
                  postForm("/qumosetup/generateCsr", "Generate a Certificate Signing Request") +
                  postForm("/qumosetup/submitCertificate", "Import Signed Certificate") +
                  "  </td></tr>\n</table>\n" +
                  option("<b>Option #2: Self Signed Certificate</b>",
                         "Select this option to auto generate a self-signed certificate. A newly "
                         "generated self-signed certificate will replace the currently used one. "
                         "The certificate's Subject information will contain the defaults.",
                         "/qumosetup/selfSignedCertificate", "Generate a Self-Signed Certificate") +
                  option("<b>Option #3: Import CA certificate file</b>",
                         "Select this option to import the CA certificate file (as PEM data).",
                         "/qumosetup/importCAfile", "Import CA certificate file"),
              body.str());

    std::ostringstream qe;
    helper.qeManageCertificatesPage(qe);
    EXPECT_EQ(option("<b>Option #4: Add Certificate to the Certificate Store</b>",
                     "Select this option to add a certificate to the certificate store database.",
                     "/QumoConfig/AddCertificatePage", "Add Certificate to the Certificate Store") +
                  option("<b>Option #5: Remove Certificate from the Certificate Store</b>",
                         "Select this option to remove a certificate from the certificate store "
                         "database.",
                         "/QumoConfig/RemoveCertificatePage",
                         "Remove Certificate from the Certificate Store") +
                  option("<b>Option #6: Mark Certificate as Trusted/Untrusted</b>",
                         "Select this option to mark a certificate as trusted/untrusted in the "
                         "cert store database.",
                         "/QumoConfig/MarkCertificateTrustedPage",
                         "Mark Certificate as Trusted/Untrusted") +
                  option("<b>Option #7: Assign Purpose to Certificate</b>",
                         "Select this option to assign a purpose to a certificate in the cert "
                         "store database.",
                         "/QumoConfig/AssignCertificatePurposePage", "Assign Purpose to Certificate"),
              qe.str());
}

TEST(CertificateBodies, FormsAndViewsWhole)
{
    CIMOMSetupHtmlHelper helper("f&1", "");
    const std::string host = str(CIMUtil::xmlEncode(WXNNetUtil::getLocalHostName()));
    auto subjectRows = [&](bool selfSigned) {
        std::string rows =
            input("Common Name <i>(semicolon separated list)</i>: ", "CN", host, 25, 256) +
            input("Country Name (2 letter code): ", "C", "", 2, 2) +
            input("State or Province Name: ", "ST", "", 25, 128) +
            input("Locality Name: ", "L", "", 25, 128) +
            input("Organization Name: ", "O", "", 25, 64) +
            input("Organizational Unit Name: ", "OU", "", 25, 64) +
            input("Email Address: ", "E", "", 25, 255);
        if (selfSigned)
            rows += input("Serial Number: ", "Serial Number", "0", 25, 66);
        return rows;
    };
    const std::string x509 = wiki("X.509 Subject fields", "https://en.wikipedia.org/wiki/X.509");
    std::ostringstream csr;
    helper.createCsrPage(csr);
    EXPECT_EQ("<form method=\"POST\" action=\"/qumosetup/generateCsr\">\n" + std::string(TABLE) +
                  steps(1) + x509 + "  </td></tr>\n  <tr><td colspan=\"2\" align=\"Center\"></td></tr>\n" +
                  subjectRows(false) +
                  "  <tr><td colspan=\"2\" align=\"Center\"><input type=\"submit\" value=\"Generate "
                  "a Certificate Signing Request\"></td></tr>\n</table>\n" + HIDDEN + "</form>\n",
              csr.str());
    std::ostringstream crt;
    helper.createCrtPage(crt);
    EXPECT_EQ("<form method=\"POST\" action=\"/qumosetup/selfSignedCertificate\" onsubmit=\"return confirm('Replace "
              "the certificate and the key in use by a new self-signed certificate?')\">\n" +
                  std::string(TABLE) + x509 +
                  "  </td></tr>\n  <tr><td colspan=\"2\" align=\"Center\"></td></tr>\n" +
                  subjectRows(true) +
                  "  <tr><td colspan=\"2\" align=\"Center\"><input type=\"submit\" value=\"Generate "
                  "a Self-Signed Certificate\"></td></tr>\n</table>\n" + HIDDEN + "</form>\n",
              crt.str());

    const std::string pem = "-----BEGIN CERTIFICATE REQUEST-----\nAB<&>\n";
    std::ostringstream view;
    helper.viewCsrPage(view, WXNSecureBuffer(pem.data(), static_cast<uint32_t>(pem.size())));
    EXPECT_EQ(std::string(TABLE) + steps(2) +
                  wiki("PKCS#10", "https://en.wikipedia.org/wiki/PKCS") +
                  "  </td></tr>\n</table>\n"
                  "  <textarea name=\"CSR\" cols=\"65\" rows=\"22\">-----BEGIN CERTIFICATE "
                  "REQUEST-----&#10;AB&lt;&amp;&gt;&#10;</textarea><br>\n"
                  "<a href=\"/qumosetup/submitCertificate?Language=\">Continue submit the signed "
                  "certificate</a><br>\n",
              view.str());
    std::ostringstream crtView;
    helper.viewCrtPage(crtView, WXNSecureBuffer(pem.data(), static_cast<uint32_t>(pem.size())));
    EXPECT_EQ(std::string(TABLE) + wiki("X509", "https://en.wikipedia.org/wiki/X.509") +
                  "  </td></tr>\n</table>\n"
                  "  <textarea name=\"CRT\" cols=\"65\" rows=\"22\">-----BEGIN CERTIFICATE "
                  "REQUEST-----&#10;AB&lt;&amp;&gt;&#10;</textarea><br>\n",
              crtView.str());
    std::ostringstream submit;
    helper.submitCertPage(submit);
    EXPECT_EQ(std::string(TABLE) + steps(4) +
                  wiki("PEM format", "https://en.wikipedia.org/wiki/Privacy-Enhanced_Mail") +
                  "  </td></tr>\n</table>\n"
                  "<form method=\"POST\" action=\"/qumosetup/submitCertificate\">\n"
                  "  <textarea name=\"Certificate\" cols=\"65\" rows=\"22\"></textarea><br>\n" +
                  HIDDEN + "<br>\n<input type=\"submit\" value=\"Submit the Certificate\">\n</form>\n",
              submit.str());
}

// The lines of the setup site's own source.
std::string setupLines(const std::string& log)
{
    std::istringstream in(log);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 11, "CIMOMSetup|") == 0)
            kept += line + "\n";
    return kept;
}

// Audit records reach the context handler and the server log (and with it
// the security log when that is on).
class CertificateAudit : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestContextHandler::install();
        TestContextHandler::reset();
        setuptest::takeLog();
        setuptest::securityLog()->takeText();
    }
    void TearDown() override { TestContextHandler::reset(); }
};

TEST_F(CertificateAudit, RecordsNameTheSessionUserAndTheOutcome)
{
    const WXNString token = qumo::CWebSessionManager::getInstance()->login(
        "certadmin", "p", "id", WXNSmrPtr<qumo::security::ISecurityToken>(), "h", AccountSessions::mark());
    const struct {
        const char* event;
        const char* message;
        bool session;
        bool success;
        uint32_t code;
        std::string text;
    } cases[] = {
        {"WXNSSLKeyTool.generateCertificate", "A new self-signed certificate has been successfully generated",
         true, true, 17937,
         "A new self-signed certificate has been successfully generated by 'certadmin'. "
         "Application Accessed: Management Server. Result: Success."},
        {"WXNSSLKeyTool.generateCertificate", "A self-signed certificate could not be generated", true,
         false, 18001,
         "A self-signed certificate could not be generated by 'certadmin'. Application Accessed: "
         "Management Server. Result: Failure."},
        {"WXNSSLKeyTool.importSignedCsr", "A new certificate could not be imported", false, false,
         18001,
         "A new certificate could not be imported by <unknown>. Application Accessed: Management "
         "Server. Result: Failure."},
        {"WXNSSLKeyTool.generateCSR", "A certificate signing request has been successfully generated",
         true, true, 17920,
         "A certificate signing request has been successfully generated by 'certadmin'. "
         "Application Accessed: Management Server. Result: Success."},
        {"WXNSSLKeyTool.importCAfile", "CA certificate file could not be imported", true, false, 17984,
         "CA certificate file could not be imported by 'certadmin'. Application Accessed: "
         "Management Server. Result: Failure."},
    };
    std::string expectedLog;
    for (const auto& c : cases) {
        wxnhttptest::MemoryOStream out;
        CIMOMSetup::_auditLog(c.event, c.message, c.session ? token : WXNString("none"), c.success,
                              out);
        expectedLog += "CIMOMSetup|" + std::to_string(WexaTraceLog::WEXA_INFORMATION) + "|" + c.text + "\n";
        EXPECT_EQ("", out.text()) << "nothing reaches the page";
    }
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), TestContextHandler::auditCount());
    for (unsigned i = 0; i < TestContextHandler::auditCount(); ++i) {
        TestContextHandler::AuditRecord record;
        ASSERT_TRUE(TestContextHandler::auditRecord(i, record));
        EXPECT_EQ(cases[i].code, record.code) << i;
        EXPECT_EQ(1u, record.severity) << i;
        EXPECT_EQ(cases[i].text, record.text) << i;
        EXPECT_EQ(2u, record.category) << i;
    }
    EXPECT_EQ(expectedLog, setupLines(setuptest::takeLog()));
    EXPECT_EQ(expectedLog, setupLines(setuptest::securityLog()->takeText()));
    qumo::CWebSessionManager::getInstance()->logout(token);
}

std::string HELP_EN =
    "<script language=\"Javascript\" type=\"text/javascript\">\n"
    "function openwindowlink() {\n"
    "  window.open(\"/Help/HelpSetupPage_EN_US.html\", \"Help\", \"scrollbars,resizable\");\n"
    "}\n"
    "</script>\n"
    "<br>\n"
    "<div align=\"right\"><a href=\"JavaScript: openwindowlink()\">Help</a>"
    "&nbsp;&nbsp;&nbsp;<br><br></div>\n";

std::string bodyOf(const std::string& answer)
{
    const size_t end = answer.find("\r\n\r\n");
    EXPECT_NE(std::string::npos, end) << answer;
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n")) << answer;
    const std::string body = end == std::string::npos ? "" : answer.substr(end + 4);
    EXPECT_NE(std::string::npos, answer.find("Content-Length: " + std::to_string(body.size()) + "\r\n"));
    return body;
}

TEST(UpdateParameters, RejectionPageWhole)
{
    WXNHTTPRequest request("HTTP/1.1", "/qumosetup/changeUpdateParameters", "POST");
    qumo::webform::RequestScope scope(request, true);
    wxnhttptest::MemoryOStream out;
    bool english = true;
    WXNString language;
    WXNString form("t\"1");
    CIMOMSetup::DisplayInvalidUpdateParamsError(out, request, english, CIMOMSetup::getStringTable(),
                                                language, form);
    EXPECT_EQ("<html><TITLE>QUMO Management Server Setup</TITLE>\n<META http-equiv=\"Content-Type\" "
              "content=\"text/html; charset=utf-8\">\n"
              "<body>\nSetting Update Parameters\n<hr width=\"100%\" size=\"2\"><br>\n" + HELP_EN +
                  "Result of changing update parameters: <em>Failed</em>\n<br><br>\n"
                  "INVALID INPUT: the update parameters must be valid integers greater than or "
                  "equal to 60 and less than or equal to 300.\n<br><br>\n"
                  "<form method=\"POST\" action=\"/qumosetup\">\n"
                  "<div align=\"Center\"><input type=\"submit\" value=\"Continue\"></div>\n"
                  "    <input type=\"hidden\" name=\"SecurityToken\" value=\"t&quot;1\">\n"
                  "    <input type=\"hidden\" name=\"Language\" value=\"\">\n"
                  "</form>\n<hr>\n</body>\n</html>\n",
              bodyOf(out.text()));
}

TEST(PsmCreation, StatusTextWithTheStorageQueriesOfThisSystem)
{
    const struct {
        std::vector<int> disks;
        std::string text;
    } cases[] = {
        {{0, 3},
         "RAID Type: <B>RAID5</B><BR>Disks: <B>Disk 0 Disk 3 </B><BR><BR>Could not get local "
         "storage system objects."},
        {{}, "RAID Type: <B>RAID5</B><BR>Disks: <B></B><BR><BR>Could not get local storage system "
             "objects."},
    };
    for (const auto& c : cases) {
        bool disks[10] = {};
        for (int d : c.disks)
            disks[d] = true;
        bool success = true;
        EXPECT_EQ(c.text, str(CIMOMSetup::_createPSM("RAID5", disks, success, "",
                                                     CIMOMSetup::getStringTable(), true)));
        EXPECT_FALSE(success);
    }
}

// Without a live session every page of this share refuses: it does
// nothing and answers with the setup site's login.
TEST(SetupPages2, RefusedCallersGetTheLoginOnly)
{
    typedef void (*Page)(WXNGenericHTTPOStream&, WXNHTTPRequest&, const WXNString&, bool);
    const Page pages[] = {&CIMOMSetup::_manageCertificatesPage, &CIMOMSetup::_qeManageCertificatesPage,
                          &CIMOMSetup::_selfSignedCertPage,     &CIMOMSetup::_generateCsrPage,
                          &CIMOMSetup::_submitCertifcatePage,   &CIMOMSetup::_importCAfile,
                          &CIMOMSetup::DisplaySetAutomanagePage,
                          &CIMOMSetup::DisplayChangeUpdateParametersPage,
                          &CIMOMSetup::DisplayPrivilegedUserPage, &CIMOMSetup::ApplyPrivilegedUserPage,
                          &CIMOMSetup::DisplayCreatePSMPage,    &CIMOMSetup::ApplyCreatePSMPage};
    for (Page page : pages) {
        WXNHTTPRequest request("HTTP/1.1", "/qumosetup/x", "POST");
        qumo::webform::RequestScope scope(request, true);
        wxnhttptest::MemoryOStream out;
        page(out, request,
             "/qumosetup/x?CN=a&Certificate=x&AutoManage=Off&updateInterval=60&timeout=60"
             "&NewUsername=u@h&RaidType=RAID5",
             false);
        EXPECT_NE(std::string::npos, out.text().find("<form method=POST action=\"/qumosetup/login\">")) << out.text();
        EXPECT_EQ(std::string::npos, out.text().find("name=\"SecurityToken\"")) << out.text();
    }
}

// An in-process stand-in for the storage system's network administration
// and storage subsystem objects.
class StandIn : public IWexaObject {
public:
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override
    {
        return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
            "Test_NetworkAnswer", WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
            WXNSmrPtr<IWexaNameSpacePath>()));
    }
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name, bool) override
    {
        auto it = properties.find(str(name));
        if (it == properties.end())
            return WXNSmrPtr<IWexaProperty>();
        return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, it->second, false));
    }
    WXNSmrPtr<IWexaValue> executeMethod(const WXNString& method,
                                        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > in,
                                        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >) override
    {
        std::string call = str(method);
        for (uint64_t i = 0; i < in->entries(); ++i)
            call += " " + str(in->at(i)->getName()) + "=" + str(in->at(i)->getValue()->getAsString());
        calls.push_back(call);
        return answer;
    }
    void set(const char* name, const WXNSmrPtr<IWexaValue>& value) { properties[name] = value; }

    std::map<std::string, WXNSmrPtr<IWexaValue> > properties;
    std::vector<std::string> calls;
    WXNSmrPtr<IWexaValue> answer;
};

WXNSmrPtr<IWexaValue> text(const char* value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value)));
}

WXNSmrPtr<IWexaValue> flag(bool value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::boolean));
}

WXNSmrPtr<IWexaObject>* g_networkAdmin = nullptr;
WXNSmrPtr<IWexaObject>* g_subsystem = nullptr;

bool standInObjects(WXNSmrPtr<IWexaObject>& networkAdmin, WXNSmrPtr<IWexaObject>& subsystem)
{
    networkAdmin = *g_networkAdmin;
    subsystem = *g_subsystem;
    return true;
}

class NetworkPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory update finds no server on this port.
        CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new cimtest::PeerPortInfo(1)));
        networkAdmin = new StandIn();
        subsystem = new StandIn();
        networkAdminRef = WXNSmrPtr<IWexaObject>(networkAdmin);
        subsystemRef = WXNSmrPtr<IWexaObject>(subsystem);
        g_networkAdmin = &networkAdminRef;
        g_subsystem = &subsystemRef;
        subsystem->set("IsNonHA", flag(false));
        networkAdmin->set("NetAdminIP", text("10.1.1.5"));
        networkAdmin->set("NetAdminSubnetMask", text("255.255.255.0"));
        networkAdmin->set("NetAdminGateway", text("10.1.1.1"));
        networkAdmin->set("NetAdminNetworkName", text("sp-a"));
        WXNSmrPtr<IWexaObject> reply(new StandIn());
        static_cast<StandIn*>(reply.operator->())->set("why", text("Accepted <now>"));
        static_cast<StandIn*>(reply.operator->())->set("success", flag(true));
        networkAdmin->answer = WXNSmrPtr<IWexaValue>(new CWexaValue(reply));
    }
    void TearDown() override { CIMOMSetup::localObjectsSource = &CIMOMSetup::_getLocalObjects; }

    std::string apply(const std::string& fields)
    {
        WXNHTTPRequest request("HTTP/1.1", "/qumosetup", "POST");
        qumo::webform::RequestScope scope(request, true);
        wxnhttptest::MemoryOStream out;
        CIMOMSetup::ApplyNetworkSettingsPage(out, request, "/qumosetup?" + WXNString(fields.c_str()),
                                             false, subsystemRef);
        return bodyOf(out.text());
    }

    StandIn* networkAdmin;
    StandIn* subsystem;
    WXNSmrPtr<IWexaObject> networkAdminRef;
    WXNSmrPtr<IWexaObject> subsystemRef;
};

TEST_F(NetworkPages, LookupsReadTheStorageObjects)
{
    WXNString ip("unchanged"), host("unchanged"), mask("unchanged"), gateway("unchanged");
    EXPECT_FALSE(CIMOMSetup::_getCurrentSPNetworkSettings(ip, host, mask, gateway));
    EXPECT_EQ("unchanged", str(ip));
    CIMOMSetup::localObjectsSource = &standInObjects;
    ASSERT_TRUE(CIMOMSetup::_getCurrentSPNetworkSettings(ip, host, mask, gateway));
    EXPECT_EQ("sp-a", str(host));
    if (CIMOMSetup::_isNetworkEnabled()) {
        EXPECT_EQ("10.1.1.5", str(ip));
        EXPECT_EQ("255.255.255.0", str(mask));
        EXPECT_EQ("10.1.1.1", str(gateway));
    }
    EXPECT_FALSE(CIMOMSetup::_isSingleSPArray(subsystemRef));
    subsystem->set("IsNonHA", flag(true));
    EXPECT_TRUE(CIMOMSetup::_isSingleSPArray(subsystemRef));
    EXPECT_EQ("", str(CIMOMSetup::_getPeerIP())) << "no server: no peer";
    WXNString empty;
    WXNString error("kept");
    EXPECT_TRUE(CIMOMSetup::_setPorts(empty, error));
    EXPECT_EQ("kept", str(error));
}

TEST_F(NetworkPages, VerifyPageCarriesTheValues)
{
    WXNHTTPRequest request("HTTP/1.1", "/qumosetup", "POST");
    qumo::webform::RequestScope scope(request, true);
    wxnhttptest::MemoryOStream out;
    CIMOMSetup::VerifyNetworkSettings(out, request,
                                      "/qumosetup?IPAddress=10.1.1.6&HostName=+sp-b%0A&SubnetMask="
                                      "255.255.255.0&Gateway=10.1.1.1&PeerIP=10.1.1.7&Ports=%3C80%3E/443",
                                      false);
    const std::string lines = "IP Address: <B>10.1.1.6</B><BR>\nPeer IP Address: <B>10.1.1.7</B><BR>\n"
                              "Hostname: <B>sp-b</B><BR>\nSubnet mask: <B>255.255.255.0</B><BR>\n"
                              "Gateway: <B>10.1.1.1</B><BR>\nManagement ports: <B>&lt;80&gt;/443</B><BR>\n";
    EXPECT_EQ("<HTML><TITLE>QUMO Management Server Setup</TITLE>\n<META http-equiv=\"Content-Type\" "
              "content=\"text/html; charset=utf-8\">\n<BODY>\n"
              "System Network Configuration\n<hr width=\"100%\" size=\"2\"><br>\n" + HELP_EN +
                  "<B>WARNING:</B>  This node is in a domain.  Changing the IP address of a node that "
                  "is presently in a domain can result in problems.  Please remove the node before "
                  "changing its IP address and then re-add it to the domain.  <BR><P>\n"
                  "The new network settings will be:<BR><br>\n" + lines +
                  "<form method=\"POST\" action=\"/qumosetup\">\n<br>Are you sure you wish to "
                  "continue?<br>\n<input type=\"radio\" name=\"Continue\" value=\"Yes\">Yes\n"
                  "<input type=\"radio\" name=\"Continue\" value=\"No\" checked>No\n"
                  "<input type=\"hidden\" name=\"IPAddress\" value=\"10.1.1.6\">\n"
                  "<input type=\"hidden\" name=\"HostName\" value=\"sp-b\">\n"
                  "<input type=\"hidden\" name=\"SubnetMask\" value=\"255.255.255.0\">\n"
                  "<input type=\"hidden\" name=\"Gateway\" value=\"10.1.1.1\">\n"
                  "<input type=\"hidden\" name=\"PeerIP\" value=\"10.1.1.7\">\n"
                  "<input type=\"hidden\" name=\"Ports\" value=\"&lt;80&gt;/443\">\n"
                  "    <input type=\"hidden\" name=\"SecurityToken\" value=\"\">\n"
                  "    <input type=\"hidden\" name=\"Language\" value=\"\">\n"
                  "<input type=\"submit\" value=\"Submit\">\n</form>\n</BODY>\n</HTML>\n",
              bodyOf(out.text()));
}

TEST_F(NetworkPages, ApplyPageOutcomes)
{
    const std::string good = "IPAddress=10.1.1.6&HostName=sp-b&SubnetMask=255.255.255.0&Gateway=10.1.1.1";
    // Checks before any change.
    EXPECT_NE(std::string::npos,
              apply("IPAddress=10.1.1.6&HostName=x&SubnetMask=255.255.255.0&Gateway=300.1.1.1&PeerIP=10.1.1.7")
                  .find("Please type in valid addresses in the input fields IPAddress, SubnetMask and Gateway"));
    EXPECT_NE(std::string::npos, apply(good + "&PeerIP=").find("Please type in valid addresses"))
        << "two processors: the peer is checked";
    EXPECT_NE(std::string::npos, apply(good + "&PeerIP=10.1.1.6")
                                     .find("<b>IP Address and Peer IP Address:</b><br>\n<br>The IP "
                                           "Address and Peer IP Address cannot be identical.<br>\n"));
    EXPECT_EQ("Internal error occurred - could not get network admin object!\n",
              apply(good + "&PeerIP=10.1.1.7"));
    EXPECT_TRUE(networkAdmin->calls.empty());

    // Through the stand-in: the method gets the four values.
    CIMOMSetup::localObjectsSource = &standInObjects;
    std::string page = apply(good + "&PeerIP=10.1.1.7");
    EXPECT_NE(std::string::npos, page.find("Result of changing network configuration: <B>Accepted &lt;now&gt;"
                                           "</B><BR><P>\nThe storage processor is rebooting now.  The new "
                                           "network settings will be:<BR>\nIP Address: <B>10.1.1.6</B><BR>\n"))
        << page;
    EXPECT_NE(std::string::npos, page.find("<BR><EM>Please allow several minutes for the storage "
                                           "processor to reboot.</EM><BR>\n"));
    ASSERT_EQ(1u, networkAdmin->calls.size());
    EXPECT_EQ("SetNetAdminAllParameters IP=10.1.1.6 NetworkName=sp-b subnet=255.255.255.0 Gateway=10.1.1.1",
              networkAdmin->calls[0]);
    // A single processor: an empty peer passes; a refusal asks for the
    // host name.
    subsystem->set("IsNonHA", flag(true));
    WXNSmrPtr<IWexaObject> refusal(new StandIn());
    static_cast<StandIn*>(refusal.operator->())->set("why", text("Bad name"));
    static_cast<StandIn*>(refusal.operator->())->set("success", flag(false));
    networkAdmin->answer = WXNSmrPtr<IWexaValue>(new CWexaValue(refusal));
    page = apply(good + "&PeerIP=");
    EXPECT_NE(std::string::npos, page.find("<B>Bad name</B><BR><P>\nPlease type in a valid hostname in the "
                                           "HostName input field <BR><P>\n"))
        << page;
    EXPECT_EQ(2u, networkAdmin->calls.size());
}

TEST(NetworkPorts, StoredOnlyWhenTheyChange)
{
    QumoConfigManager* config = QumoConfigManager::getInstance();
    const struct {
        const char* name;
        uint32_t value;
    } initial[] = {{"ActiveSecurePort", 5989},      {"ActiveNonSecurePort", 5988},
                   {"PortPair1SecurePort", 5989},   {"PortPair1NonSecurePort", 5988},
                   {"PortPair2SecurePort", 443},    {"PortPair2NonSecurePort", 80}};
    for (const auto& i : initial)
        ASSERT_TRUE(config->setUint32("NetworkPort", i.name, i.value));
    auto active = [&] {
        uint32_t nonSecure = 0;
        uint32_t secure = 0;
        config->getUint32("NetworkPort", "ActiveNonSecurePort", nonSecure);
        config->getUint32("NetworkPort", "ActiveSecurePort", secure);
        return std::to_string(nonSecure) + "/" + std::to_string(secure);
    };
    const struct {
        const char* pair;
        const char* error;
        const char* active;
    } cases[] = {
        {"5988/5989", "There is no change in Network port settings !", "5988/5989"},
        {"80/443", "The Network port settings were saved successfully!", "80/443"},
        {"8080", "The Network port settings were saved successfully!", "8080/0"},
    };
    for (const auto& c : cases) {
        WXNString pair(c.pair);
        WXNString error;
        EXPECT_TRUE(CIMOMSetup::_setPorts(pair, error)) << c.pair;
        EXPECT_EQ(c.error, str(error)) << c.pair;
        EXPECT_EQ(c.active, active()) << c.pair;
    }
}

}  // namespace
