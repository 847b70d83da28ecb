#include "com/vantor/pelk/tirsa/framework/ObjectRefHolder.h"

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const ObjectRefHolder::CLASS_NAME = "ObjectRefHolder";
const char* const InternalRefHolder::CLASS_NAME = "InternalRefHolder";
const char* const ExternalRefHolder::CLASS_NAME = "ExternalRefHolder";

ObjectRefHolder::ObjectRefHolder(const api::InstanceRef& instance)
    : _myInstancePath(instance ? instance->instanceName() : std::string())
{
}

ObjectRefHolder::~ObjectRefHolder() {}

void ObjectRefHolder::setInstanceRef(const api::InstanceRef& instance)
{
    _myInstancePath = instance ? instance->instanceName() : std::string();
}

InternalRefHolder::InternalRefHolder(const api::InstanceRef& instance)
    : ObjectRefHolder(instance), _myInstanceRef(instance)
{
}

InternalRefHolder::~InternalRefHolder()
{
    InternalRefHolder::cleanUp();
}

void InternalRefHolder::setInstanceRef(const api::InstanceRef& instance)
{
    ObjectRefHolder::setInstanceRef(instance);
    _myInstanceRef = instance;
}

ExternalRefHolder::~ExternalRefHolder() {}

api::InstanceRef ExternalRefHolder::getInstanceRef() const
{
    if (_myInstancePath.empty())
        return api::InstanceRef();
    return api::MetaSession::getMetaSession().findInstance(_myInstancePath,
                                                           api::PropertySet::EMPTY);
}

}  // namespace com::vantor::pelk::tirsa::framework
