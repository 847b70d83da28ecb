#include "InstanceName.h"

namespace qumo {
namespace pf {

InstanceName::InstanceName(const WXNString& className, const WXNPropertyList& keyProperties,
                           const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath)
    : _className(className),
      _nameSpacePath(nameSpacePath),
      _keyProperties(keyProperties),
      _key(className + ".")
{
}

InstanceName::~InstanceName() {}

WXNString InstanceName::getClassname() const
{
    return _className;
}

WXNSmrPtr<IWexaNameSpacePath> InstanceName::getNameSpacePath() const
{
    return _nameSpacePath;
}

size_t InstanceName::getNumberOfKeyProperties() const
{
    return size_t(_keyProperties->entries());
}

WXNProperty InstanceName::getKeyPropertyAt(size_t index) const
{
    return _keyProperties->at(index);
}

WXNPropertyList InstanceName::getKeyProperties() const
{
    return _keyProperties;
}

void InstanceName::setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath)
{
    _nameSpacePath = nameSpacePath;
}

}  // namespace pf
}  // namespace qumo
