#include "WXNCIMNameSpacePath.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMStrings.h"
#include "WXNTokenizer.h"
#include "WXNXMLError.h"

typedef WXNCIMHandOver H;

WXNCIMNameSpacePath::WXNCIMNameSpacePath(WXNSAX& sax, WXNSAXElementHandler& parent,
                                         WXNSAXBodyHandler& parentBody)
    : _parentElementHandler(&parent), _parentBodyHandler(&parentBody), _sax(&sax),
      _parsingHost(false)
{
    H::takeOver(sax, *this, *this);
}

WXNCIMNameSpacePath::WXNCIMNameSpacePath(const WXNString& host, const WXNString& nameSpacePath)
    : _parentElementHandler(nullptr), _parentBodyHandler(nullptr), _sax(nullptr),
      _hostName(host), _parsingHost(false)
{
    WXNTokenizer next(nameSpacePath);
    for (;;) {
        WXNString piece = next("/");
        if (piece.isNull())
            break;
        _nameSpaces.append(piece);
    }
}

WXNCIMNameSpacePath::~WXNCIMNameSpacePath() {}

bool WXNCIMNameSpacePath::processStartElement(const WXNString& elementName,
                                              const WXNXMLAttributeList& attributes)
{
    if (H::is(elementName, WXNCIMStrings::HOST)) {
        _parsingHost = true;
    } else if (H::is(elementName, WXNCIMStrings::NAMESPACE)) {
        _parsingHost = false;
        WXNString name = H::attribute(attributes, WXNCIMStrings::NAME);
        if (name.isNull())
            throw WXNXMLError(WXNString("NAME attribute within NAMESPACE element missing or empty"));
        _nameSpaces.append(name);
    }
    return true;
}

bool WXNCIMNameSpacePath::processEndElement(const WXNString& elementName,
                                            const WXNXMLAttributeList&)
{
    // A LOCALNAMESPACEPATH inside a NAMESPACEPATH with a host does not end
    // the path; the outer end tag does.
    bool ends = H::is(elementName, WXNCIMStrings::NAMESPACEPATH) ||
                (H::is(elementName, WXNCIMStrings::LOCALNAMESPACEPATH) && _hostName.isNull());
    if (ends && _sax != nullptr)
        H::giveBack(*_sax, *_parentElementHandler, *_parentBodyHandler);
    return true;
}

bool WXNCIMNameSpacePath::processBody(const WXNString& body)
{
    if (_parsingHost)
        _hostName = body;
    else
        _nameSpaces.append(body);
    return true;
}

WXNString WXNCIMNameSpacePath::getHost() const { return _hostName; }

size_t WXNCIMNameSpacePath::getNumberOfNameSpaces() const { return _nameSpaces.entries(); }

WXNString WXNCIMNameSpacePath::getNameSpaceAt(size_t index) const { return _nameSpaces.at(index); }

WXNString WXNCIMNameSpacePath::getLocalNameSpacePath() const
{
    WXNString path;
    size_t count = getNumberOfNameSpaces();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            path += "/";
        path += getNameSpaceAt(i);
    }
    return path;
}
