// The account pages of the support site and the hiding of the digests in
// them.
#include "CIMOMDebugDigestHider.h"

#include <cctype>
#include <sstream>
#include <string>

#include "CIMOMDebug.h"
#include "CIMOMDebugSupport.h"
#include "QumoSecurityHelper.h"
#include "SetupWebForm.h"
#include "WXNFileSecureIStream.h"
#include "WXNHTTPRequest.h"
#include "WXNSAX.h"
#include "WXNXMLAttributeList.h"
#include "WXNXMLError.h"

namespace DigestHider {
const char* const LegitXMLStartDelim = "<Security";
const char* const HiddenDigestText = "( value hidden )";
const char* const GlobalAccounts = "SecurityGlobalAccounts";
const char* const LocalAccounts = "SecurityLocalAccounts";
}  // namespace DigestHider

namespace {

void hiderLog(const WXNString& text)
{
    qumo::debugsite::log(text, WexaTraceLog::WEXA_ERROR, "CIMOMDebugDigestHider");
}

bool isRoot(const WXNString& name)
{
    return name.equals(DigestHider::GlobalAccounts) || name.equals(DigestHider::LocalAccounts);
}

// Where the markup at i ends (one past), quoted values taken whole;
// npos when it does not end.
size_t markupEnd(const std::string& text, size_t i)
{
    static const struct {
        const char* open;
        const char* close;
    } Skipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    for (const auto& s : Skipped)
        if (text.compare(i, std::char_traits<char>::length(s.open), s.open) == 0) {
            const size_t end = text.find(s.close, i + std::char_traits<char>::length(s.open));
            return end == std::string::npos ? end : end + std::char_traits<char>::length(s.close);
        }
    char quote = 0;
    for (size_t j = i + 1; j < text.size(); ++j) {
        const char c = text[j];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return j + 1;
        }
    }
    return std::string::npos;
}

bool isParamTag(const std::string& text, size_t i)
{
    static const char Name[] = "<AccountParam";
    const size_t n = sizeof(Name) - 1;
    if (i + n >= text.size())
        return false;
    for (size_t k = 0; k < n; ++k)
        if (std::tolower(static_cast<unsigned char>(text[i + k])) != std::tolower(static_cast<unsigned char>(Name[k])))
            return false;
    const char next = text[i + n];
    return next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next));
}

// One past the start tag of the ordinal-th (from 0) "AccountParam"
// element at or after from; npos when there is none.
size_t afterParamTag(const std::string& text, size_t from, size_t ordinal)
{
    size_t seen = 0;
    size_t i = text.find('<', from);
    while (i != std::string::npos) {
        const size_t end = markupEnd(text, i);
        if (end == std::string::npos)
            return end;
        if (isParamTag(text, i) && seen++ == ordinal)
            return end;
        i = text.find('<', end);
    }
    return std::string::npos;
}

// Past blanks and start tags: where an element's first text begins.
size_t textStart(const std::string& text, size_t i)
{
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text[i] == '<' && i + 1 < text.size() && text[i + 1] != '/' && text[i + 1] != '!' &&
                   text[i + 1] != '?') {
            i = markupEnd(text, i);
        } else {
            break;
        }
    }
    return i;
}

}  // namespace

// ---- the handlers ------------------------------------------------------------------

DigestHider_ElementHandler::DigestHider_ElementHandler(const WXNSmrPtr<DigestHider::DigestList>& digests)
    : _digestList(digests), _withinList(false), _processingAccount(false), _processingUserName(false),
      _processingDigest(false), _processingRole(false), _params(0)
{
}

bool DigestHider_ElementHandler::processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes)
{
    const bool param = name.equalsIgnoreCase("AccountParam");
    if (param)
        ++_params;
    if (!_withinList) {
        _withinList = isRoot(name);
    } else if (!_processingAccount) {
        _processingAccount = name.equalsIgnoreCase("AccountInformation");
    } else if (param) {
        WXNString kind;
        if (attributes.getAttributeByName("Name", kind)) {
            const bool user = kind.equalsIgnoreCase("username");
            const bool digest = kind.equalsIgnoreCase("digest");
            const bool role = kind.equalsIgnoreCase("role");
            if (user || digest || role) {
                _processingUserName = user;
                _processingDigest = digest;
                _processingRole = role;
            }
        }
    }
    return true;
}

bool DigestHider_ElementHandler::processEndElement(const WXNString& name, const WXNXMLAttributeList&)
{
    if (isRoot(name))
        _withinList = false;
    else if (name.equals("AccountInformation"))
        _processingAccount = false;
    else if (name.equals("AccountParam"))
        _processingUserName = _processingDigest = _processingRole = false;
    return true;
}

void DigestHider_ElementHandler::setValue(const WXNString& text)
{
    if (_processingDigest && !text.isNull())
        _digestList->push_back(DigestHider::Digest{text, _params - 1});
}

bool DigestHider_BodyHandler::processBody(const WXNString& text)
{
    _pHandler->setValue(text);
    return true;
}

