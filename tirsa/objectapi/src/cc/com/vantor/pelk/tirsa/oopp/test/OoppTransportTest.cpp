// The transport over loopback: addresses, streams, the connector's retry
// schedule and the peer endpoint it dials, the acceptor's secret check, the
// framing's rules, the size limit, a second process sending documents of
// every kind (and being killed in the middle of one), and input the reader
// must refuse without fetching or reading anything.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CI_Flow_U.h"
#include "QumoListening.h"
#include "OoppTestDocuments.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "OoppTestSupport.h"
#include "com/vantor/pelk/tirsa/oopp/test/OoppTestHook.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/ServiceHandler.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace ipc = com::vantor::pelk::tirsa::oopp::ipc;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;
using com::vantor::pelk::tirsa::oopp::req::OoppXmlOps;

const std::string NS = "http://www.vantor.com/qumo/tirsa/oopp-xml/1";
const std::string PARSE_FAILED =
    "SoftwareException: internal error: oopp-xml de-serialization failed unexpectedly: "
    "instance document parsing failed";

::testing::Environment* const runtime = ::testing::AddGlobalTestEnvironment(new oopptest::XmlRuntime);
// Both ends of every connection here carry it; the peer program reads it
// from its standard input.
const tcp::ConnectionSecretRef SECRET = tcp::ConnectionSecret::generate();
using oopptest::failure;

// A listener on 127.0.0.1 with a port the system chose.
struct Listener {
    tcp::TcpAcceptor acceptor = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), SECRET);
    Listener() { acceptor.open(); }
    ~Listener() { acceptor.close(); }
    int port() const { return acceptor.getAddress().getPort(); }
    tcp::TcpStream connect() const
    {
        return tcp::TcpMechanism::makeConnector(tcp::TcpAddress("127.0.0.1", port()), SECRET).connect();
    }
};

struct Child {
    pid_t pid = -1;
    int out = -1;
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait();
        }
        if (out >= 0)
            ::close(out);
    }
    int wait()
    {
        int st = 0;
        if (pid <= 0 || ::waitpid(pid, &st, 0) != pid)
            return -1;
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
};

// The platform layer blocks the termination signals in this process; a
// child must not inherit that.
void unblockSignals()
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::string peerProgram()
{
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    return path.substr(0, path.rfind('/') + 1) + "oopp_test_peer";
}

