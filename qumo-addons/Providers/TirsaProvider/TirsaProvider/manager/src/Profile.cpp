#include "manager/Profile.h"

#include "CWexaType.h"
#include "CWexaValue.h"
#include "Globals.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "WXNLog.h"
#include "WXNValSlist.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "manager/Container.h"
#include "translator/Instance.h"
#include "translator/InstanceName.h"
#include "translator/String.h"
#include "translator/Type.h"
#include "translator/Value.h"

namespace qumo::provider::tirsa::manager {

namespace api = com::vantor::pelk::tirsa::api;
namespace C = translator::C;
using api::Type;

namespace {

const char* const RegisteredProfile = "CIM_RegisteredProfile";
const char* const RegisteredSubProfile = "CIM_RegisteredSubProfile";
const char* const ReferencedProfile = "CIM_ReferencedProfile";
const char* const ReferencedRole = "Antecedent";
const char* const ConformsToProfile = "CIM_ElementConformsToProfile";
const char* const SoftwareIdentity = "CIM_SoftwareIdentity";
const char* const ElementSoftwareIdentity = "CIM_ElementSoftwareIdentity";

const std::string& defaultInstanceId()
{
    static const std::string id = std::string("VANTOR Corporation") + ":" + "SMI-S" + ":" + "1.2.0";
    return id;
}

// The type of a profile property that the provider's class does not define:
// the type the server's profile record gives it, so that a class of a
// smaller schema still yields the defaults.
Type::TypeE profileType(const std::string& property)
{
    if (property == "RegisteredOrganization")
        return Type::TYPE_UINT16;
    if (property == "AdvertiseTypes")
        return Type::TYPE_UINT16_ARRAY;
    if (property == "AdvertiseTypeDescriptions")
        return Type::TYPE_STRING_ARRAY;
    return Type::TYPE_STRING;
}

std::string noAssociations(const char* association, const api::Instance& from)
{
    return std::string("No assocations of type ") + association + " from instance " + from.instanceName();
}

WXNSmrPtr<IWexaInstanceName> serverName(const api::Instance& instance, const api::SessionRef& session)
{
    return C::InstanceName::f2n(instance.instanceName(), session, WXNSmrPtr<IWexaNameSpacePath>());
}

// The server registers its own "Server" profile.
bool isServerProfile(const api::Instance& instance)
{
    const api::FoundProperty name = instance.findProperty("RegisteredName");
    return name != nullptr && name->getValue().isAssigned() &&
           com::vantor::pelk::bexl::type::StringOps::compareIgnoreCase(name->getValue().getString(), "Server") == 0;
}

}  // namespace

Profile::Profile(Container& c, const std::string& providerName)
    : container(c), n_indicationManager(c.n_indicationManager), n_providerName(C::String::f2n(providerName))
{
    if (!n_indicationManager.IsNull())
        n_profileManager = n_indicationManager->getProfileManager();
}

// Values of the provider may carry control bytes: never raw into the log.
// What a provider's profile data leaves out (a property, an optional
// association class or association) is no fault: the default or the
// skipped step is noted at information, not warned of at every start.
void Profile::log(const std::string& text, int severity) const
{
    WXNLog::log(n_providerName, C::String::f2n(com::vantor::pelk::bexl::type::StringOps::escapeControls(text)),
                static_cast<WexaTraceLog::Severity>(severity), WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

const api::ClassDef* Profile::findClass(const char* name, bool warn)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    api::Session::StringVector namespaces(1, std::string());
    container.f_session->getNamespaces(namespaces);
    for (const std::string& ns : namespaces)
        if (const api::ClassDef* found = container.f_session->findClass(api::ClassDef::getFqName(name, ns)))
            return found;
    if (warn)
        log(std::string("No association class ") + name, WexaTraceLog::WEXA_INFORMATION);
    return nullptr;
}

void Profile::getPluginVersion()
{
    const api::ClassDef* identity = findClass(SoftwareIdentity, false);
    if (identity == nullptr)
        return;
    api::Session::InstanceIteratorRef it = container.f_session->getInstances(*identity, api::PropertySet());
    if (!it->hasNext())
        return;
    const api::InstanceRef first = it->next();
    const api::FoundProperty version = first->findProperty("VersionString");
    if (version != nullptr && version->getValue().isAssigned())
        n_pluginVersion = C::String::f2n(version->getValue().getString());
}

WXNSmrPtr<IWexaValue> Profile::getValue(const api::InstanceRef& instance, const char* property,
                                        const char* defaultText)
{
    api::FoundProperty found;
    try {
        found = instance->getProperty(property);
    } catch (...) {
        log(std::string("Could not find defined property: ") + property, WexaTraceLog::WEXA_INFORMATION);
    }
    WXNSmrPtr<IWexaValue> value;
    if (found != nullptr && found->getValue().isAssigned())
        value = C::Value::f2n(found->getValue(), Type::TYPE_UNKNOWN);
    if (!value.IsNull())
        return value;

    const api::PropertyDef* definition = instance->getClass().findProperty(property, false);
    const Type::TypeE type =
        definition != nullptr ? definition->getType().getType() : profileType(property);
    const Type::TypeE element = Type::baseType(type);
    const bool array = Type::isArray(type);
    if (element == Type::TYPE_STRING) {
        const WXNSmrPtr<IWexaValue> text(new CWexaValue(WXNString(defaultText)));
        if (!array)
            return text;
        WXNSmrPtr<C::Value::NValueList> list(new C::Value::NValueList());
        list->append(text);
        return C::Value::n2n(list, C::Type::f2n(type));
    }
    if (element == Type::TYPE_UINT16) {
        const WXNSmrPtr<IWexaValue> number(new CWexaValue(
            static_cast<unsigned short>(C::String::n2n(WXNString(defaultText))), CWexaType::uint16));
        if (!array)
            return number;
        WXNSmrPtr<C::Value::NValueList> list(new C::Value::NValueList());
        list->append(number);
        return C::Value::n2n(list, C::Type::f2n(type));
    }
    log(std::string("Unsupported type for profile registration: ") + C::String::n2f(C::Type::find(type)),
        WexaTraceLog::WEXA_ERROR);
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaType>()));
}

