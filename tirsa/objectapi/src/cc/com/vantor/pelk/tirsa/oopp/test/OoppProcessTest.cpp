// The item provider between two real processes: opened through the session
// registry with "oopp.enable" true, its host the real QUMO_oopp. Each suite
// runs in a process of its own (as CTest runs them), because the object
// layer runs its start-up and shut-down tasks once per process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "OoppProcessHarness.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPP.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

namespace {

using namespace oopptest::process;
namespace items = oopptest::items;
using tapi::Type;
using tapi::Value;

std::string fq(const char* cls) { return std::string(items::NAMESPACE) + ":" + cls; }

// ---- running the host program directly

struct HostRun {
    int status = -1;  // exit status, or 128 + signal
    std::string err;  // standard error
};

// Runs QUMO_oopp with the arguments in dir, stdin fed with input then
// closed; waits at most 60 s.
HostRun runHost(const std::vector<std::string>& args, const std::string& input, const std::string& dir)
{
    int in[2];
    if (::pipe(in) != 0)
        throw std::runtime_error("no pipe");
    const std::string errPath = dir + "/stderr.txt";
    const std::string program = binDir() + "/QUMO_oopp";
    std::vector<std::string> argv{"QUMO_oopp"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> v;
        for (std::string& a : argv)
            v.push_back(&a[0]);
        v.push_back(nullptr);
        ::execv(program.c_str(), v.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
    }
    ::close(in[1]);
    HostRun run;
    int st = 0;
    for (int i = 0; i < 6000; ++i) {
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (run.status < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
    }
    run.err = readFile(errPath);
    return run;
}

const std::string DIGITS = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class TempDir {
public:
    TempDir()
    {
        char templ[] = "/tmp/oopphostXXXXXX";
        if (::mkdtemp(templ) == nullptr)
            throw std::runtime_error("no temporary directory");
        path = templ;
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// Whether a line of the log ends with what.
bool hasLine(const std::string& text, const std::string& what)
{
    for (const std::string& l : lines(text))
        if (l.size() >= what.size() && l.compare(l.size() - what.size(), what.size(), what) == 0)
            return true;
    return false;
}

// The messages of a log, each the first line of a record after its head
// ("... <file> <line> : ").
std::vector<std::string> messages(const std::string& text)
{
    std::vector<std::string> all;
    for (const std::string& l : lines(text)) {
        const std::string::size_type at = l.find(" : ");
        if (at != std::string::npos && l.compare(0, 4, "    ") != 0 && l[0] != '\t')
            all.push_back(l.substr(at + 3));
    }
    return all;
}

// what ending in "..." stands for any message that begins with the rest.
bool hasMessage(const std::string& text, const std::string& what)
{
    const bool prefix = what.size() >= 3 && what.compare(what.size() - 3, 3, "...") == 0;
    const std::string head = prefix ? what.substr(0, what.size() - 3) : what;
    for (const std::string& m : messages(text))
        if (prefix ? m.compare(0, head.size(), head) == 0 : m == what)
            return true;
    return false;
}

TEST(OoppHostProgram, OtherThanSixArgumentsPrintUsageAndExitOne)
{
    TempDir dir;
    const std::vector<std::vector<std::string>> cases{
        {}, {"1", "p", "2", "i", "c"}, {"1", "p", "2", "i", "c", "d", "extra"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        const HostRun run = runHost(args, DIGITS + "\n", dir.path);
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("usage: QUMO_oopp parentId providerId peerPortId configId configPath prgDir\n", run.err);
    }
}

TEST(OoppHostProgram, AStartSecretLineOtherThanSixtyFourDigitsAndALineFeedExitsOne)
{
    TempDir dir;
    std::string upper = DIGITS;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const std::vector<std::pair<const char*, std::string>> cases{
        {"end of file", ""},
        {"empty line", "\n"},
        {"63 digits", DIGITS.substr(1) + "\n"},
        {"65 digits", DIGITS + "0\n"},
        {"no line feed", DIGITS},
        {"carriage return", DIGITS + "\r\n"},
        {"upper case", upper + "\n"},
        {"blank inside", DIGITS.substr(0, 30) + " " + DIGITS.substr(31) + "\n"},
        {"stop byte first", "\x06" + DIGITS + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const HostRun run = runHost({"1", "p", "2", "inst", dir.path + "/none.properties", dir.path}, c.second, dir.path);
        EXPECT_EQ(1, run.status);
        EXPECT_TRUE(hasLine(run.err, "missing start secret")) << run.err;
        // Nothing of what it read shows.
        EXPECT_EQ(std::string::npos, run.err.find(DIGITS.substr(0, 16))) << run.err;
    }
}

TEST(OoppHostProgram, AnErrorCodeIsTheExitStatusOnlyFromOneTo255)
{
    namespace provider = com::vantor::pelk::tirsa::oopp::provider;
    const std::vector<std::pair<int, int>> cases{{0, 1}, {1, 1}, {22, 22}, {255, 255}, {256, 1}, {512, 1}, {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, provider::failureStatus(c.first)) << c.first;
}

// A host that cannot start ends with a failure status and says why in its
// own log file; one whose directory another host holds (its lock file
// locked, the holder's pid in it) loads nothing.
TEST(OoppHostProgram, StartFailuresEndWithTheirStatusAndLogLines)
{
    struct Case {
        const char* name;
        std::string config;
        std::string peerPort;
        int status;
        std::vector<std::string> lines;  // messages of the host log
        bool held = false;
    };
    const std::string S = "ot/" + SESSION;
    const std::string providers = S + "providers=items other broken\n" + S + "provider.items.oopp.enable=true\n" + S +
                                  "provider.items.oopp.provider=itemhost\n" + S + "oopp.providers=itemhost\n" + S +
                                  "provider.broken.oopp.enable=true\n" + S + "provider.broken.oopp.provider=itemhost\n" +
                                  "*/" + SESSION + "provider.broken.resource=NoSuchProviderLibrary\n" + "*/" +
                                  SESSION + "provider.broken.entry=no.such.Session\n" +
                                  "*/" + SESSION + "provider.items.resource=" + items::RESOURCE + "\n" + "*/" +
                                  SESSION + "provider.items.entry=" + items::ENTRY + "\n" + "/" + LOG +
                                  "severity.id=TRACE\n";
    const std::vector<Case> cases{
        {"malformed configuration", "/" + LOG + "severity.id=TRACE\n/" + LOG + "severity.id=INFO\nbad=\\uZZ\n",
         "1", 1,
         {"failed to load configuration properties: ERROR: host.properties:3: End-of-line encountered in unicode "
          "escape sequence.",
          "previous warnings to this error: WARNING: host.properties:2: Overriding property \"/" + LOG +
              "severity.id\"",
          "main() failed : ERROR: host.properties:3: End-of-line encountered in unicode escape sequence."}},
        {"invalid peer port", providers + "/" + LOG + "severity.id=TRACE\n", "x1", 1,
         {"warning parsing config properties: WARNING: host.properties:12: Overriding property \"/" + LOG +
              "severity.id\"",
          "OOPP starting:  parentId=4711, providerId=itemhost, peerPortId=x1, configId=ot, configPath=<dir>/"
          "host.properties, prgDir=<dir>",
          "loaded and holding reference to session:  ot:items",
          "Skipped loading provider:  other is not OOPP enabled for OOPP: itemhost, and no up-calls allowed",
          "system error while loading session [ot:broken]: Unable to load \"NoSuchProviderLibrary\": ...",
          "main() failed : C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED SoftwareException: invalid peer port"}},
        {"directory held by another host", providers, "1", 1,
         {"main() failed : another host (process 4242) still runs in this host's directory"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ::mkdir((dir.path + "/log").c_str(), 0700);
        writeFile(dir.path + "/host.properties", c.config);
        const int lock = c.held ? ::open((dir.path + "/QUMO_oopp.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
        if (c.held) {
            ASSERT_GE(lock, 0);
            ASSERT_EQ(0, ::flock(lock, LOCK_EX | LOCK_NB));
            ASSERT_EQ(5, ::write(lock, "4242\n", 5));
        }
        const HostRun run = runHost({"4711", "itemhost", c.peerPort, "ot", dir.path + "/host.properties", dir.path},
                                DIGITS + "\n", dir.path);
        if (lock >= 0)
            ::close(lock);
        EXPECT_EQ(c.status, run.status) << run.err;
        const std::string log = readFile(dir.path + "/log/QUMO_oopp_itemhost.log");
        if (c.held) {
            EXPECT_FALSE(hasMessage(log, "OOPP starting:  ...")) << log;
        }
        for (std::string l : c.lines) {
            for (std::string::size_type at; (at = l.find("<dir>")) != std::string::npos;)
                l.replace(at, 5, dir.path);
            EXPECT_TRUE(hasMessage(log, l)) << l << "\n" << log;
        }
        EXPECT_EQ(std::string::npos, log.find(DIGITS)) << log;
    }
}

// ---- the operations against the same provider in this process

// Instances of one answer as describe() gives them, sorted, the reference
// session's id prefix taken out.
std::vector<std::string> rows(tapi::Session::InstanceIteratorRef it, const std::string& strip = std::string())
{
    std::vector<std::string> all;
    while (it->hasNext()) {
        std::string text = items::describe(*it->next());
        if (!strip.empty())
            for (std::string::size_type at; (at = text.find(strip)) != std::string::npos;)
                text.erase(at, strip.size());
        all.push_back(text);
    }
    std::sort(all.begin(), all.end());
    return all;
}

std::string unprefixed(std::string text, const std::string& strip)
{
    for (std::string::size_type at; !strip.empty() && (at = text.find(strip)) != std::string::npos;)
        text.erase(at, strip.size());
    return text;
}

// Whole instances in one answer, as a client asks for them; without it the
// proxy's instances are filled on their first read, one request each.
const tapi::PropertySet& whole()
{
    static const tapi::PropertySet set = [] {
        tapi::PropertySet s;
        s.add(tapi::Property(tapi::InstanceConstraints::getAssurePopulated(), Value(true, Type::TYPE_BOOLEAN)));
        return s;
    }();
    return set;
}

// What one operation gave: its rows, or the exception's text.
struct Outcome {
    std::vector<std::string> rows;
    std::string error;
};

class OoppProcessOperations : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Spec spec;
        spec.count = 10000;
        spec.outgoing = true;
        spec.trace = false;
        spec.testTrace = false;
        spec.local = {"upcall"};
        // A host with this many instances takes a while to start and to
        // shut down: its registration and the stop's escalation keep the
        // whole of their time.
        world = new Harness(spec, 1);
        proxy = new tapi::SessionRef(world->open());
        // The same items as the host's, under a prefix of their own.
        reference = new tapi::SessionRef(world->openInProcess("ref", spec.count, "ref-"));
        upcall = new tapi::SessionRef(world->openLocal("upcall"));
        Harness::startup();
    }
    static void TearDownTestSuite()
    {
        delete upcall;
        delete reference;
        delete proxy;
        Harness::finalStop();
        delete world;
    }

    // Runs op on both sessions (with the side's id prefix) and expects the
    // same rows or the same exception text, the prefix taken out.
    template <class Op>
    void same(const char* what, Op op)
    {
        SCOPED_TRACE(what);
        Outcome there = outcome(op, *proxy, "");
        Outcome here = outcome(op, *reference, "ref-");
        EXPECT_EQ(here.error, there.error);
        EXPECT_EQ(here.rows, there.rows);
        EXPECT_FALSE(here.rows.empty() && here.error.empty()) << "the case shows nothing";
    }

    template <class Op>
    static Outcome outcome(Op op, const tapi::SessionRef& s, const std::string& prefix)
    {
        Outcome o;
        try {
            o.rows = op(s, prefix);
            for (std::string& r : o.rows)
                r = unprefixed(r, prefix);
        } catch (const tapi::Exception& e) {
            o.error = unprefixed(e.what(), prefix);
        }
        return o;
    }

    // The instance name of the item with that id, made from the name of
    // the session's first group: the same form with another class and key.
    static std::string itemName(const tapi::SessionRef& s, const std::string& id)
    {
        static std::map<const void*, std::pair<std::string, std::string>> groups;
        std::pair<std::string, std::string>& g = groups[s.get()];
        if (g.first.empty()) {
            tapi::Session::InstanceIteratorRef it =
                s->getInstances(s->getClass(fq(items::GROUP)), tapi::PropertySet::EMPTY);
            tapi::InstanceRef first = it->next();
            g = {first->instanceName(), first->getProperty("Id").getValue().getString()};
        }
        std::string name = g.first;
        name.replace(name.rfind(g.second), g.second.size(), id);
        return name.replace(name.find(items::GROUP), std::string(items::GROUP).size(), items::ITEM);
    }

    static Harness* world;
    static tapi::SessionRef* proxy;
    static tapi::SessionRef* reference;
    static tapi::SessionRef* upcall;
};

Harness* OoppProcessOperations::world = nullptr;
tapi::SessionRef* OoppProcessOperations::proxy = nullptr;
tapi::SessionRef* OoppProcessOperations::reference = nullptr;
tapi::SessionRef* OoppProcessOperations::upcall = nullptr;

typedef std::vector<std::string> Rows;


Rows one(const tapi::InstanceRef& i)
{
    if (!i)
        return {"(null)"};
    return {items::describe(*i)};
}

tapi::PropertySet itemProperties(const tapi::ClassDef& cls, const std::string& id, uint64_t seq)
{
    tapi::PropertySet p;
    p.add(tapi::Property(cls.getProperty("Id", false), Value(id, Type::TYPE_STRING)));
    p.add(tapi::Property(cls.getProperty("SequenceNumber", false), Value(static_cast<Value::uint64>(seq), Type::TYPE_UINT64)));
    p.add(tapi::Property(cls.getProperty("Pattern", false), Value("made " + id, Type::TYPE_STRING)));
    return p;
}

std::string params(const tapi::ParameterSet& set)
{
    std::string text;
    CI_AutoPtr_U<tapi::ConstParameterIterator> it = set.getAll();
    while (it->hasNext()) {
        const tapi::Parameter& p = it->next();
        text += p.getName() + "=" + p.getValue().toString() + ";";
    }
    return text;
}

TEST_F(OoppProcessOperations, EveryOperationGivesWhatTheProviderGivesInProcess)
{
    const auto cls = [](const tapi::SessionRef& s, const char* name) -> const tapi::ClassDef& {
        return s->getClass(fq(name));
    };
    const auto item = [](const tapi::SessionRef& s, const std::string& prefix, const std::string& id) {
        return s->getInstance(itemName(s, prefix + id), tapi::PropertySet::EMPTY);
    };
    const auto group = [&](const tapi::SessionRef& s, const std::string& prefix, const std::string& id) {
        tapi::Session::InstanceIteratorRef it = s->getInstances(cls(s, items::GROUP), tapi::PropertySet::EMPTY);
        while (it->hasNext()) {
            tapi::InstanceRef g = it->next();
            if (g->getProperty("Id").getValue().getString() == prefix + id)
                return g;
        }
        throw std::runtime_error("no group " + id);
    };

    same("getInstances of items", [&](const tapi::SessionRef& s, const std::string&) {
        Rows r = rows(s->getInstances(cls(s, items::ITEM), whole()));
        EXPECT_EQ(10000u, r.size());
        return r;
    });
    same("getInstances of groups, filled on first read", [&](const tapi::SessionRef& s, const std::string&) {
        return rows(s->getInstances(cls(s, items::GROUP), tapi::PropertySet::EMPTY));
    });
    same("getInstances of memberships", [&](const tapi::SessionRef& s, const std::string&) {
        Rows r = rows(s->getInstances(cls(s, items::MEMBER), whole()));
        EXPECT_EQ(10000u, r.size());
        return r;
    });
    same("getInstance", [&](const tapi::SessionRef& s, const std::string& p) { return one(item(s, p, "item1234")); });
    same("getInstance of none", [&](const tapi::SessionRef& s, const std::string& p) { return one(item(s, p, "nosuch")); });
    same("findInstance", [&](const tapi::SessionRef& s, const std::string& p) {
        return one(s->findInstance(itemName(s, p + "item77"), tapi::PropertySet::EMPTY));
    });
    same("createInstance with properties", [&](const tapi::SessionRef& s, const std::string& p) {
        Rows r = one(s->createInstance(cls(s, items::ITEM), itemProperties(cls(s, items::ITEM), p + "made1", 42),
                                       tapi::PropertySet::EMPTY));
        r.push_back(items::describe(*item(s, p, "made1")));
        return r;
    });
    same("createInstance of a name", [&](const tapi::SessionRef& s, const std::string& p) {
        Rows r = one(s->createInstance(itemName(s, p + "made2"), tapi::PropertySet::EMPTY));
        r.push_back(items::describe(*item(s, p, "made2")));
        return r;
    });
    same("createInstance of one that exists", [&](const tapi::SessionRef& s, const std::string& p) {
        return one(s->createInstance(itemName(s, p + "item5"), tapi::PropertySet::EMPTY));
    });
    same("deleteInstance", [&](const tapi::SessionRef& s, const std::string& p) {
        s->deleteInstance(itemName(s, p + "item9"));
        Rows r = one(item(s, p, "item8"));
        try {
            item(s, p, "item9");
            r.push_back("item9 still there");
        } catch (const tapi::Exception& e) {
            r.push_back(unprefixed(e.what(), p));
        }
        return r;
    });
    same("deleteInstance of none", [&](const tapi::SessionRef& s, const std::string& p) {
        s->deleteInstance(itemName(s, p + "item9"));
        return Rows{"deleted twice"};
    });
    same("setProperties", [&](const tapi::SessionRef& s, const std::string& p) {
        tapi::InstanceRef i = item(s, p, "item10");
        tapi::PropertySet set;
        set.add(tapi::Property(cls(s, items::ITEM).getProperty("Pattern", false), Value("changed", Type::TYPE_STRING)));
        set.add(tapi::Property(cls(s, items::ITEM).getProperty("Interval", false),
                               Value(static_cast<Value::uint32>(7), Type::TYPE_UINT32)));
        i->setProperties(set);
        return one(item(s, p, "item10"));
    });
    same("invokeMethod with in, out and in-out parameters", [&](const tapi::SessionRef& s, const std::string& p) {
        tapi::InstanceRef i = item(s, p, "item11");
        const tapi::MethodDef& m = cls(s, items::ITEM).getMethod("Transform", false);
        tapi::ParameterSet set;
        set.add(tapi::Parameter(m.getParameter("Factor"), Value(static_cast<Value::uint32>(3), Type::TYPE_UINT32)));
        set.add(tapi::Parameter(m.getParameter("Text"), Value("t-in", Type::TYPE_STRING)));
        const Value ret = i->invokeMethod("Transform", set);
        return Rows{ret.toString(), params(set), items::describe(*item(s, p, "item11"))};
    });
    same("invokeMethod that throws", [&](const tapi::SessionRef& s, const std::string& p) {
        tapi::InstanceRef i = item(s, p, "item12");
        const tapi::MethodDef& m = cls(s, items::ITEM).getMethod("Fail", false);
        tapi::ParameterSet set;
        set.add(tapi::Parameter(m.getParameter("Family"), Value(static_cast<Value::uint32>(4), Type::TYPE_UINT32)));
        set.add(tapi::Parameter(m.getParameter("Message"), Value("asked to fail", Type::TYPE_STRING)));
        return Rows{i->invokeMethod("Fail", set).toString()};
    });
    // Associators and references come whole when asked; otherwise the
    // key-only answer is filled on its first read, as in process.
    same("associators of an item, filled on first read", [&](const tapi::SessionRef& s, const std::string& p) {
        return rows(s->getAssociators(tapi::ConstInstanceRef(item(s, p, "item42").get()), cls(s, items::MEMBER),
                                      cls(s, items::GROUP), "Item", "Group", tapi::PropertySet::EMPTY));
    });
    same("associators of a group", [&](const tapi::SessionRef& s, const std::string& p) {
        Rows r = rows(s->getAssociators(tapi::ConstInstanceRef(group(s, p, "group3").get()), cls(s, items::MEMBER),
                                        cls(s, items::ITEM), "", "", whole()));
        EXPECT_EQ(1000u, r.size());
        return r;
    });
    same("associators of an item by role", [&](const tapi::SessionRef& s, const std::string& p) {
        Rows r = rows(s->getAssociators(tapi::ConstInstanceRef(item(s, p, "item42").get()), cls(s, items::MEMBER),
                                        cls(s, items::GROUP), "Item", "Group", whole()));
        r.push_back("wrong role:");
        for (const std::string& x :
             rows(s->getAssociators(tapi::ConstInstanceRef(item(s, p, "item42").get()), cls(s, items::MEMBER),
                                    cls(s, items::GROUP), "Group", "", whole())))
            r.push_back(x);
        return r;
    });
    same("references of a group", [&](const tapi::SessionRef& s, const std::string& p) {
        Rows r = rows(s->getReferences(tapi::ConstInstanceRef(group(s, p, "group3").get()), cls(s, items::MEMBER),
                                       cls(s, items::MEMBER), "", whole()));
        EXPECT_EQ(1000u, r.size());
        return r;
    });
    // A membership's properties are its keys: its name is the whole of it.
    same("references of an item", [&](const tapi::SessionRef& s, const std::string& p) {
        return rows(s->getReferences(tapi::ConstInstanceRef(item(s, p, "item42").get()), cls(s, items::MEMBER),
                                     cls(s, items::MEMBER), "Item", tapi::PropertySet::EMPTY));
    });
}

TEST_F(OoppProcessOperations, AnUpCallReadsAnInstanceOfTheTestProcess)
{
    tapi::InstanceRef here = (*upcall)->getInstance(itemName(*upcall, "upcall-item1"), tapi::PropertySet::EMPTY);
    tapi::InstanceRef there = (*proxy)->getInstance(itemName(*proxy, "item0"), tapi::PropertySet::EMPTY);
    const tapi::MethodDef& m = (*proxy)->getClass(fq(items::ITEM)).getMethod("ReadRemote", false);
    tapi::ParameterSet set;
    set.add(tapi::Parameter(m.getParameter("Provider"), Value("upcall", Type::TYPE_STRING)));
    set.add(tapi::Parameter(m.getParameter("Name"), Value(here->instanceName(), Type::TYPE_STRING)));
    EXPECT_EQ("0", there->invokeMethod("ReadRemote", set).toString());
    const tapi::Parameter* text = set.find("Text");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(items::describe(*here), text->getValue().getString());
}

namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;

// One framed request document as the protocol writes it.
template <class Fill>
std::string document(const std::string& target, Fill fill)
{
    v1::oopp_type root;
    root.ver("1.0");
    v1::req_type req(1);
    if (!target.empty())
        req.tgt(target);
    fill(req);
    root.req(req);
    std::string text;
    com::vantor::pelk::tirsa::oopp::req::OoppXmlOps().serialize(root, text);
    return text + "\x04";
}

// A connection that does not open with the current start's secret is
// closed unanswered, on either side.
TEST_F(OoppProcessOperations, PeersWithoutTheSecretAreClosedUnanswered)
{
    const std::string secret = world->secretDigits();
    ASSERT_EQ(64u, secret.size());
    std::string wrong = secret;
    wrong[10] = wrong[10] == '0' ? '1' : '0';
    const int ports[] = {world->serverPort(), world->hostPort()};
    ASSERT_NE(0, ports[1]);
    const std::string getInstances = document("items", [](v1::req_type& r) { r.gis(v1::gis_type(fq(items::ITEM))); });
    const std::string registerOopp = document("", [](v1::req_type& r) { r.rp(v1::rp_type("itemhost", "1")); });
    const std::string sendIndications = document("items", [](v1::req_type& r) { r.si(v1::si_type()); });
    const std::vector<std::pair<const char*, std::string>> cases{
        {"no secret", getInstances},
        {"wrong secret", wrong + "\x04" + getInstances},
        {"short secret", secret.substr(0, 20) + "\x04" + getInstances},
        {"secret without its end", secret + getInstances},
        {"register with a wrong secret", wrong + "\x04" + registerOopp},
        {"indications with a wrong secret", wrong + "\x04" + sendIndications},
        {"silent", ""},
    };
    const std::string before = Harness::testLog() + world->hostLog();
    // All at once: the silent ones wait out the secret's time-out.
    const std::vector<std::pair<std::string, PlainReply>> replies =
        sendPlainToAll({ports[0], ports[1]}, cases, 15000);
    for (const auto& r : replies) {
        SCOPED_TRACE(r.first);
        EXPECT_TRUE(r.second.closed);
        EXPECT_EQ("", r.second.received);
    }
    const unsigned rejected = static_cast<unsigned>(replies.size());
    // Every one of them was refused with the warning, naming the port.
    ASSERT_TRUE(waitUntil([&] {
        return count(Harness::testLog() + world->hostLog(), "rejected connection without a valid secret on port ") -
                   count(before, "rejected connection without a valid secret on port ") >=
               rejected;
    }, 5000));
    for (const int port : ports)
        EXPECT_EQ(static_cast<unsigned>(cases.size()),
                  count(Harness::testLog() + world->hostLog(),
                        "rejected connection without a valid secret on port " + std::to_string(port) + "\n") -
                      count(before, "rejected connection without a valid secret on port " + std::to_string(port) + "\n"));
    // The registration with a wrong secret changed nothing: requests still
    // reach the host.
    EXPECT_EQ(10u, rows((*proxy)->getInstances((*proxy)->getClass(fq(items::GROUP)), tapi::PropertySet::EMPTY)).size());
}

TEST_F(OoppProcessOperations, TheSecretIsInNoLogCommandLineOrEnvironment)
{
    const std::string secret = world->secretDigits();
    ASSERT_EQ(64u, secret.size());
    const pid_t pid = world->hostPid();
    ASSERT_GT(pid, 0);
    const std::vector<std::pair<std::string, std::string>> places{
        {"test log", Harness::testLog()},
        {"host log", world->hostLog()},
        {"host command line", readFile("/proc/" + std::to_string(pid) + "/cmdline")},
        {"host environment", readFile("/proc/" + std::to_string(pid) + "/environ")},
        {"settings", readFile(world->settingsPath())},
        {"pid file", readFile(world->pidfilePath())},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.first);
        EXPECT_FALSE(p.second.empty());
        EXPECT_EQ(std::string::npos, p.second.find(secret));
        EXPECT_EQ(std::string::npos, p.second.find(secret.substr(0, 24)));
    }
    // Nor in any file of the run: settings, caches, logs, the hosts' work
    // area.
    const std::string found = readFile([&] {
        const std::string out = world->dir + "/grep.out";
        std::system(("grep -rl '" + secret.substr(0, 24) + "' '" + world->dir + "' > '" + out + "'").c_str());
        return out;
    }());
    EXPECT_EQ("", found);
    // Its command line is the six arguments after the program's name.
    EXPECT_EQ(std::string("QUMO_oopp\0", 10) + std::to_string(::getpid()) + std::string("\0itemhost\0", 10) +
                  std::to_string(world->serverPort()) + std::string("\0ot\0", 4) + world->settingsPath() +
                  std::string("\0", 1) + world->dir + std::string("\0", 1),
              readFile("/proc/" + std::to_string(pid) + "/cmdline"));
}

// ---- without up-calls

class OoppProcessSkip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Spec spec;
        spec.instance = "sk";
        spec.count = 5;
        spec.local = {"upcall"};
        world = new Harness(spec);
        proxy = new tapi::SessionRef(world->open());
        upcall = new tapi::SessionRef(world->openLocal("upcall"));
        Harness::startup();
    }
    static void TearDownTestSuite()
    {
        delete upcall;
        delete proxy;
        Harness::finalStop();
        delete world;
    }
    static Harness* world;
    static tapi::SessionRef* proxy;
    static tapi::SessionRef* upcall;
};

Harness* OoppProcessSkip::world = nullptr;
tapi::SessionRef* OoppProcessSkip::proxy = nullptr;
tapi::SessionRef* OoppProcessSkip::upcall = nullptr;

TEST_F(OoppProcessSkip, WithoutUpCallsTheOtherProviderIsNeverLoaded)
{
    const std::string log = world->hostLog();
    EXPECT_TRUE(hasLine(log, "Skipped loading provider:  upcall is not OOPP enabled for OOPP: itemhost, and no up-calls allowed"))
        << log;
    EXPECT_TRUE(hasLine(log, "loaded and holding reference to session:  sk:items")) << log;
    EXPECT_EQ(std::string::npos, log.find("sk:upcall")) << log;

    tapi::Session::InstanceIteratorRef it =
        (*proxy)->getInstances((*proxy)->getClass(fq(items::ITEM)), tapi::PropertySet::EMPTY);
    ASSERT_TRUE(it->hasNext());
    tapi::InstanceRef there = it->next();
    const tapi::MethodDef& m = (*proxy)->getClass(fq(items::ITEM)).getMethod("ReadRemote", false);
    tapi::ParameterSet set;
    set.add(tapi::Parameter(m.getParameter("Provider"), Value("upcall", Type::TYPE_STRING)));
    set.add(tapi::Parameter(m.getParameter("Name"), Value("anything", Type::TYPE_STRING)));
    try {
        there->invokeMethod("ReadRemote", set);
        ADD_FAILURE() << "the up-call was made";
    } catch (const tapi::Exception& e) {
        EXPECT_EQ(tapi::ERROR_FAMILY_NOT_FOUND, e.family());
        EXPECT_STREQ("no session of provider upcall", e.detail());
    }
}

TEST_F(OoppProcessSkip, TheHostLogsItsStartWithItsArguments)
{
    const std::string log = world->hostLog();
    EXPECT_TRUE(hasLine(log, "OOPP starting:  parentId=" + std::to_string(::getpid()) + ", providerId=itemhost, peerPortId=" +
                                 std::to_string(world->serverPort()) + ", configId=sk, configPath=" +
                                 world->settingsPath() + ", prgDir=" + world->dir))
        << log;
}

// ---- kill and restart

class OoppProcessKill : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Spec spec;
        spec.count = 3000;
        spec.delayUs = 300;
        spec.autoRestart = true;
        spec.trace = false;
        spec.local = {"upcall"};
        world = new Harness(spec);
        proxy = new tapi::SessionRef(world->open());
        Harness::startup();
    }
    static void TearDownTestSuite()
    {
        delete proxy;
        Harness::finalStop();
        delete world;
    }

    // Kills the current host, waits until a new one registered.
    static void killAndAwaitRestart()
    {
        const pid_t pid = world->hostPid();
        const unsigned starts = world->starts();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(0, ::kill(pid, SIGKILL));
        ASSERT_TRUE(waitUntil([&] { return world->starts() > starts && registrations() > starts; }, 20000));
    }
    static unsigned registrations()
    {
        return count(Harness::testLog(), "sending requests for provider itemhost, to port: ");
    }

    static Harness* world;
    static tapi::SessionRef* proxy;
};

Harness* OoppProcessKill::world = nullptr;
tapi::SessionRef* OoppProcessKill::proxy = nullptr;

TEST_F(OoppProcessKill, AKilledEnumerationRaisesAndTheRestartedHostAnswersWhole)
{
    const tapi::ClassDef& items = (*proxy)->getClass(fq(items::ITEM));
    const unsigned startsBefore = world->starts();
    std::atomic<bool> done{false};
    std::string outcome;
    size_t delivered = 0;
    std::thread caller([&] {
        try {
            tapi::Session::InstanceIteratorRef it = (*proxy)->getInstances(items, tapi::PropertySet::EMPTY);
            while (it->hasNext()) {
                it->next();
                ++delivered;
            }
            outcome = "complete";
        } catch (const std::exception& e) {
            outcome = std::string("raised: ") + e.what();
        }
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return world->enumerating(); }, 20000));
    const std::string logBefore = Harness::testLog();
    const pid_t pid = world->hostPid();
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    const auto killed = std::chrono::steady_clock::now();
    const bool raisedSoon = waitUntil([&] { return done.load(); }, 10000);
    caller.join();
    EXPECT_TRUE(raisedSoon);
    EXPECT_EQ("raised: C:ERROR_CLASS_COMM F:ERROR_FAMILY_FAILED IpcException: connection closed before the last reply",
              outcome)
        << " after " << delivered;
    EXPECT_LT(delivered, 3000u);

    // The watchdog's lines, in this order, within one poll.
    const std::vector<std::string> expected{"itemhost terminated unexpectedly", "itemhost changed state: Down",
                                            "restarting itemhost", "starting itemhost ..."};
    const auto since = [&] { return Harness::testLog().substr(logBefore.size()); };
    EXPECT_TRUE(waitUntil([&] { return since().find(expected.back()) != std::string::npos; }, 2000)) << since();
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count(),
              2000);
    std::string::size_type at = 0;
    for (const std::string& e : expected) {
        const std::string::size_type found = since().find(e, at);
        EXPECT_NE(std::string::npos, found) << e << "\n" << since();
        if (found != std::string::npos)
            at = found;
    }
    ASSERT_TRUE(waitUntil([&] { return world->starts() == startsBefore + 1 && registrations() == startsBefore + 1; },
                          20000))
        << since();
    EXPECT_NE(pid, world->hostPid());
    EXPECT_EQ(3000u, rows((*proxy)->getInstances(items, whole())).size());
}

TEST_F(OoppProcessKill, FiftyCallsFromTenThreadsAcrossAKillEachEndOnce)
{
    const tapi::ClassDef& cls = (*proxy)->getClass(fq(items::ITEM));
    const unsigned linesBefore = static_cast<unsigned>(world->pidLines().size());
    std::atomic<unsigned> ok{0}, failed{0}, returns{0};
    std::vector<std::vector<int>> ended(10, std::vector<int>(5, 0));
    // Each thread: create, sleep in the host, create, sleep, create; the
    // sleeps keep calls in flight when the host goes.
    const tapi::InstanceRef sleeper = (*proxy)->getInstance(
        [&] {
            tapi::Session::InstanceIteratorRef it = (*proxy)->getInstances(cls, tapi::PropertySet::EMPTY);
            return it->next()->instanceName();
        }(),
        tapi::PropertySet::EMPTY);
    std::mutex createdLock;
    std::vector<std::string> created;
    std::vector<std::thread> threads;
    for (int t = 0; t < 10; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 5; ++k) {
                const std::string id = "c" + std::to_string(t) + "-" + std::to_string(k);
                try {
                    if (k % 2 == 0) {
                        (*proxy)->createInstance(cls, itemProperties(cls, id, 100000 + t * 10 + k),
                                                 tapi::PropertySet::EMPTY);
                        std::lock_guard<std::mutex> hold(createdLock);
                        created.push_back(id);
                    } else {
                        tapi::ParameterSet set;
                        set.add(tapi::Parameter(cls.getMethod("Sleep", false).getParameter("Milliseconds"),
                                                Value(static_cast<Value::uint32>(300), Type::TYPE_UINT32)));
                        sleeper->invokeMethod("Sleep", set);
                    }
                    ++ok;
                } catch (const std::exception&) {
                    ++failed;
                }
                ++ended[t][k];
                ++returns;
            }
        });
    }
    // Kill once some calls were served and others are still to come.
    ASSERT_TRUE(waitUntil([&] {
        unsigned created = 0;
        const std::vector<std::string> l = world->pidLines();
        for (std::size_t i = linesBefore; i < l.size(); ++i)
            created += l[i].compare(0, 8, "created ") == 0;
        return created >= 5;
    }, 20000));
    const pid_t pid = world->hostPid();
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(50u, returns.load());
    EXPECT_EQ(50u, ok.load() + failed.load());
    for (const auto& thread : ended)
        for (const int n : thread)
            EXPECT_EQ(1, n);

