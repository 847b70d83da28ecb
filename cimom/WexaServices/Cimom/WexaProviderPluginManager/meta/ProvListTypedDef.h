// qumo::ProvListTypedDef: the name, type and qualifiers shared by property
// and parameter definitions read from a provider registration; Interface is
// the definition interface it implements. Built on the start-up thread; its
// class of origin and qualifier parent are set once while the class trees
// are built, then it is only read, by any thread.
#ifndef QUMO_PROV_LIST_TYPED_DEF_H
#define QUMO_PROV_LIST_TYPED_DEF_H

#include "CI_Exception.h"
#include "IWexaType.h"
#include "ProvListQualified.h"
#include "WXNString.h"

namespace qumo {

template <class Interface>
class ProvListTypedDef : public Interface, public ProvListQualified {
public:
    ProvListTypedDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type,
                     const WexaProviderPluginManagerSaxQualifierList& qualifierRecords)
        : ProvListQualified(qualifierRecords, nullptr), name(name), type(type)
    {
    }

    StringIteratorRef getQualifierNames(bool inherited) const override
    {
        return implGetQualifierNames(inherited);
    }
    IQualifierIteratorRef getQualifiers(bool inherited) const override
    {
        return implGetQualifiers(inherited);
    }
    const IQualifier* findQualifier(const WXNString& name, bool inherited) const override
    {
        return implFindQualifier(name, inherited);
    }
    const WXNString& getName() const override { return name; }
    const IWexaType& getType() const override { return *type; }
    const IWexaClass& getClassOrigin() const override
    {
        CI_ASSERT(! originClass.IsNull());
        return *originClass;
    }

    // Also the origin of the definition's own qualifiers; must not be null.
    void setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass)
    {
        CI_ASSERT(! inOriginClass.IsNull());
        originClass = inOriginClass;
        implSetClassOrigin(inOriginClass);
    }

private:
    WXNString name;
    WXNSmrPtr<IWexaType> type;
    WXNSmrPtr<IWexaClass> originClass;
};

}  // namespace qumo

#endif
