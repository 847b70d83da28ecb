// qumo::ProvListQualifier: one qualifier read from a provider registration,
// its value typed by its definition in the process-wide table. Built on the
// start-up thread; its class of origin is set once when its class node is
// built, and it is only read afterwards, by any thread.
#ifndef QUMO_PROV_LIST_QUALIFIER_H
#define QUMO_PROV_LIST_QUALIFIER_H

#include "IQualifier.h"
#include "IWexaClass.h"
#include "ProvListQualifierDef.h"
#include "WexaProviderPluginManagerSaxProviderQualifier.h"

namespace qumo {

class ProvListQualifier : public IQualifier {
public:
    // Throws CIMOMException when the name has no definition; raises the
    // fatal assertion for a value type the conversion does not know.
    ProvListQualifier(const WXNString& qualifierName,
                      const WexaProviderPluginManagerSaxProviderQualifier::ValueList& values);

    const IWexaClass& getClassOrigin() const override;
    const IQualifierDef& getDefinition() const override { return *qualDef; }
    bool hasValue() const override { return !value.IsNull(); }
    const IWexaValue& getValue() const override;

    void setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass);

    // The text form of value read by type: string, boolean and the integer
    // types (the narrow ones as their 32-bit type).
    static WXNSmrPtr<IWexaValue> convertScalarValue(const IWexaValue& value,
                                                    const IWexaType& type);
    // Arrays element by element; an array to a scalar takes its first
    // element (null when empty); a scalar to an array gives one element.
    static WXNSmrPtr<IWexaValue> convertValue(const IWexaValue& value, const IWexaType& type);

private:
    ProvListQualifier(const ProvListQualifier&);
    ProvListQualifier& operator=(const ProvListQualifier&);

    const ProvListQualifierDef* qualDef;
    WXNSmrPtr<IWexaValue> value;
    WXNSmrPtr<IWexaClass> originClass;
};

}  // namespace qumo

#endif
