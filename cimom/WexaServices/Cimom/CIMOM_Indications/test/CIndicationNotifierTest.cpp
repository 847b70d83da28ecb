// The legacy notifier against a real listener on the loop-back address:
// the export request on the wire, how answers and failures are judged,
// what happens to the rest of a batch, the secret header, channel pushes,
// shutdown, and the legacy indication log.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

#include "CIndicationNotifier.h"
#include "CSecretSubscriber.h"
#include "LegacyTestSupport.h"
#include "NotifierTestSupport.h"
#include "QumoConfigManager.h"

using namespace legacytest;
using namespace notifiertest;

namespace {

const IWexaIndication::IndicationType CREATE = IWexaIndication::IndicationCreation;

// The log directory of the whole program.
const std::string& logDir()
{
    static wxn_test::ScratchDir* dir = [] {
        wxn_test::ScratchDir* made = new wxn_test::ScratchDir();
        QumoConfigManager::getInstance()->setString("Log", "LogDir", made->path().c_str());
        return made;
    }();
    return dir->path();
}

std::string logFile()
{
    return logDir() + "/LegacyIndicationsLog.txt";
}

class LegacyNotifier : public ::testing::Test {
protected:
    void SetUp() override
    {
        indtest::serverLog();
        unlink(logFile().c_str());
        CIndicationNotifier::logIndications(true);
    }
    void TearDown() override { CIndicationNotifier::logIndications(false); }

    // A subscriber of the listener on host, holding the indications of
    // these disks' creation.
    WXNSmrPtr<CSubscriber> queued(const std::string& host, const std::string& port,
                                  std::initializer_list<const char*> disks,
                                  const char* secret = nullptr)
    {
        WXNSmrPtr<CSubscriberID> id = indtest::subscriberID(host.c_str(), port.c_str(), 1);
        WXNSmrPtr<CSubscriber> s(
            secret == nullptr
                ? new CSubscriber(id, "qumo-host", "5989",
                                  WXNSmrPtr<CSubscriberNetworkConnection>())
                : new CSecretSubscriber(id, "qumo-host", "5989",
                                        WXNSmrPtr<CSubscriberNetworkConnection>(), secret));
        for (const char* disk : disks)
            s->notify(indication(CREATE, instance("Vx_Disk", disk)));
        manager->add(s);
        return s;
    }

    // The server log lines naming this listener, in order.
    std::vector<std::string> logged(const std::string& endpoint)
    {
        std::vector<std::string> out;
        for (const auto& line : indtest::serverLog().lines())
            if (line.text.find(endpoint) != std::string::npos)
                out.push_back(line.text);
        return out;
    }

