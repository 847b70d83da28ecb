// qumo::QumoContextUtilities: the default environment hooks, those of a
// single stand-alone node: each hook does nothing, gives a fixed neutral
// answer or writes one line to the server log. Owned by
// QumoContextManager; stateless apart from the implementation record, so
// every hook may be called from any thread. The implementation record is
// created on the first GetHandleImp, which the server makes on its main
// thread if at all.
//
// Every hook is declared with the contract's signature and without
// "override": the contract gains its hooks one at a time, and each of these
// takes over as soon as the contract carries it.
#ifndef QUMO_QUMOCONTEXTUTILITIES_H
#define QUMO_QUMOCONTEXTUTILITIES_H

#include <cstdint>
#include <vector>

#include "ContextHandlerRecords.h"
#include "IQumoContextUtilities.h"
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

class QumoContextUtilities : public virtual IQumoContextUtilities {
public:
    QumoContextUtilities();
    ~QumoContextUtilities();

    virtual void InitServer(IQumoServer* server);
    // A null string.
    virtual WXNString GetSystemIPAddress(bool flag);
    // A null string.
    virtual WXNString DisableFeature(const WXNString& feature, bool first, bool second);
    virtual bool ShouldLoadProvider(const WXNString& providerKey);
    virtual void AuditTransaction(IWexaOperation& operation,
                                  const WXNSmrPtr<IWexaTransaction>& transaction);
    virtual void LogAuditMessage(uint32_t code, uint32_t severity, const WXNString& text,
                                 uint32_t category, uint32_t timeStamp);
    virtual bool IsSingleSPArray();
    virtual unsigned int GetSPID();
    // An empty string.
    virtual WXNString GetSystemSerialNumber(bool flag);
    virtual void AddProviderRoleFiles(WXNValSlist<WXNString>& files);
    virtual void handleFailoverException(const IProvider* provider, IWexaOperation& operation,
                                         const CWexaProviderFailOverException& exception);
    // True, outputs untouched.
    virtual bool getPeerIPInformation(WXNString& ipAddress, WXNString& port, bool& isSecure);
    // Logs that the server's timer ran out.
    virtual void handleTimeout();
    virtual void postStartupComplete(const IQumoServer& server);
    // The list as given: every configured port is kept.
    virtual std::vector<PortData> finalizePortData(const std::vector<PortData> portDataList);
    // False, port untouched.
    virtual bool getRemoteCIMPort(int& port, bool isSecure);
    virtual void fileChangeNotification(const WXNString& path);
    virtual void PreProcessOperation(const WXNHTTPRequest& request,
                                     const WXNGenericHTTPOStream& stream) const;
    virtual void PostProcessOperation(const WXNHTTPRequest& request,
                                      const WXNGenericHTTPOStream& stream) const;
    // Created on the first call; owned by this object.
    virtual QumoContextUtilitiesImp* GetHandleImp();

private:
    QumoContextUtilities(const QumoContextUtilities&);
    QumoContextUtilities& operator=(const QumoContextUtilities&);

    QumoContextUtilitiesImp* _imp;
};

}  // namespace qumo

#endif