// ---- the hider ---------------------------------------------------------------------

bool CIMOMDebugDigestHider::HideDigests(WXNString& output, const WXNString& input)
{
    const std::string whole = input.isNull() ? std::string() : std::string(input.data(), input.length());
    const size_t start = whole.find(DigestHider::LegitXMLStartDelim);
    std::string working = start != std::string::npos && start > 0 ? whole.substr(start, whole.size() - start - 1)
                                                                    : whole;
    const size_t offset = start != std::string::npos && start > 0 ? start : 0;
    if (working.size() > DigestHider::MaxDocumentLength)
        working.resize(DigestHider::MaxDocumentLength);

    WXNSmrPtr<DigestHider::DigestList> digests(new DigestHider::DigestList());
    try {
        DigestHider_ElementHandler elements(digests);
        DigestHider_BodyHandler bodies(&elements);
        std::istringstream in(working);
        WXNSAX sax(in);
        sax.setInternalSubsetRefused(true);
        sax.setStartElementHandler(elements);
        sax.setEndElementHandler(elements);
        sax.setBodyHandler(bodies);
        sax.parse();
    } catch (const WXNXMLError& e) {
        hiderLog("XML formatting error when parsing the security file:" + e.GetErrorMessage());
        return false;
    } catch (...) {
        hiderLog("An unknown exception occurred while parsing the security file.");
        return false;
    }

    // Each digest is replaced where its element holds it; one that is not
    // found there leaves nothing shown.
    std::string hidden;
    hidden.reserve(whole.size());
    size_t copied = 0;
    size_t lastParam = static_cast<size_t>(-1);
    for (const DigestHider::Digest& d : *digests) {
        const std::string text(d.text.data(), d.text.length());
        size_t at;
        if (d.param == lastParam) {
            at = whole.find(text, copied);
        } else {
            const size_t tag = afterParamTag(whole, offset, d.param);
            at = tag == std::string::npos ? tag : textStart(whole, tag);
            if (at != std::string::npos && whole.compare(at, text.size(), text) != 0)
                at = std::string::npos;
        }
        if (at == std::string::npos || at < copied) {
            hiderLog("A digest of the security file was not found where the parser read it.");
            return false;
        }
        hidden.append(whole, copied, at - copied);
        hidden += DigestHider::HiddenDigestText;
        copied = at + text.size();
        lastParam = d.param;
    }
    hidden.append(whole, copied, std::string::npos);
    output = WXNString(hidden.data(), hidden.size());
    return true;
}

// ---- the pages ---------------------------------------------------------------------

namespace qumo {

WXNString debugsite::localAccountsFile()
{
    return QumoSecurityHelper::getInstance()->localUserAccountsFile();
}

WXNString debugsite::globalAccountsFile()
{
    const WXNString common = commonDir();
    return common.isNull() ? WXNString("PersistenceProvider/GlobalDir/SecurityGlobalAccounts.xml")
                           : common + "/Providers/PersistenceProvider/GlobalDir/SecurityGlobalAccounts.xml";
}

void CIMOMDebug::DisplayLocalSecurityFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                          const WXNString& securityToken)
{
    debugsite::log("Get contents of local security file by Debug web request...");
    _displaySecurityFile(out, request, securityToken, debugsite::localAccountsFile());
}

void CIMOMDebug::DisplayGlobalSecurityFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                           const WXNString& securityToken)
{
    _displaySecurityFile(out, request, securityToken, debugsite::globalAccountsFile());
}

void CIMOMDebug::_displaySecurityFile(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&,
                                      const WXNString& file)
{
    std::string body = "<HTML><BODY>Contents of security file:<P>";
    WXNFileSecureIStream in(file.isNull() ? "" : file.data(), std::ios::in | std::ios::binary, 0);
    if (in.is_open()) {
        body += "<PRE>";
        std::string text;
        char block[65536];
        // A file larger than the parser takes is not read further.
        while (text.size() <= DigestHider::MaxDocumentLength + 1 && in.read(block, sizeof block).gcount() > 0)
            text.append(block, static_cast<size_t>(in.gcount()));
        WXNString hidden;
        CIMOMDebugDigestHider hider;
        if (hider.HideDigests(hidden, WXNString(text.data(), text.size())))
            for (size_t i = 0; i < hidden.length(); ++i) {
                body += "&#";
                body += std::to_string(static_cast<unsigned>(static_cast<unsigned char>(hidden.data()[i])));
            }
        body += "</PRE>";
        // The clear text goes no further than this page.
        std::fill(text.begin(), text.end(), '\0');
    } else {
        // The menu offers the file only while it exists.
        body += "Unable to find or open the file: the configured security manager keeps no such file, or it "
                "has been removed.";
    }
    body += "<P>";
    const WXNString back = debugsite::backLink();
    body.append(back.data(), back.length());
    body += "<P></BODY></HTML>";
    webform::sendPage(out, request, "200", "OK", WXNString(body.data(), body.size()), "text/html");
}

}  // namespace qumo