void startPeer(Child& child, const std::string& mode, int port)
{
    int fds[2];
    int in[2];
    ASSERT_EQ(0, ::pipe(fds));
    ASSERT_EQ(0, ::pipe(in));
    const std::string program = peerProgram();
    const std::string portText = std::to_string(port);
    child.pid = ::fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        unblockSignals();
        ::dup2(fds[1], 1);
        ::dup2(in[0], 0);
        ::close(fds[0]);
        ::close(fds[1]);
        ::close(in[0]);
        ::close(in[1]);
        ::execl(program.c_str(), program.c_str(), mode.c_str(), portText.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    ::close(in[0]);
    SECRET->writeLine(in[1]);
    ::close(in[1]);
    child.out = fds[0];
}

TEST(OoppFraming, Rules)
{
    Listener l;
    EXPECT_NE(0, l.port());
    tcp::TcpMessageStream client(l.connect());
    tcp::TcpMessageStream server(l.acceptor.accept());

    // Nothing for an empty text; back-to-back messages arrive apart.
    client.send("");
    client.send("first");
    client.send("second <x/>");
    std::string got;
    EXPECT_TRUE(server.recv(got));
    EXPECT_EQ("first", got);
    got.clear();
    EXPECT_TRUE(server.recv(got));
    EXPECT_EQ("second <x/>", got);

    // recv appends.
    client.send("third");
    got = "kept:";
    EXPECT_TRUE(server.recv(got));
    EXPECT_EQ("kept:third", got);

    // Copies share the connection: closing one closes both.
    tcp::TcpStream copy = client.getStream();
    EXPECT_FALSE(client.closed());
    copy.close();
    EXPECT_TRUE(client.closed());
    EXPECT_TRUE(client.getStream().closed());
    // A closed stream gives true at once and leaves the text alone.
    got = "unchanged";
    EXPECT_TRUE(client.recv(got));
    EXPECT_EQ("unchanged", got);
    // The other end sees the close as false, with nothing read.
    got.clear();
    EXPECT_FALSE(server.recv(got));
    EXPECT_EQ("", got);

    // A peer closing in mid-message: false with the half message.
    tcp::TcpStream half = l.connect();
    tcp::TcpMessageStream server2(l.acceptor.accept());
    half.send("<oopp><re", 9);
    half.close();
    got.clear();
    EXPECT_FALSE(server2.recv(got));
    EXPECT_EQ("<oopp><re", got);

    // A default handle has no connection.
    tcp::TcpStream none;
    EXPECT_EQ("Attempt to dereference null reference.", failure([&] { none.closed(); }));
}

// A stream that keeps every write apart and reads back what was written.
struct RecordingStream {
    std::shared_ptr<std::vector<std::string>> writes = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::size_t> read = std::make_shared<std::size_t>(0);
    std::size_t send(const char* bytes, std::size_t n)
    {
        writes->emplace_back(bytes, n);
        return n;
    }
    std::size_t recv(char* into, std::size_t n)
    {
        std::string all;
        for (const std::string& w : *writes)
            all += w;
        const std::size_t got = std::min(n, all.size() - *read);
        all.copy(into, got, *read);
        *read += got;
        return got;
    }
    bool closed() const { return false; }
    void close() {}
};

// Queued messages go out in whole writes of at least the write size (a
// longer text on its own), nothing before, and arrive as they were sent.
TEST(OoppFraming, QueuedMessagesGoOutInWholeWritesAndArriveApart)
{
    typedef ipc::MessageStream<RecordingStream, 4> Stream;
    const std::size_t size = Stream::WRITE_SIZE;
    const std::string small(1000, 's');
    const std::string nearly(size - 2, 'n');
    const std::string longer(size + 7, 'l');
    const std::string end(1, '\x04');
    RecordingStream wire;
    Stream out(wire);
    std::vector<std::string> sent;
    const auto queue = [&](const std::string& text) {
        out.queue(text);
        if (!text.empty())
            sent.push_back(text);
    };

    queue("");
    queue("a");
    queue("b <x/>");
    EXPECT_EQ(0u, wire.writes->size()) << "nothing before the write size";
    out.flush();
    EXPECT_EQ((std::vector<std::string>{"a" + end + "b <x/>" + end}), *wire.writes);
    out.flush();
    EXPECT_EQ(1u, wire.writes->size()) << "an empty queue writes nothing";

    // Filled to the size by the text that reaches it: one write of all.
    wire.writes->clear();
    sent.clear();
    queue(small);
    queue(nearly.substr(0, size - 2 * (small.size() + 1) - 1));
    EXPECT_EQ(0u, wire.writes->size());
    queue(small);
    ASSERT_EQ(1u, wire.writes->size());
    EXPECT_EQ(size, (*wire.writes)[0].size());
    // A text that would carry the queue over: the queue goes, then the
    // text alone, its delimiter queued.
    queue(small);
    queue(longer);
    queue(nearly);
    const auto sizes = [&] {
        std::vector<std::size_t> out;
        for (const std::string& w : *wire.writes)
            out.push_back(w.size());
        return out;
    };
    EXPECT_EQ((std::vector<std::size_t>{size, small.size() + 1, longer.size(), size}), sizes());
    EXPECT_EQ(longer, (*wire.writes)[2]);
    EXPECT_EQ(end + nearly + end, (*wire.writes)[3]);
    // send: whatever was queued, then the text, in one write.
    queue("q");
    out.send("last");
    sent.push_back("last");
    EXPECT_EQ("q" + end + "last" + end, wire.writes->back());
    EXPECT_EQ(5u, wire.writes->size());

    *wire.read = 0;
    Stream in(wire);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        std::string text;
        EXPECT_TRUE(in.recv(text));
        got.push_back(text);
    }
    EXPECT_EQ(sent, got);
    std::string none;
    EXPECT_FALSE(in.recv(none));
}

TEST(OoppFraming, AddressesAndClosingAListener)
{
    const tcp::TcpAddress a("127.0.0.1", 5);
    EXPECT_TRUE(a == tcp::TcpAddress("127.0.0.1", 5));
    EXPECT_FALSE(a != tcp::TcpAddress("127.0.0.1", 5));
    EXPECT_TRUE(a != tcp::TcpAddress("localhost", 5));  // names are not resolved
    EXPECT_TRUE(a != tcp::TcpAddress("127.0.0.1", 6));
    EXPECT_TRUE(a != ipc::Address::ANY);
    EXPECT_TRUE(a.hasHost() && a.hasPort());
    EXPECT_FALSE(tcp::TcpAddress().hasHost() || tcp::TcpAddress().hasPort());

    // close() from another thread ends a waiting accept().
    tcp::TcpAcceptor acceptor = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), SECRET);
    EXPECT_EQ(0, acceptor.getAddress().getPort());
    acceptor.open();
    EXPECT_NE(0, acceptor.getAddress().getPort());
    EXPECT_FALSE(acceptor.closed());
    std::future<std::string> waiting = std::async(std::launch::async, [&] {
        return failure([&] { acceptor.accept(); });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    acceptor.close();
    ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(10)));
    EXPECT_EQ(0u, waiting.get().rfind("IpcException: ", 0));
    EXPECT_TRUE(acceptor.closed());
}

// A handler that answers each message with its length, until the peer
// closes.
class Echo : public ipc::ServiceHandler<tcp::TcpMechanism> {
public:
    void run() override
    {
        std::string text;
        while (msg_stream.recv(text) && !msg_stream.closed()) {
            msg_stream.send(std::to_string(text.size()));
            text.clear();
        }
    }
};

TEST(OoppFraming, ServiceHandlerOwnsTheConnectionHandedOver)
{
    Listener l;
    tcp::TcpMessageStream client(l.connect());
    com::vantor::pelk::bexl::mem::RcoRef<Echo> echo(new Echo);
    EXPECT_EQ(0u, echo->name().rfind("ServiceHandler", 0)) << echo->name();
    echo->setStream(l.acceptor.accept());
    std::thread worker([&] { echo->run(); });
    client.send("abc");
    client.send("de");
    std::string a, b;
    EXPECT_TRUE(client.recv(a));
    EXPECT_TRUE(client.recv(b));
    EXPECT_EQ("3", a);
    EXPECT_EQ("2", b);
    client.getStream().close();
    worker.join();
    EXPECT_TRUE(echo->getStream().closed());  // the peer closed it
}

