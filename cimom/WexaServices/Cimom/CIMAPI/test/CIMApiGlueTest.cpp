// The client glue: the process-wide client is the one CIMApi builds once,
// and the subsystem lookup, with subsystems present but no serial number
// from the environment, asks once, leaves its outputs alone and says why.
#include <gtest/gtest.h>

#include <string>

#include "../../../WexaUtilities/cim/test/CimWriterTestUtil.h"
#include "../../../WexaUtilities/cim/test/FakeCimPeer.h"
#include "CIMApi.h"
#include "CIMApiGlue.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"

namespace {

// One test: the process's client is made once, towards the peer.
TEST(CIMApiGlue, OneClientAndTheSubsystemLookupWithoutSerialNumber)
{
    cimtest::FakeCimPeer peer;
    ASSERT_NE(0, peer.port());
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new cimtest::PeerPortInfo(peer.port())));
    CIMApi* client = getCimApiInstance();
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(client, getCimApiInstance());
    EXPECT_EQ(client, CIMApi::getInstance());

    cimtest::ServerLog log;

    WXNSmrPtr<IWexaInstanceName> name;
    WXNSmrPtr<IWexaObject> object;
    CIMUtilities::GetSubsystemInstanceName(name, object);
    EXPECT_TRUE(name.IsNull());
    EXPECT_TRUE(object.IsNull());

    const std::vector<std::string> requests = peer.requests();
    ASSERT_EQ(1u, requests.size()) << "subsystems were there at the first ask";
    EXPECT_NE(std::string::npos, requests[0].find("<CLASSNAME NAME=\"VQ_SPSubsystem\""));
    EXPECT_NE(std::string::npos, requests[0].find("<NAMESPACE NAME=\"vantor\""));
    bool logged = false;
    for (const auto& line : log.lines) {
        logged |= line.text == "Unable to retrieve the system serial number" &&
                  line.source == "WXNArrayAdminUtilities::GetSubsystemInstanceName" &&
                  line.severity == qumo::log::ILogDestination::LOGSEV_ERROR;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
