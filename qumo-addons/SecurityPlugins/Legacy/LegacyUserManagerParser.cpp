#include "LegacyUserManagerParser.h"

#include <cstring>

#include "WXNXMLAttributeList.h"

namespace {

const char kLocalList[] = "SecurityLocalAccounts";
const char kGlobalList[] = "SecurityGlobalAccounts";
const char kAccount[] = "AccountInformation";
const char kParam[] = "AccountParam";

// Appends value with &, < and > as entity references, copying the clean
// runs between them whole.
void appendEscaped(std::string& out, const WXNString& value)
{
    const char* p = value.buffer();
    if (p == nullptr)
        return;
    const char* end = p + value.length();
    while (p < end) {
        const char* special = p;
        while (special < end && *special != '&' && *special != '<' && *special != '>')
            ++special;
        out.append(p, static_cast<size_t>(special - p));
        if (special == end)
            break;
        out += *special == '&' ? "&amp;" : *special == '<' ? "&lt;" : "&gt;";
        p = special + 1;
    }
}

void appendParam(std::string& out, const char* name, const WXNString& value)
{
    out += "<AccountParam Name=\"";
    out += name;
    out += "\"><Value>";
    appendEscaped(out, value);
    out += "</Value></AccountParam>";
}

}  // namespace

WexaSec_ElementHandler::WexaSec_ElementHandler(UserAccountTable* userList)
    : _tabType(kLocalList), _withinList(false), _processingAccount(false), _isGlobal(false),
      _processingUserName(false), _processingDigest(false), _processingRole(false),
      _username(""), _digest(""), _role(""), _userList(userList)
{
}

WexaSec_ElementHandler::~WexaSec_ElementHandler() {}

bool WexaSec_ElementHandler::processStartElement(const WXNString& name,
                                                 const WXNXMLAttributeList& attributes)
{
    if (!_withinList) {
        if (name.equals(kLocalList) || name.equals(kGlobalList)) {
            _tabType = name;
            _isGlobal = name.equals(kGlobalList);
            _withinList = true;
        }
        return true;
    }
    if (!_processingAccount) {
        if (name.equalsIgnoreCase(kAccount))
            _processingAccount = true;
        return true;
    }
    if (!name.equalsIgnoreCase(kParam))
        return true;
    WXNString which;
    if (!attributes.getAttributeByName("Name", which))
        return true;
    if (which.equalsIgnoreCase("username")) {
        _processingUserName = true;
        _processingDigest = _processingRole = false;
    } else if (which.equalsIgnoreCase("digest")) {
        _processingDigest = true;
        _processingUserName = _processingRole = false;
    } else if (which.equalsIgnoreCase("role")) {
        _processingRole = true;
        _processingUserName = _processingDigest = false;
    }
    return true;
}

bool WexaSec_ElementHandler::processEndElement(const WXNString& name, const WXNXMLAttributeList&)
{
    if (name.equals(kLocalList) || name.equals(kGlobalList)) {
        _withinList = false;
    } else if (name.equals(kAccount) && _processingAccount) {
        // Only an account that was opened inside a list is taken.
        _processingAccount = false;
        _userList->append(WXNSmrPtr<UserDataEntry>(new UserDataEntry(_username, _digest, _role)));
        _username = "";
        _digest = "";
        _role = "";
    } else if (name.equals(kParam)) {
        _processingUserName = _processingDigest = _processingRole = false;
    }
    return true;
}

void WexaSec_ElementHandler::setValue(const WXNString& text)
{
    if (_processingUserName)
        _username = text;
    else if (_processingDigest)
        _digest = text;
    else if (_processingRole)
        _role = text;
}

WexaSec_BodyHandler::WexaSec_BodyHandler(WexaSec_ElementHandler* elementHandler)
    : _elementHandler(elementHandler)
{
}

WexaSec_BodyHandler::~WexaSec_BodyHandler() {}

bool WexaSec_BodyHandler::processBody(const WXNString& text)
{
    _elementHandler->setValue(text);
    return true;
}

std::string LegacyUserManagerParser::write(const UserAccountTable& table)
{
    std::string out;
    out.reserve(96 + table.entries() * 192);
    out += "<?xml version=\"1.0\" ?>\n<SecurityLocalAccounts>\n";
    for (uint64_t i = 0; i < table.entries(); ++i) {
        const UserDataEntry& entry = *table.at(i);
        out += "   <AccountInformation>";
        appendParam(out, "username", entry.Name);
        appendParam(out, "digest", entry.Digest);
        appendParam(out, "role", entry.Role);
        out += "</AccountInformation>\n";
    }
    out += "</SecurityLocalAccounts>\n";
    return out;
}
