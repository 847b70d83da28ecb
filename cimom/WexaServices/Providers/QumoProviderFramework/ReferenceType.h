// qumo::pf::ReferenceType: the type of a framework reference value: the
// referenced class name and the kind of referent (object path or instance
// object). Immutable once made; shared through WXNSmrPtr<IWexaType> and
// safe to read from any thread.
#ifndef QUMO_PF_REFERENCE_TYPE_H
#define QUMO_PF_REFERENCE_TYPE_H

#include "IWexaType.h"
#include "WXNScalarTypes.h"
#include "WXNString.h"

namespace qumo {
namespace pf {

class ReferenceType : public IWexaType {
public:
    static const WXNuint32 InstanceNameRef;
    static const WXNuint32 ObjectRef;

    // Kind 0, then InstanceNameRef if the first flag is set, then ObjectRef
    // if the second is (both set: ObjectRef).
    ReferenceType(const WXNString& name, bool isInstanceNameRef, bool isObjectRef);
    ReferenceType(const ReferenceType& rhs);
    // Kind InstanceNameRef; Exception 0x4503 unless type is a reference.
    explicit ReferenceType(const IWexaType& type);
    ReferenceType& operator=(const ReferenceType&) = delete;
    ~ReferenceType() override;

    WXNString getName() const override;
    bool isAtomic() const override;
    bool isReference() const override;
    bool isArray() const override;
    bool isClass() const override;
    bool isObject() const override;

    bool isInstanceNameRef() const { return _attributes == InstanceNameRef; }
    bool isObjectRef() const { return _attributes == ObjectRef; }

private:
    WXNString _name;
    WXNuint32 _attributes;
};

}  // namespace pf
}  // namespace qumo

#endif
