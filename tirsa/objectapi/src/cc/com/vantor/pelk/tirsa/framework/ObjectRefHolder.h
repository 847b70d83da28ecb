// Reference holders: provider objects that refer to an instance by its
// name and, for an internal reference, also by a counted reference that the
// instance manager drops (cleanUp) when it shuts down. An external holder
// looks its instance up through the registry on every use. No lock: used
// by the provider code that owns it.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_OBJECTREFHOLDER_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_OBJECTREFHOLDER_H

#include <string>

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::framework {

class ObjectRefHolder {
public:
    static const char* const CLASS_NAME;  // "ObjectRefHolder"

    ObjectRefHolder() = default;
    explicit ObjectRefHolder(const api::InstanceRef& instance);
    ObjectRefHolder(const ObjectRefHolder&) = default;
    ObjectRefHolder& operator=(const ObjectRefHolder&) = default;
    virtual ~ObjectRefHolder();

    virtual api::InstanceRef getInstanceRef() const = 0;
    virtual void setInstanceRef(const api::InstanceRef& instance);
    virtual void cleanUp() = 0;

    const std::string& getInstancePath() const { return _myInstancePath; }

protected:
    std::string _myInstancePath;
};

class InternalRefHolder : public ObjectRefHolder {
public:
    static const char* const CLASS_NAME;  // "InternalRefHolder"

    InternalRefHolder() = default;
    explicit InternalRefHolder(const api::InstanceRef& instance);
    ~InternalRefHolder() override;

    api::InstanceRef getInstanceRef() const override { return _myInstanceRef; }
    void setInstanceRef(const api::InstanceRef& instance) override;
    void cleanUp() override { _myInstanceRef = api::InstanceRef(); }

private:
    api::InstanceRef _myInstanceRef;
};

class ExternalRefHolder : public ObjectRefHolder {
public:
    static const char* const CLASS_NAME;  // "ExternalRefHolder"

    ExternalRefHolder() = default;
    explicit ExternalRefHolder(const api::InstanceRef& instance) : ObjectRefHolder(instance) {}
    ~ExternalRefHolder() override;

    // A fresh look-up each time; null for an empty path.
    api::InstanceRef getInstanceRef() const override;
    void cleanUp() override {}
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
