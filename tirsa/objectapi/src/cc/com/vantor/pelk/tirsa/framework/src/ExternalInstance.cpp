#include "com/vantor/pelk/tirsa/framework/ExternalInstance.h"

#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/framework/InstanceManager.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const ExternalInstance::CLASS_NAME = "ExternalInstance";
const char* const ExternalTirsaInstance::CLASS_NAME = "ExternalTirsaInstance";

ExternalInstance::ExternalInstance(const std::string& instancePath) : _myInstancePath(instancePath)
{
}

ExternalInstance::~ExternalInstance() {}

const api::ClassDef& ExternalInstance::classDef()
{
    // Only a key: no parent, members or callbacks.
    static const api::meta::ClassDef definition(nullptr, CLASS_NAME);
    return definition;
}

ExternalInstanceRef ExternalInstance::getExternalInstanceRef(const InstanceRef& instance)
{
    return ExternalInstanceRef(dynamic_cast<ExternalInstance*>(instance.get()));
}

const api::ClassDef& ExternalInstance::getClass() const
{
    FW_ASSERT(isResolved());
    return getActualInstanceRef()->getClass();
}

std::string ExternalInstance::getNamespace() const
{
    FW_ASSERT(isResolved());
    return getActualInstanceRef()->getNamespace();
}

void ExternalInstance::assurePopulated()
{
    getActualInstanceRef()->assurePopulated();
}

bool ExternalInstance::invalidate()
{
    return getActualInstanceRef()->invalidate();
}

bool ExternalInstance::equals(const api::Instance& target, CompareDepth depth) const
{
    return getActualInstanceRef()->equals(target, depth);
}

CI_AutoPtr_U<api::ConstPropertyIterator> ExternalInstance::getProperties(bool populate) const
{
    return getActualInstanceRef()->getProperties(populate);
}

bool ExternalInstance::hasProperty(const std::string& name) const
{
    return getActualInstanceRef()->hasProperty(name);
}

api::FoundProperty ExternalInstance::getProperty(const std::string& name) const
{
    FW_ASSERT(isResolved());
    return getActualInstanceRef()->getProperty(name);
}

api::FoundProperty ExternalInstance::findProperty(const std::string& name) const
{
    FW_ASSERT(isResolved());
    return getActualInstanceRef()->findProperty(name);
}

void ExternalInstance::removeProperty(const std::string& name)
{
    getActualInstanceRef()->removeProperty(name);
}

void ExternalInstance::setProperty(const std::string& name, const api::Value& value)
{
    getActualInstanceRef()->setProperty(name, value);
}

void ExternalInstance::setProperties(const api::PropertySet& properties)
{
    getActualInstanceRef()->setProperties(properties);
}

api::Value ExternalInstance::invokeMethod(const std::string& name, api::ParameterSet& parameters)
{
    return getActualInstanceRef()->invokeMethod(name, parameters);
}

std::string ExternalInstance::instanceName() const
{
    FW_ASSERT(isResolved());
    return getActualInstanceRef()->instanceName();
}

std::string ExternalInstance::marshal(bool full_rep) const
{
    return getActualInstanceRef()->marshal(full_rep);
}

std::ostream& ExternalInstance::displayFormatted(std::ostream& os, const std::string& indent) const
{
    return getActualInstanceRef()->displayFormatted(os, indent);
}

ExternalTirsaInstance::ExternalTirsaInstance(const InstanceRef& ext, const api::SessionRef& mine,
                                             bool cacheInstance)
    : ExternalInstance(ext ? ext->instanceName() : std::string())
{
    if (!ext)
        return;
    setExternalInstanceSession(ext->getSession());
    _mySession = Session::getSessionRef(mine);
    FW_ASSERT(NULL != _mySession);
    if (cacheInstance)
        _myExtInstanceRef = ext;
}

ExternalTirsaInstance::~ExternalTirsaInstance() {}

api::SessionRef ExternalTirsaInstance::getSession() const
{
    return api::SessionRef(_mySession.get());
}

void ExternalTirsaInstance::setExternalInstanceSession(const api::SessionRef& session)
{
    FW_ASSERT(NULL != session);
    _myExtSessionName = session->instanceName();
}

api::SessionRef ExternalTirsaInstance::getExternalInstanceSession() const
{
    const api::SessionRef sessionRef = api::MetaSession::getMetaSession().findSession(
        _myExtSessionName, api::MetaSession::Filter::SessionName, api::MetaSession::Flag::None);
    FW_ASSERT(NULL != sessionRef);
    return sessionRef;
}

InstanceRef ExternalTirsaInstance::getActualInstanceRef() const
{
    if (isResolved())
        return _myExtInstanceRef;
    return getExternalInstanceSession()->findInstance(_myInstancePath, api::PropertySet::EMPTY);
}

void ExternalTirsaInstance::resolveExternalInstance()
{
    _myExtInstanceRef =
        getExternalInstanceSession()->findInstance(_myInstancePath, api::PropertySet::EMPTY);
}

void ExternalTirsaInstance::unRegisterInstance()
{
    FW_ASSERT(NULL != _mySession);
    FW_DEBUG("Unregistering instance from " << _mySession->instanceName());
    _mySession->getInstanceManager().unRegisterInstance(ManagedInstanceRef(this));
}

void ExternalTirsaInstance::registerInstance()
{
    FW_ASSERT(NULL != _mySession);
    _mySession->getInstanceManager().registerInstance(ManagedInstanceRef(this));
}

UnResolveExternalInstance::~UnResolveExternalInstance()
{
    if (_myExternalInstanceRef)
        _myExternalInstanceRef->unResolveExternalInstance();
}

}  // namespace com::vantor::pelk::tirsa::framework
