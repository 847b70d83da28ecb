// CIMOMDebugDigestHider: an accounts file's text with every password
// digest replaced by "( value hidden )", for the support site's account
// pages. One per page; the SAX handlers below find the digests.
#ifndef QUMO_CIMOM_DEBUG_DIGEST_HIDER_H
#define QUMO_CIMOM_DEBUG_DIGEST_HIDER_H

#include <cstddef>
#include <vector>

#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace DigestHider {
extern const char* const LegitXMLStartDelim;  // "<Security"
extern const char* const HiddenDigestText;    // "( value hidden )"
extern const char* const GlobalAccounts;      // "SecurityGlobalAccounts"
extern const char* const LocalAccounts;       // "SecurityLocalAccounts"
// At most this many characters of a document are parsed.
const size_t MaxDocumentLength = 1048576;

// One digest as the parser found it: its text and the ordinal of its
// "AccountParam" element among all of the document's.
struct Digest {
    WXNString text;
    size_t param;
};
typedef std::vector<Digest> DigestList;
}  // namespace DigestHider

class DigestHider_ElementHandler : public WXNSAXElementHandler {
public:
    explicit DigestHider_ElementHandler(const WXNSmrPtr<DigestHider::DigestList>& digests);
    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    void setValue(const WXNString& text);

private:
    WXNSmrPtr<DigestHider::DigestList> _digestList;
    bool _withinList;
    bool _processingAccount;
    bool _processingUserName;
    bool _processingDigest;
    bool _processingRole;
    size_t _params;  // "AccountParam" elements seen
};

class DigestHider_BodyHandler : public WXNSAXBodyHandler {
public:
    explicit DigestHider_BodyHandler(DigestHider_ElementHandler* handler) : _pHandler(handler) {}
    bool processBody(const WXNString& text) override;

private:
    DigestHider_ElementHandler* _pHandler;
};

class CIMOMDebugDigestHider {
public:
    // True when the input parsed: output is the input with each digest
    // replaced where it stands. False otherwise; output untouched.
    bool HideDigests(WXNString& output, const WXNString& input);
};

#endif