TEST(OoppFraming, MessagesOverTheCapAreRefused)
{
    const std::size_t cap = tcp::TcpMessageStream::MAX_MESSAGE;
    ASSERT_EQ(16777216u, cap);
    Listener l;
    tcp::TcpMessageStream client(l.connect());
    tcp::TcpMessageStream server(l.acceptor.accept());
    std::thread sender([&] {
        client.send(std::string(cap, 'a'));  // exactly the cap: taken
        std::string over(cap + 1, 'b');
        try {
            client.getStream().send(over.data(), over.size());
        } catch (const std::exception&) {
            // the reader closed the connection under the sender
        }
    });
    std::string got;
    EXPECT_TRUE(server.recv(got));
    EXPECT_EQ(cap, got.size());
    EXPECT_EQ(std::string::npos, got.find_first_not_of('a'));
    got = "before";
    try {
        server.recv(got);
        ADD_FAILURE() << "no exception";
    } catch (const ipc::IpcException& e) {
        EXPECT_STREQ("IpcException: message exceeds 16777216 bytes", e.detail());
        EXPECT_EQ(api::ERROR_CLASS_COMM, e.classification());
        EXPECT_EQ(api::ERROR_FAMILY_FAILED, e.family());
        EXPECT_EQ(0u, e.reason());
        EXPECT_EQ(0, e.flags());
        EXPECT_EQ(0u, e.location());
    }
    EXPECT_EQ("before", got);
    EXPECT_TRUE(server.closed());
    client.getStream().close();
    sender.join();
    // The listener goes on serving.
    tcp::TcpMessageStream again(l.connect());
    tcp::TcpMessageStream next(l.acceptor.accept());
    again.send("ok");
    got.clear();
    EXPECT_TRUE(next.recv(got));
    EXPECT_EQ("ok", got);
}

// Every document kind from another process, read back into equal trees;
// the values go through the conversion and back unchanged.
TEST(OoppTwoProcess, EveryDocumentKind)
{
    Listener l;
    Child child;
    startPeer(child, "documents", l.port());
    tcp::TcpMessageStream server(l.acceptor.accept());
    OoppXmlOps ops;
    const std::vector<std::unique_ptr<v1::oopp_type>> expected = oopptest::testDocuments(ops);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("document " + std::to_string(i));
        std::string text;
        ASSERT_TRUE(server.recv(text));
        EXPECT_EQ(std::string::npos, text.find('\x04'));
        std::unique_ptr<v1::oopp_type> got;
        ops.deserialize(text, got);
        ASSERT_TRUE(got);
        EXPECT_TRUE(*got == *expected[i]) << text;
    }
    std::string rest;
    EXPECT_FALSE(server.recv(rest));
    EXPECT_EQ("", rest);
    EXPECT_EQ(0, child.wait());

    // The first document holds the values.
    const v1::sps_type& sps = expected.front()->req()->sps().get();
    const auto& values = oopptest::testValues();
    ASSERT_EQ(values.size(), sps.prop().size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].first);
        api::Property back = ops.convertProperty(sps.prop()[i], api::SessionRef());
        EXPECT_EQ(values[i].first, back.getName());
        if (values[i].first == "EmptyStringArray")  // the wire cannot tell it from null
            EXPECT_TRUE(back.getValue() == api::Value(api::Type::TYPE_STRING_ARRAY));
        else
            EXPECT_TRUE(back.getValue() == values[i].second) << back.getValue().toString();
    }
}

// With TRACE on at its first write the peer indents and declares.
TEST(OoppTwoProcess, TraceLayout)
{
    Listener l;
    Child child;
    startPeer(child, "trace", l.port());
    tcp::TcpMessageStream server(l.acceptor.accept());
    std::string text;
    ASSERT_TRUE(server.recv(text));
    EXPECT_EQ(0u, text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0)) << text;
    EXPECT_NE(std::string::npos, text.find("\n  <req"));
    OoppXmlOps ops;
    std::unique_ptr<v1::oopp_type> got;
    ops.deserialize(text, got);
    EXPECT_TRUE(*got == *oopptest::testDocuments(ops).front());
    EXPECT_EQ(0, child.wait());
}

// Killed while it sends: false with part of the text, and that part never
// reads as a tree.
TEST(OoppTwoProcess, KilledMidSend)
{
    Listener l;
    Child child;
    startPeer(child, "large", l.port());
    tcp::TcpMessageStream server(l.acceptor.accept());
    char mark[2] = {0, 0};
    ASSERT_EQ(2, ::read(child.out, mark, 2));
    ASSERT_EQ('h', mark[0]);
    ::kill(child.pid, SIGKILL);
    EXPECT_EQ(128 + SIGKILL, child.wait());
    std::string text;
    EXPECT_FALSE(server.recv(text));
    EXPECT_GT(text.size(), 1000000u);
    EXPECT_LT(text.size(), 4u << 20);
    OoppXmlOps ops;
    std::unique_ptr<v1::oopp_type> got;
    EXPECT_EQ(PARSE_FAILED, failure([&] { ops.deserialize(text, got); }));
    EXPECT_FALSE(got);
}

