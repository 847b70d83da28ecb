// WXNCIMNameSpacePath: reads NAMESPACEPATH or LOCALNAMESPACEPATH (a HOST and
// NAMESPACE components) and is the resulting IWexaNameSpacePath. It can also
// be built directly from a host and a "/"-separated namespace text.
//
// A reading path is owned by its parent (usually an instance-name reader)
// through WXNSmrPtr and keeps plain pointers to the facade and the parent,
// used only while the document is parsed. Read-only afterwards; no locks.
#ifndef WXN_CIM_NAMESPACE_PATH_H
#define WXN_CIM_NAMESPACE_PATH_H

#include <cstddef>

#include "IWexaNameSpacePath.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNXMLAttributeList.h"

class WXNCIMNameSpacePath : public WXNSAXElementHandler,
                            public WXNSAXBodyHandler,
                            public IWexaNameSpacePath
{
public:
    // Takes over the facade until the path's end tag.
    WXNCIMNameSpacePath(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody);
    // Components up to the first empty piece: "/root" gives none.
    WXNCIMNameSpacePath(const WXNString& host, const WXNString& nameSpacePath);
    ~WXNCIMNameSpacePath() override;

    bool processStartElement(const WXNString& elementName,
                             const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName,
                           const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

    WXNString getHost() const override;
    size_t getNumberOfNameSpaces() const override;
    // Out of range raises WXNBoundsException.
    WXNString getNameSpaceAt(size_t index) const override;
    // Components joined with "/", no leading or trailing "/".
    WXNString getLocalNameSpacePath() const override;

private:
    WXNCIMNameSpacePath(const WXNCIMNameSpacePath&);
    WXNCIMNameSpacePath& operator=(const WXNCIMNameSpacePath&);

    WXNSAXElementHandler* _parentElementHandler;
    WXNSAXBodyHandler* _parentBodyHandler;
    WXNSAX* _sax;
    WXNString _hostName;
    bool _parsingHost;
    WXNValSlist<WXNString> _nameSpaces;
};

#endif
