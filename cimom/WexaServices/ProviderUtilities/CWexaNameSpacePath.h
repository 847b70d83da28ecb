// CWexaNameSpacePath: a host and the components of a namespace text split at
// "/". Splitting stops at the first empty piece, so a leading "/" gives no
// components and "root//cimv2" gives only "root".
//
// Not changed once handed to an instance name; no locks.
#ifndef CWEXA_NAMESPACE_PATH_H
#define CWEXA_NAMESPACE_PATH_H

#include "IWexaNameSpacePath.h"
#include "WXNValSlist.h"

class CWexaNameSpacePath : public IWexaNameSpacePath {
public:
    CWexaNameSpacePath(const WXNString& host, const WXNString& nameSpace);
    ~CWexaNameSpacePath() override;

    void setHostName(const WXNString& host);
    // Appends the components of nameSpace to those already held.
    void setNameSpace(const WXNString& nameSpace);

    WXNString getHost() const override;
    size_t getNumberOfNameSpaces() const override;
    WXNString getNameSpaceAt(size_t index) const override;
    // The stored texts themselves, for writers that must not copy them per object.
    const WXNString& storedHost() const { return _hostName; }
    const WXNValSlist<WXNString>& storedNameSpaces() const { return _nameSpaces; }
    WXNString getLocalNameSpacePath() const override;

private:
    CWexaNameSpacePath(const CWexaNameSpacePath&);
    CWexaNameSpacePath& operator=(const CWexaNameSpacePath&);

    WXNString _hostName;
    WXNValSlist<WXNString> _nameSpaces;
};

#endif