int freePort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

bool canConnect(int port)
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Documents from the peer that the reader refuses with the parse failure,
// fetching nothing and opening no file; after each, a good document on the
// same connection still reads.
TEST(OoppBadInput, RefusedAndTheReaderGoesOn)
{
    char dir[] = "/tmp/oopp-bad-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(dir));
    const std::string tmp = dir;
    const std::string fifo = tmp + "/entity";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    {
        std::ofstream(tmp + "/evil.dtd") << "<!ENTITY secret SYSTEM \"file:///etc/hostname\">";
    }

    // A web server the documents name; it must see no request at all.
    const int httpPort = freePort();
    const std::string httpLog = tmp + "/http.log";
    Child http;
    http.pid = ::fork();
    ASSERT_GE(http.pid, 0);
    if (http.pid == 0) {
        unblockSignals();
        int fd = ::open(httpLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::dup2(fd, 1);
        const std::string p = std::to_string(httpPort);
        ::execlp("python3", "python3", "-u", "-m", "http.server", p.c_str(), "--bind", "127.0.0.1", "--directory",
                 dir, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool up = false;
    for (int i = 0; i < 100 && !(up = canConnect(httpPort)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(up) << "python3 -m http.server did not start";
    const std::string url = "http://127.0.0.1:" + std::to_string(httpPort) + "/evil.dtd";

    std::string laughs = "<!DOCTYPE oopp [<!ENTITY a \"aaaaaaaaaa\">";
    std::string prev = "a";
    for (char c = 'b'; c <= 'd'; ++c) {
        laughs += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&" + prev + ";";
        laughs += "\">";
        prev = std::string(1, c);
    }
    laughs += "]><oopp xmlns=\"" + NS + "\"><req id=\"1\" tgt=\"&d;\"/></oopp>";
    std::string deep = "<oopp xmlns=\"" + NS + "\">";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    deep += "</oopp>";
    const std::string good = "<oopp xmlns=\"" + NS + "\"><req id=\"77\"/></oopp>";
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"internal entity, a thousandfold", laughs},
        {"external entity on a local file",
         "<!DOCTYPE oopp [<!ENTITY f SYSTEM \"file://" + fifo + "\">]><oopp xmlns=\"" + NS +
             "\"><req id=\"1\" tgt=\"x\">&f;</req></oopp>"},
        {"external DTD on a URL", "<!DOCTYPE oopp SYSTEM \"" + url + "\"><oopp xmlns=\"" + NS + "\"/>"},
        {"parameter entity on a URL",
         "<!DOCTYPE oopp [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><oopp xmlns=\"" + NS + "\"/>"},
        {"entity on a URL", "<!DOCTYPE oopp [<!ENTITY u SYSTEM \"" + url + "\">]><oopp xmlns=\"" + NS +
                                "\"><req id=\"1\"><ns>&u;</ns></req></oopp>"},
        {"elements nested 200000 deep", deep},
        {"not UTF-8", "<oopp xmlns=\"" + NS + "\"><req id=\"1\" tgt=\"\xff\xfe\xc3\"/></oopp>"},
        {"declared encoding, bytes of another", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><oopp xmlns=\"" + NS +
                                                    "\"><req id=\"1\"><ns>\xe9t\xe9</ns></req></oopp>"},
        {"raw control character", "<oopp xmlns=\"" + NS + "\"><req id=\"1\" tgt=\"\x01\"/></oopp>"},
        {"character reference to a control character", "<oopp xmlns=\"" + NS + "\"><req id=\"1\" tgt=\"&#1;\"/></oopp>"},
    };

    Listener l;
    tcp::TcpMessageStream client(l.connect());
    tcp::TcpMessageStream server(l.acceptor.accept());
    OoppXmlOps ops;
    for (const auto& b : bad) {
        SCOPED_TRACE(b.first);
        client.send(b.second);
        client.send(good);
        std::string text;
        ASSERT_TRUE(server.recv(text));
        EXPECT_EQ(b.second, text);
        std::unique_ptr<v1::oopp_type> got;
        // A reader blocked on the FIFO would be opening the local file.
        std::future<std::string> result = std::async(std::launch::async, [&] {
            return failure([&] { ops.deserialize(text, got); });
        });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the reader opened the local file";
            int w = ::open(fifo.c_str(), O_WRONLY);
            ::close(w);
        }
        EXPECT_EQ(PARSE_FAILED, result.get());
        EXPECT_FALSE(got);
        text.clear();
        ASSERT_TRUE(server.recv(text));
        ops.deserialize(text, got);
        ASSERT_TRUE(got);
        EXPECT_EQ(77, got->req()->id());
    }

    // A control character in a value is refused before anything is sent.
    v1::oopp_type d;
    d.req(v1::req_type(5));
    d.req()->tgt(std::string("bell\x07"));
    std::string out;
    EXPECT_EQ("SoftwareException: oopp-xml cannot carry control character U+0007 in attribute tgt of element req",
              failure([&] {
                  ops.serialize(d, out);
                  client.send(out);
              }));
    client.send(good);
    std::string text;
    ASSERT_TRUE(server.recv(text));
    EXPECT_EQ(good, text);

    // Still listening, and never asked for anything.
    EXPECT_TRUE(canConnect(httpPort));
    ::kill(http.pid, SIGTERM);
    http.wait();
    const std::string log = readFile(httpLog);
    EXPECT_EQ(std::string::npos, log.find("GET")) << log;
    EXPECT_EQ(std::string::npos, log.find("HEAD")) << log;
    EXPECT_EQ(std::string::npos, log.find("evil")) << log;
    ::unlink(httpLog.c_str());
    ::unlink((tmp + "/evil.dtd").c_str());
    ::unlink(fifo.c_str());
    ::rmdir(dir);
}

namespace hook = com::vantor::pelk::tirsa::oopp::testhook;
namespace bl = com::vantor::pelk::bexl::log;

// The long waits divided for one test.
struct Shortened {
    explicit Shortened(unsigned divisor) { hook::setTimeDivisor(divisor); }
    ~Shortened() { hook::setTimeDivisor(1); }
};

// The log of the test, kept whole, so that a test can wait for a line and
// then look at everything.
struct LogWatch {
    tirsatest::LogCapture capture{bl::Severity_TRACE};
    std::string text;
    void take() { text += capture.fresh(); }
    bool waitFor(const std::string& line, int ms)
    {
        for (int waited = 0; waited < ms; waited += 5) {
            take();
            if (text.find("\n" + line + "\n") != std::string::npos || text.rfind(line + "\n", 0) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::vector<std::string> lines(const std::string& lead)
    {
        take();
        return tirsatest::LogCapture::select(text, lead);
    }
    // Whole records that begin with lead, their continuation lines and
    // line ends kept.
    std::vector<std::string> records(const std::string& lead)
    {
        take();
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            std::size_t word = at;
            while (word < text.size() && text[word] >= 'A' && text[word] <= 'Z')
                ++word;
            if (word > at && text.compare(word, 3, " : ") == 0)
                starts.push_back(at);
            if (text.find('\n', at) == std::string::npos)
                break;
        }
        starts.push_back(text.size());
        std::vector<std::string> out;
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            // A record's text ends at its line end, which the logger adds
            // only when the text has none of its own.
            const std::string r = text.substr(starts[i], starts[i + 1] - starts[i]);
            if (r.compare(0, lead.size(), lead) == 0)
                out.push_back(r);
        }
        return out;
    }
};

// A socket bound on 127.0.0.1 that refuses connections until listen().
struct RawPort {
    int fd = -1;
    int port = 0;
    RawPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~RawPort() { ::close(fd); }
    void listen() { ::listen(fd, 8); }
    // The next connection within ms, or -1.
    int accept(int ms)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1)
            return -1;
        return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
};

// Exactly n bytes from the descriptor, or what came before the end.
std::string readExactly(int fd, std::size_t n)
{
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, &out[got], n - got, 0);
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
}

// Every flow of the process, as the class library describes them.
std::string allFlows()
{
    std::ostringstream out;
    CI_Flow_U::dumpAllFlows(out);
    return out.str();
}

int openDescriptors()
{
    int n = 0;
    DIR* d = ::opendir("/proc/self/fd");
    while (d && ::readdir(d))
        ++n;
    if (d)
        ::closedir(d);
    return n;
}

const std::string CONNECT_FAILED = "TRACE : connect failed: ";

std::vector<std::string> retryWarnings(std::initializer_list<int> seconds)
{
    std::vector<std::string> out;
    for (int s : seconds)
        out.push_back("WARNING : retrying after sleeping for " + std::to_string(s) + " seconds");
    return out;
}

TEST(OoppTransport, AddressEquality)
{
    const tcp::TcpAddress a("127.0.0.1", 5000);
    const tcp::TcpAddress same("127.0.0.1", 5000), copy(a), named("localhost", 5000), port("127.0.0.1", 5001),
        host("127.0.0.2", 5000), blank("127.0.0.1 ", 5000);
    const ipc::Address abstractTcp(ipc::Address::Tcp);  // of type Tcp, but no TCP address
    const struct {
        const char* name;
        const ipc::Address& other;
        bool equal;
    } cases[] = {
        {"same host text and port", same, true},
        {"a copy", copy, true},
        {"a name of the same host", named, false},
        {"another port", port, false},
        {"another host", host, false},
        {"the host text with a blank", blank, false},
        {"an abstract address", ipc::Address::ANY, false},
        {"a plain address of type Tcp", abstractTcp, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, a == c.other);
        EXPECT_EQ(!c.equal, a != c.other);
    }
    EXPECT_EQ(ipc::Address::Abstract, ipc::Address::ANY.getType());
    EXPECT_STREQ("*", tcp::TcpAddress::ANY_ADDRESS);
    EXPECT_TRUE(tcp::TcpAddress("localhost", 1) == tcp::TcpAddress("localhost", 1));
    tcp::TcpAddress moved = a;
    moved.setPort(5001);
    EXPECT_EQ(5001, moved.getPort());
    EXPECT_EQ("127.0.0.1", moved.getHost());
    EXPECT_TRUE(moved == tcp::TcpAddress("127.0.0.1", 5001));
}

// Port 0 asks the system; the handle reads the chosen port back at open
// and a connector reaches it. send gives n after many partial writes; recv
// gives 0 once the peer closed, and the stream is closed then. The
// connecting end's open and close leave its streams alone.
TEST(OoppTransport, StreamsAndThePortReadBack)
{
    tcp::TcpAcceptor acceptor = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), SECRET);
    EXPECT_EQ(0, acceptor.getAddress().getPort());
    acceptor.open();
    const int port = acceptor.getAddress().getPort();
    EXPECT_GT(port, 0);
    EXPECT_EQ("127.0.0.1", acceptor.getAddress().getHost());

    tcp::TcpConnector connector = tcp::TcpMechanism::makeConnector(tcp::TcpAddress("127.0.0.1", port), SECRET);
    connector.open();
    tcp::TcpStream client = connector.connect();
    connector.close();
    tcp::TcpStream server = acceptor.accept();
    EXPECT_FALSE(client.closed());
    const std::string flows = allFlows();
    EXPECT_NE(std::string::npos, flows.find("[UrtTcpConnector Client Connected Flow]")) << flows;
    EXPECT_NE(std::string::npos, flows.find("[UrtTcpAcceptor Client Accepted Flow]")) << flows;

    // More than the socket buffers hold: the writer waits for the reader.
    std::string big(24u << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 23);
    std::string received;
    std::thread reader([&] {
        char chunk[70000];
        while (received.size() < big.size()) {
            const std::size_t n = server.recv(chunk, sizeof chunk);
            if (n == 0)
                break;
            received.append(chunk, n);
        }
    });
    EXPECT_EQ(big.size(), client.send(big.data(), big.size()));
    reader.join();
    EXPECT_TRUE(received == big);

    connector.open();
    EXPECT_EQ(3u, client.send("end", 3));
    char three[3];
    std::size_t got = 0;
    while (got < 3)
        got += server.recv(three + got, 3 - got);
    EXPECT_EQ("end", std::string(three, 3));

    client.close();
    EXPECT_TRUE(client.closed());
    char c;
    EXPECT_EQ(0u, server.recv(&c, 1));
    EXPECT_TRUE(server.closed());
    EXPECT_EQ(0u, server.recv(&c, 1));
    acceptor.close();
    client = tcp::TcpStream();
    server = tcp::TcpStream();
    EXPECT_EQ(std::string::npos, allFlows().find("Client")) << allFlows();
}

