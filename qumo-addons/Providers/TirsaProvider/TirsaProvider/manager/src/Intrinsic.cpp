#include "manager/Intrinsic.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "Globals.h"
#include "IQumoServer.h"
#include "manager/Container.h"
#include "manager/Indication.h"
#include "manager/IndicationFilter.h"
#include "manager/Profile.h"
#include "manager/src/Log.h"
#include "manager/TirsaProvider.h"
#include "QumoConfigManager.h"
#include "translator/Class.h"
#include "translator/EmbeddedInstance.h"
#include "translator/Exception.h"
#include "translator/Instance.h"
#include "translator/InstanceName.h"
#include "translator/Namespace.h"
#include "translator/Parameter.h"
#include "translator/Property.h"
#include "translator/String.h"
#include "translator/Transaction.h"
#include "translator/Type.h"
#include "translator/Value.h"

namespace qumo::provider::tirsa::manager {

const char* const internalReservedPrefix = "TIRSA_";
const char* const internalReservedNamespace = "root/vantor";

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bio = com::vantor::pelk::bexl::io;
namespace C = translator::C;
using translator::C::Exception;
typedef Exception::ErrorFamily Family;

const char* const configFileName = "TirsaProvider.conf";

// The plug-in directories of the server's settings, in order, each made
// absolute; empty pieces are skipped.
std::vector<std::string> pluginDirectories()
{
    WXNString text;
    if (QumoConfigManager* settings = QumoConfigManager::getInstance())
        settings->getString("PluginManager", "PluginDir", text);
    std::vector<std::string> directories;
    const char* chars = text.data();
    size_t start = 0;
    for (size_t i = 0; i <= text.length(); ++i) {
        if (i == text.length() || chars[i] == ',') {
            if (i > start) {
                WXNString piece(chars + start, i - start);
                QumoConfigManager::cvtToAbsolutePath(piece);
                directories.emplace_back(piece.data(), piece.length());
            }
            start = i + 1;
        }
    }
    return directories;
}

// Opens "TirsaProvider.conf" in the first plug-in directory that holds
// it; family 6 with every path tried when none does.
void openConfiguration(std::ifstream& file, std::string& path, std::string& directory)
{
    std::string tried;
    for (const std::string& d : pluginDirectories()) {
        const std::string candidate = d + "/" + configFileName;
        file.open(candidate);
        if (file.is_open()) {
            path = candidate;
            directory = d;
            return;
        }
        file.clear();
        tried += (tried.empty() ? "" : ", ") + candidate;
    }
    if (tried.empty())
        tried = std::string(configFileName) + ": PluginManager/PluginDir names no directory";
    Exception::raise(tried, Family::ERROR_FAMILY_NOT_FOUND, Exception::Internal);
}


api::Value populated()
{
    return api::Value(true, api::Type::TYPE_BOOLEAN);
}

// The constraints of a property list, populated.
api::PropertySet populatedConstraints(const Intrinsic::PropertyList& propertyList)
{
    api::PropertySet constraints = C::Property::n2f(propertyList);
    constraints.add(api::Property(api::InstanceConstraints::getAssurePopulated(), populated()));
    return constraints;
}

bool beginsWith(const WXNString& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return text.length() >= length && std::strncmp(text.data(), prefix, length) == 0;
}

// The embedded-object type for a reference type whose element carries one
// of the qualifiers; the type itself otherwise.
api::Type::TypeE objectTypeFor(api::Type::TypeE type, bool qualified)
{
    if (!qualified || api::Type::baseType(type) != api::Type::TYPE_REFERENCE)
        return type;
    return api::Type::isArray(type) ? C::Type::OBJECT_ARRAY : C::Type::OBJECT;
}

// A method's answer in the type the method declares (DSP0200): an
// implementation may hand back its number in another integer type. A value
// the declared type cannot hold fails here rather than reaching the client
// in the wrong type.
api::Value declaredReturn(const api::Value& returned, const api::MethodDef& definition)
{
    const api::Type::TypeE declared = definition.getType().getType();
    const api::Type::TypeE own = returned.getType().getType();
    if (own == declared || declared == api::Type::TYPE_UNKNOWN || api::Type::isArray(declared) ||
        api::Type::isArray(own) || declared == api::Type::TYPE_REFERENCE || own == api::Type::TYPE_REFERENCE)
        return returned;
    if (!returned.isAssigned())
        return api::Value(declared);
    const std::string text = returned.toString();
    try {
        return api::Value(text, declared);
    } catch (const std::exception&) {
        Exception::raise("The answer " + text + " of method " + definition.getName() + " does not fit its type " +
                             api::Type(declared).toString() + ".",
                         Family::ERROR_FAMILY_FAILED, Exception::Internal);
    }
}

// The server's text of a parameter value for the trace.
WXNString traceText(const WXNSmrPtr<IWexaValue>& value, const api::Value& converted)
{
    if (value.IsNull())
        return "[empty value]";
    try {
        return value->toString();
    } catch (...) {
        return C::String::f2n(converted.toString());
    }
}

}  // namespace

