#include "InstanceData.h"

namespace qumo {
namespace serial {

InstanceData::InstanceData() {}

InstanceData::~InstanceData() {}

void InstanceData::setHostname(const WXNString& host) { hostName = host; }

void InstanceData::setNamespace(const WXNString& nameSpace) { nameSpaceName = nameSpace; }

void InstanceData::setClassName(const WXNString& name) { className = name; }

void InstanceData::addProperty(const WXNSmrPtr<PropertyData>& property) { props.append(property); }

const WXNString& InstanceData::getHostname() const { return hostName; }

const WXNString& InstanceData::getNamespace() const { return nameSpaceName; }

const WXNString& InstanceData::getClassName() const { return className; }

const InstanceData::PropertyList& InstanceData::getProperties() const { return props; }

}  // namespace serial
}  // namespace qumo