// Nothing listens: seven attempts, the six retries after 2 to 64 seconds in
// that order, each failure traced, and the exception lists the seven texts,
// each followed by "; ". No descriptor stays behind.
TEST(OoppConnector, SevenAttemptsThenAllTheirFailures)
{
    Shortened quick(1000);
    RawPort dead;
    LogWatch log;
    const int before = openDescriptors();
    const std::string what = failure([&] {
        tcp::TcpMechanism::makeConnector(tcp::TcpAddress("127.0.0.1", dead.port), SECRET).connect();
    });
    EXPECT_EQ(before, openDescriptors());
    EXPECT_EQ(std::string::npos, allFlows().find(":" + std::to_string(dead.port) + " ")) << allFlows();
    EXPECT_EQ(retryWarnings({2, 4, 8, 16, 32, 64}), log.lines("WARNING"));
    const std::vector<std::string> failed = log.records(CONNECT_FAILED);
    ASSERT_EQ(7u, failed.size());
    std::string expected = "IpcException: connect failed despite all retries: ";
    for (const std::string& line : failed) {
        const std::string text = line.substr(CONNECT_FAILED.size());
        EXPECT_NE(std::string::npos, text.find(std::to_string(dead.port))) << text;
        expected += text + "; ";
    }
    EXPECT_EQ(expected, what);
    // Each warning comes between two failures.
    std::vector<std::string> order;
    for (const std::string& line : log.lines("")) {
        if (line.rfind(CONNECT_FAILED, 0) == 0)
            order.push_back("failed");
        else if (line.rfind("WARNING : retrying", 0) == 0)
            order.push_back("retry");
    }
    const std::vector<std::string> alternating = {"failed", "retry", "failed", "retry", "failed", "retry", "failed",
                                                  "retry",  "failed", "retry", "failed", "retry", "failed"};
    EXPECT_EQ(alternating, order);
}

