// qumo::ProvListParameterDef: a parameter definition read from a provider
// registration, with its qualifiers. Built on the start-up thread; its class
// of origin and qualifier parent are set once while the class trees are
// built, then it is only read, by any thread.
#ifndef QUMO_PROV_LIST_PARAMETER_DEF_H
#define QUMO_PROV_LIST_PARAMETER_DEF_H

#include "IParameterDef.h"
#include "ProvListQualified.h"

namespace qumo {

class ProvListParameterDef : public IParameterDef, public ProvListQualified {
public:
    ProvListParameterDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type,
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

    // Also the origin of the parameter's own qualifiers; must not be null.
    void setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass);

private:
    WXNString name;
    WXNSmrPtr<IWexaType> type;
    WXNSmrPtr<IWexaClass> originClass;
};

}  // namespace qumo

#endif
