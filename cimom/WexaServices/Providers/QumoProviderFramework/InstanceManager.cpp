#include "InstanceManager.h"

#include "CWexaClientObject.h"
#include "CWexaIndication.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "Exception.h"
#include "Instance.h"
#include "InstanceDirectory.h"
#include "MessageTable.h"
#include "Provider.h"
#include "SMISIndicationFactory.h"
#include "VectorCollector.h"
#include "WXNLog.h"

namespace qumo {
namespace pf {

namespace {

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<Instance> > > InstanceListPtr;
typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyVector;

[[noreturn]] void throwUndeclared(const char* where, const WXNString& className)
{
    WXNString message(MessageTable::E_PFPROVIDER_ERROR_UNDECLARED_CLASS);
    message += " ";
    message += className;
    throw Exception(where, message, MessageTable::E_PFPROVIDER_CODE_UNDECLARED_CLASS);
}

void logError(const WXNString& source, const WXNString& text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

bool isReferenceType(const WXNSmrPtr<IWexaType>& type)
{
    return !type.IsNull() && type->isReference();
}

WXNObject toObject(const WXNSmrPtr<Instance>& instance)
{
    WXNObject object;
    CopySmrPtr(object, instance);
    return object;
}

} // namespace

InstanceManager::InstanceManager() : _provider(NULL) {}

InstanceManager::~InstanceManager() {}

// ---- registry ------------------------------------------------------------

void InstanceManager::registerClass(const WXNSmrPtr<Class>& classDeclaration)
{
    WXNSmrPtr<InstanceDirectory> directory(
        new InstanceDirectory(classDeclaration->isAssociation()));
    _classDirectory.insert(classDeclaration->getClassName(), directory, classDeclaration);
}

WXNSmrPtr<Class> InstanceManager::lookupClass(const WXNString& className) const
{
    return _classDirectory.lookupClassDeclaration(className);
}

void InstanceManager::registerInstance(const WXNSmrPtr<Instance>& instance)
{
    const WXNString& className = instance->getClassName();
    WXNSmrPtr<InstanceDirectory> directory = _classDirectory.lookupInstanceDirectory(className);
    if (directory.IsNull())
        throwUndeclared("qumo::pf::InstanceManager::registerInstance", className);
    directory->insert(instance);
    if (_provider->getIndicationsEnabled())
        generateIndications(instance, true);
}

bool InstanceManager::deregisterInstance(const WXNSmrPtr<Instance>& instance)
{
    if (instance.IsNull())
        return false;
    const WXNString& className = instance->getClassName();
    WXNSmrPtr<InstanceDirectory> directory = _classDirectory.lookupInstanceDirectory(className);
    if (directory.IsNull())
        throwUndeclared("qumo::pf::InstanceManager::deregisterInstance", className);
    if (!directory->remove(instance))
        return false;
    WXNSmrPtr<Class> classDeclaration = _classDirectory.lookupClassDeclaration(className);
    if (!classDeclaration.IsNull())
        removeAssociations(instance, classDeclaration, directory);
    if (_provider->getIndicationsEnabled())
        generateIndications(instance, false);
    return true;
}

WXNObject InstanceManager::createInstance(const WXNInstanceName& path)
{
    if (path.IsNull())
        return WXNObject();
    WXNSmrPtr<Class> classDeclaration =
        _classDirectory.lookupClassDeclaration(path->getClassname());
    if (classDeclaration.IsNull())
        return WXNObject();
    return toObject(classDeclaration->createInstance());
}

WXNObject InstanceManager::getInstance(const WXNInstanceName& path)
{
    const WXNString className = path->getClassname();
    WXNSmrPtr<InstanceDirectory> directory = _classDirectory.lookupInstanceDirectory(className);
    if (directory.IsNull())
        return WXNObject();
    WXNSmrPtr<Instance> found = directory->lookup(path, NULL);
    if (!found.IsNull())
        return toObject(found);

    WXNSmrPtr<Class> classDeclaration = _classDirectory.lookupClassDeclaration(className);
    if (classDeclaration.IsNull())
        return WXNObject();
    Class::ClassList children = classDeclaration->getChildClasses();
    WXNValSlistIterator<Class::ClassPtr> it(*children);
    while (++it) {
        const WXNString& childName = it.key()->getClassName();
        WXNSmrPtr<InstanceDirectory> childDirectory =
            _classDirectory.lookupInstanceDirectory(childName);
        if (childDirectory.IsNull())
            continue;
        WXNSmrPtr<PropertyVector> keys(new PropertyVector());
        for (size_t i = 0; i < path->getNumberOfKeyProperties(); ++i)
            keys->append(path->getKeyPropertyAt(i));
        WXNInstanceName substitute(
            new CWexaInstanceName(childName, keys, WXNSmrPtr<IWexaNameSpacePath>()));
        found = childDirectory->lookup(substitute, NULL);
        if (!found.IsNull())
            return toObject(found);
    }
    return WXNObject();
}

WXNSmrPtr<Instance> InstanceManager::getPFInstance(const WXNInstanceName& path,
                                                   Instance* pfInstancePtr)
{
    const WXNString className = path->getClassname();
    WXNSmrPtr<InstanceDirectory> directory = _classDirectory.lookupInstanceDirectory(className);
    if (directory.IsNull())
        return WXNSmrPtr<Instance>();
    WXNSmrPtr<Instance> found = directory->lookup(path, pfInstancePtr);
    if (!found.IsNull())
        return found;

    WXNSmrPtr<Class> classDeclaration = _classDirectory.lookupClassDeclaration(className);
    if (classDeclaration.IsNull())
        return WXNSmrPtr<Instance>();
    Class::ClassList children = classDeclaration->getChildClasses();
    WXNValSlistIterator<Class::ClassPtr> it(*children);
    while (++it) {
        const WXNString& childName = it.key()->getClassName();
        WXNSmrPtr<InstanceDirectory> childDirectory =
            _classDirectory.lookupInstanceDirectory(childName);
        if (childDirectory.IsNull())
            continue;
        WXNInstanceName substitute(new CWexaInstanceName(childName, path->getKeyProperties(),
                                                         WXNSmrPtr<IWexaNameSpacePath>()));
        found = childDirectory->lookup(substitute, pfInstancePtr);
        if (!found.IsNull())
            return found;
    }
    return WXNSmrPtr<Instance>();
}

void InstanceManager::enumerateInstances(IInstanceCollector& results, const WXNString& className)
{
    WXNSmrPtr<InstanceDirectory> directory = _classDirectory.lookupInstanceDirectory(className);
    if (directory.IsNull())
        return;
    InstanceListPtr all = directory->getAllInstances();
    WXNValSlistIterator<WXNSmrPtr<Instance> > it(*all);
    while (++it)
        results.add(toObject(it.key()));

    WXNSmrPtr<Class> classDeclaration = _classDirectory.lookupClassDeclaration(className);
    if (classDeclaration.IsNull())
        return;
    Class::ClassList children = classDeclaration->getChildClasses();
    WXNValSlistIterator<Class::ClassPtr> child(*children);
    while (++child)
        enumerateInstances(results, child.key()->getClassName());
}

WXNObjectList InstanceManager::enumerateInstances(const WXNString& className)
{
    VectorCollector<WXNObject> collector;
    enumerateInstances(collector, className);
    return collector.toList();
}

void InstanceManager::purge(const WXNString& className, time_t timeStamp)
{
    WXNSmrPtr<InstanceDirectory> directory = _classDirectory.lookupInstanceDirectory(className);
    if (directory.IsNull())
        throwUndeclared("qumo::pf::InstanceManager::purge", className);
    const bool isAssociation = _classDirectory.lookupClassDeclaration(className)->isAssociation();
    InstanceListPtr all = directory->getAllInstances();
    WXNValSlistIterator<WXNSmrPtr<Instance> > it(*all);
    while (++it) {
        WXNSmrPtr<Instance> instance = it.key();
        if (instance->getUpdateStamp() == timeStamp)
            continue;
        if (isAssociation) {
            instance->destroy(WXNString(""));
        } else {
            deregisterInstance(instance);
            instance->destroy();
        }
    }
}

void InstanceManager::purge(WXNSmrPtr<Instance> pfInstance, time_t timeStamp, bool isPrune,
                            bool useIsAssocFlag, bool isAssoc)
{
    if (pfInstance.IsNull() || pfInstance->getUpdateStamp() == timeStamp)
        return;
    bool association = isAssoc;
    if (!useIsAssocFlag) {
        WXNSmrPtr<Class> classDeclaration =
            _classDirectory.lookupClassDeclaration(pfInstance->getClassName());
        if (classDeclaration.IsNull())
            throwUndeclared("qumo::pf::InstanceManager::purge", pfInstance->getClassName());
        association = classDeclaration->isAssociation();
    }
    if (association) {
        pfInstance->destroy(WXNString(""));
        return;
    }
    if (isPrune) {
        WXNString text("pruning: ");
        text += pfInstance->getInstanceName()->toString();
        logError("PFInstanceManager::purge", text);
        pfInstance->prune(timeStamp);
    }
    deregisterInstance(pfInstance);
    pfInstance->destroy();
}

void InstanceManager::purge(WXNValueList& instances, time_t timeStamp)
{
    if (instances.IsNull())
        return;
    WXNValSlistIterator<WXNValue> it(*instances);
    while (++it) {
        const WXNValue& value = it.key();
        if (value.IsNull())
            continue;
        WXNObject object;
        try {
            if (isReferenceType(value->getType())) {
                WXNInstanceName path = value->getReference();
                if (!path.IsNull())
                    object = getInstance(path);
            } else {
                object = value->getObject();
            }
        } catch (...) {
            logError("PFInstanceManager::purge", "Exception caught");
            continue;
        }
        if (object.IsNull())
            continue;
        WXNSmrPtr<Instance> instance;
        ForceCopySmrPtr(instance, object);
        if (!instance.IsNull())
            purge(instance, timeStamp, true, false, false);
    }
}

void InstanceManager::generateIndications(const WXNSmrPtr<Instance>& instance, bool isCreate)
{
    WXNObject snapshot(new CWexaClientObject(*instance, true));
    const WXNString& indicationClass = isCreate ? SMISIndicationFactory::CIM_INST_CREATION
                                                : SMISIndicationFactory::CIM_INST_DELETION;
    if (_provider->hasActiveSubscribers(indicationClass, snapshot)) {
        const WXNString identifier = _provider->getNextIndicationIdentifier();
        WXNObject indication;
        CopySmrPtr(indication,
                   isCreate ? SMISIndicationFactory::createInstCreation(identifier, snapshot)
                            : SMISIndicationFactory::createInstDeletion(identifier, snapshot));
        _provider->getProviderContext()->deliverIndication(IWexaObject::getLocalNameSpace(snapshot),
                                                          indication);
    }
    WXNSmrPtr<IWexaIndication> legacy(new CWexaIndication(
        snapshot,
        isCreate ? IWexaIndication::IndicationCreation : IWexaIndication::IndicationDestruction,
        WXNSmrPtr<WXNValSlist<WXNString> >(), NULL, IWexaIndication::IndicationInstance,
        WXNSmrPtr<WXNValSlist<WXNString> >(), false));
    _provider->getProviderContext()->deliverLegacyIndication(legacy);
}

} // namespace pf
} // namespace qumo