// The listener appears while the connector sleeps its second pause: the
// third attempt connects and sends the secret first.
TEST(OoppConnector, TheThirdAttemptConnects)
{
    Shortened quick(2);  // pauses of 1 and 2 seconds
    RawPort later;
    LogWatch log;
    std::future<tcp::TcpStream> connecting = std::async(std::launch::async, [&] {
        return tcp::TcpMechanism::makeConnector(tcp::TcpAddress("127.0.0.1", later.port), SECRET).connect();
    });
    ASSERT_TRUE(log.waitFor("WARNING : retrying after sleeping for 4 seconds", 20000));
    later.listen();
    tcp::TcpStream client = connecting.get();
    const int peer = later.accept(5000);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(std::string(SECRET->message(), tcp::ConnectionSecret::MESSAGE),
              readExactly(peer, tcp::ConnectionSecret::MESSAGE));
    EXPECT_EQ(5u, client.send("hello", 5));
    EXPECT_EQ("hello", readExactly(peer, 5));
    ::close(peer);
    EXPECT_EQ(retryWarnings({2, 4}), log.lines("WARNING"));
    EXPECT_EQ(2u, log.lines(CONNECT_FAILED).size());
}

// A host reported down fails the call at once: before any attempt, and
// before a retry once it goes down during the schedule.
TEST(OoppConnector, AHostReportedDownFailsAtOnce)
{
    Shortened quick(1000);
    RawPort listening;
    listening.listen();
    LogWatch log;
    tcp::PeerEndpointRef peer(new tcp::PeerEndpoint("127.0.0.1", listening.port, SECRET));
    EXPECT_TRUE(peer->hostState() == tcp::HostState::Up);
    peer->setHostProbe([] { return tcp::HostState::Down; });
    EXPECT_TRUE(peer->hostState() == tcp::HostState::Down);
    tcp::TcpConnector connector = tcp::TcpMechanism::makeConnector(peer);
    EXPECT_EQ("IpcException: provider host is down", failure([&] { connector.connect(); }));
    EXPECT_EQ(-1, listening.accept(200));  // never dialled
    EXPECT_TRUE(log.lines(CONNECT_FAILED).empty());
    EXPECT_TRUE(log.lines("WARNING").empty());

    // Up for the first attempt, down after it: no retry, no pause.
    RawPort dead;
    std::atomic<int> asked{0};
    tcp::PeerEndpointRef dying(new tcp::PeerEndpoint("127.0.0.1", dead.port, SECRET));
    dying->setHostProbe([&] { return asked++ == 0 ? tcp::HostState::Up : tcp::HostState::Down; });
    EXPECT_EQ("IpcException: provider host is down",
              failure([&] { tcp::TcpMechanism::makeConnector(dying).connect(); }));
    EXPECT_EQ(1u, log.lines(CONNECT_FAILED).size());
    EXPECT_TRUE(log.lines("WARNING").empty());

    // A restart pending keeps the schedule going; an empty probe is Up.
    peer->setHostProbe([] { return tcp::HostState::RestartPending; });
    tcp::TcpStream s = connector.connect();
    const int in = listening.accept(5000);
    ASSERT_GE(in, 0);
    EXPECT_EQ(std::string(SECRET->message(), tcp::ConnectionSecret::MESSAGE),
              readExactly(in, tcp::ConnectionSecret::MESSAGE));
    ::close(in);
    peer->setHostProbe({});
    EXPECT_TRUE(peer->hostState() == tcp::HostState::Up);
}

