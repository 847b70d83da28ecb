// WexaProviderArgument: what every provider entry function receives. Most
// providers ignore it; a controlling provider reads its string (the whole
// registered name, then its ":"-separated pieces), the namespaces it serves
// and the native provider it is to serve. Built and owned by the caller of
// the entry function, used on that thread only.
#ifndef WEXA_PROVIDER_ARGUMENT_H
#define WEXA_PROVIDER_ARGUMENT_H

#include "WXNScalarTypes.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
class IProvider;
}

class WexaProviderArgument {
public:
    WexaProviderArgument();
    virtual ~WexaProviderArgument();

    static const WXNString& delimiter();

    // Keeps the whole text first, then every piece between ":" separators,
    // empty pieces included.
    void setString(const WXNString& text);
    // The whole text; empty when never set.
    WXNString getString() const;
    // Appends the pieces (not the whole text) to the caller's list.
    void getStrings(WXNValSlist<WXNString>& pieces) const;

    void setNamespace(const WXNString& nameSpace);
    WXNuint32 getNamespaces(WXNValSlist<WXNString>& nameSpaces) const;

    // Not owned.
    void setProvider(qumo::IProvider* provider);
    qumo::IProvider* getProvider() const;

private:
    WXNValSlist<WXNString> _strings;
    WXNValSlist<WXNString> _namespaces;
    qumo::IProvider* _provider;
};

#endif
