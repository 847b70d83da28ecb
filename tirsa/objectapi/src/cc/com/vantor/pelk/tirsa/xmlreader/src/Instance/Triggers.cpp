// Indications on request: TriggerModifyEvent changes one property of a
// randomly chosen instance of a class and announces it; TriggerAddOrDelete
// announces a named element, or really deletes or revives one at random
// and announces that.
#include <strings.h>

#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

using com::vantor::pelk::bexl::sys::StackTrack;

const char ARRAY_NAMESPACE[] = "root/vantor";
const char SWITCH_NAMESPACE[] = "root/brocade1";

api::Value sint32Value(int32_t value)
{
    return api::Value(static_cast<api::Value::sint32>(value), api::Type::TYPE_SINT32);
}

// A parameter that is there with a value.
const api::Value* given(const api::ParameterSet& parameters, const char* name)
{
    const api::Parameter* p = parameters.find(name);
    return p == nullptr || p->getValue().isNull() ? nullptr : &p->getValue();
}

Instance& simulated(const api::InstanceRef& instance)
{
    Instance* sim = dynamic_cast<Instance*>(instance.get());
    if (sim == nullptr)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                             "Not a simulated instance: " + instance->instanceName());
    return *sim;
}

// Stores value1 unless the property already holds it, then value2.
void toggle(CallStores& change, const api::InstanceRef& instance, const std::string& name,
            const api::Value& value1, const api::Value& value2)
{
    const api::FoundProperty current = instance->findProperty(name);
    const bool holdsFirst = current != nullptr && !(current->getValue() != value1);
    simulated(instance).changeProperty(change.drafts(), name, holdsFirst ? value2 : value1);
    instance->assurePopulated();
}

}  // namespace

// ---------------------------------------------------------------- TriggerModifyEvent

api::Value Instance::invokeMethodTriggerModifyEvent(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodTriggerModifyEvent()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::Value* classParam = given(parameters, PARAM_NAME_ClassName);
    if (classParam == nullptr) {
        methodlog::debug(__FILE__, __LINE__, "ClassName is null");
        return sint32Value(0);
    }
    const api::Value* propertyParam = given(parameters, PARAM_NAME_PropertyName);
    if (propertyParam == nullptr) {
        methodlog::debug(__FILE__, __LINE__, "PropertyName is null");
        return sint32Value(0);
    }
    const std::string className = classParam->getString();
    const std::string propertyName = propertyParam->getString();
    if (methodlog::debugging()) {
        methodlog::debug(__FILE__, __LINE__, "ClassName: " + className);
        methodlog::debug(__FILE__, __LINE__, "propertyName: " + propertyName);
    }
    const api::Value* value1 = given(parameters, PARAM_NAME_PropertyValue1);
    if (value1 == nullptr) {
        methodlog::debug(__FILE__, __LINE__, "prop value 1 is null");
        return sint32Value(0);
    }
    const api::Value* value2 = given(parameters, PARAM_NAME_PropertyValue2);
    if (value2 == nullptr) {
        methodlog::debug(__FILE__, __LINE__, "prop value 2 is null");
        return sint32Value(0);
    }

    const api::SessionRef session = getSession();
    const api::ClassDef* type = simulatedSession(session).findClass(className, true);
    if (type == nullptr) {
        methodlog::debug(__FILE__, __LINE__, "classDef is null");
        return sint32Value(0);
    }
    // Names are computed once from the keys: a changed key would leave the
    // instance under its old name.
    if (const api::PropertyDef* def = type->findProperty(propertyName, false)) {
        if (def->isKey()) {
            methodlog::debug(__FILE__, __LINE__, "Key property cannot be changed: " + propertyName);
            return sint32Value(5);
        }
    }
    std::vector<api::InstanceRef> candidates;
    api::Session::InstanceIteratorRef all = session->getInstances(*type, api::PropertySet::EMPTY);
    while (all->hasNext())
        candidates.push_back(all->next());
    if (candidates.empty()) {
        methodlog::debug(__FILE__, __LINE__, "No instance of the class " + className);
        return sint32Value(0);
    }
    RandomGenerator random;
    const api::InstanceRef chosen = candidates[static_cast<std::size_t>(
        random.getRandomNumber(0, candidates.size() - 1, 0))];
    const std::string name = chosen->getProperty("Name").getValue().toString();
    methodlog::debug(__FILE__, __LINE__, "Inst is " + name);

    const std::string nameSpace = chosen->getNamespace();
    if (::strcasecmp(nameSpace.c_str(), ARRAY_NAMESPACE) == 0) {
        methodlog::debug(__FILE__, __LINE__, "It belongs to root/vantor");
        sendArrayModificationEvent(change, chosen, propertyName, *value1, *value2);
    } else if (::strcasecmp(nameSpace.c_str(), SWITCH_NAMESPACE) == 0) {
        methodlog::debug(__FILE__, __LINE__, "It belongs to root/brocade1");
        sendSwitchModificationEvent(change, chosen, propertyName, *value1, *value2);
    }
    return sint32Value(0);
}

