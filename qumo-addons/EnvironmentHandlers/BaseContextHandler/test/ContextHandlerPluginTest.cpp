// The default context handler as the server meets it: loaded by name
// through the plug-in loader and used only through its contract.
#include <gtest/gtest.h>

#include <memory>

#include "FileTransaction.h"
#include "IQumoCommunicationThread.h"
#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "IQumoSharedStore.h"
#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "WXNEMLog.h"
#include "wxn_fresh_process.h"
#include "wxn_test_util.h"

namespace {

qumo::IQumoContextManager& loadedManager()
{
    QumoConfigManager::getInstance()->setString("QumoContextManager", "PluginName",
                                                "context_handler");
    WXNSmrPtr<qumo::IQumoContextManager> manager =
        qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
    return *manager;
}

TEST(ContextHandlerPlugin, LoadsThroughTheLoaderAndAnswersAsAStandAloneNode)
{
    qumo::IQumoContextManager& manager = loadedManager();
    WXNString name("previous text");
    manager.getPluginName(name);
    EXPECT_STREQ("QUMO ContextManager Plugin", static_cast<const char*>(name));

    // One object per component for the life of the process.
    qumo::IQumoContextUtilities* hooks = manager.getContextUtilities();
    ASSERT_NE(nullptr, hooks);
    EXPECT_EQ(hooks, manager.getContextUtilities());
    qumo::IQumoCommunicationThread* thread = manager.getCommunicationThread();
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(thread, manager.getCommunicationThread());
    qumo::IQumoSharedStore* store = manager.getSharedStore();
    ASSERT_NE(nullptr, store);
    EXPECT_EQ(store, manager.getSharedStore());
    EXPECT_EQ(&manager, &loadedManager());

    EXPECT_TRUE(hooks->ShouldLoadProvider("AnyProvider"));
    EXPECT_EQ(0u, hooks->GetSPID());
    int port = 5989;
    EXPECT_FALSE(hooks->getRemoteCIMPort(port, true));
    EXPECT_EQ(5989, port);
    WXNString address("a"), peerPort("b");
    bool secure = true;
    EXPECT_TRUE(hooks->getPeerIPInformation(address, peerPort, secure));
    EXPECT_STREQ("a", static_cast<const char*>(address));
    EXPECT_STREQ("b", static_cast<const char*>(peerPort));
    EXPECT_TRUE(secure);
    WXNValSlist<WXNString> files;
    files.append("first.xml");
    hooks->AddProviderRoleFiles(files);
    EXPECT_EQ(1u, files.entries());

    EXPECT_FALSE(thread->HandleRequest(nullptr, nullptr));
    EXPECT_FALSE(thread->IsCustomSocket("127.0.0.1:5988"));
    WXNSocket* socket = nullptr;
    EXPECT_EQ(0, thread->InitializeSocket(&socket, "127.0.0.1:5988", 10, false));
    EXPECT_EQ(nullptr, socket);
    EXPECT_TRUE(thread->GetTranslatedSocketAddress("host").isNull());

    // The store's transaction is a plain local one over the two names.
    wxntest::TempDir dir;
    const std::string target = dir / "target.xml";
    const std::string temp = dir.write("target.xml.tmp", "new content");
    std::unique_ptr<FileTransaction> transaction(
        store->createSharedStoreTransaction(temp.c_str(), target.c_str()));
    ASSERT_TRUE(transaction != nullptr);
    transaction->commit();
    EXPECT_EQ("new content", wxntest::readFile(target));
}

// The server's shutdown ends the handler in the loader, once: from then on
// nobody is handed it, and a late caller goes on without it. A caller that
// took the manager before keeps a live object; the parts stay only when
// the shutdown abandoned work that may be inside them.
TEST(ContextHandlerPlugin, EndedByTheLoaderItIsHandedOutNoMoreAndFreedUnderNobody)
{
    for (bool keepParts : {false, true}) {
        SCOPED_TRACE(keepParts ? "parts kept" : "parts ended");
        wxn_test::inFreshProcess([&] {
            qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
            loadedManager();
            WXNSmrPtr<qumo::IQumoContextManager> taken = loader->getContextManager();
            qumo::IQumoContextUtilities* hooks = taken->getContextUtilities();
            loader->endContextManager(keepParts);
            loader->endContextManager(false);

            EXPECT_TRUE(loader->getContextManager().IsNull());
            EXPECT_EQ(nullptr, qumo::QumoPluginLoader::configuredContextUtilities());
            EXPECT_EQ(nullptr, qumo::QumoPluginLoader::configuredSharedStore());
            WXNEMLog::log(17920, 1, "a late record", 2, 0);
            WXNString name;
            taken->getPluginName(name);
            EXPECT_STREQ("QUMO ContextManager Plugin", static_cast<const char*>(name));
            if (keepParts) {
                EXPECT_EQ(hooks, taken->getContextUtilities());
                EXPECT_TRUE(hooks->ShouldLoadProvider("AnyProvider"));
            }
        });
    }
}

}  // namespace
