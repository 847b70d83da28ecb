#include "CQumoOperationHandler.h"

#include "IQumoServer.h"
#include "PulledEnumerationSessionManager.h"
#include "QumoConfigManager.h"
#include "WXNThread.h"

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

void CQumoOperationHandler::stopPulledEnumerationTimeouts()
{
    _pulledEnumSessionMgr->stopTimeouts();
}

void CQumoOperationHandler::_processClosure(CI_Closure* closure) const
{
    if (closure != nullptr)
        WXNThread::launchKept(closure);
}

int CQumoOperationHandler::_transactionTimeout() const
{
    int timeout = _defaultCimTransactionTimeout;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getSint32("QUMO", "CimTransactionTimeout", timeout);
    return timeout;
}
