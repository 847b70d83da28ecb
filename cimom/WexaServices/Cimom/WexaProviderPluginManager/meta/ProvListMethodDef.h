// qumo::ProvListMethodDef: a method definition read from a provider
// registration, with its return type, qualifiers and parameters. Built on
// the start-up thread; its class of origin and qualifier parents are set
// once while the class trees are built, then it is only read, by any
// thread. It owns its parameter definitions.
#ifndef QUMO_PROV_LIST_METHOD_DEF_H
#define QUMO_PROV_LIST_METHOD_DEF_H

#include <vector>

#include "IMethodDef.h"
#include "ProvListQualified.h"

namespace qumo {

class ProvListMethodDef : public IMethodDef, public ProvListQualified {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IParameterDef> > > ParameterList;

    ProvListMethodDef(const WXNString& name, const WXNSmrPtr<IWexaType>& returnType,
                      const ParameterList& parameterDefs,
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
    StringIteratorRef getParameterDefNames() const override;
    IParameterDefIteratorRef getParameterDefs() const override;
    const IParameterDef* findParameterDef(const WXNString& name) const override;
    // The overridden method: its qualifiers, and those of its parameters of
    // the same (exact) names, become the parents of this method's.
    void setParent(const ProvListQualified* parent) override;
    const IWexaClass& getClassOrigin() const override;

    // Also the origin of the method's qualifiers and parameters.
    void setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass);

private:
    WXNString name;
    WXNSmrPtr<IWexaType> type;
    ParameterList parameterDefs;
    std::vector<WXNString> parameterDefNames;
    WXNSmrPtr<IWexaClass> originClass;
};

}  // namespace qumo

#endif
