// com::vantor::pelk::tirsa::oopp::TransactionProxy: the transaction a proxy
// session hands out. Beginning and ending it does nothing here: what
// travels to the provider host is its request operation, which each
// request carries while the transaction is current on the calling thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_TRANSACTIONPROXY_H
#define COM_VANTOR_PELK_TIRSA_OOPP_TRANSACTIONPROXY_H

#include <cstdint>
#include <string>

#include "com/vantor/pelk/tirsa/api/Transaction.h"

namespace com::vantor::pelk::tirsa::oopp {

class TransactionProxy : public api::Transaction {
public:
    // The proxies' context key, allocated when the library is loaded.
    static const uint32_t KEY;

    TransactionProxy(const api::SessionRef& session, const Argument& argument);

    uint32_t key() const override;
    std::string name() const override;  // "OOPP::TransactionProxy"

protected:
    ~TransactionProxy() override;
    void start2() override;
    void end2() override;
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
