// Cached associations and the association sets of the instances they
// refer to. A CachedAssociationSet remembers, per association class, each
// association that refers to its owner with the instance name each of its
// reference properties held when it was added; associator and reference
// queries are answered from it. Nothing here locks: changes run under the
// session's write lock, searches under its read lock.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_CACHEDASSOCIATION_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_CACHEDASSOCIATION_H

#include <map>
#include <memory>
#include <set>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/framework/ManagedInstance.h"

namespace com::vantor::pelk::tirsa::framework {

class CachedAssociation : public ManagedInstance, public virtual api::Association {
public:
    static const char* const CLASS_NAME;  // "CachedAssociation"

    // Takes this association out of the sets of the instances it refers to
    // (selective: this entry; else each whole set); an external end left
    // without associations is unregistered. True when every set was updated.
    virtual bool removeReferencesToThisAssociation(bool isSelective);

    static CachedAssociationRef getCachedAssociationRef(const InstanceRef& instance);

protected:
    CachedAssociation() = default;
    CachedAssociation(const CachedAssociation&) = delete;
    CachedAssociation& operator=(const CachedAssociation&) = delete;
    ~CachedAssociation() override;
};

class CachedAssociationData : public virtual bexl::mem::RefCntObject {
public:
    typedef std::map<std::string, std::string, bexl::type::StringLessIgnoreCase> References;

    CachedAssociationRef associationRef;
    // Role (reference property name) to the referenced instance's name.
    References associationReferences;

protected:
    ~CachedAssociationData() override;
};

typedef bexl::mem::RcoRef<CachedAssociationData> CachedAssociationDataRef;

// By the associations' instance names without regard to case.
struct CachedAssociationRefLess {
    bool operator()(const CachedAssociationDataRef& a, const CachedAssociationDataRef& b) const;
};

// The first role of the entry, in map order, other than role (compared
// exactly); empty when there is none.
std::string findResultRole(const CachedAssociationDataRef& entry, const std::string& role);

class CachedAssociationSet {
public:
    typedef std::set<CachedAssociationDataRef, CachedAssociationRefLess> PerClassSet;
    typedef std::map<const api::ClassDef*, std::unique_ptr<PerClassSet>> ClassMap;

    CachedAssociationSet() = default;
    CachedAssociationSet(const CachedAssociationSet&) = delete;
    CachedAssociationSet& operator=(const CachedAssociationSet&) = delete;
    virtual ~CachedAssociationSet();

    // False when an association of that name (any case) is there already.
    bool add(const InstanceRef& association);
    bool remove(const CachedAssociationRef& association);
    bool removeAll();
    uint32_t size() const;
    // Hands the far end (or the association) of each matching entry to
    // the collector; the result class is left to the caller.
    void relatedInsts(const api::SessionRef& providerSession,
                      api::InstanceCollector& outputInstances, const api::ClassDef& assocClass,
                      const ConstInstanceRef& sourceInstance, const std::string& sourceRole,
                      const api::ClassDef& resultClass, const std::string& resultRole,
                      bool isGetAssociationInstances) const;

protected:
    friend class CachedAssociationSetIterator;
    ClassMap _classmap;
};

// Walks a set without copying it; the association last handed out may be
// removed from the set meanwhile, nothing else may change.
class CachedAssociationSetIterator : public api::Iterator {
public:
    explicit CachedAssociationSetIterator(const CachedAssociationSet& set);
    bool hasNext() const override;
    CachedAssociationRef next();

private:
    void enterClass();

    CachedAssociationSet::PerClassSet::const_iterator _current;
    CachedAssociationSet::PerClassSet::const_iterator _end;
    CachedAssociationSet::ClassMap::const_iterator _map_current;
    CachedAssociationSet::ClassMap::const_iterator _map_end;
    bool _hasNext;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