void Instance::sendArrayModificationEvent(CallStores& change, const api::InstanceRef& instance,
                                          const std::string& name, const api::Value& value1,
                                          const api::Value& value2)
{
    StackTrack track("sendArrayModificationEvent()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef session = getSession();
    const api::InstanceRef previous = NewInstance(session, instance->getClass(),
                                                  api::PropertySet::EMPTY, api::PropertySet::EMPTY);
    Instance& copy = simulated(previous);
    CI_AutoPtr_U<api::ConstPropertyIterator> properties = instance->getProperties(true);
    while (properties->hasNext()) {
        const api::Property& p = properties->next();
        copy.privilegedSetProperty(p.getName(), p.getValue());
    }
    toggle(change, instance, name, value1, value2);
    api::ind::InstModificationRef indication(new api::ind::InstModification(session));
    indication->setSourceInstance(instance);
    indication->setPreviousInstance(previous);
    indication->setPerceivedSeverity(api::CIM_Indication::kPerceivedSeverity_Minor);
    methodlog::debug(__FILE__, __LINE__, "Sending indication...");
    change.announce(indication);
}

void Instance::sendSwitchModificationEvent(CallStores& change, const api::InstanceRef& instance,
                                           const std::string& name, const api::Value& value1,
                                           const api::Value& value2) const
{
    StackTrack track("sendSwitchModificationEvent()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    toggle(change, instance, name, value1, value2);
}

// ---------------------------------------------------------------- TriggerAddOrDeleteEvent

api::Value Instance::invokeMethodTriggerAddOrDeleteEvent(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodTriggerAddOrDeleteEvent()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    const api::Value* classParam = given(parameters, PARAM_NAME_ClassName);
    if (classParam == nullptr) {
        methodlog::error(__FILE__, __LINE__, "ClassName is null");
        return sint32Value(0);
    }
    const std::string className = classParam->getString();
    const api::Value* addOrDelete = given(parameters, PARAM_NAME_AddOrDelete);
    const bool add = addOrDelete != nullptr && addOrDelete->getUint16() != 0;
    const api::Value* elementParam = given(parameters, PARAM_NAME_ElementID);
    const std::string elementId = elementParam != nullptr ? elementParam->getString() : "";

    Session& session = simulatedSession(getSession());
    const api::ClassDef* type = session.findClass(className, true);
    if (type == nullptr) {
        methodlog::debug(__FILE__, __LINE__, "classDef is null");
        return sint32Value(0);
    }
    if (addOrDelete != nullptr && elementParam != nullptr) {
        if (add)
            creationEvent(change, *type, elementId);
        else
            deletionEvent(change, *type, elementId);
        return sint32Value(0);
    }

    bool live = false;
    for (const XMLClass& record : session.getXMLClassVectorCopy()) {
        const api::ClassDef* recordClass = session.findClass(record.GetClassName(), true);
        if (recordClass != nullptr && recordClass->isA(*type)) {
            live = !record.GetXMLInstanceVector().empty();
            break;
        }
    }
    const bool deleted = session.getNoOfDeletedInstances(*type) > 0;
    if (!live && !deleted) {
        methodlog::debug(__FILE__, __LINE__, "Cannot do the event on the class " + className);
        return sint32Value(0);
    }
    bool creation = deleted;
    if (live && deleted) {
        RandomGenerator random;
        creation = random.getRandomNumber(0, 1, 0) == 1;
    }
    if (creation)
        creationEvent(change, *type);
    else
        deletionEvent(change, *type);
    return sint32Value(0);
}

void Instance::creationEvent(CallStores& change, const api::ClassDef& type, const std::string& elementName)
{
    StackTrack track("creationEvent()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    methodlog::debug(__FILE__, __LINE__, "In creationEvent - specific");
    const api::InstanceRef element = getElement(&type, elementName);
    if (!element) {
        methodlog::debug(__FILE__, __LINE__, "Instance not found!! Cannot generate the event!!");
        return;
    }
    methodlog::debug(__FILE__, __LINE__, "got the instance");
    methodlog::debug(__FILE__, __LINE__, "InstCreation obj created!!");
    Session::sendIndication(change, Session::LifeCycle::Creation, getSession(), element);
}

void Instance::deletionEvent(CallStores& change, const api::ClassDef& type, const std::string& elementName)
{
    StackTrack track("deletionEvent()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    methodlog::debug(__FILE__, __LINE__, "In deletionEvent- specific");
    const api::InstanceRef element = getElement(&type, elementName);
    if (!element) {
        methodlog::debug(__FILE__, __LINE__, "Instance not found!! Cannot generate the event!!");
        return;
    }
    methodlog::debug(__FILE__, __LINE__, "got the instance");
    methodlog::debug(__FILE__, __LINE__, "InstDeletion obj created!!");
    Session::sendIndication(change, Session::LifeCycle::Deletion, getSession(), element);
}

void Instance::creationEvent(CallStores& change, const api::ClassDef& type)
{
    StackTrack track("creationEvent()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef session = getSession();
    const api::InstanceRef revived = simulatedSession(session).reviveDeletedInstance(change, type);
    methodlog::debug(__FILE__, __LINE__, "InstCreation obj created!!");
    Session::sendIndication(change, Session::LifeCycle::Creation, session, revived);
}

void Instance::deletionEvent(CallStores& change, const api::ClassDef& type)
{
    StackTrack track("deletionEvent()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef session = getSession();
    const api::InstanceRef deleted = simulatedSession(session).deleteInstance(change, type);
    Session::sendIndication(change, Session::LifeCycle::Deletion, session, deleted);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
