// The transport over loopback: the framing's rules, the size limit, a
// second process sending documents of every kind (and being killed in the
// middle of one), and input the reader must refuse without fetching or
// reading anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OoppTestDocuments.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "OoppTestSupport.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/ServiceHandler.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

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

}  // namespace
