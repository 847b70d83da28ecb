#include "com/vantor/pelk/tirsa/api/security/cert/VerificationHandler.h"

#include <typeinfo>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/type/ContainerContext.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace com::vantor::pelk::tirsa::api::security::cert {

namespace bl = bexl::log;
using bexl::type::ContainerContext;

const char* const Handler::CLASS_NAME = "Handler";
const char* const VerificationHandler::CLASS_NAME = "VerificationHandler";
const char* const HandlerManager::CLASS_NAME = "HandlerManager";
const char* const VerificationHandlerManager::CLASS_NAME = "VerificationHandlerManager";
const uint32_t VerificationHandlerManager::KEY =
    bexl::type::Context::allocateKey(bexl::type::Context::ATTR_NONE);

namespace {

template <class Build>
void debug(unsigned int line, Build build)
{
    bl::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (!module.isSeveritySatisfied(bl::Severity_DEBUG))
        return;
    bl::Header record(bl::Severity_DEBUG, __FILE__, line);
    build(record.os());
    module += record;
}

}  // namespace

Handler::Handler(const SessionRef& ses) : session(ses) {}

Handler::~Handler() {}

std::string Handler::uniqueId() const
{
    return session->getConfigSessionId();
}

VerificationHandler::VerificationHandler(const SessionRef& session) : Handler(session) {}

VerificationHandler::~VerificationHandler() {}

VerificationHandler::Auto::Auto(const VerificationHandlerRef& handler) : verifier(handler)
{
    enter();
}

VerificationHandler::Auto::Auto(VerificationHandler* handler) : verifier(handler)
{
    enter();
}

void VerificationHandler::Auto::enter()
{
    try {
        VerificationHandlerManager::instance()->add(verifier);
    } catch (...) {
        verifier.clear();
        throw;
    }
}

VerificationHandler::Auto::~Auto()
{
    try {
        const VerificationHandlerManagerRef manager = VerificationHandlerManager::instance();
        manager->remove(verifier);
        if (manager->empty())
            VerificationHandlerManager::removeInstance();
    } catch (...) {
        // A handler without a session was never registered.
    }
    verifier.clear();
}

HandlerManager::HandlerManager() {}

HandlerManager::~HandlerManager() {}

void HandlerManager::add(const HandlerRef& handler)
{
    const std::string id = handler->uniqueId();
    if (get(id))
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                        "A Handler has already been registered for this session: " + id);
    map[id] = handler;
    debug(__LINE__, [&](std::ostream& os) { os << "put handler [id=" << id << "]"; });
}

void HandlerManager::remove(const HandlerRef& handler)
{
    const std::string id = handler->uniqueId();
    map.erase(id);
    debug(__LINE__, [&](std::ostream& os) { os << "remove handler [id=" << id << "]"; });
}

HandlerRef HandlerManager::get(const std::string& handlerId) const
{
    const auto found = map.find(handlerId);
    const bool known = found != map.end();
    debug(__LINE__, [&](std::ostream& os) {
        os << "get handler [id=" << handlerId << "]: " << (known ? "found" : "not found");
    });
    return known ? found->second : HandlerRef();
}

VerificationHandlerManager::~VerificationHandlerManager() {}

VerificationHandlerManagerRef VerificationHandlerManager::instance()
{
    const bexl::mem::RcoRef<ContainerContext> container = ContainerContext::current();
    const ContainerContext::ContentRef& held = container->find(KEY);
    if (held)
        return VerificationHandlerManagerRef(&dynamic_cast<VerificationHandlerManager&>(*held));
    const VerificationHandlerManagerRef made(new VerificationHandlerManager);
    container->add(ContainerContext::ContentRef(made.get()), KEY);
    return made;
}

void VerificationHandlerManager::removeInstance()
{
    ContainerContext::current()->remove(KEY);
}

void VerificationHandlerManager::add(const VerificationHandlerRef& verifier)
{
    HandlerManager::add(HandlerRef(verifier.get()));
}

void VerificationHandlerManager::remove(const VerificationHandlerRef& verifier)
{
    HandlerManager::remove(HandlerRef(verifier.get()));
}

VerificationHandlerRef VerificationHandlerManager::get(const std::string& verifierId) const
{
    const HandlerRef found = HandlerManager::get(verifierId);
    if (!found)
        return VerificationHandlerRef();
    return VerificationHandlerRef(&dynamic_cast<VerificationHandler&>(*found.get()));
}

}  // namespace com::vantor::pelk::tirsa::api::security::cert
