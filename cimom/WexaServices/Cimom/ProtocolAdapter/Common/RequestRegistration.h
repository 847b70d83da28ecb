// qumo::pa::common::RequestRegistration: the server's context as a protocol
// adapter hands it on for one request. It forwards every call and remembers
// how often the request is still counted in, so that it is counted out
// exactly once whichever path the request takes (the shared adapter input
// counts out a request it turns away; release() or the destructor counts
// out what is left).
//
// Ownership: holds a reference to the server's context, which outlives it.
// Not copyable; used on the thread that serves the request.
#ifndef QUMO_PA_COMMON_REQUESTREGISTRATION_H
#define QUMO_PA_COMMON_REQUESTREGISTRATION_H

#include "IWexaOperationHandlerContext.h"

namespace qumo {
namespace pa {
namespace common {

class RequestRegistration : public IWexaOperationHandlerContext {
public:
    explicit RequestRegistration(IWexaOperationHandlerContext& server) : _server(server) {}
    ~RequestRegistration() override;

    RequestRegistration(const RequestRegistration&) = delete;
    RequestRegistration& operator=(const RequestRegistration&) = delete;

    // Counts the request out as often as it is still counted in.
    void release();

    State getCurrentState() override;
    void registerRequest() override;
    void deRegisterRequest() override;
    bool logRequest() override;
    IWexaOperationHandler& getOperationHandler() override;
    qumo::IQumoServer& getQumoServer() override;
    WXNString getLogDirectory() override;
    bool isMatchForInternalOrSystemDigest(const WXNString* credentials,
                                          const WXNString& peerAddress) override;
    const qumo::PortInfo& getPortInfo() override;
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace,
                                   const WXNString& className) override;
    WXNSmrPtr<IIndicationManager> getIndicationManager() override;

private:
    IWexaOperationHandlerContext& _server;
    int _registered = 0;
};

}  // namespace common
}  // namespace pa
}  // namespace qumo

#endif
