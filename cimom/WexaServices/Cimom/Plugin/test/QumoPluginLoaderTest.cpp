// The plug-in loader's context-manager side: loading by setting, the bare
// library name, the messages on standard output, and the server shutdown
// with exit code 1 when no context manager can be had. The loader keeps its
// plug-in for the life of the process, so cases that load run in a child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <string>

#include "FileTransaction.h"
#include "IQumoContextUtilities.h"
#include "IQumoSharedStore.h"
#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "TestContextHandler.h"
#include "WexaBaseException.h"

namespace {

struct ChildResult {
    int exitCode;  // -1 when ended by a signal
    std::string out;
};

// Runs body in a child with standard output on a file; the child exits 0
// when body returns.
ChildResult runChild(const std::function<void()>& body)
{
    char path[] = "/tmp/wxn_loader_out_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return {-2, ""};
    unlink(path);
    fflush(stdout);
    std::cout.flush();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        body();
        std::cout.flush();
        fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string out;
    char buf[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string str(const WXNString& s) { return std::string(s.buffer() ? s.buffer() : "", s.length()); }

void setPluginName(const char* name)
{
    QumoConfigManager::getInstance()->setString("QumoContextManager", "PluginName", name);
}

const char* const LOADED = "-I- Successfully loaded QumoContextManager plugin: ";
const char* const FATAL = "-E- Could not initialize the platform specific context manager. \n";

}  // namespace

TEST(WxnQumoPluginLoader, LoadsTheConfiguredContextManagerOnce)
{
    ChildResult r = runChild([] {
        TestContextHandler::install();
        qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
        if (loader == nullptr || loader != qumo::QumoPluginLoader::getQumoPluginLoader())
            _exit(10);
        WXNSmrPtr<qumo::IQumoContextManager> first = loader->getContextManager();
        WXNSmrPtr<qumo::IQumoContextManager> second = loader->getContextManager();
        if (first.Get() == nullptr || first.Get() != second.Get())
            _exit(11);
        WXNString name;
        first->getPluginName(name);
        if (str(name) != "Test ContextManager Plugin")
            _exit(12);
        // The object the entry made is the one the steering functions see.
        TestContextHandler::setSPID(5);
        if (first->getContextUtilities()->GetSPID() != 5 || first->getSharedStore() == nullptr)
            _exit(13);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(LOADED) + "testcontexthandler\n");
}

TEST(WxnQumoPluginLoader, DirectoryAndExtensionAreDropped)
{
    for (const char* name : {"some/dir/testcontexthandler", "testcontexthandler.so",
                             "/opt/x/testcontexthandler.so"}) {
        ChildResult r = runChild([name] {
            setPluginName(name);
            if (qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager().Get() == nullptr)
                _exit(10);
        });
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_EQ(r.out, std::string(LOADED) + name + "\n") << name;
    }
}

TEST(WxnQumoPluginLoader, WithoutContextManagerTheServerShutsDown)
{
    struct {
        const char* setting;  // null: no setting at all
        std::string out;
    } cases[] = {
        {nullptr, "-W- Could not get config setting QumoContextManager:PluginName\n" + std::string(FATAL)},
        {"wxnnosuchcontexthandler", FATAL},
        {"testcontexthandlernoentry",
         "-E- Could not obtain testcontexthandlernoentry hook method: getQumoContextManager\n" +
             std::string(FATAL)},
        {"testcontexthandlernull", FATAL},
        {"testcontexthandlerthrows",
         "-E- Exception occured while loading: testcontexthandlerthrows. context handler refuses "
         "to start\n" + std::string(FATAL)},
    };
    for (const auto& c : cases) {
        const char* setting = c.setting;
        ChildResult r = runChild([setting] {
            if (setting != nullptr)
                setPluginName(setting);
            qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
            _exit(20);  // not reached
        });
        const char* what = setting ? setting : "(no setting)";
        EXPECT_EQ(r.exitCode, 1) << what;
        EXPECT_EQ(r.out, c.out) << what;
    }
}

TEST(WxnQumoPluginLoader, LoadingByNameFillsTheReason)
{
    qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
    WXNString reason;
    WXNString missing("wxnnosuchcontexthandler");
    EXPECT_EQ(loader->loadPlugin(missing, qumo::QumoPluginLoader::CONTEXT_MANAGER, reason), nullptr);
    EXPECT_NE(str(reason).find("libwxnnosuchcontexthandler.so"), std::string::npos) << str(reason);

    WXNString nullEntry("testcontexthandlernull");
    reason = "";
    EXPECT_EQ(loader->loadPlugin(nullEntry, qumo::QumoPluginLoader::CONTEXT_MANAGER, reason), nullptr);
    EXPECT_EQ(str(reason), "ERROR: could not obtain the QumoContextManager plugin from the dll.");

    WXNString throwing("testcontexthandlerthrows");
    reason = "";
    try {
        loader->loadPlugin(throwing, qumo::QumoPluginLoader::CONTEXT_MANAGER, reason);
        ADD_FAILURE() << "no exception";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(e.getCode(), 6);
    }
    EXPECT_EQ(str(reason),
              "Exception occured while loading: testcontexthandlerthrows. context handler refuses to start");
}

TEST(WxnQumoPluginLoader, SharedStoreMakesPlainFileTransactions)
{
    ChildResult r = runChild([] {
        TestContextHandler::install();
        qumo::IQumoSharedStore* store =
            qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager()->getSharedStore();
        FileTransaction* t = store->createSharedStoreTransaction("/d/t.tmp", "/d/target");
        if (t == nullptr || TestContextHandler::transactionsCreated() != 1)
            _exit(10);
        delete t;
    });
    EXPECT_EQ(r.exitCode, 0);
}
