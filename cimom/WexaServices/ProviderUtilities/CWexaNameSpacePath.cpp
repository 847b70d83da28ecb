#include "CWexaNameSpacePath.h"

#include "WXNTokenizer.h"

CWexaNameSpacePath::CWexaNameSpacePath(const WXNString& host, const WXNString& nameSpace)
{
    setHostName(host);
    setNameSpace(nameSpace);
}

CWexaNameSpacePath::~CWexaNameSpacePath() {}

void CWexaNameSpacePath::setHostName(const WXNString& host) { _hostName = host; }

void CWexaNameSpacePath::setNameSpace(const WXNString& nameSpace)
{
    WXNTokenizer next(nameSpace);
    for (;;) {
        WXNString piece = next("/");
        if (piece.isNull())
            break;
        _nameSpaces.append(piece);
    }
}

WXNString CWexaNameSpacePath::getHost() const { return _hostName; }

size_t CWexaNameSpacePath::getNumberOfNameSpaces() const { return _nameSpaces.entries(); }

WXNString CWexaNameSpacePath::getNameSpaceAt(size_t index) const
{
    if (index >= _nameSpaces.entries())
        return WXNString();
    return _nameSpaces.at(index);
}

WXNString CWexaNameSpacePath::getLocalNameSpacePath() const
{
    WXNString path;
    size_t count = getNumberOfNameSpaces();
    for (size_t i = 0; i < count; ++i) {
        path += getNameSpaceAt(i);
        if (i + 1 < count)
            path += "/";
    }
    return path;
}
