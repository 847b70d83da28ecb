#include "native/Instance.h"

#include <typeinfo>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "native/Intrinsic.h"
#include "native/Session.h"
#include "translator/Exception.h"

namespace com::vantor::pelk::tirsa::native {

namespace C = ::qumo::provider::tirsa::translator::C;

const char* const Instance::CLASS_NAME = "Instance";

Instance::Instance(const api::SessionRef& session, const api::ClassDef& cls,
                   const std::string& ns)
    : InstanceOps(session), type(&cls), nameSpace(ns)
{
}

Instance::~Instance() {}

api::InstanceRef Instance::NewInstance(const api::SessionRef& session, const api::ClassDef& cls,
                                       const std::string& nameSpace)
{
    return api::InstanceRef(new Instance(session, cls, nameSpace));
}

api::InstanceRef Instance::NewInstance(const api::SessionRef& session, const api::ClassDef& cls,
                                       const api::PropertySet& keys, const api::PropertySet&)
{
    std::string name;
    std::string nameSpace;
    api::ClassDef::parseFqName(cls.getFqName(), name, nameSpace);
    Instance* made = new Instance(session, cls, nameSpace);
    api::InstanceRef instance(made);
    made->setKeyProperties(keys);
    return instance;
}

const Session& Instance::getSessionD() const
{
    const api::SessionRef session = getSession();
    return dynamic_cast<const Session&>(*session.get());
}

void Instance::setProperty(const std::string& name, const api::Value& value)
{
    const Session& session = getSessionD();
    C::Exception::callbackGuard("setProperty", [&] {
        Intrinsic intrinsic(session);
        intrinsic.SetProperty(*this, name, value);
    });
}

api::Value Instance::invokeMethod(const std::string& name, api::ParameterSet& parameters)
{
    const Session& session = getSessionD();
    return C::Exception::callbackGuard("invokeMethod", [&] {
        Intrinsic intrinsic(session);
        return intrinsic.InvokeMethod(*this, name, parameters);
    });
}

void Instance::privilegedSetProperty(const std::string& name, const api::Value& value)
{
    InstanceOps::privilegedSetProperty(name, value);
}

}  // namespace com::vantor::pelk::tirsa::native