WXNString Profile::populateProfile(const api::InstanceRef& instance,
                                   const WXNSmrPtr<qumo::profile::IProfile>& target)
{
    if (!instance)
        log("Null registered profile, location=populateProfile", WexaTraceLog::WEXA_ERROR);
    const auto text = [&](const char* property, const char* defaultText) {
        return getValue(instance, property, defaultText)->getAsString();
    };
    target->setRegisteredName(text("RegisteredName", "SMI-S"));
    target->setProviderName(n_providerName);
    target->setCaption(text("Caption", "SMI-S"));
    target->setDescription(text("Description", "SMI-S"));
    target->setElementName(text("ElementName", "SMI-S"));
    const WXNString instanceId = text("InstanceID", defaultInstanceId().c_str());
    target->setInstanceID(instanceId);
    target->setOtherRegisteredOrganization(text("OtherRegisteredOrganization", ""));
    target->setRegisteredVersion(text("RegisteredVersion", "1.2.0"));
    const auto each = [&](const char* property, const char* defaultText, auto&& set) {
        const WXNSmrPtr<IWexaValue> value = getValue(instance, property, defaultText);
        const WXNSmrPtr<C::Value::NValueList> elements = value->getArray();
        if (elements.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
        while (it())
            set(it.key());
    };
    each("AdvertiseTypes", "2",
         [&](const WXNSmrPtr<IWexaValue>& e) { target->setAdvertiseType(e->getAsUInt16()); });
    each("AdvertiseTypeDescriptions", "Not Advertised",
         [&](const WXNSmrPtr<IWexaValue>& e) { target->setAdvertiseTypeDescription(e->getAsString()); });
    target->setRegisteredOrganization(getValue(instance, "RegisteredOrganization", "11")->getAsUInt16());
    return instanceId;
}

void Profile::populateProfiles()
{
    // A context without a profile manager has nowhere to put them.
    if (n_profileManager.IsNull())
        return;
    const api::ClassDef* registered = findClass(RegisteredProfile, false);
    if (registered == nullptr)
        return;
    const api::SessionRef& session = container.f_session;
    api::Session::InstanceIteratorRef profiles = session->getInstances(*registered, api::PropertySet());
    const api::ClassDef* referenced = findClass(ReferencedProfile, true);
    const api::ClassDef* conforms = findClass(ConformsToProfile, true);
    const api::ClassDef* subClass = findClass(RegisteredSubProfile, true);
    const api::ClassDef* identity = findClass(SoftwareIdentity, false);
    const api::ClassDef* elementIdentity = findClass(ElementSoftwareIdentity, false);

    while (profiles->hasNext()) {
        const api::InstanceRef instance = profiles->next();
        const bool isSub = subClass != nullptr && instance->getClass().isA(*subClass);
        if (!isSub && isServerProfile(*instance))
            continue;
        const WXNSmrPtr<qumo::profile::IProfile> profile = n_profileManager->createProfileInstance();
        populateProfile(instance, profile);
        profile->setProfileInstance(serverName(*instance, session));
        const api::ConstInstanceRef from(instance);
        if (conforms != nullptr) {
            api::Session::InstanceIteratorRef elements =
                session->getAssociators(from, *conforms, api::Instance::classDef(), "", "", api::PropertySet());
            bool any = false;
            while (elements->hasNext()) {
                profile->setInstanceName(serverName(*elements->next(), session));
                any = true;
            }
            if (!any)
                log(noAssociations(ConformsToProfile, *instance), WexaTraceLog::WEXA_INFORMATION);
        }
        // A sub-profile reaches the manager through its parent only.
        if (isSub)
            continue;
        if (referenced != nullptr && subClass != nullptr) {
            api::Session::InstanceIteratorRef subs = session->getAssociators(
                from, *referenced, api::Instance::classDef(), ReferencedRole, "", api::PropertySet());
            bool any = false;
            while (subs->hasNext()) {
                const api::InstanceRef sub = subs->next();
                const WXNSmrPtr<qumo::profile::ISubProfile> made = profile->createSubProfileInstance();
                WXNSmrPtr<qumo::profile::IProfile> asProfile;
                CopySmrPtr(asProfile, made);
                profile->addReference(populateProfile(sub, asProfile));
                if (sub->getClass().isA(*subClass))
                    profile->addSubProfile(made);
                any = true;
            }
            if (!any)
                log(noAssociations(referenced->getName().c_str(), *instance), WexaTraceLog::WEXA_INFORMATION);
        }
        if (elementIdentity != nullptr && identity != nullptr) {
            api::Session::InstanceIteratorRef identities =
                session->getAssociators(from, *elementIdentity, *identity, "", "", api::PropertySet());
            unsigned count = 0;
            while (identities->hasNext()) {
                const api::InstanceRef found = identities->next();
                const WXNSmrPtr<IWexaObject> converted = C::Instance::f2n(found);
                if (++count == 1) {
                    profile->addSoftwareIdentity(converted);
                    continue;
                }
                log(std::to_string(count) + " association instances of type " + ElementSoftwareIdentity +
                        " found starting from class " + RegisteredProfile + " instanceID " +
                        C::String::n2f(profile->getInstanceID()) + ". Skipping association " +
                        found->instanceName(),
                    WexaTraceLog::WEXA_WARNING);
            }
            if (count == 0)
                log(noAssociations(ElementSoftwareIdentity, *instance), WexaTraceLog::WEXA_INFORMATION);
        }
        n_profileManager->addProfile(profile);
    }
}

}  // namespace qumo::provider::tirsa::manager