    // No creation was served twice, across both hosts; every call that
    // succeeded was served once.
    ASSERT_TRUE(waitUntil([&] { return world->hostPid() != pid; }, 20000));
    std::map<std::string, unsigned> served;
    const std::vector<std::string> l = world->pidLines();
    unsigned afterRestart = 0;
    for (std::size_t i = linesBefore; i < l.size(); ++i) {
        if (l[i].compare(0, 8, "created ") == 0) {
            ++served[l[i].substr(8)];
            ++afterRestart;
        } else if (!l[i].empty() && l[i].find_first_not_of("0123456789") == std::string::npos) {
            afterRestart = 0;
        }
    }
    for (const auto& s : served)
        EXPECT_EQ(1u, s.second) << s.first;
    EXPECT_LE(static_cast<unsigned>(served.size()), 30u);
    // Calls in flight when the host went raised; the rest reached one host
    // or the other.
    EXPECT_GE(failed.load(), 1u);
    for (const std::string& id : created)
        EXPECT_EQ(1u, served.count(id)) << id;

    // The new host counts what it served itself.
    tapi::ParameterSet set;
    sleeper->invokeMethod("CreatedCount", set);
    ASSERT_NE(nullptr, set.find("Count"));
    EXPECT_EQ(std::to_string(afterRestart), set.find("Count")->getValue().toString());
}

