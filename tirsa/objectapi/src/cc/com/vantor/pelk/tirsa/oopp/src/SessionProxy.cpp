#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSessionContext.h"
#include "com/vantor/pelk/tirsa/oopp/TransactionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/conf/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/meta/src/QumoPrgFileParser.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"
#include "com/vantor/pelk/tirsa/oopp/src/OOPPSessionLog.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace {

typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;
typedef api::Transaction::ContextManager::TransactionRef TransactionRef;

const char* const PERSIST_PATH = "InstCache.db";

// The object layer's roots, which the registration-file parser puts before
// the classes derived from them and which stay the object layer's.
bool isRoot(const api::ClassDef* cd)
{
    return cd == &api::Instance::classDef() || cd == &api::Association::classDef() ||
           cd == &api::Indication::classDef();
}

}  // namespace

const char* const SessionProxy::CLASS_NAME = "SessionProxy";
const char* const SessionProxy::SESSION_NAME_PREFIX = "com.vantor.pelk.tirsa.oopp.SessionProxy:";

// ---- per-call context

SessionProxy::AutoContext::AutoContext(const std::string& providerId, const SessionProxyRef& proxy)
{
    const OOPPSessionContextRef context = OOPPSessionContext::instance();
    context->setProviderId(providerId);
    context->setSessionProxy(proxy);
}

SessionProxy::AutoContext::~AutoContext()
{
    OOPPSessionContext::removeInstance();
}

// ---- life-cycle handlers

SessionProxy::SessionProxyStartup::~SessionProxyStartup() = default;

void SessionProxy::SessionProxyStartup::run()
{
    session->startup();
}

std::string SessionProxy::SessionProxyStartup::name() const
{
    return session->instanceName() + "::SessionProxyStartup";
}

api::SessionRef SessionProxy::SessionProxyStartup::getSession() const
{
    return api::SessionRef(session);
}

SessionProxy::SessionProxyShutdown::~SessionProxyShutdown() = default;

void SessionProxy::SessionProxyShutdown::run()
{
    session->shutdown();
}

std::string SessionProxy::SessionProxyShutdown::name() const
{
    return session->instanceName() + "::SessionProxyShutdown";
}

api::SessionRef SessionProxy::SessionProxyShutdown::getSession() const
{
    return api::SessionRef(session);
}

// ---- the proxy

SessionProxy::SessionProxy(const std::string& sessionId, const bexl::io::Properties& settings,
                           const OOPPSessionRef& session)
    : AnyClassDefSession(SESSION_NAME_PREFIX + sessionId, sessionId, settings, PERSIST_PATH),
      oopp_session(session),
      transactionSupport(false),
      cdefs_locker(true),
      ns_locker(true),
      session_locker(true),
      shutdownHandler(this),
      startupHandler(this)
{
    parseConfig(sessionId, settings);
}

SessionProxy::~SessionProxy()
{
    // The registry keeps plain pointers to the handlers.
    startupHandler.remove();
    shutdownHandler.remove();
    // The base writes a changed cache file as it goes, from instances of
    // these classes: written here while they still exist.
    try {
        flushCachedInstances();
    } catch (const std::exception& e) {
        OOPP_LOG(ERROR, "could not write the instance cache of " << escaped(getConfigSessionId()) << ": "
                                                                 << escaped(e.what()));
    }
    for (auto it = cdefs.rbegin(); it != cdefs.rend(); ++it)
        if (!isRoot(*it))
            delete *it;
}

void SessionProxy::parseConfig(const std::string& sessionId, const bexl::io::Properties& settings)
{
    const conf::SessionConfig config(settings, sessionId);
    providerId = config.getProviderId();
    transactionSupport = config.isTransactionEnabled();
    std::string path = config.getPrgDir() + "/";
    if (!config.isNativeProvider())
        path += getConfigInstanceId() + "_";
    prgFilePath = path + providerId + "_prg.xml";
}

SessionProxyRef SessionProxy::self() const
{
    return SessionProxyRef(const_cast<SessionProxy*>(this));
}

OOPPSessionRef SessionProxy::forward() const
{
    OOPPSessionRef session;
    {
        Holder hold(session_locker.acquire());
        session = oopp_session;
    }
    // After shutdown: the null-reference error, before anything is sent.
    session.operator->();
    return session;
}

OOPPSessionRef SessionProxy::getOOPPSession() const
{
    Holder hold(session_locker.acquire());
    return oopp_session;
}

void SessionProxy::getClassDefs(ClassDefVector& classdefs) const
{
    {
        Holder hold(cdefs_locker.acquire());
        if (cdefs.empty()) {
            std::ifstream in(prgFilePath, std::ios::in | std::ios::binary);
            if (!in.is_open())
                throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0x8000,
                                     0, "could not open file: " + prgFilePath);
            // Whole, line ends kept: a break between two words never glues
            // them.
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            meta::QumoPrgFileParser(text).parse(cdefs, namespaces);
        }
    }
    classdefs.insert(classdefs.end(), cdefs.begin(), cdefs.end());
}

void SessionProxy::getNamespaces(StringVector& result) const
{
    {
        Holder hold(ns_locker.acquire());
        if (namespaces.empty()) {
            ClassDefVector scratch;
            getClassDefs(scratch);
        }
    }
    result.insert(result.end(), namespaces.begin(), namespaces.end());
}

