// Preparing an indication: normalisation (namespace, identifier, model path
// of the source instance) and slicing to a parent class.
#include <string>

#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "IWexaNameSpacePath.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "SMISIndicationFactory.h"
#include "SMISIndicationManager.h"

namespace qumo {

namespace {

WXNSmrPtr<IWexaProperty> textProperty(const WXNString& name, const WXNString& text)
{
    return WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(name, WXNSmrPtr<IWexaValue>(new CWexaValue(text)), false));
}

}  // namespace

WXNSmrPtr<IWexaObject> SMISIndicationManager::normalizeIndication(
    const WXNSmrPtr<IWexaObject>& indication)
{
    WXNString nameSpace;
    const WXNSmrPtr<IWexaInstanceName> path = indication->getInstanceName();
    if (!path.IsNull() && !path->getNameSpacePath().IsNull())
        nameSpace = path->getNameSpacePath()->getLocalNameSpacePath();
    if (nameSpace.isNull())
        nameSpace = DEFAULT_INDICATION_NAMESPACE;

    CWexaObject* copy = new CWexaObject(nameSpace, indication->getClassName(), WXNString(),
                                        WXNSmrPtr<CWexaObject::PropertyList>());
    WXNSmrPtr<IWexaObject> result(copy);
    WXNSmrPtr<IWexaProperty> modelPath;
    WXNSmrPtr<IWexaProperty> sourceInstance;
    bool hasIdentifier = false;
    const size_t count = indication->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = indication->getPropertyAt(i, true);
        if (property.IsNull())
            continue;
        const WXNString& name = property->getName();
        if (name.equalsIgnoreCase(SMISIndicationFactory::SOURCE_INSTANCE_MODEL_PATH)) {
            modelPath = property;
            continue;
        }
        if (name.equalsIgnoreCase(SMISIndicationFactory::SOURCE_INSTANCE))
            sourceInstance = property;
        else if (name.equalsIgnoreCase(SMISIndicationFactory::INDICATION_IDENTIFIER))
            hasIdentifier = true;
        copy->addProperty(property);
    }
    if (!modelPath.IsNull() && !sourceInstance.IsNull()) {
        WXNSmrPtr<IWexaValue> value = sourceInstance->getValue();
        if (!value.IsNull() && !value->getType().IsNull() && value->getType()->isObject()) {
            WXNSmrPtr<IWexaObject> embedded = value->getObject();
            if (!embedded.IsNull() && !embedded->getInstanceName().IsNull()) {
                modelPath = textProperty(SMISIndicationFactory::SOURCE_INSTANCE_MODEL_PATH,
                                         SMISIndicationFactory::createModelPath(
                                             embedded->getInstanceName(), getAdvertisedHost(), 0));
            }
        }
    }
    if (!modelPath.IsNull())
        copy->addProperty(modelPath);
    if (!hasIdentifier) {
        const uint64_t number = nextIdentifier();
        copy->addProperty(textProperty(SMISIndicationFactory::INDICATION_IDENTIFIER,
                                       WXNString("VANTOR:QUMO.") + std::to_string(number).c_str()));
    }
    return result;
}

WXNSmrPtr<IWexaObject> SMISIndicationManager::sliceToParent(
    const WXNSmrPtr<IWexaObject>& indication, const WXNSmrPtr<IWexaInstanceName>& classPath)
{
    if (indication.IsNull() || classPath.IsNull() || !classPath->isClass() ||
        classPath->getClassname().equalsIgnoreCase(indication->getClassName()) ||
        classPath->getNameSpacePath().IsNull())
        return indication;
    WXNSmrPtr<IWexaClass> parent = getClass(
        classPath->getNameSpacePath()->getLocalNameSpacePath(), classPath->getClassname());
    if (parent.IsNull())
        return indication;

    // The class's own spelling: a query's class list holds its names in capitals.
    const WXNString className =
        parent->getName().isNull() ? classPath->getClassname() : parent->getName();
    CWexaObject* slice = new CWexaObject(WXNString(), className, WXNString(),
                                         WXNSmrPtr<CWexaObject::PropertyList>());
    WXNSmrPtr<IWexaObject> result(slice);
    IPropertyDefIteratorRef defs = parent->getPropertyDefs(true);
    if (defs.get() == nullptr)
        return result;
    while (defs->hasNext()) {
        const IPropertyDef& def = defs->next();
        WXNSmrPtr<IWexaProperty> property = indication->getPropertyByName(def.getName(), true);
        if (!property.IsNull() && property->getName().equalsIgnoreCase(def.getName()))
            slice->addProperty(property);
    }
    return result;
}

}  // namespace qumo
