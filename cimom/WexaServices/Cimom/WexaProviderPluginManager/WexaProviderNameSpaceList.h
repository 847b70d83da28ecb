// WexaProviderNameSpaceList: the class trees of all namespaces, one
// WexaProviderClassList each in order of creation, and the lookups the
// provider manager answers over them: the providers of a class, the leaf
// classes below a class, class derivation, the namespace names. The
// manager keeps one and forwards to it; entering the classes of a
// registration goes through registerClass.
//
// Filled on the start-up thread while registrations are read; afterwards
// only read, by any thread, without locks. Namespace and class names are
// compared without regard to letter case. Destroying it frees the trees.
#ifndef WEXA_PROVIDER_NAME_SPACE_LIST_H
#define WEXA_PROVIDER_NAME_SPACE_LIST_H

#include <functional>

#include "IWexaType.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaProviderClassList.h"

class WexaProviderInfo;
class WexaProviderPluginManagerSaxProviderClass;

class WexaProviderNameSpaceList {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderInfo> > > ProviderList;
    typedef std::function<WXNSmrPtr<IWexaType>(const WXNString&)> TypeFromName;

    WexaProviderNameSpaceList();
    ~WexaProviderNameSpaceList();

    void addClassList(const WXNSmrPtr<WexaProviderClassList>& classList);
    // Null when there is no class list of that namespace.
    WXNSmrPtr<WexaProviderClassList> findClassList(const WXNString& nameSpace) const;
    // Upper-case names in order of creation, without exact repeats.
    WXNSmrPtr<WXNValSlist<WXNString> > getNamespaceList() const;

    // The providers registered for exactly this class (shared list). For
    // "*": allProviders itself while there is at most one namespace, else a
    // new list of the providers of that namespace. Throws CIMOMException
    // with status 3 or 5 for an unknown namespace or class.
    ProviderList locateProviders(const WXNString& nameSpace, const WXNString& className,
                                 const ProviderList& allProviders) const;
    // A new list of every leaf class at or below the class.
    WXNSmrPtr<WexaProviderClassList> findLeafClassList(const WXNString& nameSpace,
                                                       const WXNString& className) const;
    // A class counts as a child of itself. A child unknown in nameSpace is
    // looked for in every namespace.
    bool isChildOf(const WXNString& nameSpace, const WXNString& childClass,
                   const WXNString& parentClass) const;

    // Enters one class of a registration into classList for provider: a
    // new node from the record (types by typeFromName) under its base, or
    // the provider added to the existing node when the bases agree. Throws
    // WexaProviderPluginManagerLoadException for a base not met before or
    // one that differs from the existing node's, and what the metadata
    // throws for a bad qualifier.
    static void registerClass(WexaProviderClassList& classList,
                              const WexaProviderPluginManagerSaxProviderClass& record,
                              const WXNSmrPtr<WexaProviderInfo>& provider,
                              const TypeFromName& typeFromName);

private:
    WexaProviderNameSpaceList(const WexaProviderNameSpaceList&);
    WexaProviderNameSpaceList& operator=(const WexaProviderNameSpaceList&);

    // The list's own pointer, null when absent; nothing is copied.
    const WexaProviderClassList* _findList(const WXNString& nameSpace) const;
    const WexaProviderClassList& _findClassListOrThrow(const WXNString& nameSpace) const;

    WXNValSlist<WXNSmrPtr<WexaProviderClassList> > _providerNameSpaceList;
};

#endif
