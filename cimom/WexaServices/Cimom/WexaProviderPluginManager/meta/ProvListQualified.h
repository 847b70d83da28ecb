// qumo::ProvListQualified: the qualifiers of one registered element (class
// node, property, method or parameter definition), in registration order,
// and the element whose qualifiers it inherits (its parent). With the
// inherited flag the qualifiers of the parents are added, nearest first,
// each name once; a parent's "restricted" qualifier is not handed on and
// hides the qualifiers of its name further up.
//
// Built on the start-up thread (the parent and class of origin are set
// once, while the class trees are built), then only read, by any thread.
// The parent is not owned: the class trees keep it alive. Iterators handed
// out belong to the caller and must not outlive this element.
#ifndef QUMO_PROV_LIST_QUALIFIED_H
#define QUMO_PROV_LIST_QUALIFIED_H

#include <vector>

#include "IQualified.h"
#include "IQualifier.h"
#include "IWexaClass.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"
#include "WexaProviderPluginManagerSaxProviderQualifier.h"

namespace qumo {

class ProvListQualifierDeepIterator;

class ProvListQualified {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IQualifier> > > QualifierList;

    // One qualifier per record, in record order; throws as
    // ProvListQualifier's constructor does.
    ProvListQualified(const WexaProviderPluginManagerSaxQualifierList& records,
                      const ProvListQualified* parent);
    virtual ~ProvListQualified();

    virtual void setParent(const ProvListQualified* parent);
    const ProvListQualified* getParent() const { return parent; }

    StringIteratorRef implGetQualifierNames(bool inherited) const;
    IQualifierIteratorRef implGetQualifiers(bool inherited) const;
    // Names without regard to letter case; the flavor is not consulted, so
    // an inherited lookup also finds a parent's restricted qualifier.
    const IQualifier* implFindQualifier(const WXNString& name, bool inherited) const;

protected:
    void implSetClassOrigin(const WXNSmrPtr<IWexaClass>& originClass);

private:
    friend class ProvListQualifierDeepIterator;

    ProvListQualified(const ProvListQualified&);
    ProvListQualified& operator=(const ProvListQualified&);

    StringIteratorRef localGetQualifierNames() const;
    IQualifierIteratorRef localGetQualifiers() const;
    const IQualifier* localFindQualifier(const WXNString& name) const;

    QualifierList qualifiers;
    std::vector<WXNString> qualifierNames;
    const ProvListQualified* parent;
};

}  // namespace qumo

#endif
