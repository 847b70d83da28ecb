// A native instance: a light, always sparse object-layer instance of a
// native session's class. Writes and method calls go to the native
// provider; the object layer never fills it from the server. The
// provider's own (privileged) writes stay local. One thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_NATIVE_INSTANCE_H
#define COM_VANTOR_PELK_TIRSA_NATIVE_INSTANCE_H

#include <string>

#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::native {

class Session;

class Instance : public api::base::InstanceOps {
public:
    static const char* const CLASS_NAME;  // "Instance"

    static api::InstanceRef NewInstance(const api::SessionRef& session, const api::ClassDef& cls,
                                        const std::string& nameSpace);
    // The instance factory of every class of a native session: the
    // namespace is the class's own, the keys are set.
    static api::InstanceRef NewInstance(const api::SessionRef& session, const api::ClassDef& cls,
                                        const api::PropertySet& keys,
                                        const api::PropertySet& properties);

    const api::ClassDef& getClass() const override { return *type; }
    std::string getNamespace() const override { return nameSpace; }
    // To the native provider; the local property is not changed.
    void setProperty(const std::string& name, const api::Value& value) override;
    api::Value invokeMethod(const std::string& name, api::ParameterSet& parameters) override;

    // std::bad_cast when the instance's session is not a native one.
    const Session& getSessionD() const;

protected:
    Instance(const api::SessionRef& session, const api::ClassDef& cls, const std::string& nameSpace);
    ~Instance() override;

    bool isSparse() const override { return sparse; }
    void privilegedSetProperty(const std::string& name, const api::Value& value) override;
    void privilegedPopulate() override {}

private:
    const bool sparse = true;
    const api::ClassDef* type;
    const std::string nameSpace;
};

}  // namespace com::vantor::pelk::tirsa::native

#endif