// ---- stopping

// The fd of this process that writes the standard input of pid.
int pipeTo(pid_t pid)
{
    char target[256];
    const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), target, sizeof target - 1);
    if (n <= 0)
        return -1;
    const std::string theirs(target, static_cast<std::size_t>(n));
    DIR* d = ::opendir("/proc/self/fd");
    int found = -1;
    while (dirent* e = d != nullptr ? ::readdir(d) : nullptr) {
        const std::string fd = e->d_name;
        if (fd == "." || fd == "..")
            continue;
        char mine[256];
        const ssize_t m = ::readlink(("/proc/self/fd/" + fd).c_str(), mine, sizeof mine - 1);
        int flags = ::fcntl(std::atoi(fd.c_str()), F_GETFL);
        if (m > 0 && std::string(mine, static_cast<std::size_t>(m)) == theirs && (flags & O_ACCMODE) == O_WRONLY)
            found = std::atoi(fd.c_str());
    }
    if (d != nullptr)
        ::closedir(d);
    return found;
}

// Waits, without collecting it, until the child pid ends; its exit status,
// or -1 when it did not end within ms. The process's descriptor becomes
// readable when it ends, so the wait needs no thread of its own.
// ---- a host killed again and again within its start window

// What an enumeration of the items through the proxy ends with: "answered",
// or the text of its failure.
std::string enumerated(const tapi::SessionRef& proxy, const tapi::ClassDef& items)
{
    try {
        rows(proxy->getInstances(items, whole()));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "answered";
}

// Six kills, each within the window of its host's start: the watchdog
// waits before the sixth and seventh start, requests answer meanwhile
// with the reason, and the seventh host serves the provider again, in the
// same test process. Real time: the window is 30 s, the waits 2 and 4 s.
TEST(OoppProcessQuickKills, SixKillsSlowTheRestartsAndTheProviderIsServedAgain)
{
    Spec spec;
    spec.count = 20;
    spec.autoRestart = true;
    spec.trace = false;
    Harness world(spec, 1);
    tapi::SessionRef proxy = world.open();
    Harness::startup();
    const tapi::ClassDef& items = proxy->getClass(fq(items::ITEM));
    const auto registrations = [] {
        return count(Harness::testLog(), "sending requests for provider itemhost, to port: ");
    };
    for (unsigned kill = 1; kill <= 6; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const pid_t pid = world.hostPid();
        const unsigned starts = world.starts();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(0, ::kill(pid, SIGKILL));
        if (kill >= 5) {
            const std::string reason = "itemhost ended " + std::to_string(kill) +
                                       " times in a row within 30 s of its start; restarting in " +
                                       (kill == 5 ? "2" : "4") + " s";
            ASSERT_TRUE(waitUntil([&] { return Harness::testLog().find(reason) != std::string::npos; }, 30000))
                << Harness::testLog();
            EXPECT_EQ("C:ERROR_CLASS_COMM F:ERROR_FAMILY_FAILED IpcException: provider host is down: " + reason,
                      enumerated(proxy, items));
        }
        ASSERT_TRUE(waitUntil([&] { return world.starts() > starts && registrations() > starts; }, 60000))
            << Harness::testLog();
    }
    EXPECT_EQ(20u, rows(proxy->getInstances(items, whole())).size());
    EXPECT_EQ(7u, world.starts());
    proxy = tapi::SessionRef();
    Harness::finalStop();
}

// ---- a host program that is away for a while

// The host program goes (being replaced, say) and its host is killed:
// every restart fails, is tried again after the back-off, and requests are
// told meanwhile that the host cannot be started and when it is tried
// again. Once the program is back the next restart serves the provider, in
// the same test process. Real time: waits of 2 s and more.
TEST(OoppProcessProgramGone, AHostProgramAwayForAWhileServesAgainOnceBack)
{
    Spec spec;
    spec.instance = "pg";
    spec.count = 20;
    spec.autoRestart = true;
    spec.trace = false;
    Harness world(spec, 1);
    const std::string program = world.dir + "/QUMO_oopp";
    ASSERT_EQ(0, ::symlink((binDir() + "/QUMO_oopp").c_str(), program.c_str()));
    com::vantor::pelk::tirsa::oopp::testhook::setHostProgram(program);
    tapi::SessionRef proxy = world.open();
    Harness::startup();
    const tapi::ClassDef& items = proxy->getClass(fq(items::ITEM));
    ASSERT_EQ(20u, rows(proxy->getInstances(items, whole())).size());
    const auto registrations = [] {
        return count(Harness::testLog(), "sending requests for provider itemhost, to port: ");
    };
    const unsigned registered = registrations();

    ASSERT_EQ(0, ::unlink(program.c_str()));
    ASSERT_EQ(0, ::kill(world.hostPid(), SIGKILL));
    const std::string reason =
        "itemhost could not be started: host program " + program + ": No such file or directory; restarting in ";
    ASSERT_TRUE(waitUntil([&] { return Harness::testLog().find(reason + "2 s") != std::string::npos; }, 60000))
        << Harness::testLog();
    const std::string outcome = enumerated(proxy, items);
    // The wait may have moved on to a later one meanwhile.
    const std::string told = "C:ERROR_CLASS_COMM F:ERROR_FAMILY_FAILED IpcException: provider host is down: " + reason;
    EXPECT_EQ(told, outcome.substr(0, told.size()));
    const std::string wait = outcome.size() > told.size() ? outcome.substr(told.size()) : std::string();
    EXPECT_TRUE(wait == "2 s" || wait == "4 s" || wait == "8 s") << outcome;
    EXPECT_EQ(1u, world.starts());

    ASSERT_EQ(0, ::symlink((binDir() + "/QUMO_oopp").c_str(), program.c_str()));
    ASSERT_TRUE(waitUntil([&] { return world.starts() == 2 && registrations() > registered; }, 120000))
        << Harness::testLog();
    EXPECT_EQ(20u, rows(proxy->getInstances(items, whole())).size());
    EXPECT_EQ(2u, world.starts());
    proxy = tapi::SessionRef();
    Harness::finalStop();
    com::vantor::pelk::tirsa::oopp::testhook::setHostProgram(std::string());
}

int awaitExit(pid_t pid, unsigned ms)
{
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return -1;
    struct pollfd ended = {process, POLLIN, 0};
    const int ready = ::poll(&ended, 1, static_cast<int>(ms));
    ::close(process);
    if (ready != 1)
        return -1;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0 ||
        info.si_pid != pid)
        return -1;
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

TEST(OoppProcessStop, TheStopByteAndAClosedPipeEachEndTheHostWithStatusZero)
{
    Spec a;
    a.instance = "sa";
    a.host = "hosta";
    a.count = 3;
    a.local = {"upcall"};
    Spec b = a;
    b.instance = "sb";
    b.host = "hostb";
    Harness worldA(a, 4);
    Harness worldB(b, 4);
    tapi::SessionRef proxyA = worldA.open();
    tapi::SessionRef proxyB = worldB.open();
    Harness::startup();
    const pid_t hostA = worldA.hostPid();
    const pid_t hostB = worldB.hostPid();
    ASSERT_GT(hostA, 0);
    ASSERT_GT(hostB, 0);

    // Other bytes on its standard input are ignored.
    {
        const int extra = ::open(("/proc/" + std::to_string(hostA) + "/fd/0").c_str(), O_WRONLY);
        ASSERT_GE(extra, 0);
        ASSERT_EQ(7, ::write(extra, "x y\n\t\x15z", 7));
        ::close(extra);
    }
    EXPECT_EQ(-1, awaitExit(hostA, 500));

    // Closing the pipe without the byte: the host's parent watch sees end
    // of file. /dev/null takes the pipe's place under the controller's
    // descriptor.
    const int mine = pipeTo(hostB);
    ASSERT_GE(mine, 0);
    const int devnull = ::open("/dev/null", O_WRONLY);
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_EQ(mine, ::dup2(devnull, mine));
    ::close(devnull);
    EXPECT_EQ(0, awaitExit(hostB, 2000));
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed).count(),
              2000);

    // The final stop writes the stop byte right after its line "ordering
    // <id> to shutdown"; the host's end is timed from there.
    int statusA = -1;
    std::chrono::steady_clock::time_point ordered, exitedA;
    std::thread byte([&] {
        std::ifstream log(Harness::testLogPath(), std::ios::binary);
        std::string seen;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (seen.find("ordering hosta to shutdown") == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            char buf[65536];
            log.read(buf, sizeof buf);
            const std::streamsize n = log.gcount();
            if (n > 0)
                seen.append(buf, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            log.clear();
        }
        ordered = std::chrono::steady_clock::now();
    });
    std::thread waiter([&] {
        statusA = awaitExit(hostA, 20000);
        exitedA = std::chrono::steady_clock::now();
    });
    proxyA.clear();
    proxyB.clear();
    Harness::finalStop();
    byte.join();
    waiter.join();
    EXPECT_EQ(0, statusA);
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(exitedA - ordered).count(), 2000);
    const std::string logA = worldA.hostLog();
    const std::string logB = worldB.hostLog();
    for (const std::string* log : {&logA, &logB}) {
        EXPECT_TRUE(hasLine(*log, "broke out of event loop")) << *log;
        EXPECT_TRUE(hasLine(*log, "completed shutdown")) << *log;
        EXPECT_TRUE(hasLine(*log, "shutdown completed successfully")) << *log;
    }
    const std::string test = Harness::testLog();
    EXPECT_NE(std::string::npos, test.find("ordering hosta to shutdown")) << test;
}

