#include "CQumoOperationHandler.h"

#include "CI_Closure.h"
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

namespace {

// Counted from the request thread, before the work can release it, until
// the work has run or been discarded.
class CountedClosure : public CI_Closure {
public:
    CountedClosure(qumo::IQumoServer& server, CI_Closure* work) : _server(server), _work(work)
    {
        _server.registerRequest();
    }
    void apply() override
    {
        try {
            _work->apply();
        } catch (...) {
            _end();
            throw;
        }
        _end();
    }

protected:
    ~CountedClosure() noexcept(false) override
    {
        _end();
        _work->detach();
    }

private:
    void _end()
    {
        if (!_counted)
            return;
        _counted = false;
        _server.deRegisterRequest();
    }

    qumo::IQumoServer& _server;
    CI_Closure* const _work;
    bool _counted = true;
};

}  // namespace

void CQumoOperationHandler::_processCountedClosure(CI_Closure* closure) const
{
    _processCountedClosure(_server, closure);
}

void CQumoOperationHandler::_processCountedClosure(qumo::IQumoServer& server, CI_Closure* closure)
{
    if (closure == nullptr)
        return;
    CI_Closure* counted;
    try {
        counted = new CountedClosure(server, closure);
    } catch (...) {
        closure->detach();
        throw;
    }
    WXNThread::launchKept(counted);
}

int CQumoOperationHandler::_transactionTimeout() const
{
    int timeout = _defaultCimTransactionTimeout;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getSint32("QUMO", "CimTransactionTimeout", timeout);
    return timeout;
}