// A restarted host registers another port while a call sleeps in its
// schedule: the next attempt dials the new port, with the new secret.
TEST(OoppConnector, ThePortSetDuringTheScheduleIsDialledNext)
{
    Shortened quick(2);
    RawPort dead;
    LogWatch log;
    tcp::PeerEndpointRef peer(new tcp::PeerEndpoint("127.0.0.1", dead.port, SECRET));
    peer->setHostProbe([] { return tcp::HostState::RestartPending; });
    tcp::TcpConnector connector = tcp::TcpMechanism::makeConnector(peer);
    EXPECT_EQ(dead.port, connector.getAddress().getPort());
    std::future<tcp::TcpStream> connecting = std::async(std::launch::async, [&] { return connector.connect(); });
    ASSERT_TRUE(log.waitFor("WARNING : retrying after sleeping for 2 seconds", 20000));
    const tcp::ConnectionSecretRef next = tcp::ConnectionSecret::generate();
    tcp::TcpAcceptor restarted = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), next);
    restarted.open();
    peer->setSecret(next);
    peer->setPort(restarted.getAddress().getPort());
    EXPECT_TRUE(peer->address() == restarted.getAddress());
    tcp::TcpStream client = connecting.get();
    tcp::TcpMessageStream server(restarted.accept());
    tcp::TcpMessageStream(client).send("<oopp/>");
    std::string got;
    EXPECT_TRUE(server.recv(got));
    EXPECT_EQ("<oopp/>", got);
    EXPECT_EQ(retryWarnings({2}), log.lines("WARNING"));
    EXPECT_EQ(1u, log.lines(CONNECT_FAILED).size());
    restarted.close();
}

