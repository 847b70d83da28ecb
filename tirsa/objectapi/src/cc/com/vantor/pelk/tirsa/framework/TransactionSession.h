// com::vantor::pelk::tirsa::framework::TransactionSession: the framework's
// session base that runs each instance operation inside the session's own
// transaction. (Declaration to code against; its operations come with the
// transaction sources.)
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_TRANSACTIONSESSION_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_TRANSACTIONSESSION_H

#include <string>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/base/StaticClassDefSession.h"

namespace com::vantor::pelk::tirsa::framework {

class TransactionSession : public api::base::StaticClassDefSession {
public:
    TransactionSession(const TransactionSession&) = delete;
    TransactionSession& operator=(const TransactionSession&) = delete;

protected:
    TransactionSession(const std::string& instName, const std::string& sessionId,
                       const bexl::io::Properties& configData, const std::string& persistPath)
        : api::base::StaticClassDefSession(instName, sessionId, configData, persistPath)
    {
    }
    ~TransactionSession() override {}
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