std::string Intrinsic::logSeverityOf(const WXNString& serverSeverity)
{
    static const struct {
        const char* server;
        const char* objectLayer;
    } sevs[] = {{"WEXA_WARNING", "WARNING"},
                {"WEXA_ERROR", "ERROR"},
                {"WEXA_INFORMATION", "INFO"},
                {"WEXA_CRITICAL", "FATAL"},
                {"WEXA_TRACE", "TRACE"}};
    for (const auto& row : sevs)
        if (!serverSeverity.isNull() && serverSeverity.compareTo(row.server, 1) == 0)
            return row.objectLayer;
    return sevs[0].objectLayer;
}

std::string Intrinsic::nativeConfiguration(const std::string& sid, const std::string& pid,
                                           const std::string& logSeverity)
{
    static const std::string valueEntryName = "Native";
    static const std::string valueLogDir = "log";
    static const std::string valueIndication = "true";
    const std::string root = "com.vantor.pelk.";
    const std::string tirsa = root + "tirsa.";
    const std::string bexl = root + "bexl.";
    const std::string session = tirsa + "api.Session.";
    const std::string logControl = bexl + "log.Control.";
    std::string entryName = valueEntryName;
    std::string pidLower = pid;
    for (std::string* s : {&entryName, &pidLower})
        for (char& c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ostringstream lines;
    lines << sid << "/" << session << "providers=" << pid << "\n"
          << sid << "/" << session << "provider." << pid << ".resource=" << n_providerName.data()
          << "\n"
          << sid << "/" << session << "provider." << pid << ".entry=" << tirsa << entryName
          << ".Session\n"
          << sid << "/" << tirsa << pidLower << ".Session.indications.enable=" << valueIndication
          << "\n"
          << sid << "/" << logControl << "directory=" << valueLogDir << "\n"
          << sid << "/" << logControl << "severity.id=" << logSeverity << "\n";
    return lines.str();
}

void Intrinsic::logLoadMessages(const std::string& notes, const std::string& warnings)
{
    if (!notes.empty())
        logLine(WXNString("TirsaProvider.conf load Notes:\n") + notes.c_str(),
                WexaTraceLog::WEXA_INFORMATION);
    if (!warnings.empty())
        logLine(WXNString("TirsaProvider.conf load Warnings:\n") + warnings.c_str(),
                WexaTraceLog::WEXA_WARNING);
}

void Intrinsic::startup(Container& container)
{
    const std::string::size_type colon = container.f_instanceId.find(':');
    if (colon != std::string::npos) {
        container.f_sessionId = container.f_instanceId.substr(0, colon);
        container.f_providerId = container.f_instanceId.substr(colon + 1);
    }
    if (colon == std::string::npos || container.f_sessionId.empty() ||
        container.f_providerId.empty())
        Exception::raise(container.f_instanceId.empty() ? std::string("instanceId")
                                                        : container.f_instanceId,
                         Family::ERROR_FAMILY_INVALID_PARAMETER, Exception::Internal);

    const bool native = container.n_provider.getProvider2() != nullptr;
    std::string configPath;
    std::string pluginDir;
    std::istringstream nativeLines;
    std::ifstream file;
    std::istream* source = &file;
    if (native) {
        container.f_sessionId = container.f_providerId;
        api::MetaSession::composeSessionId(container.f_instanceId, container.f_sessionId,
                                           container.f_providerId, true, true);
        // Chosen at the first native start-up of the process.
        static const std::string valueLogSev = [] {
            WXNString value;
            if (QumoConfigManager* settings = QumoConfigManager::getInstance())
                settings->getString("Log", "Severity", value);
            return logSeverityOf(value);
        }();
        nativeLines.str(
            nativeConfiguration(container.f_sessionId, container.f_providerId, valueLogSev));
        source = &nativeLines;
    } else {
        openConfiguration(file, configPath, pluginDir);
    }

    bio::Properties configuration;
    std::ostringstream warnings;
    std::ostringstream notes;
    try {
        configuration.load(*source, configPath, warnings, notes, bio::Properties::SEV_WARNING,
                           false);
    } catch (const std::exception& e) {
        logLoadMessages(notes.str(), warnings.str());
        logLine(e.what(), WexaTraceLog::WEXA_ERROR);
        throw;
    }
    logLoadMessages(notes.str(), warnings.str());
    // Paths of the file are taken from its directory, in this process and
    // in a provider host, whose working directory is another.
    if (!native)
        configuration.resolveRelativePaths(pluginDir);

    const std::unique_ptr<bio::Properties> defaulted(
        bio::Config::getDefaultedProperties(configuration, container.f_sessionId, false));
    if (!native) {
        const std::string oopp = container.f_sessionId + "/com.vantor.pelk.tirsa.api.Session.oopp.config.";
        configuration.setProperty(oopp + "path", configPath);
        configuration.setProperty(oopp + "prg_dir", pluginDir);
    }
    com::vantor::pelk::bexl::sys::System::setConfiguration(*defaulted);

    // In native mode the registry loads this plug-in again by name and its
    // native session manager serves the session, finding this provider as
    // the one whose start-up runs.
    container.f_session = api::Session::getSession(container.f_instanceId, configuration);
    container.n_indicationManager = container.n_provider.getProviderContext();
    if (container.f_session)
        container.f_indicationManager =
            new Indication(container.f_session, container.n_indicationManager);
    if (!container.n_indicationManager.IsNull())
        C::Namespace::setDefaultHost(container.n_indicationManager->getAdvertisedHostName());
    if (!native) {
        Profile profile(container, container.f_instanceId);
        profile.getPluginVersion();
        profile.populateProfiles();
    }
    container.state.shutdown.store(false);
}

void Intrinsic::postStartup(Container&)
{
    api::MetaSession::Startup::runAll();
}

void Intrinsic::postStartupIsComplete(Container& container)
{
    container.state.postStartupIsComplete.store(true);
    IndicationFilter(container).process();
}

void Intrinsic::stopBackgroundWork(Container& container)
{
    if (container.f_session)
        container.f_session->stopBackgroundWork();
    if (container.f_indicationManager)
        container.f_indicationManager->flush();
}

void Intrinsic::resumeIndications(Container& container)
{
    if (container.f_session)
        container.f_session->resumeIndications();
}

void Intrinsic::shutdown(Container& container) noexcept
{
    container.state.shutdown.store(true);
    // Forgetting the mirrored subscriptions, also those mirrored while
    // indications were disabled, lets the listener destinations that hold
    // the manager go with the sessions.
    try {
        if (container.f_indicationManager)
            container.f_indicationManager->shutdown();
    } catch (...) {
    }
    try {
        api::MetaSession::Shutdown::runAll();
    } catch (...) {
    }
    try {
        container.f_session.clear();
    } catch (...) {
    }
    try {
        api::Session::releaseSessions(true);
    } catch (...) {
    }
}


Intrinsic::Intrinsic(const Container& c, const WXNString& nameSpace)
    : container(c), f_session(c.f_session), n_namespace(nameSpace)
{
    if (!nameSpace.isNull()) {
        n_namespacePath = C::Namespace::n2n(nameSpace);
        f_namespace = C::Namespace::n2f(nameSpace);
    }
}

Intrinsic::~Intrinsic() noexcept = default;

api::SessionRef Intrinsic::getSession(const std::string& name) const
{
    return C::InstanceName::f2f(name, f_session);
}

api::InstanceRef Intrinsic::getInstance(const std::string& name,
                                        const api::PropertySet& constraints) const
{
    return C::Instance::f2f(name, f_session, constraints);
}

// The object layer's own classes live in "root/vantor". A caller must be
// allowed there before a request is redirected; the server's own calls
// carry no caller.
WXNString Intrinsic::resolveNamespace(const WXNSmrPtr<IWexaInstanceName>& name) const
{
    if (name.IsNull())
        return n_namespace;
    const WXNString className = name->getClassname();
    if (!beginsWith(className, internalReservedPrefix))
        return n_namespace;
    const WXNString reserved(internalReservedNamespace);
    const translator::N::Session::D::TokenPtr token =
        translator::F::Context::Provider::Container::D::current()->token();
    if (token.IsNull())
        return reserved;
    if (container.n_indicationManager.IsNull() ||
        !container.n_indicationManager->getQumoServer().checkRequestorAccess(
            "class", reserved, className, "", token, true))
        Exception::raise(WXNString("Access denied to ") + reserved + ":" + className,
                         Family::ERROR_FAMILY_ACCESS_DENIED, Exception::External);
    return reserved;
}

api::InstanceRef Intrinsic::getInstance(const WXNSmrPtr<IWexaInstanceName>& name,
                                        const PropertyList& propertyList) const
{
    const api::PropertySet constraints = C::Property::n2f(propertyList);
    const std::string converted = C::InstanceName::n2f(name, f_session, resolveNamespace(name));
    return getInstance(converted, constraints);
}

void Intrinsic::EnumerateInstanceNames(NameCollector& results, const WXNString& className) const
{
    const api::ClassDef& cls = C::Class::n2f(n_namespace, className, f_session);
    api::Session::InstanceIteratorRef it = f_session->getInstances(cls, api::PropertySet());
    while (it->hasNext()) {
        const std::string name = it->next()->instanceName();
        results.add(C::InstanceName::f2n(name, getSession(name), WXNSmrPtr<IWexaNameSpacePath>()));
    }
}

void Intrinsic::EnumerateInstances(ObjectCollector& results, const WXNString& className,
                                   const PropertyList& propertyList,
                                   const WXNSmrPtr<IWexaTransaction>& transaction) const
{
    const api::ClassDef& cls = C::Class::n2f(n_namespace, className, f_session);
    api::PropertySet constraints = C::Property::n2f(propertyList);
    C::Property::n2f(transaction, constraints);
    constraints.add(api::Property(api::InstanceConstraints::getAssurePopulated(), populated()));
    const api::base::AnyClassDefSession* base =
        dynamic_cast<const api::base::AnyClassDefSession*>(f_session.get());
    if (base == nullptr) {
        api::Session::InstanceIteratorRef it = f_session->getInstances(cls, constraints);
        while (it->hasNext())
            results.add(C::Instance::shared(C::Instance::f2f(it->next())));
        return;
    }
    // The session hands each instance on as it comes where it can: the
    // answer starts while a host still sends the rest.
    class Converting : public api::InstanceCollector {
    public:
        explicit Converting(ObjectCollector& results) : results(results) {}
        bool add(const api::InstanceRef& instance) override
        {
            results.add(C::Instance::shared(C::Instance::f2f(instance)));
            return true;
        }

    private:
        ObjectCollector& results;
    } converting(results);
    base->getInstances(converting, cls, constraints);
}

void Intrinsic::GetInstance(WXNSmrPtr<IWexaObject>& result,
                            const WXNSmrPtr<IWexaInstanceName>& name,
                            const PropertyList& propertyList) const
{
    result = C::Instance::f2n(getInstance(name, propertyList));
}

void Intrinsic::CreateInstance(WXNSmrPtr<IWexaInstanceName>& result,
                               const WXNSmrPtr<IWexaObject>& instance) const
{
    const api::InstanceRef created = C::Instance::n2f(instance, f_session, n_namespace, true);
    result = C::InstanceName::f2n(created->instanceName(), f_session,
                                  WXNSmrPtr<IWexaNameSpacePath>());
}

void Intrinsic::ModifyInstance(const WXNSmrPtr<IWexaObject>& instance,
                               const PropertyList& propertyList) const
{
    const api::InstanceRef target = getInstance(instance->getInstanceName(), PropertyList());
    const api::ClassDef& cls = target->getClass();
    const api::SessionRef session = target->getSession();
    api::PropertySet changes;
    if (propertyList.IsNull()) {
        const size_t count = instance->getNumberOfProperties(true);
        for (size_t i = 0; i < count; ++i) {
            const WXNSmrPtr<IWexaProperty> property = instance->getPropertyAt(i, true);
            if (property.IsNull())
                continue;
            const api::Property converted = C::Property::n2f(property, cls, session);
            const api::FoundProperty current = target->findProperty(converted.getName());
            if (current == nullptr || current->getValue() != converted.getValue())
                changes.add(converted);
        }
    } else {
        WXNValSlistIterator<WXNString> it(*propertyList);
        while (it()) {
            const WXNSmrPtr<IWexaProperty> property = instance->getPropertyByName(it.key(), true);
            changes.add(property.IsNull() ? C::Property::n2f(it.key(), cls, session)
                                          : C::Property::n2f(property, cls, session));
        }
    }
    if (!changes.empty())
        target->setProperties(changes);
}

void Intrinsic::DeleteInstance(const WXNSmrPtr<IWexaInstanceName>& name) const
{
    const api::InstanceRef target = getInstance(name, PropertyList());
    f_session->deleteInstance(target->instanceName());
}

void Intrinsic::SetProperty(const WXNSmrPtr<IWexaInstanceName>& name,
                            const WXNString& propertyName,
                            const WXNSmrPtr<IWexaValue>& value) const
{
    const api::InstanceRef target = getInstance(name, PropertyList());
    const std::string property = C::String::n2f(propertyName);
    const api::ClassDef& cls = target->getClass();
    api::Value newValue;
    if (value.IsNull()) {
        const api::PropertyDef* definition = cls.findProperty(property, false);
        newValue = api::Value(definition != nullptr ? definition->getType().getType()
                                                    : api::Type::TYPE_STRING);
    } else {
        const api::PropertyDef& definition = cls.getProperty(property, false);
        const api::Type::TypeE incoming = C::Type::n2f(value->getType());
        api::Type::TypeE target = definition.getType().getType();
        WXNString nameSpace;
        if (api::Type::baseType(target) == api::Type::TYPE_REFERENCE) {
            const api::Qualifier* embeddedInstance = definition.findQualifier("EmbeddedInstance");
            const api::Qualifier* embedded =
                embeddedInstance != nullptr ? embeddedInstance
                                            : definition.findQualifier("EmbeddedObject");
            if (embedded != nullptr) {
                if (embeddedInstance != nullptr)
                    C::EmbeddedInstance::verifyQualifier(f_session, *embeddedInstance, value,
                                                         f_namespace,
                                                         cls.getName() + "." + property);
                nameSpace = C::String::f2n(cls.getNamespace());
                target = objectTypeFor(target, true);
            }
        }
        if (target == incoming)
            newValue = C::Value::n2f(value, f_session, nameSpace);
        else
            newValue = C::Value::n2f(C::Value::n2n(value, C::Type::f2n(target), f_session),
                                     f_session, nameSpace);
    }
    // A client's write, checked and seen by the provider as ModifyInstance
    // is, and as it reaches a provider out of process.
    api::PropertySet change(1);
    change.add(api::Property(cls.getProperty(property, false), newValue));
    target->setProperties(change);
}

void Intrinsic::InvokeMethod(WXNSmrPtr<IWexaValue>& result,
                             const WXNSmrPtr<IWexaInstanceName>& name,
                             const WXNString& methodName, const ParameterList& inParameters,
                             const ParameterList& outParameters) const
{
    const api::InstanceRef target = getInstance(name, PropertyList());
    const std::string method = C::String::n2f(methodName);
    const api::ClassDef& cls = target->getClass();
    const api::MethodDef* found = cls.findMethod(method, false);
    if (found == nullptr)
        Exception::raise("Method \"" + method + "\" is not a method of class " + cls.getName() + ".",
                         Family::ERROR_FAMILY_OPERATION_NOT_FOUND, Exception::External);
    const api::MethodDef& definition = *found;
    api::ParameterSet parameters;
    if (!inParameters.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*inParameters);
        while (it()) {
            const WXNSmrPtr<IWexaActualParameter>& parameter = it.key();
            if (parameter.IsNull())
                continue;
            const WXNString parameterName = parameter->getName();
            if (parameterName.isEqualCaseInsensitive("ObjectName") &&
                definition.findParameter(C::String::n2f(parameterName)) == nullptr)
                continue;
            const api::Parameter converted = C::Parameter::n2f(parameter, definition, target);
            if ((C::ParameterDef::f2f(converted) & api::ParameterDef::PIOM_IN) == 0)
                Exception::raise(parameterName, Family::ERROR_FAMILY_INVALID_PARAMETER,
                                 Exception::External);
            parameters.add(converted);
            logLine("InvokeMethod: Adding parameter " + parameterName + "=\"" +
                        traceText(parameter->getValue(), converted.getValue()) +
                        "\" for method " + methodName,
                    WexaTraceLog::WEXA_TRACE);
        }
    }
    logLine("InvokeMethod: Executing method " + methodName + " on instance " + name->toString(),
            WexaTraceLog::WEXA_TRACE);
    api::Value returned;
    try {
        returned = target->invokeMethod(method, parameters);
    } catch (const api::Exception& e) {
        if (e.family() != Family::ERROR_FAMILY_NO_SUCH_PROPERTY)
            throw;
        Exception::raise(std::string(e.detail()), Family::ERROR_FAMILY_INVALID_PARAMETER,
                         Exception::External);
    }
    CI_AutoPtr_U<api::ConstParameterIterator> all =
        static_cast<const api::ParameterSet&>(parameters).getAll();
    while (all->hasNext()) {
        const api::Parameter& parameter = all->next();
        if ((C::ParameterDef::f2f(parameter) & api::ParameterDef::PIOM_OUT) != 0 &&
            !outParameters.IsNull())
            outParameters->append(C::Parameter::f2n(parameter, target->getSession()));
    }
    const bool embedded = definition.findQualifier("EmbeddedObject") != nullptr ||
                          definition.findQualifier("EmbeddedInstance") != nullptr;
    const api::Value answer = declaredReturn(returned, definition);
    result = C::Value::f2n(answer, objectTypeFor(answer.getType().getType(), embedded));
}

