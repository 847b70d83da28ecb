// The request context across the bridge.
//
// N::Session::D is the server transaction that startTransaction hands out:
// it keeps the caller's token and a private copy of the request record, and
// holds two object-layer transactions for the request (the thread's bridge
// transaction and the session's own, which carries the operation record).
//
// A provider scope (F::Context::Provider::Scope::Activate) puts a token
// container with the caller's token, the provider and the server
// transaction into the thread's security context for one provider
// operation; object-layer code finds it through Container::D::current().
// After a successful body the operation calls Deactivate::steps(), which
// attaches the audit record and raises the CIM errors the object-layer
// transaction collected. That step is an explicit call: no destructor here
// throws.
//
// Everything is bound to the calling thread: startTransaction, the
// operation and endTransaction of one request must run on one thread.
#ifndef TIRSA_PROVIDER_TRANSLATOR_TRANSACTION_H
#define TIRSA_PROVIDER_TRANSLATOR_TRANSACTION_H

#include <cstdint>
#include <memory>
#include <string>

#include "IWexaTransaction.h"
#include "WXNSmrPtr.h"
#include "WexaTransactionAuditInfo.h"
#include "WexaTransactionInfo.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"

namespace qumo {
class IProvider;
namespace security {
class ISecurityToken;
}
}  // namespace qumo

namespace com::vantor::pelk::bexl::type {
class SecurityContextScope;
}

namespace qumo::provider::tirsa::translator {

namespace N {

// The calling thread's current transaction under Transaction::KEY, else a
// new (not yet started) bridge transaction on session.
com::vantor::pelk::tirsa::api::Transaction::TransactionRef getTransaction(
    const com::vantor::pelk::tirsa::api::SessionRef& session);

namespace Session {

class D : public IWexaTransaction {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;

    // Throws when info or its provider authorization is null, or when the
    // object layer fails to give or start a transaction.
    D(const com::vantor::pelk::tirsa::api::SessionRef& session,
      const WXNSmrPtr<WexaTransactionInfo>& info);
    ~D() override;

    WXNSmrPtr<WexaTransactionAuditInfo> getAuditInfo() override { return n_audit; }
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return n_info; }
    // The same record as getTransactionInfo.
    WXNSmrPtr<WexaTransactionInfo> getTransactionOperation() { return n_info; }
    void setAuditInfo(const WXNSmrPtr<WexaTransactionAuditInfo>& audit) { n_audit = audit; }
    const TokenPtr& getToken() const { return n_token; }

    // endTransaction: ends the session transaction; a second call does
    // nothing. The bridge transaction ends with this object.
    void end();

private:
    D(const D&) = delete;
    D& operator=(const D&) = delete;

    // Declared in the order of construction; released in reverse.
    TokenPtr n_token;
    com::vantor::pelk::tirsa::api::Transaction::Auto f_bridge;
    com::vantor::pelk::tirsa::api::Transaction::Auto f_session;
    WXNSmrPtr<WexaTransactionInfo> n_info;
    WXNSmrPtr<WexaTransactionAuditInfo> n_audit;
};

}  // namespace Session
}  // namespace N

namespace F {

namespace Transaction {

// The bridge's own object-layer transaction: current under Transaction::KEY,
// named "TirsaProvider", with empty start and end steps.
class D : public com::vantor::pelk::tirsa::api::Transaction {
public:
    explicit D(const com::vantor::pelk::tirsa::api::SessionRef& session);

    uint32_t key() const override;
    std::string name() const override;

protected:
    ~D() override;
    void start2() override {}
    void end2() override {}
};

}  // namespace Transaction

namespace Context {

// What the thread's security context holds as its token: an opaque handle
// on the caller's token.
class SecurityTokenContainer : public virtual com::vantor::pelk::bexl::mem::RefCntObject {
public:
    virtual const void* get() const = 0;

protected:
    ~SecurityTokenContainer() override;
};

namespace Security {
namespace Container {

class D : public SecurityTokenContainer {
public:
    D();
    void set(const WXNSmrPtr<qumo::security::ISecurityToken>& token) { n_token = token; }
    // The raw qumo::security::ISecurityToken, or null.
    const void* get() const override;
    const WXNSmrPtr<qumo::security::ISecurityToken>& token() const { return n_token; }

protected:
    ~D() override;

private:
    WXNSmrPtr<qumo::security::ISecurityToken> n_token;
};

}  // namespace Container

namespace Scope {

// Gives the thread a security context carrying a new container for the
// life of this object, unless the thread has one already (an outer call):
// then it stays inactive and changes nothing.
class Activate {
public:
    Activate(const WXNSmrPtr<IWexaTransaction>& transaction, bool initialize);
    virtual ~Activate();

    void init();
    bool active() const;

protected:
    virtual void create();
    virtual void populate();
    virtual void set();
    virtual void scope();

    com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::bexl::mem::RefCntObject> f_container;
    WXNSmrPtr<IWexaTransaction> n_transaction;
    std::unique_ptr<com::vantor::pelk::bexl::type::SecurityContextScope> f_scope;

private:
    Activate(const Activate&) = delete;
    Activate& operator=(const Activate&) = delete;
};

}  // namespace Scope
}  // namespace Security

namespace Provider {
namespace Container {

class D : public Security::Container::D {
public:
    D();
    void setProvider(qumo::IProvider& provider) { n_provider = &provider; }
    void setSession(const WXNSmrPtr<IWexaTransaction>& transaction) { n_session = transaction; }
    qumo::IProvider* getProvider() const { return n_provider; }
    const WXNSmrPtr<IWexaTransaction>& getSession() const { return n_session; }

    // The container of the provider scope running on this thread; an
    // object-layer Exception (family 1) outside one.
    static com::vantor::pelk::bexl::mem::ConstRcoRef<D> current();

protected:
    ~D() override;

private:
    qumo::IProvider* n_provider;
    WXNSmrPtr<IWexaTransaction> n_session;
};

}  // namespace Container

namespace Scope {

class Activate : public Security::Scope::Activate {
public:
    Activate(const WXNSmrPtr<IWexaTransaction>& transaction, qumo::IProvider& provider);
    ~Activate() override;

protected:
    void create() override;
    void populate() override;

private:
    qumo::IProvider& n_provider;
};

// The end step of a successful provider operation: steps() attaches the
// audit record to an N::Session::D, then raises (as a MultiException) the
// CIM errors the thread's current transaction collected. Call it before
// the scope ends; the destructor does nothing.
class Deactivate {
public:
    Deactivate(const WXNSmrPtr<IWexaTransaction>& transaction,
               const com::vantor::pelk::tirsa::api::SessionRef& session);
    ~Deactivate();

    void steps();
    void audit();
    void errors();

private:
    Deactivate(const Deactivate&) = delete;
    Deactivate& operator=(const Deactivate&) = delete;

    WXNSmrPtr<IWexaTransaction> n_transaction;
    com::vantor::pelk::tirsa::api::SessionRef f_session;
};

}  // namespace Scope
}  // namespace Provider
}  // namespace Context
}  // namespace F
}  // namespace qumo::provider::tirsa::translator

#endif
