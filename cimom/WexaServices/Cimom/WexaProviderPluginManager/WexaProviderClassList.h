// WexaProviderClassList: the classes of one namespace, a map from the
// upper-cased class name to its node. The manager keeps one per namespace;
// leaf-class lookups hand out new ones that share the nodes.
//
// Filled on the start-up thread, then only read, by any thread, without
// locks.
#ifndef WEXA_PROVIDER_CLASS_LIST_H
#define WEXA_PROVIDER_CLASS_LIST_H

#include <cstddef>
#include <vector>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WexaProviderList.h"

class WexaProviderClassList {
public:
    typedef WXNValMap<WXNString, WXNSmrPtr<WexaProviderList> > ClassMap;

    // The namespace is kept in upper case.
    explicit WexaProviderClassList(const WXNString& nameSpace);
    ~WexaProviderClassList();

    const WXNString& getNamespace() const { return _nameSpace; }
    // Upper-cases className in place; replaces an entry of that name.
    void addClass(WXNString& className, const WXNSmrPtr<WexaProviderList>& node);
    // Null when the class is not in the list (any letter case).
    WXNSmrPtr<WexaProviderList> findProviderList(const WXNString& className) const;
    // An entry of the lookup index: the node and its (shared) provider list.
    struct Entry {
        WXNSmrPtr<WexaProviderList> node;
        WexaProviderList::ProviderList providers;
    };
    // The same lookup without copying pointers: null when absent, else the
    // list's own entry, valid until the next addClass.
    const Entry* findEntry(const WXNString& className) const;
    const ClassMap& getClassList() const { return _providerClassList; }

    // Unlinks the base and child links of every node of this list, so that
    // the trees, which hold each other through counted pointers, can be
    // freed. Only for the owner of a namespace's classes when it is torn
    // down; nodes must not be used afterwards.
    void releaseNodes();

    // Letter case is folded (ASCII) while hashing and comparing, so lookups
    // need no upper-cased copy of a name.
    struct FoldedHash {
        size_t operator()(const WXNString& name) const;
    };
    struct FoldedEqual {
        bool operator()(const WXNString& a, const WXNString& b) const;
    };

private:
    WexaProviderClassList(const WexaProviderClassList&);
    WexaProviderClassList& operator=(const WexaProviderClassList&);

    WXNString _nameSpace;
    ClassMap _providerClassList;
    struct Slot {
        Slot() : hash(0), used(false) {}
        size_t hash;
        bool used;
        WXNString name;
        Entry entry;
    };

    Slot* _findSlot(const WXNString& className, size_t hash) const;
    void _growIndex();

    // Lookups go through this index of the same entries, an open-addressed
    // table (linear probing, at most half full, size a power of two): the
    // map's chains grow long with thousands of classes, and a flat table
    // keeps a lookup to about one cache line besides the name.
    std::vector<Slot> _index;
    size_t _indexUsed;
};

#endif
