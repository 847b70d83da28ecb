// qumo::IQumoContextUtilities: the environment hooks of the context handler
// plug-in. Reached through IQumoContextManager::getContextUtilities(); the
// handler owns the object. Hooks may be called from any thread.
#ifndef QUMO_IQUMOCONTEXTUTILITIES_H
#define QUMO_IQUMOCONTEXTUTILITIES_H

#include <cstdint>
#include <vector>
#include "PortData.h"

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CWexaProviderFailOverException;
class IWexaOperation;
class IWexaTransaction;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {

class IProvider;
class IQumoServer;
struct QumoContextUtilitiesImp;

class IQumoContextUtilities {
public:
    // Told first while the server object is built, with that object.
    virtual void InitServer(IQumoServer* server) { (void)server; }
    // This system's address as the environment knows it; null when unknown.
    virtual WXNString GetSystemIPAddress(bool flag)
    {
        (void)flag;
        return WXNString();
    }
    // Whether a feature is switched off in this environment; null when not.
    virtual WXNString DisableFeature(const WXNString& feature, bool first, bool second)
    {
        (void)feature;
        (void)first;
        (void)second;
        return WXNString();
    }
    // Whether the provider with this key may be loaded.
    virtual bool ShouldLoadProvider(const WXNString& providerKey) = 0;
    // Told after every method transaction, before the request thread is
    // released; called on the provider-call thread.
    virtual void AuditTransaction(IWexaOperation& operation,
                                  const WXNSmrPtr<IWexaTransaction>& transaction)
    {
        (void)operation;
        (void)transaction;
    }
    // Takes one audit record of the event log.
    virtual void LogAuditMessage(uint32_t code, uint32_t severity, const WXNString& text,
                                 uint32_t category, uint32_t timeStamp) = 0;
    // Whether the storage system has a single storage processor.
    virtual bool IsSingleSPArray() { return false; }
    // Identity of the storage processor the server runs on: zero for one,
    // non-zero for the other.
    virtual unsigned int GetSPID() = 0;
    // The storage system's serial number; empty when unknown.
    virtual WXNString GetSystemSerialNumber(bool flag)
    {
        (void)flag;
        return WXNString("");
    }
    // May add the names of further authorization files to the list; the
    // default handler leaves it as it is.
    virtual void AddProviderRoleFiles(WXNValSlist<WXNString>& files) { (void)files; }
    // A provider asked for fail-over to the peer node during a method call.
    // The hook may answer the operation in the peer's stead through its
    // setters; when it sets nothing, the exception is the operation's result.
    virtual void handleFailoverException(const IProvider* provider, IWexaOperation& operation,
                                         const CWexaProviderFailOverException& exception)
    {
        (void)provider;
        (void)operation;
        (void)exception;
    }
    // True when a peer node is known; its address, port and TLS flag are
    // then written into the arguments.
    virtual bool getPeerIPInformation(WXNString& ipAddress, WXNString& port, bool& isSecure) = 0;
    // Told by the start and shutdown watchdog when its phase overran.
    virtual void handleTimeout() {}
    // Told when post-start-up is done.
    virtual void postStartupComplete(const IQumoServer& server) { (void)server; }
    // The ports the listeners are built from; by default every configured one.
    virtual std::vector<PortData> finalizePortData(const std::vector<PortData> portDataList)
    {
        return portDataList;
    }
    // True, with port, when the environment dictates the CIM port to use
    // with (isSecure) or without TLS.
    virtual bool getRemoteCIMPort(int& port, bool isSecure) = 0;
    // Told after the server has rewritten a file it keeps (for example a
    // filter database), so that the environment can copy it to its peer.
    virtual void fileChangeNotification(const WXNString& path) { (void)path; }
    // Around the serving of one HTTP request; nothing here.
    virtual void PreProcessOperation(const WXNHTTPRequest& request,
                                     const WXNGenericHTTPOStream& stream) const
    {
        (void)request;
        (void)stream;
    }
    virtual void PostProcessOperation(const WXNHTTPRequest& request,
                                      const WXNGenericHTTPOStream& stream) const
    {
        (void)request;
        (void)stream;
    }
    // The handler's own implementation record; none by default.
    virtual QumoContextUtilitiesImp* GetHandleImp() { return nullptr; }
    virtual ~IQumoContextUtilities() {}
};

}  // namespace qumo

#endif
