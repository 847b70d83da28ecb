// qumo::ProvListPropertyDef: a property definition read from a provider
// registration, with its qualifiers. Built on the start-up thread; its class
// of origin and qualifier parent are set once while the class trees are
// built, then it is only read, by any thread.
#ifndef QUMO_PROV_LIST_PROPERTY_DEF_H
#define QUMO_PROV_LIST_PROPERTY_DEF_H

#include "IPropertyDef.h"
#include "ProvListQualified.h"

namespace qumo {

class ProvListPropertyDef : public IPropertyDef, public ProvListQualified {
public:
    ProvListPropertyDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type,
                    const WexaProviderPluginManagerSaxQualifierList& qualifierRecords);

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
    const IWexaClass& getClassOrigin() const override;

    // Also the origin of the property's own qualifiers; must not be null.
    void setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass);

private:
    WXNString name;
    WXNSmrPtr<IWexaType> type;
    WXNSmrPtr<IWexaClass> originClass;
};

}  // namespace qumo

#endif