bool SessionProxy::supported(const api::ConstInstanceRef& instance) const
{
    if (!instance)
        return false;
    std::string cls;
    std::string ns;
    api::ClassDef::parseFqName(api::InstanceName::getClassName(instance->instanceName()), cls, ns);
    if (ns.empty())
        return true;
    if (findClass(cls, ns) == nullptr)
        return false;
    StringVector served;
    getNamespaces(served);
    for (const std::string& n : served)
        if (n == ns)
            return true;
    return false;
}

// ---- forwarded operations

api::InstanceRef SessionProxy::findInstance(const std::string& name, const api::PropertySet& constraints) const
{
    const AutoContext context(providerId, self());
    return forward()->findInstance(name, constraints);
}

api::InstanceRef SessionProxy::getInstance(const std::string& name, const api::PropertySet& constraints) const
{
    const AutoContext context(providerId, self());
    return forward()->getInstance(name, constraints);
}

api::InstanceRef SessionProxy::createInstance(const std::string& name, const api::PropertySet& constraints)
{
    const AutoContext context(providerId, self());
    return forward()->createInstance(name, constraints);
}

api::InstanceRef SessionProxy::createInstance(const api::ClassDef& classDef, const api::PropertySet& properties,
                                              const api::PropertySet& constraints)
{
    const AutoContext context(providerId, self());
    return forward()->createInstance(classDef, properties, constraints);
}

void SessionProxy::stopBackgroundWork()
{
    askHost(&OOPPSession::stopPeerBackgroundWork, "to end its background work");
}

void SessionProxy::resumeIndications()
{
    resumed.store(true);
    askHost(&OOPPSession::resumePeerIndications, "to raise what it kept of its indications");
}

void SessionProxy::askHost(void (OOPPSession::*ask)(), const char* what)
{
    const AutoContext context(providerId, self());
    OOPPSessionRef through;
    {
        bexl::mt::MutexHolder<bexl::mt::CriticalSection> hold(session_locker.acquire());
        through = oopp_session;
    }
    if (!through)
        return;
    try {
        ((*through).*ask)();
    } catch (const std::exception& e) {
        OOPP_LOG(WARNING, "could not ask provider " << escaped(providerId) << " " << what << ": " << e.what());
    }
}

void SessionProxy::deleteInstance(const std::string& name)
{
    const AutoContext context(providerId, self());
    forward()->deleteInstance(name);
}

void SessionProxy::setProperties(const std::string& instanceName, const api::PropertySet& properties)
{
    const AutoContext context(providerId, self());
    forward()->setProperties(instanceName, properties);
}

api::Value SessionProxy::invokeMethod(const api::ClassDef& classDef, const std::string& instanceName,
                                      const std::string& methodName, api::ParameterSet& parameters)
{
    const AutoContext context(providerId, self());
    return forward()->invokeMethod(classDef, instanceName, methodName, parameters);
}

void SessionProxy::collectInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                                    const api::PropertySet& constraints) const
{
    const AutoContext context(providerId, self());
    forward()->collectInstances(instances, type, constraints);
}

bool SessionProxy::collectionStreams() const
{
    return true;
}

void SessionProxy::collectAssociators(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                                      const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                                      const std::string& roleName, const std::string& resultRoleName,
                                      const api::PropertySet& constraints) const
{
    if (!supported(instance))
        return;
    const AutoContext context(providerId, self());
    forward()->collectAssociators(instances, instance, assocClass, resultClass, roleName, resultRoleName,
                                  constraints);
}

void SessionProxy::collectReferences(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                                     const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                                     const std::string& roleName, const api::PropertySet& constraints) const
{
    if (!supported(instance))
        return;
    const AutoContext context(providerId, self());
    forward()->collectReferences(instances, instance, remoteClass, resultClass, roleName, constraints);
}

// ---- transactions

TransactionRef SessionProxy::getTransaction(const api::Transaction::Argument& argument) const
{
    if (!transactionSupport)
        return TransactionRef();
    const TransactionRef current = api::Transaction::ContextManager::get(TransactionProxy::KEY);
    const int flags = argument.getFlag();
    const bool create = (flags & api::Transaction::Flag_Create) != 0;
    const bool noContext = (flags & api::Transaction::Flag_NoContext) != 0;
    const bool get = (flags & api::Transaction::Flag_Get) != 0;
    if (get && !noContext)
        return current;
    if (create || noContext || !current) {
        TransactionRef made(new TransactionProxy(api::SessionRef(self().get()), argument));
        if (!noContext)
            api::Transaction::ContextManager::set(made);
        return made;
    }
    return current;
}

// ---- life cycle

void SessionProxy::start()
{
    oopplog(bexl::log::Severity_INFO, __FILE__, __LINE__,
            [&](std::ostream& os) { os << "Start SessionProxy: " << escaped(getConfigSessionId()); });
    ClassDefVector loaded;
    getClassDefs(loaded);
    shutdownHandler.add();
    // A session opened after the start-up tasks ran does its part now.
    if (startupHandler.add())
        startup();
}

void SessionProxy::startup()
{
    oopplog(bexl::log::Severity_INFO, __FILE__, __LINE__,
            [&](std::ostream& os) { os << "Post Startup SessionProxy: " << escaped(getConfigSessionId()); });
    forward()->addSession(self());
}

void SessionProxy::shutdown()
{
    oopplog(bexl::log::Severity_INFO, __FILE__, __LINE__,
            [&](std::ostream& os) { os << "Shutting down SessionProxy: " << escaped(getConfigSessionId()); });
    OOPPSessionRef session = getOOPPSession();
    if (!!session)
        session->removeSession(self());
    {
        Holder hold(session_locker.acquire());
        oopp_session.clear();
    }
    receivedInstances.clear();
}

}  // namespace com::vantor::pelk::tirsa::oopp