void Intrinsic::AssociatorNames(NameCollector& results, const WXNSmrPtr<IWexaInstanceName>& name,
                                const WXNString& assocClass, const WXNString& resultClass,
                                const WXNString& role, const WXNString& resultRole) const
{
    const api::InstanceRef source = getInstance(name, PropertyList());
    api::Session::InstanceIteratorRef it = f_session->getAssociators(
        source, associationClass(assocClass), instanceClass(resultClass), C::String::n2f(role),
        C::String::n2f(resultRole), api::PropertySet::EMPTY);
    const WXNSmrPtr<IWexaNameSpacePath> path = C::Namespace::n2n(n_namespace);
    while (it->hasNext()) {
        const std::string found = it->next()->instanceName();
        results.add(C::InstanceName::f2n(found, getSession(found), path));
    }
}

void Intrinsic::Associators(ValueCollector& results, const WXNSmrPtr<IWexaInstanceName>& name,
                            const WXNString& assocClass, const WXNString& resultClass,
                            const WXNString& role, const WXNString& resultRole,
                            const PropertyList& propertyList) const
{
    const api::InstanceRef source = getInstance(name, PropertyList());
    api::Session::InstanceIteratorRef it = f_session->getAssociators(
        source, associationClass(assocClass), instanceClass(resultClass), C::String::n2f(role),
        C::String::n2f(resultRole), populatedConstraints(propertyList));
    while (it->hasNext())
        results.add(C::Instance::sharedValue(C::Instance::f2f(it->next())));
}

