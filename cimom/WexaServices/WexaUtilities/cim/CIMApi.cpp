// The client's configuration: constructors, the default client and the
// search for this machine's CIM port.
#include "CIMApi.h"

#include <vector>

#include "IQumoContextUtilities.h"
#include "IWexaTransaction.h"
#include "PortData.h"
#include "PortInfo.h"
#include "QumoPluginLoader.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

namespace {

const char* const LOOPBACK = "127.0.0.1";

}  // namespace

const int CIMApi::DefaultTimeout = 30000;
const WXNString CIMApi::TargetNameSpace("root/vantor/qumo");

WXNSmrPtr<qumo::PortInfo> CIMApi::_portInfo;
std::once_flag CIMApi::once;
CIMApi* CIMApi::_instance = nullptr;

CIMApi::CIMApi() : _ipAddress(LOOPBACK), _isSecure(false)
{
    initializePorts();
    _portNumber = _cimapiPortNumber;
}

CIMApi::CIMApi(const WXNString& ipAddress, const WXNString& portNumber)
    : _ipAddress(ipAddress), _portNumber(portNumber), _isSecure(false)
{
    _takeLocalPortWhenEmpty();
}

CIMApi::CIMApi(const WXNString& ipAddress, const WXNString& portNumber, bool isSecure)
    : _ipAddress(ipAddress), _portNumber(portNumber), _isSecure(isSecure)
{
    _takeLocalPortWhenEmpty();
}

CIMApi::CIMApi(const WXNString& ipAddress, const WXNString& portNumber, const WXNString& digest)
    : _ipAddress(ipAddress), _portNumber(portNumber), _digest(digest), _isSecure(false)
{
    _takeLocalPortWhenEmpty();
}

CIMApi::CIMApi(const WXNString& ipAddress, const WXNString& portNumber, const char* digest)
    : CIMApi(ipAddress, portNumber, WXNString(digest))
{
}

CIMApi::CIMApi(const WXNString& ipAddress, const WXNString& portNumber, bool isSecure,
               const WXNString& digest)
    : _ipAddress(ipAddress), _portNumber(portNumber), _digest(digest), _isSecure(isSecure)
{
    _takeLocalPortWhenEmpty();
}

CIMApi::CIMApi(const WXNString& ipAddress, const WXNString& portNumber, const WXNString& digest,
               bool useSSL, const WXNString& userName)
    : _ipAddress(ipAddress), _portNumber(portNumber), _digest(digest), _userName(userName),
      _isSecure(useSSL)
{
    _takeLocalPortWhenEmpty();
}

CIMApi::CIMApi(const WXNSmrPtr<IWexaTransaction>& userTransaction)
    : _ipAddress(LOOPBACK), _isSecure(false)
{
    // Each link dereferenced through WXNSmrPtr: a missing one throws its
    // null-pointer exception rather than leave a client without a caller.
    WXNSmrPtr<IWexaTransaction> transaction = userTransaction;
    WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
    WXNSmrPtr<WexaProviderAuthorization> authorization = info->getProviderAuthorization();
    _digest = authorization->getDigest();
    _userName = authorization->getUsername();
    initializePorts();
    _portNumber = _cimapiPortNumber;
}

CIMApi::~CIMApi() = default;

void CIMApi::_takeLocalPortWhenEmpty()
{
    if (!_portNumber.isNull())
        return;
    initializePorts();
    _portNumber = _cimapiPortNumber;
    // This machine's port found here is the non-TLS one.
    _isSecure = false;
}

CIMApi* CIMApi::getInstance()
{
    std::call_once(once, &CIMApi::_createInstance);
    return _instance;
}

void CIMApi::_createInstance()
{
    _instance = new CIMApi();
}

void CIMApi::setPortInfo(const WXNSmrPtr<qumo::PortInfo>& portInfo)
{
    _portInfo = portInfo;
}

int CIMApi::getDefaultTimeout()
{
    return DefaultTimeout;
}

bool CIMApi::initializePorts()
{
    _cimapiPortNumber = WXNString::itoa(_findPortToUse(false), 10);
    return true;
}

int CIMApi::_findPortToUse(bool isSecure)
{
    int port = 0;
    qumo::IQumoContextUtilities* utilities =
        qumo::QumoPluginLoader::configuredContextUtilities();
    if (utilities != nullptr && utilities->getRemoteCIMPort(port, isSecure))
        return port;

    WXNSmrPtr<std::vector<qumo::PortData> > ports = _portInfo->getPortData();
    if (ports.IsNull())
        return port;
    for (const qumo::PortData& entry : *ports) {
        if (entry.isSecure() == isSecure)
            return static_cast<int>(entry.getPort());
    }
    return 0;
}
