#include "manager/IndicationFilter.h"

#include <cstring>

#include "CIMApi.h"
#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "Globals.h"
#include "IProviderContext.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaRepository.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "manager/Container.h"
#include "translator/Instance.h"
#include "translator/String.h"

namespace qumo::provider::tirsa::manager {

namespace api = com::vantor::pelk::tirsa::api;
namespace C = translator::C;

const char* const IndicationFilter::p_interop = "interop";

namespace {

const IndicationFilter::TypeInfo types[] = {
    {"CIM_IndicationFilter", "TIRSA_IndicationFilter", "VANTOR_IndicationFilter"},
    {"CIM_FilterCollection", "TIRSA_FilterCollection", "VANTOR_FilterCollection"},
    {"CIM_MemberOfCollection", "TIRSA_MemberOfCollection", "VANTOR_MemberOfCollection"},
};

const char* const MemberClass = "TIRSA_MemberOfCollection_FC_IF";
const unsigned RetryLimit = 5;

// Names and queries of provider filters may carry control bytes: never
// raw into the log.
void log(const std::string& text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(n_providerName, C::String::f2n(com::vantor::pelk::bexl::type::StringOps::escapeControls(text)),
                    severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

std::string str(const WXNString& text) { return C::String::n2f(text); }

bool beginsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() &&
           com::vantor::pelk::bexl::type::StringOps::compareIgnoreCase(text.substr(0, prefix.size()), prefix) == 0;
}

// The server's own client, in process, with no caller behind it. It
// reaches the three classes of the import in "interop" and nothing else.
class OwnServer : public IndicationFilter::Server {
public:
    IndicationFilter::ObjectList enumerateInstances(const WXNString& nameSpace, const WXNString& className) override
    {
        allow(nameSpace, className, false);
        CIMApi client;
        return client.enumerateInstances(nameSpace, className, CIMApi::StringList(), CIMApi::DefaultTimeout,
                                         nullptr, nullptr, nullptr, WXNSmrPtr<WexaTransactionInfo>());
    }
    void createInstance(const WXNString& nameSpace, const WXNSmrPtr<IWexaObject>& instance) override
    {
        allow(nameSpace, instance.IsNull() ? WXNString() : instance->getClassName(), true);
        CIMApi client;
        client.createInstance(nameSpace, instance, nullptr, nullptr, nullptr);
    }

private:
    static void allow(const WXNString& nameSpace, const WXNString& className, bool creating)
    {
        if (!IndicationFilter::reaches(nameSpace, className, creating))
            throw std::logic_error("indication filter import: " + str(nameSpace) + ":" + str(className) +
                                   " is not one of its classes");
    }
};

WXNString hostOf(const WXNSmrPtr<IWexaInstanceName>& name)
{
    const WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    return path.IsNull() ? WXNString() : path->getHost();
}

WXNString namespaceOf(const WXNSmrPtr<IWexaInstanceName>& name)
{
    const WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    return path.IsNull() ? WXNString() : path->getLocalNameSpacePath();
}

// A reference without a namespace names an instance in the namespace of
// the instance that holds it.
WXNSmrPtr<IWexaInstanceName> resolvedAgainst(const WXNSmrPtr<IWexaInstanceName>& reference,
                                             const WXNSmrPtr<IWexaInstanceName>& holder)
{
    if (reference.IsNull() || !namespaceOf(reference).isNull() || holder->getNameSpacePath().IsNull())
        return reference;
    return new CWexaInstanceName(reference->getClassname(), reference->getKeyProperties(),
                                 holder->getNameSpacePath());
}

}  // namespace

bool IndicationFilter::reaches(const WXNString& nameSpace, const WXNString& className, bool creating)
{
    if (!nameSpace.isEqualCaseInsensitive(p_interop))
        return false;
    for (const TypeInfo& t : types)
        if (className.isEqualCaseInsensitive(creating ? t.native : t.cim))
            return true;
    return false;
}

IndicationFilter::IndicationFilter(Container& c)
    : type(Type_IndicationFilter), container(c), own(new OwnServer()), server(*own)
{
}

IndicationFilter::IndicationFilter(Container& c, Server& s) : type(Type_IndicationFilter), container(c), server(s) {}

IndicationFilter::~IndicationFilter() = default;

const IndicationFilter::TypeInfo& IndicationFilter::getType(int t)
{
    return t >= Type_Min && t <= Type_MemberCollection ? types[t] : types[Type_IndicationFilter];
}

WXNSmrPtr<IWexaClass> IndicationFilter::serverClass(const WXNString& nameSpace, const WXNString& className) const
{
    if (container.n_repository.IsNull())
        return WXNSmrPtr<IWexaClass>();
    try {
        return container.n_repository->getClass(nameSpace, className);
    } catch (...) {
        return WXNSmrPtr<IWexaClass>();
    }
}

bool IndicationFilter::sessionKindOf(const WXNString& nameSpace, const WXNString& className,
                                     const char* expected) const
{
    const api::SessionRef& session = container.f_session;
    if (!session || className.isNull())
        return false;
    try {
        for (const api::ClassDef* c = session->findClass(str(className), str(nameSpace)); c != nullptr;
             c = c->findSuperClass())
            if (com::vantor::pelk::bexl::type::StringOps::compareIgnoreCase(c->getName(), expected) == 0)
                return true;
    } catch (...) {
    }
    return false;
}

void IndicationFilter::process()
{
    for (type = Type_Min; type < Type_Max; ++type)
        process2();
}

void IndicationFilter::process2()
{
    const TypeInfo& info = getType();
    const api::SessionRef& session = container.f_session;
    if (!session)
        return;
    const api::ClassDef* cls = nullptr;
    if (type == Type_MemberCollection)
        cls = session->findClass(MemberClass, true);
    if (cls == nullptr)
        cls = session->findClass(info.cim, true);
    if (cls == nullptr || container.state.shutdown.load())
        return;
    api::Session::InstanceIteratorRef instances = session->getInstances(*cls, api::PropertySet());
    if (!instances->hasNext())
        return;
    getTargets();
    n_class = serverClass(WXNString(p_interop), WXNString(info.native));
    if (n_class.IsNull())
        return;

    unsigned total = 0;
    unsigned dropped = 0;
    unsigned retries = 0;
    int previous = 0;
    int status = 0;
    while (instances->hasNext()) {
        if (container.state.shutdown.load())
            return;
        ++total;
        n_instance = C::Instance::f2n(instances->next());
        if (normalize() != 0 || n_instance.IsNull())
            continue;
        if (duplicate())
            continue;
        status = create();
        if (status == 0) {
            previous = 0;
            continue;
        }
        ++dropped;
        if (previous != 0 && status != previous) {
            retries = 0;
            previous = status;
            continue;
        }
        if (++retries == RetryLimit)
            break;
        previous = status;
    }
    if (retries == RetryLimit)
        log("Failed to create remaining plugin filter instances due to consecutive failures of the same error. "
            "SessionId: " +
                container.f_instanceId + ". class: " + info.cim + ". Filter instances total: " +
                std::to_string(total) + ". Filter instances dropped: " + std::to_string(dropped) +
                ". Filter instances succeeded: " + std::to_string(total - dropped) +
                ". Error code: " + std::to_string(status) + ". Consecutive retries: " + std::to_string(RetryLimit),
            WexaTraceLog::WEXA_ERROR);
}

void IndicationFilter::getTargets()
{
    n_instances.clear();
    const TypeInfo& info = getType();
    ObjectList found;
    try {
        found = server.enumerateInstances(WXNString(p_interop), WXNString(info.cim));
    } catch (...) {
        log(std::string("cimapi.enumerateInstances failed on classpath ") + p_interop + ":" + info.cim +
                ". Attemping to continue ...",
            WexaTraceLog::WEXA_ERROR);
        return;
    }
    if (found.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*found);
    while (!container.state.shutdown.load() && it()) {
        const WXNSmrPtr<IWexaObject>& object = it.key();
        if (object.IsNull() || object->getInstanceName().IsNull())
            continue;
        const std::string name = str(object->getInstanceName()->toFullPathString());
        if (name.empty())
            continue;
        InstanceInfo& entry = n_instances[name];
        if (++entry.targetCount == 1) {
            entry.targetInstance = object;
            continue;
        }
        log("Target instance name has been encountered more than once. occurrence: " +
                std::to_string(entry.targetCount) + "instanceName: " + name,
            WexaTraceLog::WEXA_WARNING);
    }
}

int IndicationFilter::normalize()
{
    n_name = WXNString();
    WXNSmrPtr<IWexaInstanceName> sourceName;
    if (!n_instance.IsNull())
        sourceName = n_instance->getInstanceName();
    if (!sourceName.IsNull())
        n_name = sourceName->toFullPathString();
    if (n_name.isNull()) {
        log("Source instance name is NULL", WexaTraceLog::WEXA_ERROR);
        return 1;
    }
    if (type == Type_IndicationFilter) {
        const WXNSmrPtr<IWexaProperty> name = n_instance->getPropertyByName(WXNString("Name"), true);
        if (!name.IsNull() && !name->getValue().IsNull() && name->getValue()->isAssigned() &&
            beginsWithIgnoringCase(str(name->getValue()->getAsString()), str(n_providerName) + ".")) {
            n_instance = WXNSmrPtr<IWexaObject>();
            return 0;
        }
    }
    n_name = sourceName->toFullPathString();
    log("Source instance name before normalizing: " + str(n_name), WexaTraceLog::WEXA_TRACE);

    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
    WXNSmrPtr<PropertyList> keys(new PropertyList());
    WXNSmrPtr<PropertyList> others(new PropertyList());
    unsigned systemKeys = 0;
    int status = 0;
    const TypeInfo& info = getType();
    const size_t count = n_instance->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        const WXNSmrPtr<IWexaProperty> property = n_instance->getPropertyAt(i, true);
        if (property.IsNull())
            continue;
        const WXNString& propertyName = property->getName();
        if (!property->isKey() && n_class->findPropertyDef(propertyName, true) == nullptr)
            continue;
        WXNSmrPtr<IWexaValue> replacement;
        if (type == Type_IndicationFilter && systemKeys <= 2) {
            WXNString text;
            if (propertyName.isEqualCaseInsensitive("CreationClassName"))
                text = WXNString(info.native);
            else if (propertyName.isEqualCaseInsensitive("SystemCreationClassName"))
                text = WXNString("QUMO_System");
            else if (propertyName.isEqualCaseInsensitive("SystemName") && !container.n_indicationManager.IsNull())
                text = container.n_indicationManager->getAdvertisedHostName();
            if (!text.isNull()) {
                ++systemKeys;
                WXNSmrPtr<IWexaType> own = property->getType();
                if (own.IsNull() && !property->getValue().IsNull())
                    own = property->getValue()->getType();
                replacement = own.IsNull() ? new CWexaValue(text) : new CWexaValue(text, own);
            }
        } else if (type == Type_MemberCollection && property->isKey() && !property->getType().IsNull() &&
                   property->getType()->isReference()) {
            const WXNSmrPtr<IWexaInstanceName> target = resolvedAgainst(
                property->getValue().IsNull() ? WXNSmrPtr<IWexaInstanceName>() : property->getValue()->getReference(),
                sourceName);
            const bool member = propertyName.isEqualCaseInsensitive("Member");
            const char* const expectedName = getType(member ? Type_IndicationFilter : Type_FilterCollection).cim;
            WXNSmrPtr<IWexaClass> expected;
            WXNSmrPtr<IWexaClass> actual;
            bool kind = false;
            if (!target.IsNull()) {
                const WXNString nameSpace = namespaceOf(target);
                expected = serverClass(nameSpace, WXNString(expectedName));
                actual = serverClass(nameSpace, target->getClassname());
                // The classes of the provider's own instances, which the
                // server's repository need not hold, are the session's.
                kind = !expected.IsNull() && !actual.IsNull()
                           ? actual->isA(*expected)
                           : sessionKindOf(nameSpace, target->getClassname(), expectedName);
            }
            if (!kind) {
                n_instance = WXNSmrPtr<IWexaObject>();
                break;
            }
            WXNSmrPtr<IWexaInstanceName> referenced = target;
            WXNString className;
            if (member) {
                const WXNSmrPtr<IWexaObject> savedInstance = n_instance;
                const WXNString savedName = n_name;
                const WXNSmrPtr<IWexaClass> savedClass = n_class;
                const int savedType = type;
                type = Type_IndicationFilter;
                n_instance = new CWexaBaseObject(*target, WXNSmrPtr<PropertyList>());
                int inner;
                try {
                    inner = normalize();
                } catch (...) {
                    inner = 1;
                }
                const WXNSmrPtr<IWexaObject> normalized = n_instance;
                n_instance = savedInstance;
                n_name = savedName;
                n_class = savedClass;
                type = savedType;
                if (inner != 0) {
                    status = inner;
                    break;
                }
                // A membership of a filter that is not imported would name
                // no class: it is not imported either.
                if (normalized.IsNull()) {
                    n_instance = WXNSmrPtr<IWexaObject>();
                    break;
                }
                referenced = normalized->getInstanceName();
                className = normalized->getClassName();
            } else {
                className = WXNString(getType(Type_FilterCollection).native);
            }
            replacement = new CWexaValue(WXNSmrPtr<IWexaInstanceName>(
                new CWexaInstanceName(className, referenced->getKeyProperties(), WXNSmrPtr<IWexaNameSpacePath>())));
        }
        WXNSmrPtr<IWexaProperty> kept = property;
        if (!replacement.IsNull())
            kept = new CWexaProperty(propertyName, replacement, property->isKey());
        (kept->isKey() ? keys : others)->append(kept);
    }
    if (status == 0 && !n_instance.IsNull()) {
        const WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(hostOf(sourceName), WXNString(p_interop)));
        const WXNSmrPtr<IWexaInstanceName> name(new CWexaInstanceName(WXNString(info.native), keys, path));
        n_instance = new CWexaBaseObject(*name, others);
        n_name = name->toFullPathString();
    } else {
        n_name = WXNString();
        n_instance = WXNSmrPtr<IWexaObject>();
    }
    return status;
}