// The identifiers of what a subscription here is handed, in order.
class Heard : public tapi::ind::IndicationReceiver {
public:
    using tapi::ind::IndicationReceiver::receive;
    void receive(const com::vantor::pelk::bexl::mem::ConstRcoRef<tapi::CIM_Indication>& indication,
                 const com::vantor::pelk::bexl::mem::RcoRef<tapi::CIM_IndicationSubscription>&) override
    {
        std::lock_guard<std::mutex> hold(lock);
        ids.push_back(indication->getIndicationIdentifier());
        changed.notify_all();
    }
    // Waits up to ms for count; all there are then.
    std::vector<std::string> await(std::size_t count, unsigned ms)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return ids.size() >= count; });
        return ids;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> ids;
};

// A shut-down handler that runs before the protocol session's, under the
// registry's lock as every one does, and waits until the host has sent
// another request here: taken by this process, or refused.
class UntilTheHostSends : public tapi::MetaSession::Shutdown {
public:
    UntilTheHostSends(const tapi::SessionRef& s, Harness& w) : session(s), world(w) {}
    void run() override
    {
        const std::string taken = "waiting to receive request...";
        const std::string refused = "connect failed";
        const unsigned tookBefore = count(Harness::testLog(), taken);
        const unsigned refusedBefore = count(world.hostLog(), refused);
        sent = waitUntil(
            [&] {
                return count(Harness::testLog(), taken) > tookBefore ||
                       count(world.hostLog(), refused) > refusedBefore;
            },
            30000);
    }
    std::string name() const override { return "UntilTheHostSends"; }
    tapi::SessionRef getSession() const override { return session; }
    bool sent = false;

private:
    tapi::SessionRef session;
    Harness& world;
};

