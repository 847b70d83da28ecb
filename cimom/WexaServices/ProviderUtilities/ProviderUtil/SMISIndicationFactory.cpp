#include "SMISIndicationFactory.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "CWexaClientObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNdatetime.h"

namespace qumo {

const WXNString SMISIndicationFactory::CIM_INST_CREATION("CIM_InstCreation");
const WXNString SMISIndicationFactory::CIM_INST_DELETION("CIM_InstDeletion");
const WXNString SMISIndicationFactory::CIM_INST_MODIFICATION("CIM_InstModification");
const WXNString SMISIndicationFactory::CIM_ALERT_INDICATION("CIM_AlertIndication");
const WXNString SMISIndicationFactory::INDICATION_TIME("IndicationTime");
const WXNString SMISIndicationFactory::INDICATION_IDENTIFIER("IndicationIdentifier");
const WXNString SMISIndicationFactory::SOURCE_INSTANCE("SourceInstance");
const WXNString SMISIndicationFactory::SOURCE_INSTANCE_MODEL_PATH("SourceInstanceModelPath");
const WXNString SMISIndicationFactory::PREVIOUS_INSTANCE("PreviousInstance");
const WXNString SMISIndicationFactory::ALERTING_MANAGED_ELEMENT("AlertingManagedElement");
const WXNString SMISIndicationFactory::ALERTING_ELEMENT_FORMAT("AlertingElementFormat");
const WXNString SMISIndicationFactory::ALERT_TYPE("AlertType");
const WXNString SMISIndicationFactory::PERCEIVED_SEVERITY("PerceivedSeverity");
const WXNString SMISIndicationFactory::PROBABLE_CAUSE("ProbableCause");
const WXNString SMISIndicationFactory::SYSTEM_CREATION_CLASS_NAME("SystemCreationClassName");
const WXNString SMISIndicationFactory::SYSTEM_NAME("SystemName");
const WXNString SMISIndicationFactory::PROVIDER_NAME("ProviderName");

namespace {

const WXNString NAMESPACE("root/vantor/qumo");
const char* const LOCALHOST = "localhost";

typedef std::pair<WXNString, WXNSmrPtr<IWexaProperty> > KeyPair;

WXNSmrPtr<IWexaProperty> property(const WXNString& name, IWexaValue* value)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), false));
}

WXNSmrPtr<IWexaProperty> stringProperty(const WXNString& name, const WXNString& value)
{
    return property(name, new CWexaValue(value));
}

WXNSmrPtr<IWexaProperty> uint16Property(const WXNString& name, WXNuint16 value)
{
    return property(name, new CWexaValue(value, CWexaType::uint16));
}

WXNSmrPtr<IWexaProperty> timeProperty(const WXNString& name)
{
    return property(name, new CWexaValue(WXNdatetime::getAbsoluteTime(), CWexaType::datetime));
}

WXNSmrPtr<IWexaProperty> objectProperty(const WXNString& name, const WXNSmrPtr<IWexaObject>& object)
{
    return property(name, new CWexaValue(object));
}

}  // namespace

bool compareWXNStringPairs(const KeyPair& first, const KeyPair& second)
{
    return first.first.compareTo(second.first, 0) < 0;
}

WXNSmrPtr<CWexaObject> SMISIndicationFactory::createInstCreation(const WXNString& indicationIdentifier,
                                                                 const WXNSmrPtr<IWexaObject>& sourceInstance)
{
    return createInst(CIM_INST_CREATION, indicationIdentifier, sourceInstance);
}

WXNSmrPtr<CWexaObject> SMISIndicationFactory::createInstDeletion(const WXNString& indicationIdentifier,
                                                                 const WXNSmrPtr<IWexaObject>& sourceInstance)
{
    return createInst(CIM_INST_DELETION, indicationIdentifier, sourceInstance);
}

WXNSmrPtr<CWexaObject> SMISIndicationFactory::createInstModification(
    const WXNString& indicationIdentifier, const WXNSmrPtr<IWexaObject>& sourceInstance,
    const WXNSmrPtr<IWexaObject>& previousInstance)
{
    WXNSmrPtr<CWexaObject> indication = createInst(CIM_INST_MODIFICATION, indicationIdentifier, sourceInstance);
    if (indication.IsNull() || previousInstance.IsNull())
        return indication;
    WXNSmrPtr<IWexaObject> copy(new CWexaClientObject(*previousInstance, true));
    indication->addProperty(objectProperty(PREVIOUS_INSTANCE, copy));
    return indication;
}

