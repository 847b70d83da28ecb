#include "translator/Transaction.h"

#include "ISecurityToken.h"
#include "WexaProviderAuthorization.h"
#include "com/vantor/pelk/bexl/type/SecurityContext.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "translator/Exception.h"
#include "translator/Operation.h"

namespace qumo::provider::tirsa::translator {

namespace api = com::vantor::pelk::tirsa::api;
namespace bexl = com::vantor::pelk::bexl;

api::Transaction::TransactionRef N::getTransaction(const api::SessionRef& session)
{
    api::Transaction::TransactionRef current =
        api::Transaction::ContextManager::get(api::Transaction::KEY);
    if (current)
        return current;
    return api::Transaction::TransactionRef(new F::Transaction::D(session));
}

namespace {

// The caller's token, read before anything is opened: a record without an
// authorization fails here.
WXNSmrPtr<qumo::security::ISecurityToken> callerToken(const WXNSmrPtr<WexaTransactionInfo>& info)
{
    return info->getProviderAuthorization()->getSecurityToken();
}

// The copy starts no timer of its own: the caller's record has one.
WXNSmrPtr<WexaTransactionInfo> privateCopy(const WXNSmrPtr<WexaTransactionInfo>& info)
{
    WXNSmrPtr<WexaTransactionInfo> copy(new WexaTransactionInfo(
        WXNSmrPtr<WexaProviderAuthorization>(), WXNString(""), WXNString(""), -1, WXNString(""),
        WXNString(""), WXNString(""), WXNString(""), WXNString("")));
    copy->adoptValuesFrom(info.Get());
    return copy;
}

}  // namespace

N::Session::D::D(const api::SessionRef& session, const WXNSmrPtr<WexaTransactionInfo>& info)
    : n_token(callerToken(info)),
      f_bridge(N::getTransaction(session)),
      f_session(session->getTransaction(C::Operation::n2f(info))),
      n_info(privateCopy(info))
{
}

N::Session::D::~D()
{
    // Members go in reverse: audit, copy, session guard, bridge guard, token.
}

void N::Session::D::end()
{
    f_session.end();
}

F::Transaction::D::D(const api::SessionRef& session)
    : api::Transaction(session, api::Transaction::Argument(api::Transaction::Flag_CalledByClient))
{
}

F::Transaction::D::~D() {}

uint32_t F::Transaction::D::key() const
{
    return api::Transaction::KEY;
}

std::string F::Transaction::D::name() const
{
    return "TirsaProvider";
}

F::Context::SecurityTokenContainer::~SecurityTokenContainer() {}

namespace F::Context {

Security::Container::D::D() {}

Security::Container::D::~D() {}

const void* Security::Container::D::get() const
{
    return n_token.Get();
}

Security::Scope::Activate::Activate(const WXNSmrPtr<IWexaTransaction>& transaction,
                                    bool initialize)
    : n_transaction(transaction)
{
    if (initialize)
        init();
}

// The scope goes first so that the context it made leaves the thread while
// the container still exists.
Security::Scope::Activate::~Activate()
{
    f_scope.reset();
}

void Security::Scope::Activate::init()
{
    scope();
    if (!active())
        return;
    create();
    populate();
    set();
}

bool Security::Scope::Activate::active() const
{
    return f_scope != nullptr && f_scope->active();
}

void Security::Scope::Activate::create()
{
    f_container = bexl::mem::ConstRcoRef<bexl::mem::RefCntObject>(new Security::Container::D);
}

void Security::Scope::Activate::populate()
{
    const Security::Container::D* container =
        dynamic_cast<const Security::Container::D*>(f_container.get());
    const N::Session::D* session = dynamic_cast<const N::Session::D*>(
        n_transaction.Get());
    if (container != nullptr && session != nullptr)
        const_cast<Security::Container::D*>(container)->set(session->getToken());
}

void Security::Scope::Activate::set()
{
    bexl::type::SecurityContext::current()->token(f_container);
}

void Security::Scope::Activate::scope()
{
    f_scope = std::make_unique<bexl::type::SecurityContextScope>();
}

Provider::Container::D::D() : n_provider(nullptr) {}

Provider::Container::D::~D() {}

namespace {

[[noreturn]] void noContainer(uint32_t location, const char* what)
{
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, location,
                         std::string("E: ") + what);
}

}  // namespace

bexl::mem::ConstRcoRef<Provider::Container::D> Provider::Container::D::current()
{
    const bexl::mem::RcoRef<bexl::type::SecurityContext> context =
        bexl::type::SecurityContext::current();
    if (!context)
        noContainer(265, "Cannot find current provider context");
    const bexl::mem::ConstRcoRef<bexl::mem::RefCntObject>& token = context->token();
    if (!token)
        noContainer(272, "Cannot find current provider container");
    const D* container = dynamic_cast<const D*>(token.get());
    if (container == nullptr)
        noContainer(281, "Cannot find current provider derived container");
    return bexl::mem::ConstRcoRef<D>(container);
}

Provider::Scope::Activate::Activate(const WXNSmrPtr<IWexaTransaction>& transaction,
                                    qumo::IProvider& provider)
    : Security::Scope::Activate(transaction, false), n_provider(provider)
{
    init();
}

Provider::Scope::Activate::~Activate() {}

void Provider::Scope::Activate::create()
{
    f_container = bexl::mem::ConstRcoRef<bexl::mem::RefCntObject>(new Provider::Container::D);
}

void Provider::Scope::Activate::populate()
{
    Security::Scope::Activate::populate();
    Provider::Container::D* container =
        const_cast<Provider::Container::D*>(dynamic_cast<const Provider::Container::D*>(
            f_container.get()));
    if (container == nullptr)
        return;
    container->setProvider(n_provider);
    container->setSession(n_transaction);
}

Provider::Scope::Deactivate::Deactivate(const WXNSmrPtr<IWexaTransaction>& transaction,
                                        const api::SessionRef& session)
    : n_transaction(transaction), f_session(session)
{
}

Provider::Scope::Deactivate::~Deactivate() {}

void Provider::Scope::Deactivate::steps()
{
    audit();
    errors();
}

void Provider::Scope::Deactivate::audit()
{
    N::Session::D* session = dynamic_cast<N::Session::D*>(
        n_transaction.Get());
    if (session == nullptr)
        return;
    session->setAuditInfo(WXNSmrPtr<WexaTransactionAuditInfo>(
        new WexaTransactionAuditInfo(C::Audit::f2n(f_session))));
}

void Provider::Scope::Deactivate::errors()
{
    const api::Transaction::TransactionRef current =
        api::Transaction::ContextManager::get(api::Transaction::KEY);
    if (!current || !current->hasErrorManager())
        return;
    if (!current->errorManager().get().empty())
        current->errorManager().raise(true);
}

}  // namespace F::Context

}  // namespace qumo::provider::tirsa::translator