// The final stop while the host still sends what it raises here, one of
// its requests coming while the stop holds the registry's lock: that
// request holds nothing up, the stop ends, and the host with status 0.
// What came here came once, in order.
TEST(OoppProcessStopWhileRaising, AHostsRequestDuringTheFinalStopHoldsNothingUp)
{
    Spec spec;
    spec.instance = "sr";
    spec.host = "hostr";
    spec.count = 3;
    spec.outgoing = true;
    Harness world(spec, 4);
    tapi::SessionRef proxy = world.open();
    Harness::startup();
    const pid_t host = world.hostPid();
    ASSERT_GT(host, 0);
    const com::vantor::pelk::bexl::mem::RcoRef<Heard> heard(new Heard);
    {
        tapi::ind::IndicationFactoryRef factory = tapi::ind::getIndicationFactory(proxy);
        tapi::ind::Operations::setSubscriptionState(
            factory->createSubscription(
                factory->createFilter("late", "SELECT * FROM CIM_Indication", "DMTF:CQL", false),
                factory->createListenerDestination("late", tapi::ind::IndicationReceiverRef(heard.get()))),
            2);
    }
    const tapi::ClassDef& cls = proxy->getClass(fq(items::ITEM));
    tapi::InstanceRef item = proxy->getInstances(cls, tapi::PropertySet::EMPTY)->next();
    const tapi::MethodDef& method = cls.getMethod("RaiseInBackground", false);
    tapi::ParameterSet params;
    params.add(tapi::Parameter(method.getParameter("Batch"), Value(5u, Type::TYPE_UINT32)));
    params.add(tapi::Parameter(method.getParameter("Identifier"), Value(std::string("late"), Type::TYPE_STRING)));
    params.add(tapi::Parameter(method.getParameter("Milliseconds"), Value(1u, Type::TYPE_UINT32)));
    item->invokeMethod("RaiseInBackground", params);
    item = tapi::InstanceRef();
    ASSERT_GE(heard->await(100, 60000).size(), 100u) << world.hostLog();
    UntilTheHostSends first(proxy, world);
    ASSERT_FALSE(first.add());
    proxy = tapi::SessionRef();
    int status = -1;
    std::thread waiter([&] { status = awaitExit(host, 150000); });
    std::future<void> stopped = std::async(std::launch::async, [] { Harness::finalStop(); });
    if (stopped.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        // A stop that never ends cannot be joined: the program ends here.
        std::cerr << "the final stop did not end within 120 s" << std::endl;
        std::_Exit(1);
    }
    stopped.get();
    waiter.join();
    first.remove();
    EXPECT_TRUE(first.sent) << "this process's log:\n" << Harness::testLog() << "\nthe host's log:\n" << world.hostLog();
    EXPECT_EQ(0, status);
    const std::vector<std::string> got = heard->await(0, 0);
    std::vector<std::string> once;
    for (std::size_t i = 1; i <= got.size(); ++i)
        once.push_back("late-" + std::to_string(i));
    std::string heardAll;
    for (const std::string& g : got)
        heardAll += g + " ";
    EXPECT_EQ(once, got) << "heard: " << heardAll << "\nthis process's log:\n"
                         << Harness::testLog() << "\nthe host's log:\n" << world.hostLog();
    EXPECT_TRUE(hasLine(world.hostLog(), "completed shutdown")) << world.hostLog();
}

