#include "IWexaRepository.h"

#include "IWexaTransaction.h"
#include "ProviderUtilities.h"
#include "WXNLog.h"

IWexaRepository::~IWexaRepository() {}

WXNSmrPtr<IWexaTransaction> IWexaRepository::startTransaction()
{
    return WXNSmrPtr<IWexaTransaction>();
}

void IWexaRepository::endTransaction(WXNSmrPtr<IWexaTransaction> transaction)
{
    (void)transaction;
}

WXNSmrPtr<IWexaObject> IWexaRepository::getInstance(WXNSmrPtr<IWexaInstanceName> instanceName)
{
    (void)instanceName;
    return WXNSmrPtr<IWexaObject>();
}

WXNSmrPtr<IWexaClass> IWexaRepository::getClass(WXNString nameSpace, WXNString className)
{
    (void)nameSpace;
    (void)className;
    return WXNSmrPtr<IWexaClass>();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > IWexaRepository::enumerateInstances(
    WXNString nameSpace, WXNString className)
{
    (void)nameSpace;
    (void)className;
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > >();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > IWexaRepository::enumerateClasses(
    WXNString nameSpace)
{
    (void)nameSpace;
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > >();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > IWexaRepository::references(
    WXNSmrPtr<IWexaInstanceName> instanceName, WXNString resultClassName, WXNString role)
{
    (void)instanceName;
    (void)resultClassName;
    (void)role;
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > >();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > IWexaRepository::associators(
    WXNSmrPtr<IWexaInstanceName> instanceName, WXNString assocClassName,
    WXNString resultClassName, WXNString role, WXNString resultRole)
{
    typedef WXNValSlist<WXNSmrPtr<IWexaObject> > ObjectList;
    WXNSmrPtr<ObjectList> result(new ObjectList);

    WXNSmrPtr<ObjectList> referenceList = references(instanceName, assocClassName, role);
    if (referenceList.IsNull())
        return result;

    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > associations(*referenceList);
    while (associations()) {
        WXNSmrPtr<IWexaObject> reference = associations.key();
        size_t count = reference->getNumberOfProperties(true);
        for (size_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaProperty> property = reference->getPropertyAt(i, true);
            if (!property->getType()->isReference())
                continue;
            if (!resultRole.isNull() && property->getName() != resultRole)
                continue;

            WXNSmrPtr<IWexaInstanceName> refInstanceName = property->getValue()->getReference();
            WXNSmrPtr<IWexaObject> object = getInstance(refInstanceName);
            if (object.IsNull()) {
                WXNLog::log("Provider", "Cannot find referenced object in associators request",
                            WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                            WXNLog::CIMOMLOG);
                continue;
            }
            if (ProviderUtilities::SameInstance(*instanceName, *object->getInstanceName()))
                continue;

            // Several associations may lead to the one object: keep it once.
            bool seen = false;
            WXNValSlistIterator<WXNSmrPtr<IWexaObject> > found(*result);
            while (!seen && found())
                seen = found.key().Get() == object.Get();
            if (seen)
                continue;

            if (!resultClassName.isNull() && !object->getBaseClasses().contains(resultClassName, 0))
                continue;
            result->append(object);
        }
    }
    return result;
}

WXNSmrPtr<IWexaInstanceName> IWexaRepository::createInstance(WXNSmrPtr<IWexaObject> instance)
{
    (void)instance;
    return WXNSmrPtr<IWexaInstanceName>();
}

WXNSmrPtr<IWexaValue> IWexaRepository::executeMethod(WXNSmrPtr<IWexaInstanceName> instanceName,
                                                     WXNString methodName,
                                                     WXNParameterList inParameterList,
                                                     WXNParameterList outParameterList)
{
    (void)instanceName;
    (void)methodName;
    (void)inParameterList;
    (void)outParameterList;
    return WXNSmrPtr<IWexaValue>();
}

bool IWexaRepository::isChildOf(const WXNString& nameSpace, const WXNString& childClass,
                                const WXNString& parentClass)
{
    (void)nameSpace;
    (void)childClass;
    (void)parentClass;
    return false;
}
