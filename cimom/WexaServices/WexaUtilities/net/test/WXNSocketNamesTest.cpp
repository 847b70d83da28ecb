// Host names of a socket's ends under the setting HostNameFormat "IP"
// (any letter case): read once per process, so this file holds only this
// case.
#include <gtest/gtest.h>

#include <string>

#include "QumoConfigManager.h"
#include "WXNSocket.h"
#include "socket_test_support.h"

TEST(WXNSocketNames, HostNameFormatIpGivesAddressTexts)
{
    sockettest::logs();
    ASSERT_TRUE(QumoConfigManager::getInstance()->setString("QUMO", "HostNameFormat", "ip"));
    sockettest::Pair p("127.0.0.1");
    ASSERT_NE(nullptr, p.server);
    bool local = true;
    bool peer = true;
    WXNSocket::NameResolutionPolicy::setPolicy(local, peer);
    EXPECT_EQ("127.0.0.1", std::string(p.server->getSocketName().data()));
    EXPECT_EQ("127.0.0.1", std::string(p.server->getPeerName().data()));
    // Later changes of the setting are not read again.
    QumoConfigManager::getInstance()->setString("QUMO", "HostNameFormat", "name");
    EXPECT_EQ("127.0.0.1", std::string(p.client->getPeerName().data()));
}