// The host's start-up tasks run once it has registered, and the server
// may be sending requests by then: its drain is subscribed before that,
// so what a provider raises with those tasks (or for the first requests)
// reaches the server.
TEST(OoppProcessStartAlert, WhatAProviderRaisesWithTheHostsStartUpTasksReachesTheServer)
{
    Spec spec;
    spec.instance = "su";
    spec.host = "hostu";
    spec.count = 1;
    spec.extra = {{spec.instance + "/" + SESSION + "provider." + spec.provider + ".startupalert", "up"}};
    Harness world(spec, 4);
    tapi::SessionRef proxy = world.open();
    Harness::startup();
    const pid_t host = world.hostPid();
    ASSERT_GT(host, 0);
    EXPECT_TRUE(waitUntil([] { return Harness::testLog().find("IndicationIdentifier=up-1") != std::string::npos; },
                          20000))
        << world.hostLog();
    EXPECT_EQ(std::string::npos, world.hostLog().find("dropping indication")) << world.hostLog();
    proxy = tapi::SessionRef();
    int status = -1;
    std::thread waiter([&] { status = awaitExit(host, 20000); });
    Harness::finalStop();
    waiter.join();
    EXPECT_EQ(0, status);
}

// ---- start failures

TEST(OoppProcessStartFailures, AHostProgramThatCannotRunFailsTheStart)
{
    Spec spec;
    spec.instance = "sf";
    spec.local = {"upcall"};
    Harness world(spec, 20);
    writeFile(world.dir + "/plain", "#!/bin/sh\nexit 0\n");
    ::chmod((world.dir + "/plain").c_str(), 0600);
    writeFile(world.dir + "/shared", "#!/bin/sh\nexit 0\n");
    ::chmod((world.dir + "/shared").c_str(), 0775);
    const std::vector<std::pair<const char*, std::string>> cases{
        {"missing", world.dir + "/absent"}, {"not executable", world.dir + "/plain"}, {"group may write", world.dir + "/shared"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        com::vantor::pelk::tirsa::oopp::testhook::setHostProgram(c.second);
        Spec s = spec;
        s.instance = std::string("sf") + std::to_string(&c - &cases[0]);
        Harness w(s, 20);
        try {
            w.open();
            ADD_FAILURE() << "started";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("failed to start itemhost")) << e.what();
        }
    }
    com::vantor::pelk::tirsa::oopp::testhook::setHostProgram(std::string());
}

