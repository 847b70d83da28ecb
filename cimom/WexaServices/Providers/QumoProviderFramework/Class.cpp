#include "Class.h"

#include "Instance.h"

namespace qumo {
namespace pf {

Class::Class(const WXNString& className, CreateAllInstancesFunc createAllInstances,
             CreateInstanceFunc createInstance, bool isAssociation,
             AssociatorsFunc associators)
    : _className(className),
      _baseClass(),
      _childClasses(new WXNValSlist<ClassPtr>()),
      _isAssociation(isAssociation),
      _createAllInstances(createAllInstances),
      _createInstance(createInstance),
      _associators(associators)
{
}

void Class::setChildClass(const ClassPtr& childClass)
{
    _childClasses->append(childClass);
}

InstanceList Class::createAllInstances() const
{
    if (_createAllInstances == nullptr)
        return InstanceList();
    return _createAllInstances();
}

WXNSmrPtr<Instance> Class::createInstance() const
{
    if (_createInstance == nullptr)
        return WXNSmrPtr<Instance>();
    return _createInstance();
}

WXNObjectList Class::associators(const WXNInstanceName& sourcePath, const WXNString& nameSpace,
                                 Context* context, bool& handled,
                                 const WXNString& resultClass) const
{
    if (_associators == nullptr)
        return WXNObjectList();
    return _associators(sourcePath, nameSpace, context, handled, resultClass);
}

WXNSmrPtr<Instance> Class::getInstance(const WXNInstanceName&) const
{
    return WXNSmrPtr<Instance>();
}

Class::ClassList Class::getDeepChildClasses(bool includeSelf) const
{
    ClassList result(new WXNValSlist<ClassPtr>());
    if (includeSelf)
        result->append(ClassPtr(new Class(*this)));
    appendDescendants(*this, *result);
    return result;
}

void Class::appendDescendants(const Class& cls, WXNValSlist<ClassPtr>& out)
{
    WXNValSlistIterator<ClassPtr> it(*cls._childClasses);
    while (it()) {
        appendDescendants(*it.key(), out);
        out.append(it.key());
    }
}

}  // namespace pf
}  // namespace qumo