// The acceptor takes the endpoint's secret at each accept: a swap turns
// the old secret away from the next connection on, without a new
// listener; connections admitted before stay. Without a secret nobody gets
// in and nobody connects. The log names the port, never a secret.
TEST(OoppAcceptor, TheSecretOfEachAcceptIsTheEndpointsThen)
{
    LogWatch log;
    const tcp::ConnectionSecretRef first = tcp::ConnectionSecret::generate();
    const tcp::ConnectionSecretRef second = tcp::ConnectionSecret::generate();
    tcp::PeerEndpointRef hostSide(new tcp::PeerEndpoint("127.0.0.1", 0, first));
    tcp::TcpAcceptor acceptor = tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), hostSide);
    acceptor.open();
    const int port = acceptor.getAddress().getPort();
    tcp::PeerEndpointRef dialler(new tcp::PeerEndpoint("127.0.0.1", port, first));
    tcp::TcpConnector connector = tcp::TcpMechanism::makeConnector(dialler);
    const std::string rejected = "WARNING : rejected connection without a valid secret on port " + std::to_string(port);

    // Whether a connection made now gets through: the server's first read
    // either has the byte or ends.
    auto admitted = [&](tcp::TcpStream& keep) {
        tcp::TcpStream client = connector.connect();
        tcp::TcpStream server = acceptor.accept();
        client.send("x", 1);
        char c = 0;
        const bool in = server.recv(&c, 1) == 1 && c == 'x';
        keep = server;
        return in;
    };
    tcp::TcpStream kept;
    EXPECT_TRUE(admitted(kept));
    EXPECT_TRUE(log.lines("WARNING").empty());

    hostSide->setSecret(second);
    tcp::TcpStream refused;
    EXPECT_FALSE(admitted(refused));
    EXPECT_TRUE(refused.closed());
    EXPECT_EQ(std::vector<std::string>{rejected}, log.lines("WARNING"));
    // The connection of before still carries bytes.
    tcp::TcpStream back = kept;
    EXPECT_FALSE(back.closed());

    dialler->setSecret(second);
    tcp::TcpStream again;
    EXPECT_TRUE(admitted(again));
    EXPECT_EQ(std::vector<std::string>{rejected}, log.lines("WARNING"));

    hostSide->setSecret(tcp::ConnectionSecretRef());
    EXPECT_FALSE(admitted(refused));
    EXPECT_EQ((std::vector<std::string>{rejected, rejected}), log.lines("WARNING"));
    dialler->setSecret(tcp::ConnectionSecretRef());
    EXPECT_EQ("IpcException: no connection secret", failure([&] { connector.connect(); }));

    for (const tcp::ConnectionSecretRef& s : {first, second})
        EXPECT_EQ(std::string::npos, log.text.find(std::string(s->message(), tcp::ConnectionSecret::DIGITS)));
    acceptor.close();
}

// A connection that stays silent is turned away once the secret's time
// is up (shortened here), with the warning.
TEST(OoppAcceptor, ASilentConnectionIsTurnedAwayInTime)
{
    Shortened quick(100);
    LogWatch log;
    Listener l;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(l.port()));
    ASSERT_EQ(0, ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a));
    tcp::TcpStream server = l.acceptor.accept();
    std::future<std::size_t> read = std::async(std::launch::async, [&] {
        char c;
        return server.recv(&c, 1);
    });
    // Well before the unshortened 5 s.
    ASSERT_EQ(std::future_status::ready, read.wait_for(std::chrono::seconds(4)));
    EXPECT_EQ(0u, read.get());
    EXPECT_TRUE(server.closed());
    EXPECT_EQ(std::vector<std::string>{"WARNING : rejected connection without a valid secret on port " +
                                       std::to_string(l.port())},
              log.lines("WARNING"));
    EXPECT_EQ("", readExactly(s, 1));  // closed unanswered
    ::close(s);
}

// A close that comes before the accepting thread is in accept(), or
// while it is taking a peer's connection (not the close's own knock),
// still closes the listener for good: accept() fails at once instead of
// opening it again, and whoever connects afterwards is refused, not left
// unanswered.
TEST(OoppAcceptor, AListenerClosedAsItsAcceptTakesAConnectionTakesNoMore)
{
    {
        Listener l;
        l.acceptor.close();
        std::future<std::string> late =
            std::async(std::launch::async, [&] { return failure([&] { l.acceptor.accept(); }); });
        ASSERT_EQ(std::future_status::ready, late.wait_for(std::chrono::seconds(10)));
        EXPECT_EQ("IpcException: the listener is closed", late.get());
        EXPECT_TRUE(l.acceptor.closed());
    }
    // Whether a socket of this process still listens on the port: another
    // process running beside may have bound the port once it was free.
    const auto listensHere = [](int port) { return qumo_test::listensOn(::getpid(), port); };
    unsigned took = 0;
    unsigned leftOpen = 0;
    for (unsigned round = 0; round < 300 && took < 20; ++round) {
        Listener l;
        std::atomic<bool> waiting{false};
        std::future<bool> accepted = std::async(std::launch::async, [&] {
            waiting.store(true);
            try {
                l.acceptor.accept();
                return true;
            } catch (const ipc::IpcException&) {
                return false;
            }
        });
        while (!waiting.load())
            std::this_thread::yield();
        ASSERT_TRUE(canConnect(l.port()));
        l.acceptor.close();
        ASSERT_EQ(std::future_status::ready, accepted.wait_for(std::chrono::seconds(10)));
        took += accepted.get();
        leftOpen += listensHere(l.port());
    }
    EXPECT_EQ(0u, leftOpen) << "of the rounds whose accept took a connection: " << took;
}

TEST(OoppTransport, TheHostSecretIsProcessWide)
{
    EXPECT_FALSE(tcp::ConnectionSecret::hostSecret());
    tcp::ConnectionSecret::setHostSecret(SECRET);
    std::future<tcp::ConnectionSecretRef> elsewhere =
        std::async(std::launch::async, [] { return tcp::ConnectionSecret::hostSecret(); });
    EXPECT_TRUE(elsewhere.get() == SECRET);
    tcp::ConnectionSecret::setHostSecret(tcp::ConnectionSecretRef());
    EXPECT_FALSE(tcp::ConnectionSecret::hostSecret());
}

}  // namespace
