// qumo::pf::Reference: a CIM reference value that holds either an object
// path (kind InstanceNameRef) or the instance object itself (ObjectRef);
// an empty reference has neither and no type. The referenced path or
// object is shared; copies made from other values or references copy it.
// Never assigned. Built by one thread, then read from any.
#ifndef QUMO_PF_REFERENCE_H
#define QUMO_PF_REFERENCE_H

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace pf {

class ReferenceType;

class Reference : public IWexaValue {
public:
    // A null path or object gives an empty reference.
    explicit Reference(const WXNSmrPtr<IWexaInstanceName>& value);
    explicit Reference(const WXNSmrPtr<IWexaObject>& value);
    // From a reference or embedded-object value, copying its referent;
    // Exception 0x4503 for any other value.
    explicit Reference(const IWexaValue& value);
    Reference(const Reference& rhs);
    Reference& operator=(const Reference&) = delete;
    ~Reference() override;

    const WXNSmrPtr<IWexaType> getType() const override;
    // The text of the referent's first key value.
    WXNString getAsString() const override;
    // These six always throw Exception 0x4503.
    int getAsInt() const override;
    WXNuint64 getAsUInt64() const override;
    unsigned int getAsUInt() const override;
    double getAsDouble() const override;
    bool getAsBool() const override;
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > getArray() const override;
    // Null for a path reference; an empty reference raises null access.
    WXNSmrPtr<IWexaObject> getObject() const override;
    // The held path, or the object's path; an empty reference raises.
    WXNSmrPtr<IWexaInstanceName> getReference() const override;
    // The referenced path's text form; "" when empty.
    WXNString toString() const override;

private:
    const ReferenceType& kind() const;
    WXNSmrPtr<IWexaInstanceName> referencedPath() const;
    [[noreturn]] static void raiseAccess(const char* where, const char* suffix);

    WXNSmrPtr<IWexaObject> _objectValue;
    WXNSmrPtr<IWexaInstanceName> _instanceNameValue;
    WXNSmrPtr<IWexaType> _type;
};

}  // namespace pf
}  // namespace qumo

#endif