    size_t logLinesWith(const std::string& text)
    {
        size_t n = 0;
        for (const std::string& line : fileLines(logFile()))
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    Manager* manager = new Manager();
    WXNSmrPtr<ISubscriberManager> held{manager};
};

}  // namespace

TEST_F(LegacyNotifier, ExportsAreValidRequestsOnTheirOwnConnection)
{
    Listener listener;
    // The answer of the client indications' own listener: a value without type.
    listener.script({answer("200 OK", exportResponse("<SIMPLEEXPRSP><EXPMETHODRESPONSE "
                                                     "NAME=\"ExportIndication\"><IRETURNVALUE>"
                                                     "<VALUE>0</VALUE></IRETURNVALUE>"
                                                     "</EXPMETHODRESPONSE></SIMPLEEXPRSP>"))});
    queued("127.0.0.1", listener.port(), {"d1", "d2"});
    {
        CIndicationNotifier notifier(held);
        ASSERT_TRUE(eventually([&] { return listener.count() == 2; }));
        notifier.shutdown();
    }
    std::vector<Request> requests = listener.requests();
    ASSERT_EQ(2u, requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        // The client's own form: no Host, no content type, no export header.
        EXPECT_EQ("POST /indication HTTP/1.0\r\n"
                  "Authorization: Digest response=\"\",username=\"\"\r\n"
                  "Content-Length: " +
                      std::to_string(requests[i].body.size()) + "\r\n\r\n",
                  requests[i].head);
        EXPECT_EQ(0u,
                  requests[i].body.find("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                                        "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                                        "<MESSAGE ID=\"0\" PROTOCOLVERSION=\"1.0\">"
                                        "<SIMPLEEXPREQ><EXPMETHODCALL NAME=\"ExportIndication\">"));
        EXPECT_NE(std::string::npos, requests[i].body.find(i == 0 ? "d1" : "d2"));
        EXPECT_EQ("", dtdErrors(requests[i].body));
    }
    EXPECT_EQ(2u, logLinesWith("CIMOM Fired indication to '127.0.0.1:" + listener.port() + "': "));
    EXPECT_TRUE(manager->removals().empty());
}

TEST_F(LegacyNotifier, ASubscriberWithASecretSendsItInItsHeaderOnly)
{
    Listener listener;
    const std::string secret = "s3cr3t-0123456789";
    queued("127.0.0.1", listener.port(), {"d1"}, secret.c_str());
    queued("127.0.0.1", listener.port(), {"d2"})->getSubscriberID();
    {
        CIndicationNotifier notifier(held);
        ASSERT_TRUE(eventually([&] { return listener.count() == 2; }));
    }
    std::vector<Request> requests = listener.requests();
    ASSERT_EQ(2u, requests.size());
    const std::string header = "\r\nCIMExportSessionSecret: " + secret + "\r\n";
    EXPECT_NE(std::string::npos, requests[0].head.find(header)) << requests[0].head;
    EXPECT_NE(std::string::npos, requests[0].head.find("\r\nConnection: close\r\n"));
    EXPECT_EQ(0u, requests[0].head.find("POST /indication HTTP/1.1\r\n"));
    EXPECT_EQ(std::string::npos, requests[0].body.find(secret));
    EXPECT_EQ("", dtdErrors(requests[0].body));
    EXPECT_EQ(std::string::npos, requests[1].head.find("CIMExportSessionSecret"));
    for (const auto& line : indtest::serverLog().lines())
        EXPECT_EQ(std::string::npos, line.text.find(secret));
    EXPECT_EQ(0u, logLinesWith(secret));
    EXPECT_EQ(2u, logLinesWith("CIMOM Fired indication to '127.0.0.1:" + listener.port()));
}

TEST_F(LegacyNotifier, AnswersThatRefuseTheExportAreNotDelivered)
{
    const struct {
        const char* what;
        std::string answer;
        std::vector<std::string> lines;  // server log lines before the verdict
    } cases[] = {
        {"an error",
         refused("busy &amp; tired"),
         {"An error was returned in the indication response from @ - busy & tired",
          "An improper method response was received from : @"}},
        {"a return value of 1", accepted(1), {"An improper method response was received from : @"}},
        {"an HTTP error",
         answer("500 Internal Server Error", exportResponse("")),
         {"The listener at @ answered the indication with HTTP status 500 Internal Server Error"}},
        {"no return value",
         answer("200 OK",
                exportResponse(
                    "<SIMPLEEXPRSP><EXPMETHODRESPONSE NAME=\"ExportIndication\"/></SIMPLEEXPRSP>")),
         {"An improper method response was received from : @"}},
    };
    // One listener and subscriber per case, all served by one notifier.
    std::vector<std::unique_ptr<Listener> > listeners;
    for (const auto& c : cases) {
        listeners.emplace_back(new Listener());
        listeners.back()->script({c.answer});
        queued("127.0.0.1", listeners.back()->port(), {"d1", "d2"});
    }
    {
        CIndicationNotifier notifier(held);
        // The second indication of each batch still goes out.
        ASSERT_TRUE(eventually([&] {
            for (auto& l : listeners)
                if (l->count() != 2)
                    return false;
            return true;
        })) << [&] {
            // What each listener got and what the server said about it.
            std::ostringstream seen;
            for (auto& l : listeners) {
                const std::string endpoint = "127.0.0.1:" + l->port();
                seen << endpoint << ": " << l->count() << " requests\n";
                for (const std::string& line : logged(endpoint))
                    seen << "  " << line << "\n";
            }
            return seen.str();
        }();
    }
    for (size_t i = 0; i < listeners.size(); ++i) {
        const auto& c = cases[i];
        const std::string endpoint = "127.0.0.1:" + listeners[i]->port();
        std::vector<std::string> expected;
        for (std::string line : c.lines)
            expected.push_back(line.replace(line.find('@'), 1, endpoint));
        expected.push_back("The indication was not delivered to " + endpoint);
        EXPECT_EQ(expected, logged(endpoint)) << c.what;
        EXPECT_EQ(1u, logLinesWith("CIMOM Failed to deliver indication to '" + endpoint + "': "))
            << c.what;
        EXPECT_EQ(1u, logLinesWith("CIMOM Fired indication to '" + endpoint + "': ")) << c.what;
    }
    EXPECT_TRUE(manager->removals().empty());
}

TEST_F(LegacyNotifier, ALoopBackListenerThatHangsUpKeepsItsSubscriberAndTheRestOfTheBatch)
{
    Listener listener;
    listener.script({""});
    WXNSmrPtr<CSubscriber> s = queued("127.0.0.1", listener.port(), {"alpha", "bravo", "charlie"});
    {
        CIndicationNotifier notifier(held);
        // At the start of a full parallel run this has taken more than the
        // usual ten seconds; what is checked is that all three arrive.
        ASSERT_TRUE(eventually([&] { return listener.count() == 3; }));
    }
    std::vector<Request> requests = listener.requests();
    ASSERT_EQ(3u, requests.size());
    const char* disks[] = {"alpha", "bravo", "charlie"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(std::string::npos, requests[i].body.find(disks[i])) << i;
    EXPECT_TRUE(manager->removals().empty());
    std::vector<std::string> lines = logged("127.0.0.1:" + listener.port());
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("Caught "));
    EXPECT_NE(std::string::npos, lines[0].find(" attemptingto stream an indication to 127.0.0.1:"));
    EXPECT_EQ(2u, logLinesWith("CIMOM Fired indication to"));
}

TEST_F(LegacyNotifier, AFailedSendToAnotherHostRemovesItsSubscriber)
{
    // A plain listener on 127.0.0.2: a local address, but not the loop-back
    // address the notifier sends in the clear to, so it speaks TLS, which
    // fails.
    const std::string host = "127.0.0.2";
    Listener listener(host.c_str());
    ASSERT_NE("0", listener.port()) << host;
    WXNSmrPtr<CSubscriber> s = queued(host.c_str(), listener.port(), {"d1", "d2"});
    Listener after;
    queued("127.0.0.1", after.port(), {"d3"});
    {
        CIndicationNotifier notifier(held);
        ASSERT_TRUE(eventually([&] { return after.count() == 1; }));
        ASSERT_TRUE(eventually([&] { return !manager->removals().empty(); }));
    }
    EXPECT_EQ(std::vector<std::string>({host + ":" + listener.port() + ":1"}),
              manager->removals());
    // Nobody is left to deliver the rest to.
    EXPECT_TRUE(s->getIndications().IsNull());
}

TEST_F(LegacyNotifier, AnUnreachableSubscriberDoesNotHoldUpTheOthers)
{
    WXNSmrPtr<CSubscriber> lost = queued("no-such-host.invalid", "5990", {"d1", "d2"});
    Listener listener;
    queued("127.0.0.1", listener.port(), {"d3"});
    {
        CIndicationNotifier notifier(held);
        ASSERT_TRUE(eventually([&] { return listener.count() == 1; }));
        notifier.shutdown();
    }
    // The name does not resolve, so connecting fails: a host that is not
    // loop-back loses its subscriber; the next subscriber is still served.
    EXPECT_EQ(std::vector<std::string>({"no-such-host.invalid:5990:1"}), manager->removals());
    EXPECT_TRUE(lost->getIndications().IsNull());
}

TEST_F(LegacyNotifier, AChannelGetsThePushAndADeadOneLosesItsSubscriber)
{
    ChannelStream* live = new ChannelStream();
    WXNSmrPtr<WXNGenericHTTPOStream> liveHeld(live);
    WXNSmrPtr<CSubscriber> pushed(new CSubscriber(indtest::subscriberID("127.0.0.1", "7001", 5),
                                                  "qumo-host", "5989",
                                                  indtest::connectionOver(liveHeld)));
    pushed->notify(indication(CREATE, instance("Vx_Disk", "d1")));
    manager->add(pushed);
    WXNSmrPtr<WXNGenericHTTPOStream> deadHeld(new ChannelStream(true));
    WXNSmrPtr<CSubscriber> dead(new CSubscriber(indtest::subscriberID("127.0.0.1", "7002", 6),
                                                "qumo-host", "5989",
                                                indtest::connectionOver(deadHeld)));
    dead->notify(indication(CREATE, instance("Vx_Disk", "d2")));
    dead->notify(indication(CREATE, instance("Vx_Disk", "d3")));
    manager->add(dead);
    {
        CIndicationNotifier notifier(held);
        ASSERT_TRUE(eventually(
            [&] { return live->completed.load() == 1 && !manager->removals().empty(); }));
    }
    const std::string written = live->written();
    const std::string head = "HTTP/1.1 200 OK\r\nCIMOperation: MethodResponse\r\n"
                             "Content-Type: application/xml; charset=\"utf-8\"\r\n|";
    EXPECT_EQ(0u, written.find(head + "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n")) << written;
    EXPECT_NE(std::string::npos,
              written.find("<SIMPLEEXPMSG><EXPMESSAGE NAME=\"ExportIndication\">"));
    EXPECT_EQ(written.size() - 17, written.rfind("</MESSAGE></CIM>\n"));
    // A dead channel goes whatever its host; the monitor is told and the
    // providers are cleaned up at once.
    EXPECT_EQ(std::vector<std::string>({"127.0.0.1:7002:6 monitor cleanup"}), manager->removals());
    EXPECT_EQ(1u, logLinesWith("CIMOM Fired indication to '127.0.0.1:7001': "));
    EXPECT_TRUE(dead->getIndications().IsNull());
}

TEST_F(LegacyNotifier, ShutdownWaitsForTheThreadAndRequeuesWhatItDidNotSend)
{
    {
        CIndicationNotifier idle(held);
        const auto start = std::chrono::steady_clock::now();
        idle.shutdown();
        idle.shutdown();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    }

    Listener listener;
    listener.script({accepted()}, 1500);
    WXNSmrPtr<CSubscriber> s = queued("127.0.0.1", listener.port(), {"d1", "d2", "d3"});
    {
        CIndicationNotifier notifier(held);
        ASSERT_TRUE(eventually([&] { return listener.count() == 1; }));
        const auto start = std::chrono::steady_clock::now();
        notifier.shutdown();
        // The send in progress finished first.
        EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    }
    EXPECT_EQ(1u, listener.count());
    WXNSmrPtr<CSubscriber::IndicationList> left = s->getIndications();
    ASSERT_FALSE(left.IsNull());
    EXPECT_EQ(2u, left->entries());
    EXPECT_EQ(1u, logLinesWith("CIMOM Fired indication to"));
}

TEST_F(LegacyNotifier, TheLegacyLog)
{
    EXPECT_EQ(logFile(), CIndicationNotifier::getIndicationsLogFileName().data());
    CIndicationNotifier::placeMarker();  // no log open: nothing
    CIndicationNotifier::clearIndicationsLog();
    EXPECT_NE(0, access(logFile().c_str(), F_OK));

    const std::string marker(60, '#');
    {
        CIndicationNotifier first(held);
        {
            CIndicationNotifier second(held);
            CIndicationNotifier::placeMarker();
        }
        // Destroying either notifier closed the log for both.
        CIndicationNotifier::placeMarker();
    }
    std::vector<std::string> lines = fileLines(logFile());
    ASSERT_EQ(3u, lines.size());
    const std::regex started(
        "[0-3][0-9]-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-[0-9]{4} "
        "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} - CIMOM started\\.");
    EXPECT_TRUE(std::regex_match(lines[0], started)) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], started)) << lines[1];
    EXPECT_EQ(marker, lines[2]);

    {
        CIndicationNotifier notifier(held);
        CIndicationNotifier::placeMarker();
        EXPECT_EQ(5u, fileLines(logFile()).size());
        CIndicationNotifier::clearIndicationsLog();
        EXPECT_TRUE(fileLines(logFile()).empty());
        CIndicationNotifier::placeMarker();
        EXPECT_EQ(std::vector<std::string>({marker}), fileLines(logFile()));
    }
}
