// The provider transaction's watchdog, in child processes: a provider call
// that outlives the transaction time-out ends the server with exit code 9,
// while a client that stops reading only ends its own wait for the end of
// the stream. The watchdog looks every 5 seconds, so each child lives a
// few seconds. Each child is a fresh run of this program that builds its
// own test world.
#include <gtest/gtest.h>

#include <unistd.h>

#include "LocalEnumerateInstancesOperation.h"
#include "OhTestSupport.h"
#include "ShutdownScheduler.h"

namespace {

using namespace ohtest;

// Starts an EnumerateInstances of Oh_Child, whose only provider is OhAlpha,
// with a transaction time-out of one second; nobody reads the answer.
WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> startUnread(World& w)
{
    QumoConfigManager::getInstance()->setSint32("QUMO", "CimTransactionTimeout", 1);
    WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> op(
        new qumo::LocalEnumerateInstancesOperation(NS, "Oh_Child", token(), 0, true, false,
                                                    WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaEnumerateInstancesOperation> typed;
    ForceCopySmrPtr(typed, op);
    w.handler->handleEnumerateInstances(typed);
    return op;
}

// The default handler writes every thread's stack through a debugger.
void noStackTraces(const WXNString&) {}

// The world of a child process, reset, with one Oh_Child instance.
World& childWorld()
{
    ShutdownScheduler::registerHandler(noStackTraces);
    World& w = world();
    if (!w.failure.empty())
        _exit(2);
    w.reset();
    w.alpha.instances = {instance("Oh_Child", "c1")};
    return w;
}

void hangingProviderCall()
{
    World& w = childWorld();
    w.alpha.mode = TestProvider::HANG;
    ServerLog log;
    auto op = startUnread(w);
    if (!w.alpha.waitUntilHanging())
        _exit(3);
    sleep(30);
    _exit(0);
}

void unreadAnswer()
{
    World& w = childWorld();
    ServerLog log;
    auto op = startUnread(w);
    for (int i = 0; i < 30000 && !log.has("timed out on marker consumption"); ++i)
        usleep(1000);
    if (!log.has("timed out on marker consumption"))
        _exit(3);
    // Longer than the time-out and one look of the watchdog.
    sleep(7);
    _exit(0);
}

TEST(CQumoOperationHandlerWatchdog, AProviderCallThatOutlivesItsTimeOutEndsTheServer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(hangingProviderCall(), ::testing::ExitedWithCode(9), "");
}

TEST(CQumoOperationHandlerWatchdog, AClientThatStopsReadingDoesNotEndTheServer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(unreadAnswer(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
