// The server's context as the WS-Management adapter and its operations see
// it, over the operation handler tests' world. Free of the test framework,
// so the request fuzz target uses it too.
#ifndef WSM_TEST_WORLD_CONTEXT_H
#define WSM_TEST_WORLD_CONTEXT_H

#include "IIndicationManager.h"
#include "IWexaOperationHandlerContext.h"
#include "OhTestSupport.h"
#include "PortInfo.h"

namespace wsmtest {

class WorldPortInfo : public qumo::PortInfo {
public:
    PortDataVectorPtr getPortData() override { return PortDataVectorPtr(); }
    void setPortData(PortDataVectorPtr) override {}
    WXNString getInteropNamespace() override { return "interop"; }
    WXNString getHostName() override { return "wsmhost"; }
    void loadPortInfo() override {}
    StringListPtr getIpV4InterfaceList() override { return StringListPtr(); }
};

class WorldContext : public IWexaOperationHandlerContext {
public:
    State getCurrentState() override { return STARTED; }
    void registerRequest() override {}
    void deRegisterRequest() override {}
    bool logRequest() override { return false; }
    IWexaOperationHandler& getOperationHandler() override { return *ohtest::world().handler; }
    qumo::IQumoServer& getQumoServer() override { return ohtest::world().server; }
    WXNString getLogDirectory() override { return WXNString(); }
    bool isMatchForInternalOrSystemDigest(const WXNString*, const WXNString&) override { return false; }
    const qumo::PortInfo& getPortInfo() override { return _ports; }
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className) override
    {
        try {
            return ohtest::world().manager->getRepository()->getClass(nameSpace, className);
        } catch (...) {
            return WXNSmrPtr<IWexaClass>();
        }
    }
    WXNSmrPtr<IIndicationManager> getIndicationManager() override { return WXNSmrPtr<IIndicationManager>(); }

private:
    WorldPortInfo _ports;
};

// One for the process, never destroyed: adapters keep it to the end.
inline WorldContext& worldContext()
{
    static WorldContext* context = new WorldContext();
    return *context;
}

}  // namespace wsmtest

#endif