TEST(OoppProcessStartFailures, ARegistrationThatNeverComesFailsTheStartAndLeavesNoHost)
{
    Spec spec;
    spec.instance = "nr";
    spec.local = {"upcall"};
    Harness world(spec, 40);
    const std::string script = world.dir + "/mute";
    writeFile(script, "#!/bin/sh\necho $$ > " + world.dir + "/mute.pid\nexec sleep 120\n");
    ::chmod(script.c_str(), 0700);
    com::vantor::pelk::tirsa::oopp::testhook::setHostProgram(script);
    try {
        world.open();
        ADD_FAILURE() << "started";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("startup failure: oopp did not register back"))
            << e.what();
    }
    com::vantor::pelk::tirsa::oopp::testhook::setHostProgram(std::string());
    const std::string pidText = readFile(world.dir + "/mute.pid");
    ASSERT_FALSE(pidText.empty());
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    EXPECT_TRUE(waitUntil([&] { return ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0; }, 5000));
    EXPECT_NE(std::string::npos, Harness::testLog().find("oopp did not register back")) << Harness::testLog();
}

// ---- a host that ends while it serves

// A host told to stop while every one of its workers serves a call and more
// calls wait for a worker: it takes no further call, answers every call it
// took, and only then tears its sessions down. A call it no longer takes
// is told the host's state in words once it has ended.
class OoppProcessEnding : public ::testing::TestWithParam<bool> {};

