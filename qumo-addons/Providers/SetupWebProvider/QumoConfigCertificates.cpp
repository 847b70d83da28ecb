// The certificate-store pages of the administration site: add a
// certificate from a file of the import directory, remove one, mark one
// trusted or untrusted and assign a purpose. The store is the security
// plug-in's, reached through its user manager.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "ICertificateInfo.h"
#include "QumoCertificate.h"
#include "QumoConfig.h"
#include "QumoConfigManager.h"
#include "QumoConfigSecurity.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"

namespace qumo {

using webform::escape;
using namespace securitypages;

namespace securitypages {

const char* const StoreMissing =
    "The configured security manager keeps no certificate store: the store pages need the toolkit security "
    "manager (setting PluginName of the category Security: kesto_security).";

}  // namespace securitypages

namespace {

// A certificate file or container is far smaller.
const off_t MaxCertificateFile = 1024 * 1024;

const char* const BackToCertificates =
    "<br /><a href=/QumoConfig/manageCertificates>Back to SSL Certificate Management page </a><br />";

WXNSmrPtr<security::IUserManager> storeFor(const QumoConfig& config, const char* operation)
{
    WXNSmrPtr<security::IUserManager> users = config.getUserManager();
    if (users.IsNull())
        throw securityError("Null UserManager Interface");
    if (webform::managerLacks(operation))
        throw securityError(webform::NotSupportedText);
    return users;
}

// The import directory: the setting, relative to the base directory, or
// certs/import under it; empty when it cannot be made absolute.
std::string importDirectory()
{
    WXNString setting = QumoConfigManager::getProperty("CertificateImportDirectory", "Security");
    std::string dir = setting.isNull() || setting.length() == 0 ? std::string("certs/import")
                                                               : std::string(setting.data(), setting.length());
    if (dir[0] != '/') {
        const WXNString base = QumoConfigManager::getPropertyBaseDir();
        if (base.isNull() || base.length() == 0 || base.data()[0] != '/')
            return std::string();
        dir = std::string(base.data(), base.length()) + dir;
    }
    return dir;
}

// The name as a path inside the import directory, links followed; false
// for an absolute name, a ".." part or a file that resolves elsewhere.
bool resolveInImport(const WXNString& name, std::string& path)
{
    if (name.isNull() || name.length() == 0 || name.data()[0] == '/')
        return false;
    const std::string text(name.data(), name.length());
    if (text.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    const std::string dir = importDirectory();
    if (dir.empty())
        return false;
    char realDir[PATH_MAX];
    char realFile[PATH_MAX];
    if (::realpath(dir.c_str(), realDir) == nullptr || ::realpath((dir + "/" + text).c_str(), realFile) == nullptr)
        return false;
    const std::string inside = std::string(realDir) + "/";
    if (std::string(realFile).compare(0, inside.size(), inside) != 0)
        return false;
    path = realFile;
    return true;
}

// Why a file of the import directory cannot be added, and what to do.
WXNString cannotOpen(const WXNString& name)
{
    const std::string dir = importDirectory();
    return WXNString("Could not open the certificate file \"") + name + "\" in the import directory " +
           (dir.empty() ? std::string("certs/import") : dir).c_str() +
           ": copy the file into that directory (a file of its own, not a link out of it) and choose it again";
}

WXNString cannotRead(const WXNString& name)
{
    return WXNString("Could not read the certificate file \"") + name + "\" in the import directory " +
           importDirectory().c_str() + ": a certificate file or container is at most 1 MB and readable by the server";
}

// The file's bytes, in pieces of at most 1024 bytes into wiped buffers.
WXNSecureBuffer readCertificateFile(const WXNString& name)
{
    std::string path;
    if (!resolveInImport(name, path))
        throw securityError(cannotOpen(name));
    // The resolved name has no link left: one swapped in since is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw securityError(cannotOpen(name));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw securityError(cannotOpen(name));
    }
    WXNSecureBuffer data;
    WXNSecureBuffer piece(1024);
    bool failed = st.st_size > MaxCertificateFile;
    while (!failed) {
        unsigned char* at = piece.writePrivateBuffer(1024);
        const ssize_t got = ::read(fd, at, 1024);
        if (got < 0) {
            failed = true;
        } else if (got == 0) {
            break;
        } else {
            data.append(at, static_cast<uint32_t>(got));
            failed = data.size() > MaxCertificateFile;
        }
    }
    ::close(fd);
    if (failed)
        throw securityError(cannotRead(name));
    return data;
}

// The serial number and the issuer of an identifier "<serial>$<issuer>".
void splitIdentifier(const WXNString& id, WXNString& serial, WXNString& issuer)
{
    const int dollar = id.find('$');
    // The list writes each certificate as its serial number, "$" and its
    // issuer; anything else names none of them.
    if (dollar < 0)
        throw securityError(WXNString("The certificate identifier \"") + id +
                            "\" names no certificate: choose one from the list, which gives each as its serial "
                            "number and issuer joined by \"$\".");
    serial = id.left(static_cast<size_t>(dollar));
    issuer = id.right(static_cast<size_t>(dollar));
}

enum Chooser { RemoveChooser, MarkChooser, AssignChooser };

const struct {
    const char* title;
    const char* heading;
    const char* action;
    const char* button;
    const char* failure;
    const char* question;  // asked before the form posts, or none
} Choosers[] = {
    {"Remove Certificate", "Remove Certificate:", "/QumoConfig/RemoveCertificate", "Remove Certificate",
     "Remove Certificate Operation Failed",
     "Remove this certificate from the certificate store? It is deleted at once; only an import of its file "
     "brings it back."},
    {"Mark Certificate Trusted/Untrusted", "Mark Certificate:", "/QumoConfig/MarkCertificateTrusted",
     "Mark Certificate", "Mark Certificate Trusted/Untrusted Operation Failed", nullptr},
    {"Assign Certificate Purpose", "Assign Purpose to Certificate:", "/QumoConfig/AssignCertificatePurpose",
     "Assign Certificate Purpose", "Assign Certificate Purpose Operation Failed", nullptr},
};

WXNString pageStart(const char* title)
{
    return WXNString("<html><head><title>QUMO Security Admin ") + title + "</title></head><body>";
}

void showChooser(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                 WXNString& token, Chooser which, const WXNString& message)
{
    pageLog("Display security admin modify user page");
    const auto& c = Choosers[which];
    WXNString page = pageStart(c.title);
    try {
        WXNSmrPtr<security::IUserManager> users = storeFor(config, "listCertificates");
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ICertificateInfo> > > list =
            users->listCertificates(*sessionSecurityToken(token));
        WXNString body = WXNString("<font size=\"3\"><b>") + c.heading + "</b></font><br /><br />" +
                         formStart(c.action, token, c.question);
        if (!list.IsNull() && list->entries() > 0) {
            body += "<table border=\"0\" cellspacing=\"3\"><tr><td>Certificate Id:</td><td>"
                    "<select name=\"CertificateId\">";
            for (size_t i = 0; i < list->entries(); ++i) {
                const WXNString id = escape(list->at(i)->getCertificateId());
                body += WXNString("<option value=\"") + id + "\">" + id + "</option>";
            }
            body += "</select></td></tr>";
            if (which == MarkChooser)
                body += "<tr><td>Option:</td><td><input type=\"radio\" name=\"TrustedCertificate\" value=\"trusted\" "
                        "checked> Trusted<br /><input type=\"radio\" name=\"TrustedCertificate\" "
                        "value=\"untrusted\"> Untrusted</td></tr>";
            else if (which == AssignChooser)
                body += "<tr><td>Purpose:</td><td><input type=\"text\" name=\"Purpose\" value=\"\"></td></tr>";
            body += WXNString("</table><input type=\"submit\" value=\"") + c.button + "\">";
        } else if (!list.IsNull()) {
            body += "There are no certificates in the certificate store database.";
        }
        page += body + "</form>";
    } catch (const WexaBaseException& e) {
        config.getHTMLErrorMessage(c.failure, e.getMessage(), e.getCode(), page);
    }
    page += WXNString("<br /><br />") + message + BackToCertificates + "</body></html>";
    config.sendResponseToBrowser(out, request, page, true);
}

// Runs a chooser's action: the message block, then the chooser again.
template <class Change>
void chooserAction(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                   WXNString& token, Chooser which, const char* operation, Change change)
{
    WXNString block;
    try {
        WXNSmrPtr<security::IUserManager> users = storeFor(config, operation);
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        config.getHTMLMessage(change(*users, *securityToken), block);
    } catch (const WexaBaseException& e) {
        block = "";
        config.getHTMLErrorMessage(Choosers[which].failure, e.getMessage(), e.getCode(), block);
    }
    static const QumoConfig::ShownPage Choosers[] = {&QumoConfig::displayQumoRemoveCertificate,
                                                     &QumoConfig::displayQumoMarkCertificateTrusted,
                                                     &QumoConfig::displayQumoAssignCertificatePurpose};
    config.answerChange(out, request, token, block, Choosers[which]);
}

// The type to choose in place of the one chosen, read from the form of the
// file's bytes: PEM text (a "-----BEGIN" line first), Base64 text, or
// binary data (a DER certificate, or a PKCS#7 or PKCS#12 container, which
// only a reading tells apart); empty where the bytes fit the type chosen
// or tell nothing.
WXNString typeToChoose(const WXNSecureBuffer& data, int chosen)
{
    const unsigned char* p = data.buffer();
    const size_t n = data.size();
    if (n == 0)
        return WXNString();
    size_t start = 0;
    while (start < n && std::isspace(p[start]))
        ++start;
    static const char Begin[] = "-----BEGIN";
    const bool pem = n - start >= sizeof Begin - 1 && std::memcmp(p + start, Begin, sizeof Begin - 1) == 0;
    bool base64 = start < n;
    for (size_t i = start; base64 && i < n; ++i)
        base64 = std::isalnum(p[i]) || p[i] == '+' || p[i] == '/' || p[i] == '=' || std::isspace(p[i]);
    const bool binary = !pem && !base64;
    switch (chosen) {
        case security::SEC_PKI_DATA_FORMAT_BINARY:
            return pem      ? "the file holds PEM text (it begins with \"-----BEGIN\"): choose PEM format"
                   : base64 ? "the file holds Base64 text: choose Base64 encoded DER format"
                            : WXNString();
        case security::SEC_PKI_DATA_FORMAT_BASE64:
            return pem      ? "the file holds PEM text (it begins with \"-----BEGIN\"): choose PEM format"
                   : binary ? "the file holds binary data: choose DER format, or the PKCS#7 or PKCS#12 container "
                              "it is"
                            : WXNString();
        case security::SEC_PKI_DATA_FORMAT_BASE64PEM:
            return base64   ? "the file holds Base64 text without a \"-----BEGIN\" line: choose Base64 encoded "
                              "DER format"
                   : binary ? "the file holds binary data: choose DER format, or the PKCS#7 or PKCS#12 container "
                              "it is"
                            : WXNString();
        default:
            return WXNString();
    }
}

WXNString radio(const char* value, const char* label, bool checked)
{
    return WXNString("<input type=\"radio\" name=\"CertificateFileType\" value=\"") + value + "\"" +
           (checked ? " checked" : "") + ">" + label + "<br />";
}

WXNString passwordRow(const char* label, const char* name)
{
    return WXNString("<tr><td>") + label + "</td><td><input type=\"password\" name=\"" + name +
           "\" value=\"\"></td></tr>";
}

}  // namespace

void QumoConfig::displayQumoAddCertificate(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                           WXNString message) const
{
    pageLog("Display security admin add certificate page");
    WXNString page = pageStart("Add Certificate");
    page += "<font size=\"3\"><b>Add Certificate:</b></font><br /><br />";
    // A manager without a certificate store says so before any form.
    if (webform::managerLacks("importCertificate")) {
        getHTMLErrorMessage("Add Certificate", StoreMissing, page);
        page += message + BackToCertificates + "</body></html>";
        sendResponseToBrowser(out, request, page, true);
        return;
    }
    page += formStart("/QumoConfig/AddCertificate", token);
    page += "Certificate file:<br /><input type=\"file\" name=\"CertificateFile\" size=\"60\"><br /><br />";
    page += "Certificate file type:<br />";
    page += radio("1", " DER format", true);
    page += radio("2", " Base64 encoded DER format", false);
    page += radio("3", " PEM format", false);
    page += radio("7", " PKCS#7 container", false);
    page += radio("12", " PKCS#12 container", false);
    page += "<br />PKCS12 Passwords <i>(only applies to PKCS#12 container type)</i>:<br />"
            "<table border=\"0\" cellspacing=\"3\">";
    page += passwordRow("MAC password:", "MACPassword");
    page += passwordRow("Re-Enter MAC password: ", "ConfirmMACPassword");
    page += passwordRow("Package password: ", "PackagePassword");
    page += passwordRow("Re-Enter Package password: ", "ConfirmPackagePassword");
    page += passwordRow("Private key password: ", "PKPassword");
    page += passwordRow("Re-Enter Private key password: ", "ConfirmPKPassword");
    page += "</table><input type=\"submit\" value=\"Add Certificate\"></form><br /><br />";
    page += message;
    page += BackToCertificates;
    page += "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::displayQumoRemoveCertificate(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                              WXNString& token, WXNString message) const
{
    showChooser(*this, out, request, token, RemoveChooser, message);
}

void QumoConfig::displayQumoMarkCertificateTrusted(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                   WXNString& token, WXNString message) const
{
    showChooser(*this, out, request, token, MarkChooser, message);
}

void QumoConfig::displayQumoAssignCertificatePurpose(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                     WXNString& token, WXNString message) const
{
    showChooser(*this, out, request, token, AssignChooser, message);
}

void QumoConfig::addCertificate(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                WXNString& url) const
{
    const WXNString names[] = {"CertificateFile",        "CertificateFileType", "MACPassword",
                               "ConfirmMACPassword",     "PackagePassword",     "ConfirmPackagePassword",
                               "PKPassword",             "ConfirmPKPassword",   "SecurityToken",
                               WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    const int type = leadingInt(f.at(1));
    WXNString block;
    if (type == security::SEC_PKI_CONTAINER_TYPE_PKCS12) {
        static const struct {
            size_t field;
            const char* mismatch;
        } Checks[] = {{2, "MAC Password mismatch, please re-enter and reconfirm password"},
                      {4, "Package Password mismatch, please re-enter and reconfirm password"},
                      {6, "Private Key Password mismatch, please re-enter and reconfirm password"}};
        for (const auto& check : Checks)
            if (!f.at(check.field).equals(f.at(check.field + 1))) {
                getHTMLErrorMessage("Add Certificate Operation Failed", check.mismatch, -1, block);
                answerChange(out, request, token, block, &QumoConfig::displayQumoAddCertificate);
                return;
            }
    }
    WXNSecureBuffer data;
    try {
        WXNSmrPtr<security::IUserManager> users = storeFor(*this, "importCertificate");
        WXNSmrPtr<security::ISecurityToken> securityToken = sessionSecurityToken(token);
        data = readCertificateFile(f.at(0));
        const QumoCertificate certificate(data, static_cast<security::SEC_PKI_DATA_TYPE>(type),
                                          security::PKCS12Passphrases(f.at(2), f.at(4), f.at(6)));
        users->importCertificate(certificate, *securityToken);
        getHTMLMessage("Certificate successfully added to the cert store database", block);
    } catch (const WexaBaseException& e) {
        // A file of another form than the type chosen says which to choose.
        const WXNString instead = typeToChoose(data, type);
        WXNString why = e.getMessage();
        if (!instead.isNull()) {
            if (why.endsWith("."))
                why = why.left(why.length() - 1);
            why += "; " + instead + ".";
        }
        getHTMLErrorMessage("Add Certificate Operation Failed", why, e.getCode(), block);
    }
    answerChange(out, request, token, block, &QumoConfig::displayQumoAddCertificate);
}

void QumoConfig::removeCertificate(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString& url) const
{
    const WXNString names[] = {"CertificateId", "SecurityToken", WXNString()};
    const WXNString id = formFields(url, names).at(0);
    chooserAction(*this, out, request, token, RemoveChooser, "deleteCertificate",
                  [&](security::IUserManager& users, const security::ISecurityToken& securityToken) {
                      WXNString serial;
                      WXNString issuer;
                      splitIdentifier(id, serial, issuer);
                      users.deleteCertificate(issuer, serial, securityToken);
                      return WXNString("Certificate \"") + escape(id) +
                             "\" successfully removed from the cert store database";
                  });
}

void QumoConfig::markCertificateTrusted(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                        WXNString& url) const
{
    const WXNString names[] = {"CertificateId", "TrustedCertificate", "SecurityToken", WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    const bool trusted = f.at(1).equals("trusted");
    chooserAction(*this, out, request, token, MarkChooser, "markCertificateTrusted",
                  [&](security::IUserManager& users, const security::ISecurityToken& securityToken) {
                      WXNString serial;
                      WXNString issuer;
                      splitIdentifier(f.at(0), serial, issuer);
                      users.markCertificateTrusted(issuer, serial, trusted, securityToken);
                      return WXNString("Certificate \"") + escape(f.at(0)) + "\" successfully marked as " +
                             (trusted ? "trusted" : "untrusted");
                  });
}

void QumoConfig::assignCertificatePurpose(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                          WXNString& url) const
{
    const WXNString names[] = {"CertificateId", "Purpose", "SecurityToken", WXNString()};
    const WXNValSlist<WXNString> f = formFields(url, names);
    chooserAction(*this, out, request, token, AssignChooser, "assignPurpose",
                  [&](security::IUserManager& users, const security::ISecurityToken& securityToken) {
                      WXNString serial;
                      WXNString issuer;
                      splitIdentifier(f.at(0), serial, issuer);
                      users.assignPurpose(issuer, serial, f.at(1), securityToken);
                      return WXNString("Successfully assigned purpose to certificate \"") + escape(f.at(0)) + "\"";
                  });
}

}  // namespace qumo