void Intrinsic::ReferenceNames(NameCollector& results, const WXNSmrPtr<IWexaInstanceName>& name,
                               const WXNString& resultClass, const WXNString& role) const
{
    const api::InstanceRef source = getInstance(name, PropertyList());
    api::Session::InstanceIteratorRef it =
        f_session->getReferences(source, api::Instance::classDef(), instanceClass(resultClass),
                                 C::String::n2f(role), api::PropertySet::EMPTY);
    const WXNSmrPtr<IWexaNameSpacePath> path = C::Namespace::n2n(n_namespace);
    while (it->hasNext()) {
        const std::string found = it->next()->instanceName();
        results.add(C::InstanceName::f2n(found, getSession(found), path));
    }
}

void Intrinsic::References(ObjectCollector& results, const WXNSmrPtr<IWexaInstanceName>& name,
                           const WXNString& resultClass, const WXNString& role,
                           const PropertyList& propertyList) const
{
    const api::InstanceRef source = getInstance(name, PropertyList());
    api::Session::InstanceIteratorRef it = f_session->getReferences(
        source, api::Instance::classDef(), instanceClass(resultClass), C::String::n2f(role),
        populatedConstraints(propertyList));
    while (it->hasNext())
        results.add(C::Instance::shared(C::Instance::f2f(it->next())));
}

// An empty association class means any association, an empty result
// class any instance.
const api::ClassDef& Intrinsic::associationClass(const WXNString& className) const
{
    if (className.isNull())
        return api::Association::classDef();
    return C::Class::n2f(n_namespace, className, f_session);
}

const api::ClassDef& Intrinsic::instanceClass(const WXNString& className) const
{
    if (className.isNull())
        return api::Instance::classDef();
    return C::Class::n2f(n_namespace, className, f_session);
}

}  // namespace qumo::provider::tirsa::manager