WXNSmrPtr<CWexaObject> SMISIndicationFactory::createAlertIndication(
    const WXNString& indicationIdentifier, const WXNString& alertingManagedElement, WXNuint16 alertingElementFormat,
    WXNuint16 alertType, WXNuint16 perceivedSeverity, WXNuint16 probableCause,
    const WXNString& systemCreationClassName, const WXNString& systemName, const WXNString& providerName)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
    properties->append(stringProperty(INDICATION_IDENTIFIER, indicationIdentifier));
    properties->append(timeProperty(INDICATION_TIME));
    properties->append(stringProperty(ALERTING_MANAGED_ELEMENT, alertingManagedElement));
    properties->append(uint16Property(ALERTING_ELEMENT_FORMAT, alertingElementFormat));
    properties->append(uint16Property(ALERT_TYPE, alertType));
    properties->append(uint16Property(PERCEIVED_SEVERITY, perceivedSeverity));
    properties->append(uint16Property(PROBABLE_CAUSE, probableCause));
    properties->append(stringProperty(SYSTEM_CREATION_CLASS_NAME, systemCreationClassName));
    properties->append(stringProperty(SYSTEM_NAME, systemName));
    properties->append(stringProperty(PROVIDER_NAME, providerName));
    return WXNSmrPtr<CWexaObject>(new CWexaObject(NAMESPACE, CIM_ALERT_INDICATION, WXNString(""), properties));
}

WXNSmrPtr<CWexaObject> SMISIndicationFactory::createInst(const WXNString& className,
                                                         const WXNString& indicationIdentifier,
                                                         const WXNSmrPtr<IWexaObject>& sourceInstance)
{
    if (sourceInstance.IsNull() || sourceInstance->getInstanceName().IsNull())
        return WXNSmrPtr<CWexaObject>();
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
    properties->append(stringProperty(INDICATION_IDENTIFIER, indicationIdentifier));
    properties->append(timeProperty(INDICATION_TIME));
    properties->append(stringProperty(SOURCE_INSTANCE_MODEL_PATH,
                                         createModelPath(sourceInstance->getInstanceName(), LOCALHOST, 0)));
    properties->append(objectProperty(SOURCE_INSTANCE, sourceInstance));
    return WXNSmrPtr<CWexaObject>(new CWexaObject(NAMESPACE, className, WXNString(""), properties));
}

WXNString SMISIndicationFactory::createModelPath(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                 const WXNString& host, WXNuint16 depth)
{
    if (instanceName.IsNull())
        return WXNString("");
    WXNSmrPtr<IWexaNameSpacePath> path = instanceName->getNameSpacePath();
    if (path.IsNull())
        return WXNString("");
    WXNString effectiveHost = path->getHost();
    if (effectiveHost.isNull() || effectiveHost.equalsIgnoreCase(LOCALHOST))
        effectiveHost = host;
    WXNString result("//");
    result += effectiveHost;
    result += '/';
    result += buildModelPath(instanceName, effectiveHost, depth);
    return result;
}

WXNString SMISIndicationFactory::createLocalModelPath(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                      WXNuint16 depth)
{
    return buildModelPath(instanceName, WXNString(""), depth);
}

WXNString SMISIndicationFactory::buildModelPath(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                                const WXNString& host, WXNuint16 depth)
{
    if (instanceName.IsNull())
        return WXNString("");
    WXNSmrPtr<IWexaNameSpacePath> path = instanceName->getNameSpacePath();
    if (path.IsNull())
        return WXNString("");
    WXNString result = path->getLocalNameSpacePath();
    result += ':';
    result += instanceName->getClassname();
    result += '.';

    std::vector<KeyPair> keys;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keyList = instanceName->getKeyProperties();
    if (!keyList.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keyList);
        while (it()) {
            const WXNSmrPtr<IWexaProperty>& key = it.key();
            if (!key.IsNull())
                keys.push_back(KeyPair(key->getName(), key));
        }
    }
    std::stable_sort(keys.begin(), keys.end(), compareWXNStringPairs);

    bool first = true;
    for (const KeyPair& key : keys) {
        WXNSmrPtr<IWexaValue> value = key.second->getValue();
        if (value.IsNull())
            continue;
        if (!first)
            result += ',';
        first = false;
        result += key.first;
        result += '=';
        buildEscapeSequence(depth, result);
        result += '"';
        WXNSmrPtr<IWexaType> type = value->getType();
        if (!type.IsNull() && type->isReference()) {
            WXNuint16 inner = static_cast<WXNuint16>(depth + 1);
            result += host.isNull() ? createLocalModelPath(value->getReference(), inner)
                                    : createModelPath(value->getReference(), host, inner);
        } else {
            result += value->getAsString();
        }
        buildEscapeSequence(depth, result);
        result += '"';
    }
    return result;
}

void SMISIndicationFactory::buildEscapeSequence(WXNuint16 depth, WXNString& out)
{
    if (depth == 0)
        return;
    WXNuint16 count = static_cast<WXNuint16>(2 * depth - 1);
    for (WXNuint16 i = 0; i < count; ++i)
        out += '\\';
}

}  // namespace qumo