TEST_P(OoppProcessEnding, AHostToldToStopAnswersEveryCallItTookFirst)
{
    const bool bySignal = GetParam();
    Spec spec;
    spec.instance = "en";
    spec.count = 3;
    Harness world(spec, 1);
    tapi::SessionRef proxy = world.open();
    Harness::startup();
    const tapi::ClassDef& cls = proxy->getClass(fq(items::ITEM));
    const tapi::InstanceRef sleeper = proxy->getInstance(
        [&] {
            tapi::Session::InstanceIteratorRef it = proxy->getInstances(cls, tapi::PropertySet::EMPTY);
            return it->next()->instanceName();
        }(),
        tapi::PropertySet::EMPTY);
    const auto call = [&] {
        try {
            tapi::ParameterSet set;
            set.add(tapi::Parameter(cls.getMethod("Sleep", false).getParameter("Milliseconds"),
                                    Value(static_cast<Value::uint32>(3000), Type::TYPE_UINT32)));
            sleeper->invokeMethod("Sleep", set);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("answered");
    };
    const pid_t host = world.hostPid();
    ASSERT_GT(host, 0);
    const unsigned executing = count(world.hostLog(), "executing...");
    // Beyond the host's 64 workers.
    const unsigned calls = 70;
    std::vector<std::string> outcomes(calls);
    std::vector<std::thread> callers;
    for (unsigned i = 0; i < calls; ++i)
        callers.emplace_back([&, i] { outcomes[i] = call(); });
    const bool busy = waitUntil([&] { return count(world.hostLog(), "executing...") >= executing + 64; }, 60000);
    if (busy && bySignal) {
        EXPECT_EQ(0, ::kill(host, SIGTERM));
    } else if (busy) {
        const int in = ::open(("/proc/" + std::to_string(host) + "/fd/0").c_str(), O_WRONLY);
        EXPECT_GE(in, 0);
        EXPECT_EQ(1, ::write(in, "\x06", 1));
        ::close(in);
    }
    // One more once the host has stopped taking calls: its port refuses.
    const int port = world.hostPort();
    const auto refused = [port] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool no =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 && errno == ECONNREFUSED;
        ::close(fd);
        return no;
    };
    const bool closed = busy && port != 0 && waitUntil(refused, 30000);
    const std::string late = closed ? call() : std::string("not sent");
    for (std::thread& t : callers)
        t.join();
    ASSERT_TRUE(busy) << world.hostLog();
    ASSERT_TRUE(closed) << world.hostLog();
    // Every call the host took was answered: the 64 its workers served, and
    // those that waited for a worker. On a busy machine a call may not have
    // reached the host before it closed its port: it is told the host is
    // down, or, caught in the listener's backlog, that the connection
    // closed.
    const std::string down = "C:ERROR_CLASS_COMM F:ERROR_FAMILY_FAILED IpcException: provider host is down";
    const std::string cut =
        "C:ERROR_CLASS_COMM F:ERROR_FAMILY_FAILED IpcException: connection closed before the last reply";
    unsigned answered = 0;
    for (const std::string& o : outcomes) {
        answered += o == "answered";
        EXPECT_TRUE(o == "answered" || o == down || o == cut) << o;
    }
    EXPECT_LE(64u, answered);
    // The late call found the host gone, and the server collected it.
    EXPECT_EQ(down, late);
    // The stop byte's end returns through the host's main; SIGTERM's ends
    // from the shutdown registry.
    EXPECT_EQ(bySignal ? 0u : 1u, count(world.hostLog(), "shutdown completed successfully")) << world.hostLog();
    EXPECT_EQ(bySignal ? 0u : 1u, count(world.hostLog(), "the server told this host to stop")) << world.hostLog();
    EXPECT_NE(0, ::kill(host, 0));
    EXPECT_EQ(down, call());
    EXPECT_EQ(1u, world.starts());
    proxy = tapi::SessionRef();
    Harness::finalStop();
}

// The stop byte of its server, or a SIGTERM from anyone.
INSTANTIATE_TEST_SUITE_P(Told, OoppProcessEnding, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BySigterm" : "ByStopByte");
                         });

}  // namespace