bool IndicationFilter::duplicate()
{
    InstanceInfo& entry = n_instances[str(n_name)];
    ++entry.sourceCount;
    if (entry.sourceInstance.IsNull())
        entry.sourceInstance = n_instance;
    bool skip = false;
    if (!entry.targetInstance.IsNull()) {
        log("Target instance already exists. skipping source instance. instanceName: " + str(n_name),
            WexaTraceLog::WEXA_TRACE);
        skip = true;
    }
    if (entry.sourceCount > 1) {
        log("Source instance name has been encountered more than once. Skipping current instance. occurrence: " +
                std::to_string(entry.sourceCount) + ". Current source instanceName: " + str(n_name),
            WexaTraceLog::WEXA_WARNING);
        skip = true;
    }
    return skip;
}

int IndicationFilter::create()
{
    log("Attempting to create instance. instanceName: " + str(n_name), WexaTraceLog::WEXA_TRACE);
    int status = 0;
    std::string message;
    try {
        server.createInstance(WXNString(p_interop), n_instance);
    } catch (const WexaBaseException& e) {
        status = e.getCode() == 0 ? 1 : e.getCode();
        message = str(e.getMessage());
        if (e.getCode() == 11)
            status = 0;
        else
            message += ". Type: " + str(e.getType()) + ". Code: " + std::to_string(status);
    } catch (...) {
        status = 1;
        message = "Caught unknown exception. ";
    }
    if (!message.empty())
        log(message + ". instanceName: " + str(n_name),
            status != 0 ? WexaTraceLog::WEXA_ERROR : WexaTraceLog::WEXA_TRACE);
    return status;
}

}  // namespace qumo::provider::tirsa::manager
