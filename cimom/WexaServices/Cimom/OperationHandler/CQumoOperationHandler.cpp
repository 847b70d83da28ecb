#include "CQumoOperationHandler.h"

#include "CI_Thread.h"
#include "IQumoServer.h"
#include "PulledEnumerationSessionManager.h"
#include "QumoConfigManager.h"

const WXNString CQumoOperationHandler::moduleName("OperationHandler");
const WXNString CQumoOperationHandler::LogCimomString("CIMOM");
const WXNString CQumoOperationHandler::LogOpCompletionMessage(
    " : OperationHandler execution completed");
const WXNString CQumoOperationHandler::authTypeClass("class");
const WXNString CQumoOperationHandler::authTypeMethod("method");
const WXNString CQumoOperationHandler::InternalErrorStr("Internal Server Error. ");

CQumoOperationHandler::CQumoOperationHandler(qumo::IQumoServer& server, int transactionTimeout)
    : _server(server), _defaultCimTransactionTimeout(transactionTimeout),
      _pulledEnumSessionMgr(new PulledEnumerationSessionManager()),
      _defaultPulledEnumOperationTimeout(0)
{
}

CQumoOperationHandler::~CQumoOperationHandler() {}

void CQumoOperationHandler::_processClosure(CI_Closure* closure) const
{
    if (closure == nullptr)
        return;
    CI_Thread* thread;
    try {
        thread = new CI_Thread(closure);
    } catch (...) {
        closure->detach();
        throw;
    }
    try {
        thread->start();
    } catch (...) {
        thread->detach();
        throw;
    }
    // The running thread holds itself and its closure until apply returns.
    thread->detach();
}

int CQumoOperationHandler::_transactionTimeout() const
{
    int timeout = _defaultCimTransactionTimeout;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getSint32("QUMO", "CimTransactionTimeout", timeout);
    return timeout;
}
