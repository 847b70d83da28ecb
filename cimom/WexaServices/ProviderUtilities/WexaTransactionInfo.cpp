#include "WexaTransactionInfo.h"

#include "IQumoClientInfo.h"
#include "ISecurityToken.h"
#include "IWexaClientQueryOperation.h"
#include "IWexaOperation.h"
#include "ShutdownScheduler.h"

namespace {

// A call that outlives its time-out ends the server with this code.
const int kTimeoutExitCode = 9;

}  // namespace

WexaTransactionInfo::WexaTransactionInfo(const WXNSmrPtr<IWexaOperation>& op, int timeout)
    : _operation(op), _outputStream(nullptr), _timerId(0), _timeout(timeout)
{
    // An operation run for a client's query carries it, so that providers
    // may filter their results by it; every other operation carries none.
    const IWexaClientQueryOperation* query =
        dynamic_cast<const IWexaClientQueryOperation*>(op.Get());
    if (query != nullptr) {
        _clientQueryString = query->getClientQueryString();
        _clientQueryLanguage = query->getClientQueryLanguage();
    }
    if (_timeout != -1) {
        if (!op.IsNull()) {
            _timerName = op->getClassName();
            _timerName += ":";
            _timerName += op->getOperationName();
        } else {
            _timerName = ":";
        }
        _armTimer();
    }
}

WexaTransactionInfo::WexaTransactionInfo(
    WXNSmrPtr<WexaProviderAuthorization> wexaProviderAuthorization, const WXNString& objectClass,
    const WXNString& methodName, int timeout, const WXNString& ipAddress,
    const WXNString& localIpAddress, const WXNString& localPort, const WXNString& clientQueryString,
    const WXNString& clientQueryLanguage)
    : _wexaProviderAuthorization(wexaProviderAuthorization), _objectClass(objectClass),
      _methodName(methodName), _ipAddress(ipAddress), _localIpAddress(localIpAddress),
      _localPort(localPort), _outputStream(nullptr), _timerId(0), _timeout(timeout),
      _clientQueryString(clientQueryString), _clientQueryLanguage(clientQueryLanguage)
{
    if (_timeout != -1) {
        _timerName = objectClass;
        _timerName += ":";
        _timerName += methodName;
        _armTimer();
    }
}

WexaTransactionInfo::~WexaTransactionInfo()
{
    if (_timeout != -1)
        ShutdownScheduler::getInstance()->cancelTimer(_timerId);
}

void WexaTransactionInfo::_armTimer()
{
    _timerId = ShutdownScheduler::getInstance()->startTimer(
        _timerName, static_cast<unsigned int>(_timeout), kTimeoutExitCode);
}

WXNSmrPtr<IWexaOperation> WexaTransactionInfo::getOperation() const
{
    return _operation;
}

WXNSmrPtr<WexaProviderAuthorization> WexaTransactionInfo::getProviderAuthorization()
{
    if (_operation.IsNull())
        return _wexaProviderAuthorization;
    return WXNSmrPtr<WexaProviderAuthorization>(
        new WexaProviderAuthorization(_operation->getAuthorization()));
}

const WXNString& WexaTransactionInfo::getObjectClass()
{
    if (!_operation.IsNull())
        _objectClass = _operation->getClassName();
    return _objectClass;
}

const WXNString& WexaTransactionInfo::getMethodName()
{
    if (!_operation.IsNull())
        _methodName = _operation->getOperationName();
    return _methodName;
}

WXNString WexaTransactionInfo::getIPAddress()
{
    if (_operation.IsNull())
        return _ipAddress;
    WXNSmrPtr<IQumoClientInfo> client = _operation->getClientInfo();
    return client.IsNull() ? WXNString() : client->getPeerIPAddress();
}

WXNString WexaTransactionInfo::getLocalIPAddress()
{
    if (_operation.IsNull())
        return _localIpAddress;
    WXNSmrPtr<IQumoClientInfo> client = _operation->getClientInfo();
    return client.IsNull() ? WXNString() : client->getLocalIPAddress();
}

WXNString WexaTransactionInfo::getLocalPort()
{
    if (_operation.IsNull())
        return _localPort;
    WXNSmrPtr<IQumoClientInfo> client = _operation->getClientInfo();
    return client.IsNull() ? WXNString() : client->getLocalPort();
}

const WXNString& WexaTransactionInfo::getClientQueryString() const
{
    return _clientQueryString;
}

const WXNString& WexaTransactionInfo::getClientQueryLanguage() const
{
    return _clientQueryLanguage;
}

std::ostream* WexaTransactionInfo::getDataStream()
{
    return _outputStream;
}

void WexaTransactionInfo::setDataStream(std::ostream* stream)
{
    _outputStream = stream;
}

void WexaTransactionInfo::restartTimer(int timeout)
{
    if (_timeout != -1)
        ShutdownScheduler::getInstance()->cancelTimer(_timerId);
    if (timeout == -1) {
        _timeout = -1;
        return;
    }
    if (timeout != 0)
        _timeout = timeout;
    // 0 on a record without a time-out has nothing to keep: no timer.
    if (_timeout == -1)
        return;
    if (_timerName.isNull()) {
        // A record made without a time-out has no timer name yet.
        _timerName = getObjectClass();
        _timerName += ":";
        _timerName += getMethodName();
    }
    _armTimer();
}

void WexaTransactionInfo::adoptValuesFrom(const WexaTransactionInfo* src)
{
    if (src == nullptr)
        return;
    if (!src->_operation.IsNull())
        _operation = src->_operation;
    if (!src->_wexaProviderAuthorization.IsNull())
        _wexaProviderAuthorization = src->_wexaProviderAuthorization;
    if (!src->_objectClass.isNull())
        _objectClass = src->_objectClass;
    if (!src->_methodName.isNull())
        _methodName = src->_methodName;
    if (!src->_ipAddress.isNull())
        _ipAddress = src->_ipAddress;
    // The time-out only: this record's timer is neither armed nor cancelled.
    if (src->_timeout != -1)
        _timeout = src->_timeout;
    if (!src->_clientQueryString.isNull())
        _clientQueryString = src->_clientQueryString;
    if (!src->_clientQueryLanguage.isNull())
        _clientQueryLanguage = src->_clientQueryLanguage;
}
