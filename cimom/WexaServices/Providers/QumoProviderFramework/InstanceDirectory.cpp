#include "InstanceDirectory.h"

#include "Instance.h"

namespace qumo {
namespace pf {

namespace {

// Whether the property is of a reference type and its value names path.
bool propertyNames(const WXNProperty& property, const WXNInstanceName& path)
{
    if (property.IsNull())
        return false;
    WXNSmrPtr<IWexaType> type = property->getType();
    if (type.IsNull() || !type->isReference())
        return false;
    WXNInstanceName referenced = property->getValue()->getReference();
    return *referenced == *path;
}

bool anyPropertyNames(Instance& association, const WXNInstanceName& path)
{
    size_t count = association.getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        if (propertyNames(association.getPropertyAt(i, true), path))
            return true;
    }
    return false;
}

WXNInstanceName referencedPath(const WXNInstanceName& name, size_t index)
{
    WXNProperty key = name->getKeyPropertyAt(index);
    if (key.IsNull())
        return WXNInstanceName();
    WXNValue value = key->getValue();
    if (!value->getType()->isReference())
        return WXNInstanceName();
    return value->getReference();
}

}  // namespace

InstanceDirectory::InstanceDirectory(bool isAssociation)
    : _hashDict(hashKeyWXNString, kBuckets),
      _containsAllInstances(false),
      _isAssociation(isAssociation)
{
}

InstanceDirectory::~InstanceDirectory() {}

WXNSmrPtr<Instance> InstanceDirectory::lookup(const WXNInstanceName& name, Instance* hint) const
{
    if (!_isAssociation)
        return lookup(name->toString());
    if (!_objectList)
        return WXNSmrPtr<Instance>();
    if (hint == nullptr)
        return findAssociation(name);
    WXNValSlistIterator<WXNSmrPtr<Instance> > it(*_objectList);
    while (it()) {
        if (it.key().Get() == hint)
            return it.key();
    }
    return WXNSmrPtr<Instance>();
}

WXNSmrPtr<Instance> InstanceDirectory::findAssociation(const WXNInstanceName& name) const
{
    WXNInstanceName first = referencedPath(name, 0);
    if (first.IsNull())
        return WXNSmrPtr<Instance>();
    WXNInstanceName second = referencedPath(name, 1);
    if (second.IsNull())
        return WXNSmrPtr<Instance>();
    WXNValSlistIterator<WXNSmrPtr<Instance> > it(*_objectList);
    while (it()) {
        Instance& association = *it.key();
        if (anyPropertyNames(association, first) && anyPropertyNames(association, second))
            return it.key();
    }
    return WXNSmrPtr<Instance>();
}

WXNSmrPtr<Instance> InstanceDirectory::lookup(const WXNString& key) const
{
    WXNSmrPtr<Instance> found;
    _hashDict.find(key, found);
    return found;
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<Instance> > > InstanceDirectory::getAllInstances() const
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<Instance> > > result(new WXNValSlist<WXNSmrPtr<Instance> >());
    if (_isAssociation) {
        if (_objectList)
            result->append(*_objectList);
        return result;
    }
    WXNValMapIterator<WXNString, WXNSmrPtr<Instance> > it(_hashDict);
    while (it())
        result->append(it.value());
    return result;
}

void InstanceDirectory::insert(const WXNSmrPtr<Instance>& instance)
{
    WXNInstanceName name = instance->getInstanceName();
    if (_isAssociation) {
        // A path-less instance fails here as it does in an ordinary directory.
        (void)*name;
        if (!_objectList)
            _objectList.reset(new WXNValSlist<WXNSmrPtr<Instance> >());
        _objectList->append(instance);
        return;
    }
    _hashDict.insert(name->toString(), instance);
}

bool InstanceDirectory::remove(const WXNSmrPtr<Instance>& instance)
{
    WXNInstanceName name = instance->getInstanceName();
    if (!_isAssociation)
        return _hashDict.remove(name->toString());
    (void)*name;
    if (!_objectList)
        return false;
    WXNValSlistIterator<WXNSmrPtr<Instance> > it(*_objectList);
    while (it()) {
        if (it.key().Get() == instance.Get()) {
            it.remove();
            return true;
        }
    }
    return false;
}

void InstanceDirectory::addAssociation(const WXNSmrPtr<InstanceDirectory>& associationDirectory)
{
    if (!_associationList)
        _associationList.reset(new DirectoryList());
    _associationList->append(associationDirectory);
}

}  // namespace pf
}  // namespace qumo
