// Every operation of the protocol across two processes: this program plays
// the server side, the test host serves the test provider. Each answer is
// held against the same call on the same provider's session in this
// process (instances by their marshalled text, failures by every field of
// the object-layer exception), in session mode (the request names its
// target) and in registry mode (it names none). The replies themselves are
// recorded as they arrive, so their chunking is checked reply by reply.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "OoppHostHarness.h"
#include "OoppTestProvider.h"
#include "support/FixtureClasses.h"
#include "support/RequestedBytes.h"
#include "support/LogCapture.h"
#include "com/vantor/pelk/tirsa/api/CIM_AbstractIndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/oopp/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/HeldBytes.h"
#include "com/vantor/pelk/tirsa/oopp/ReceivedInstances.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/req/CacheInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/CreateInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/DeleteInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetAssociatorsRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetCachedInstancesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstanceRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetReferencesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/InvokeMethodRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/RegisterOoppRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestConnector.h"
#include "com/vantor/pelk/tirsa/oopp/req/SendIndicationsRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/SetPropertiesRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/ShutdownOoppRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/UncacheInstanceRequest.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace ind = com::vantor::pelk::tirsa::api::ind;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace req = com::vantor::pelk::tirsa::oopp::req;
namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;
namespace serial = com::vantor::pelk::tirsa::serial;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
using api::Type;
using api::Value;
using oopptest::diskClass;
using oopptest::poolClass;
using oopptest::poolDiskClass;
using oopptest::volumeClass;

const char* const PROVIDER = "opsP";
const unsigned VOLUMES = 1000;

// The host for the whole program, and the same provider's session in this
// process (registered here under the same provider id, so that it is also
// the target of the indications the host sends).
struct World {
    oopptest::Host host{PROVIDER, VOLUMES};
    api::SessionRef local;
};

World* theWorld = nullptr;

class WorldEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        theWorld = new World;
        theWorld->host.start();
        // A cache file of its own: one process owns a cache file.
        const std::string here = theWorld->host.dir + "/here";
        ::mkdir(here.c_str(), 0700);
        theWorld->local = api::Session::getSession(
            std::string("oopptest:") + PROVIDER, oopptest::providerSettings("oopptest", PROVIDER, here, VOLUMES));
    }
    void TearDown() override
    {
        theWorld->local.clear();
        delete theWorld;
        theWorld = nullptr;
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WorldEnvironment);

World& world()
{
    return *theWorld;
}

enum Mode { SESSION, REGISTRY };

const char* modeName(Mode m)
{
    return m == SESSION ? "session" : "registry";
}

// Session mode names the provider and rebuilds through the proxy;
// registry mode names none and rebuilds through the proxy of each ins's cl.
void run(Mode mode, req::Request& r)
{
    World& w = world();
    r.setProviderId(mode == SESSION ? w.host.provider : std::string());
    r.setSessionProxy(mode == SESSION ? w.host.proxy : oopp::SessionProxyRef());
    req::RequestRunner(req::RequestRef(&r), w.host.session->getRequestConnector()).run();
}

// Sends the request to this process's own acceptor, as the host would.
void runToParent(req::Request& r, const std::string& provider)
{
    World& w = world();
    r.setProviderId(provider);
    req::RequestConnectorRef c(new req::RequestConnector(
        tcp::TcpMechanism::makeConnector(tcp::TcpAddress("127.0.0.1", w.host.port()), w.host.secret)));
    req::RequestRunner(req::RequestRef(&r), c).run();
}

// "ok", or every field of the object-layer exception (its what() names
// class, family, reason, flags and location before the detail).
std::string outcome(const std::function<void()>& body)
{
    try {
        body();
    } catch (const api::Exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("std::exception: ") + e.what();
    }
    return "ok";
}

std::string software(const std::string& message)
{
    return oopp::SoftwareException(message).what();
}

class Collected : public api::InstanceCollector {
public:
    bool add(const api::InstanceRef& instance) override
    {
        all.push_back(instance);
        return true;
    }
    std::vector<api::InstanceRef> all;
};

// What arrived, reply by reply: "count/bytes" with "/last" on the final
// one, every ins text and its cl ("-" when absent).
struct Replies {
    std::vector<std::string> shape;
    std::vector<std::string> texts;
    std::vector<std::string> classes;

    void add(const v1::rsp_type& rsp)
    {
        std::size_t bytes = 0;
        for (const v1::ins_type& ins : rsp.ins()) {
            bytes += ins.size();
            texts.push_back(ins);
            classes.push_back(ins.cl() ? std::string(*ins.cl()) : "-");
        }
        shape.push_back(std::to_string(rsp.ins().size()) + "/" + std::to_string(bytes) + (rsp.last() ? "/last" : ""));
    }
};

template <class R>
class Recording : public R {
public:
    using R::R;
    bool decompose(const v1::rsp_type& rsp) override
    {
        replies.add(rsp);
        if (rsp.im_ret()) {
            for (const v1::prop_type& p : rsp.im_ret()->prop())
                returned.push_back(p.id());
            returned.push_back(rsp.im_ret()->ret().id());
        }
        return R::decompose(rsp);
    }
    // A reply the request reads in place is recorded from its tree too.
    bool decomposeText(const std::string& text, bool& more) override
    {
        if (!R::decomposeText(text, more))
            return false;
        std::unique_ptr<v1::oopp_type> root;
        this->deserialize(text, root);
        replies.add(root->rsp().get());
        return true;
    }
    Replies replies;
    std::vector<std::string> returned;
};

template <class R, class... A>
com::vantor::pelk::bexl::mem::RcoRef<Recording<R>> make(A&&... args)
{
    return com::vantor::pelk::bexl::mem::RcoRef<Recording<R>>(
        new Recording<R>(world().host.session, std::forward<A>(args)...));
}

// The replies the receiver's rule makes of results of these sizes: at most
// 25 a reply, closed once the sizes reach 8192, the crossing one kept.
std::vector<std::string> chunks(const std::vector<std::size_t>& sizes)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    do {
        std::size_t n = 0, bytes = 0;
        while (i < sizes.size() && n < 25 && bytes < 8192) {
            bytes += sizes[i++];
            ++n;
        }
        out.push_back(std::to_string(n) + "/" + std::to_string(bytes) + (i == sizes.size() ? "/last" : ""));
    } while (i < sizes.size());
    return out;
}

std::string marshalled(const api::Instance& instance, bool full)
{
    return serial::Element(instance, full).marshal();
}

// The expected form of an answer: the marshalled texts of the in-process
// instances, their cl, and the chunks they make.
struct Expected {
    std::vector<std::string> texts;
    std::vector<std::string> classes;
    std::vector<std::string> shape;
    std::vector<std::string> names;
};

Expected expect(Mode mode, const std::vector<api::InstanceRef>& instances, bool full)
{
    Expected e;
    std::vector<std::size_t> sizes;
    for (const api::InstanceRef& i : instances) {
        e.texts.push_back(marshalled(*i, full));
        sizes.push_back(e.texts.back().size());
        e.classes.push_back(mode == REGISTRY ? i->getClass().getFqName() : "-");
        e.names.push_back(i->instanceName());
    }
    e.shape = chunks(sizes);
    return e;
}

std::vector<api::InstanceRef> drain(api::Session::InstanceIteratorRef it)
{
    std::vector<api::InstanceRef> out;
    while (it->hasNext())
        out.push_back(it->next());
    return out;
}

std::vector<std::string> names(const std::vector<api::InstanceRef>& instances)
{
    std::vector<std::string> out;
    for (const api::InstanceRef& i : instances)
        out.push_back(i->instanceName());
    return out;
}

std::string shown(const api::Instance& instance)
{
    std::ostringstream os;
    instance.displayFormatted(os, "");
    return os.str();
}

api::PropertySet assurePopulated(bool value)
{
    api::PropertySet set;
    set.add(api::Property(api::InstanceConstraints::getAssurePopulated(), Value(value, Type::TYPE_BOOLEAN)));
    return set;
}

api::InstanceRef localInstance(const char* cls, const char* id)
{
    return world().local->getInstance(
        api::InstanceName::encode(std::string(oopptest::NAMESPACE) + ":" + cls, {{"Id", id}}, world().local),
        api::PropertySet::EMPTY);
}

std::string nameOf(const char* cls, const char* id)
{
    return localInstance(cls, id)->instanceName();
}

// The host's log lines that end with the text.
std::size_t logged(const std::string& text)
{
    std::istringstream in(world().host.log());
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line))
        if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
            ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Enumeration.

TEST(OoppOperations, EnumerationOfAThousandInstancesInChunks)
{
    struct Case {
        Mode mode;
        std::function<api::PropertySet()> constraints;
        bool full;
    };
    // Key form fills replies to 25, full form closes them at 8192 bytes;
    // the two modes over the small classes follow below.
    const std::vector<Case> cases = {
        {SESSION, [] { return api::PropertySet(); }, false},
        {REGISTRY, [] { return assurePopulated(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + (c.full ? " full" : " keys"));
        const api::PropertySet constraints = c.constraints();
        Collected got;
        auto r = make<req::GetInstances>(got, volumeClass(), constraints);
        run(c.mode, *r);
        const std::vector<api::InstanceRef> here = drain(world().local->getInstances(volumeClass(), constraints));
        ASSERT_EQ(VOLUMES, here.size());
        const Expected e = expect(c.mode, here, c.full);
        EXPECT_EQ(e.texts, r->replies.texts);
        EXPECT_EQ(e.classes, r->replies.classes);
        EXPECT_EQ(e.shape, r->replies.shape);
        EXPECT_EQ(e.names, names(got.all));
        // Both limits close replies somewhere: 25 in key form, 8192 bytes
        // in full form.
        const std::string first = r->replies.shape.front();
        EXPECT_EQ(c.full, first.compare(0, 3, "25/") != 0) << first;
        if (c.full) {
            ASSERT_EQ(here.size(), got.all.size());
            for (std::size_t i = 0; i < here.size(); ++i)
                ASSERT_EQ(shown(*here[i]), shown(*got.all[i])) << i;
        }
    }
}

// The assure-populated constraint asks for full instances only when it is
// assigned and true, in either mode.
TEST(OoppOperations, EnumerationFormFollowsTheAssurePopulatedConstraint)
{
    static const Value unassigned(Type::TYPE_BOOLEAN);
    struct Case {
        const char* name;
        std::function<api::PropertySet()> constraints;
        bool full;
    };
    const std::vector<Case> cases = {
        {"true", [] { return assurePopulated(true); }, true},
        {"false", [] { return assurePopulated(false); }, false},
        {"unassigned",
         [] {
             api::PropertySet set;
             set.add(api::Property(api::InstanceConstraints::getAssurePopulated(), unassigned));
             return set;
         },
         false},
        {"absent", [] { return api::PropertySet(); }, false},
    };
    for (Mode mode : {SESSION, REGISTRY}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(modeName(mode)) + " " + c.name);
            const api::PropertySet constraints = c.constraints();
            Collected got;
            auto r = make<req::GetInstances>(got, diskClass(), constraints);
            run(mode, *r);
            const std::vector<api::InstanceRef> here = drain(world().local->getInstances(diskClass(), constraints));
            const Expected e = expect(mode, here, c.full);
            EXPECT_EQ(e.texts, r->replies.texts);
            EXPECT_EQ(e.classes, r->replies.classes);
            EXPECT_EQ(e.shape, r->replies.shape);
            EXPECT_EQ(e.names, names(got.all));
            ASSERT_EQ(here.size(), got.all.size());
            for (std::size_t i = 0; c.full && i < here.size(); ++i)
                EXPECT_EQ(shown(*here[i]), shown(*got.all[i]));
        }
    }
}

// A whole instance that the host sends again as it was is the one rebuilt
// before (and so is whatever the server made of it); one changed at either
// end since is rebuilt. Instances of the key form are always new.
TEST(OoppOperations, AWholeInstanceSentAgainUnchangedIsTheOneRebuiltBefore)
{
    const auto enumerate = [](Mode mode, const api::PropertySet& constraints) {
        Collected got;
        auto r = make<req::GetInstances>(got, diskClass(), constraints);
        run(mode, *r);
        return got.all;
    };
    const auto same = [](const std::vector<api::InstanceRef>& a, const std::vector<api::InstanceRef>& b) {
        std::vector<bool> out;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            out.push_back(a[i].get() == b[i].get());
        return out;
    };
    for (Mode mode : {SESSION, REGISTRY}) {
        SCOPED_TRACE(modeName(mode));
        const std::vector<api::InstanceRef> first = enumerate(mode, assurePopulated(true));
        ASSERT_EQ(3u, first.size());
        const std::vector<api::InstanceRef> again = enumerate(mode, assurePopulated(true));
        EXPECT_EQ((std::vector<bool>{true, true, true}), same(first, again));
        const std::vector<api::InstanceRef> keys = enumerate(mode, api::PropertySet());
        EXPECT_EQ((std::vector<bool>{false, false, false}), same(enumerate(mode, api::PropertySet()), keys));
    }
    const std::vector<api::InstanceRef> before = enumerate(SESSION, assurePopulated(true));
    ASSERT_EQ(3u, before.size());
    const std::string label = before[0]->getProperty("Label").getValue().toString();
    // Changed at the host (through the proxy instance): d1 comes anew.
    before[0]->setProperty("Label", Value("changed at the host", Type::TYPE_STRING));
    // Changed here only: d2 is not handed out again, though the host sends it as before.
    EXPECT_TRUE(before[1]->invalidate());
    const std::vector<api::InstanceRef> after = enumerate(SESSION, assurePopulated(true));
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ((std::vector<bool>{false, false, true}), same(before, after));
    EXPECT_EQ("changed at the host", after[0]->getProperty("Label").getValue().toString());
    EXPECT_EQ(shown(*localInstance("OT_Disk", "d2")), shown(*after[1]));
    EXPECT_FALSE(dynamic_cast<oopp::Instance&>(*after[1]).isSparse());
    EXPECT_EQ(shown(*localInstance("OT_Disk", "d3")), shown(*after[2]));
    // As they were, for the cases that follow.
    after[0]->setProperty("Label", Value(label, Type::TYPE_STRING));
    EXPECT_EQ(shown(*localInstance("OT_Disk", "d1")), shown(*enumerate(SESSION, assurePopulated(true))[0]));
}

// What a proxy keeps of the replies: found by the exact text while the
// instance is unchanged, within two generations of the bound.
TEST(OoppOperations, ReceivedInstancesAreBoundAndForgetChangedOnes)
{
    const api::ClassDef* disk = world().host.proxy->findClass("root/oopptest:OT_Disk");
    ASSERT_NE(nullptr, disk);
    const auto made = [&](const char* id) {
        com::vantor::pelk::bexl::mem::RcoRef<oopp::Instance> inst(new oopp::Instance(api::SessionRef(world().host.proxy.get()), *disk));
        api::PropertySet keys;
        keys.add(api::Property(disk->getProperty("Id", false), Value(id, Type::TYPE_STRING)));
        inst->setKeyProperties(keys);
        return inst;
    };
    // An entry counts its text and what its instance holds (h, the same
    // for each instance here).
    const std::size_t h = oopp::heldBytes(*made("h"));
    oopp::ReceivedInstances kept(1000 + 3 * h);
    const com::vantor::pelk::bexl::mem::RcoRef<oopp::Instance> a = made("a");
    const std::string textA(300, 'a');
    kept.keep(textA, api::InstanceRef(a.get()));
    EXPECT_EQ(a.get(), kept.find(textA).get());
    EXPECT_EQ(nullptr, kept.find(textA + "x").get()) << "only the exact text";
    EXPECT_EQ(nullptr, kept.find(std::string(300, 'b')).get());
    // Changed here: not handed out, and forgotten.
    api::PropertySet other;
    other.add(api::Property(disk->getProperty("Id", false), Value("a2", Type::TYPE_STRING)));
    a->setKeyProperties(other);
    EXPECT_EQ(nullptr, kept.find(textA).get());
    EXPECT_EQ(0u, kept.size());

    // Texts of 300 bytes against generations of 1000 bytes and three
    // instances: the fourth
    // fills the first generation, which becomes the older; what is found
    // there moves to the newer, and a second filling drops the rest of it.
    std::vector<com::vantor::pelk::bexl::mem::RcoRef<oopp::Instance> > many;
    const auto text = [](int i) { return std::string(300, char('c' + i)); };
    const auto keep = [&](int i) {
        many.push_back(made(("m" + std::to_string(i)).c_str()));
        kept.keep(text(i), api::InstanceRef(many.back().get()));
    };
    const auto found = [&](const std::vector<int>& which) {
        std::vector<bool> out;
        for (int i : which)
            out.push_back(kept.find(text(i)).get() == many[i].get());
        return out;
    };
    for (int i = 0; i < 6; ++i)
        keep(i);
    EXPECT_EQ((std::vector<bool>{true, true}), found({5, 0}));
    EXPECT_EQ(6u, kept.size());
    keep(6);
    EXPECT_EQ((std::vector<bool>{false, false, false, true, true, true}), found({1, 2, 3, 0, 4, 6}));
    EXPECT_EQ(4u, kept.size());
    kept.clear();
    EXPECT_EQ(0u, kept.size());
    EXPECT_EQ(nullptr, kept.find(text(6)).get());
}

// The default bound holds what an array answers after a creation of
// 10,000 volumes: 20,000 volumes (replies of about 3,000 bytes each), read
// again and again in the order given, are found each time, not rebuilt.
TEST(OoppOperations, ReceivedInstancesKeepTwentyThousandVolumesByDefault)
{
    const api::ClassDef* disk = world().host.proxy->findClass("root/oopptest:OT_Disk");
    ASSERT_NE(nullptr, disk);
    typedef com::vantor::pelk::bexl::mem::RcoRef<oopp::Instance> Made;
    const std::size_t count = 20000;
    oopp::ReceivedInstances kept;
    std::vector<Made> many;
    const auto text = [](std::size_t i) { return std::to_string(i) + std::string(3000, '.'); };
    for (std::size_t i = 0; i < count; ++i) {
        many.push_back(Made(new oopp::Instance(api::SessionRef(world().host.proxy.get()), *disk)));
        api::PropertySet keys;
        keys.add(api::Property(disk->getProperty("Id", false),
                               Value(("v" + std::to_string(i)).c_str(), Type::TYPE_STRING)));
        many.back()->setKeyProperties(keys);
        kept.keep(text(i), api::InstanceRef(many.back().get()));
    }
    for (int pass = 0; pass < 3; ++pass) {
        oopp::ReceivedInstances::Cursor cursor;
        std::size_t found = 0;
        for (std::size_t i = 0; i < count; ++i)
            found += kept.find(text(i), &cursor).get() == many[i].get() ? 1 : 0;
        EXPECT_EQ(count, found) << "pass " << pass;
    }
}

// Runs of finds with a cursor, in the kept order and out of it, across
// entries taken out, the table's growth and a generation's turn: each
// finds exactly the unchanged instance of its text.
TEST(OoppOperations, ReceivedInstancesFoundInAnyOrderWithACursor)
{
    const api::ClassDef* disk = world().host.proxy->findClass("root/oopptest:OT_Disk");
    ASSERT_NE(nullptr, disk);
    typedef com::vantor::pelk::bexl::mem::RcoRef<oopp::Instance> Made;
    const auto made = [&](const std::string& id) {
        Made inst(new oopp::Instance(api::SessionRef(world().host.proxy.get()), *disk));
        api::PropertySet keys;
        keys.add(api::Property(disk->getProperty("Id", false), Value(id.c_str(), Type::TYPE_STRING)));
        inst->setKeyProperties(keys);
        return inst;
    };
    const std::size_t count = 3000;
    // Texts of 40 bytes and their instances against generations of
    // 200,000 bytes and every instance: none turns here.
    const std::size_t h = oopp::heldBytes(*made("h"));
    oopp::ReceivedInstances kept(200000 + 2 * count * h);
    std::vector<Made> many;
    const auto text = [](std::size_t i) { return "instance text " + std::to_string(i) + std::string(20, '.'); };
    for (std::size_t i = 0; i < count; ++i) {
        many.push_back(made("r" + std::to_string(i)));
        kept.keep(text(i), api::InstanceRef(many.back().get()));
    }
    const auto run = [&](const std::vector<std::size_t>& order, std::vector<std::size_t>& wrong) {
        oopp::ReceivedInstances::Cursor cursor;
        std::size_t found = 0;
        for (std::size_t i : order) {
            const api::InstanceRef got = kept.find(text(i), &cursor);
            if (got.get() != nullptr)
                ++found;
            if (got.get() != nullptr && got.get() != many[i].get())
                wrong.push_back(i);
        }
        return found;
    };
    std::vector<std::size_t> forward;
    for (std::size_t i = 0; i < count; ++i)
        forward.push_back(i);
    std::vector<std::size_t> shuffled = forward;
    for (std::size_t i = 0; i < count; ++i)
        std::swap(shuffled[i], shuffled[(i * 7919) % count]);
    std::vector<std::size_t> wrong;
    EXPECT_EQ(count, run(forward, wrong));
    EXPECT_EQ(count, run(shuffled, wrong));
    std::vector<std::size_t> backward(forward.rbegin(), forward.rend());
    EXPECT_EQ(count, run(backward, wrong));

    // Every third changed here: not found, in order or not, and forgotten;
    // texts kept after them (the table grows past its takings-out) are
    // found in their turn.
    for (std::size_t i = 0; i < count; i += 3) {
        api::PropertySet other;
        other.add(api::Property(disk->getProperty("Id", false), Value(("x" + std::to_string(i)).c_str(), Type::TYPE_STRING)));
        many[i]->setKeyProperties(other);
    }
    EXPECT_EQ(count - count / 3, run(forward, wrong));
    EXPECT_EQ(count - count / 3, kept.size());
    for (std::size_t i = count; i < 2 * count; ++i) {
        many.push_back(made("r" + std::to_string(i)));
        kept.keep(text(i), api::InstanceRef(many.back().get()));
        forward.push_back(i);
    }
    EXPECT_EQ(2 * count - count / 3, run(forward, wrong));
    EXPECT_EQ(2 * count - count / 3, run(std::vector<std::size_t>(forward.rbegin(), forward.rend()), wrong));
    EXPECT_EQ(std::vector<std::size_t>{}, wrong);

    // A cursor held over a turn of generations and a clearing finds
    // nothing it should not.
    oopp::ReceivedInstances small(100 + 2 * h);
    Made a = made("ta");
    Made b = made("tb");
    oopp::ReceivedInstances::Cursor cursor;
    small.keep(std::string(60, 'a'), api::InstanceRef(a.get()));
    small.keep(std::string(30, 'b'), api::InstanceRef(b.get()));
    EXPECT_EQ(a.get(), small.find(std::string(60, 'a'), &cursor).get());
    small.keep(std::string(60, 'c'), api::InstanceRef(b.get()));
    EXPECT_EQ(b.get(), small.find(std::string(30, 'b'), &cursor).get()) << "from the older generation";
    EXPECT_EQ(b.get(), small.find(std::string(60, 'c'), &cursor).get());
    small.clear();
    EXPECT_EQ(nullptr, small.find(std::string(30, 'b'), &cursor).get());
    EXPECT_EQ(0u, small.size());
}

// Instances that hold far more than their texts fill the generations by
// what they hold: past the bound the process holds no more than two
// generations (what its allocations asked for).
TEST(OoppOperations, ReceivedInstancesAreBoundByWhatTheirInstancesHold)
{
    const api::ClassDef* disk = world().host.proxy->findClass("root/oopptest:OT_Disk");
    ASSERT_NE(nullptr, disk);
    const std::string large(64 * 1024, 'y');
    const auto made = [&](std::size_t i) {
        com::vantor::pelk::bexl::mem::RcoRef<oopp::Instance> inst(
            new oopp::Instance(api::SessionRef(world().host.proxy.get()), *disk));
        api::PropertySet keys;
        keys.add(api::Property(disk->getProperty("Id", false),
                               Value(std::to_string(i) + large, Type::TYPE_STRING)));
        inst->setKeyProperties(keys);
        return inst;
    };
    const std::size_t generation = std::size_t(1) << 20;
    const std::size_t count = 200;
    oopp::ReceivedInstances kept(generation);
    const std::size_t each = oopp::heldBytes(*made(0));
    ASSERT_GT(each, large.size());
    const long long base = tirsatest::requestedBytes();
    for (std::size_t i = 1; i <= count; ++i)
        kept.keep("reply text " + std::to_string(i), api::InstanceRef(made(i).get()));
    const long long held = tirsatest::requestedBytes() - base;
    EXPECT_LE(held, static_cast<long long>(2 * generation + generation / 2)) << count * each << " bytes kept";
    EXPECT_LE(kept.size(), 2 * (generation / each) + 1);
    EXPECT_GE(kept.size(), generation / each);
    kept.clear();
}

// ---------------------------------------------------------------------------
// Single instances.

TEST(OoppOperations, GetInstanceIsAlwaysWholeAndFailsAsInProcess)
{
    struct Case {
        Mode mode;
        std::string name;
    };
    const std::string d2 = nameOf("OT_Disk", "d2");
    const std::string missing = api::InstanceName::encode(std::string(oopptest::NAMESPACE) + ":OT_Disk",
                                                          {{"Id", "nowhere"}}, world().local);
    const std::vector<Case> cases = {{SESSION, d2}, {REGISTRY, d2}, {SESSION, missing}, {REGISTRY, missing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + " " + c.name);
        api::InstanceRef here;
        const std::string expected = outcome([&] {
            here = c.mode == SESSION ? world().local->getInstance(c.name, api::PropertySet::EMPTY)
                                     : api::MetaSession::getMetaSession().getInstance(c.name, api::PropertySet::EMPTY);
        });
        auto r = make<req::GetInstance>(c.name, api::PropertySet::EMPTY);
        EXPECT_EQ(expected, outcome([&] { run(c.mode, *r); }));
        if (!here)
            continue;
        const Expected e = expect(c.mode, {here}, true);
        EXPECT_EQ(e.texts, r->replies.texts);
        EXPECT_EQ(e.classes, r->replies.classes);
        EXPECT_EQ(std::vector<std::string>{"1/" + std::to_string(e.texts[0].size()) + "/last"}, r->replies.shape);
        ASSERT_TRUE(!!r->getInstance());
        EXPECT_EQ(shown(*here), shown(*r->getInstance()));
    }
}

// Creating, in both forms, an ordinary instance and an association whose
// two keys are references, then deleting them again; every answer and
// failure as the same call here gives it.
TEST(OoppOperations, CreateAndDeleteIncludingAnAssociationWithTwoReferences)
{
    for (Mode mode : {SESSION, REGISTRY}) {
        SCOPED_TRACE(modeName(mode));
        const std::string id = std::string("made-") + modeName(mode);
        const auto diskProps = [&](const api::SessionRef&) {
            api::PropertySet p;
            p.add(api::Property(diskClass().getProperty("Id", false), Value(id.c_str(), Type::TYPE_STRING)));
            p.add(api::Property(diskClass().getProperty("Size", false), Value("4096", Type::TYPE_UINT64)));
            p.add(api::Property(diskClass().getProperty("Label", false), Value("fresh", Type::TYPE_STRING)));
            return p;
        };
        // The disk.
        const api::PropertySet props = diskProps(world().local);
        api::InstanceRef hereDisk = world().local->createInstance(diskClass(), props, api::PropertySet::EMPTY);
        auto disk = make<req::CreateInstance>(diskClass(), props, api::PropertySet::EMPTY);
        ASSERT_EQ("ok", outcome([&] { run(mode, *disk); }));
        const Expected e = expect(mode, {hereDisk}, false);
        EXPECT_EQ(e.texts, disk->replies.texts);
        EXPECT_EQ(e.classes, disk->replies.classes);
        ASSERT_TRUE(!!disk->getInstance());
        EXPECT_EQ(hereDisk->instanceName(), disk->getInstance()->instanceName());

        // Creating it again fails as here.
        const std::string again = outcome(
            [&] { world().local->createInstance(diskClass(), props, api::PropertySet::EMPTY); });
        EXPECT_NE("ok", again);
        auto twice = make<req::CreateInstance>(diskClass(), props, api::PropertySet::EMPTY);
        EXPECT_EQ(again, outcome([&] { run(mode, *twice); }));

        // The association between pool p2 and the new disk, its ends
        // given as the instances this side holds of them.
        auto pool = make<req::GetInstance>(nameOf("OT_Pool", "p2"), api::PropertySet::EMPTY);
        run(SESSION, *pool);
        const auto linkProps = [&](const api::InstanceRef& p, const api::InstanceRef& d) {
            api::PropertySet set;
            set.add(api::Property(poolDiskClass().getProperty("Pool", false), Value(p, Type::TYPE_REFERENCE)));
            set.add(api::Property(poolDiskClass().getProperty("Disk", false), Value(d, Type::TYPE_REFERENCE)));
            return set;
        };
        const api::PropertySet hereLinkProps = linkProps(localInstance("OT_Pool", "p2"), hereDisk);
        api::InstanceRef hereLink =
            world().local->createInstance(poolDiskClass(), hereLinkProps, api::PropertySet::EMPTY);
        const api::PropertySet remoteLinkProps = linkProps(pool->getInstance(), disk->getInstance());
        auto link = make<req::CreateInstance>(poolDiskClass(), remoteLinkProps, api::PropertySet::EMPTY);
        ASSERT_EQ("ok", outcome([&] { run(mode, *link); }));
        EXPECT_EQ(expect(mode, {hereLink}, false).texts, link->replies.texts);

        // The host now follows it from the disk to the pool.
        Collected assoc;
        auto follow = make<req::GetAssociators>(assoc, api::ConstInstanceRef(disk->getInstance().get()),
                                                poolDiskClass(), poolClass(), "", "", api::PropertySet::EMPTY);
        run(SESSION, *follow);
        EXPECT_EQ(std::vector<std::string>{nameOf("OT_Pool", "p2")}, names(assoc.all));

        // Deleting both, then the disk once more.
        for (const api::InstanceRef& gone : {hereLink, hereDisk}) {
            const std::string name = gone->instanceName();
            world().local->deleteInstance(name);
            auto del = make<req::DeleteInstance>(name);
            EXPECT_EQ("ok", outcome([&] { run(mode, *del); }));
            EXPECT_EQ(std::vector<std::string>{"0/0/last"}, del->replies.shape);
        }
        const std::string name = hereDisk->instanceName();
        const std::string missing = outcome([&] {
            if (mode == SESSION)
                world().local->deleteInstance(name);
            else
                api::MetaSession::getMetaSession().getInstance(name, api::PropertySet::EMPTY);
        });
        auto del = make<req::DeleteInstance>(name);
        EXPECT_EQ(missing, outcome([&] { run(mode, *del); }));
        auto get = make<req::GetInstance>(name, api::PropertySet::EMPTY);
        EXPECT_EQ(outcome([&] { world().local->getInstance(name, api::PropertySet::EMPTY); }),
                  outcome([&] { run(SESSION, *get); }));
    }
}

TEST(OoppOperations, CreateByNameAnswersAsInProcess)
{
    const std::string name = api::InstanceName::encode(std::string(oopptest::NAMESPACE) + ":OT_Pool",
                                                       {{"Id", "byname"}}, world().local);
    api::InstanceRef here;
    const std::string expected =
        outcome([&] { here = world().local->createInstance(name, api::PropertySet::EMPTY); });
    auto r = make<req::CreateInstance>(name, api::PropertySet::EMPTY);
    EXPECT_EQ(expected, outcome([&] { run(SESSION, *r); }));
    if (!!here) {
        EXPECT_EQ(expect(SESSION, {here}, false).texts, r->replies.texts);
        world().local->deleteInstance(name);
        auto del = make<req::DeleteInstance>(name);
        run(SESSION, *del);
    } else {
        EXPECT_TRUE(r->replies.texts.empty());
    }
}

TEST(OoppOperations, SetProperties)
{
    static const meta::PropertyDef nope("Nope", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
    const std::string d3 = nameOf("OT_Disk", "d3");
    const std::string missing = api::InstanceName::encode(std::string(oopptest::NAMESPACE) + ":OT_Disk",
                                                          {{"Id", "nowhere"}}, world().local);
    api::PropertySet label;
    label.add(api::Property(diskClass().getProperty("Label", false), Value("relabelled", Type::TYPE_STRING)));
    api::PropertySet unknown;
    unknown.add(api::Property(nope, Value("x", Type::TYPE_STRING)));
    struct Case {
        const char* name;
        Mode mode;
        std::string instance;
        const api::PropertySet* props;
        std::string expected;  // empty: as the same call here; "ok": succeeds here and there
    };
    const std::vector<Case> cases = {
        {"label", SESSION, d3, &label, "ok"},
        {"registry", REGISTRY, d3, &label, software("cannot execute SetProperties without a session reference: " + d3)},
        {"unknown property", SESSION, d3, &unknown, software("no meta data found for property: Nope")},
        {"unknown instance", SESSION, missing, &label, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = shown(*localInstance("OT_Disk", "d3"));
        const std::string here = outcome([&] {
            world().local->getInstance(c.instance, api::PropertySet::EMPTY)->setProperties(*c.props);
        });
        if (c.expected == "ok") {
            ASSERT_EQ("ok", here);
        }
        const std::string expected = c.expected.empty() || c.expected == "ok" ? here : c.expected;
        auto r = make<req::SetProperties>(c.instance, *c.props);
        EXPECT_EQ(expected, outcome([&] { run(c.mode, *r); }));
        auto back = make<req::GetInstance>(d3, api::PropertySet::EMPTY);
        run(SESSION, *back);
        EXPECT_EQ(shown(*localInstance("OT_Disk", "d3")), shown(*back->getInstance()));
        if (expected != "ok") {
            EXPECT_EQ(before, shown(*back->getInstance()));
        }
    }
    api::PropertySet restore;
    restore.add(api::Property(diskClass().getProperty("Label", false), Value("disk 3", Type::TYPE_STRING)));
    world().local->getInstance(d3, api::PropertySet::EMPTY)->setProperties(restore);
    auto r = make<req::SetProperties>(d3, restore);
    run(SESSION, *r);
}

// ---------------------------------------------------------------------------
// Methods.

std::string parameters(const api::ParameterSet& set)
{
    std::string out;
    CI_AutoPtr_U<api::ConstParameterIterator> it = set.getAll();
    while (it->hasNext()) {
        const api::Parameter& p = it->next();
        out += p.getName() + "=" + (p.getValue().isNull() ? "null" : p.getValue().toString()) + ";";
    }
    return out;
}

api::ParameterSet resizeParams(const char* newSize, const char* label, const char* oldSize)
{
    const api::MethodDef& m = diskClass().getMethod("Resize", false);
    api::ParameterSet set;
    if (newSize)
        set.add(api::Parameter(m.getParameter("NewSize"), Value(newSize, Type::TYPE_UINT64)));
    if (label)
        set.add(api::Parameter(m.getParameter("Label"), Value(label, Type::TYPE_STRING)));
    if (oldSize)
        set.add(api::Parameter(m.getParameter("OldSize"), Value(oldSize, Type::TYPE_UINT64)));
    return set;
}

TEST(OoppOperations, InvokeMethodMergesOutAndInOutParametersInPlace)
{
    const std::string d2 = nameOf("OT_Disk", "d2");
    const std::string p1 = nameOf("OT_Pool", "p1");
    struct Case {
        const char* name;
        Mode mode;
        std::string instance;
        const char* method;
        std::function<api::ParameterSet()> params;
        std::string expected;            // empty: as the same call here
        std::vector<std::string> back;   // the prop names of im_ret, ret last
    };
    const std::vector<Case> cases = {
        {"in-out given, out added", SESSION, d2, "Resize", [] { return resizeParams("500", "renamed", nullptr); }, "",
         {"Label", "OldSize", "InvokeMethodReturnValue"}},
        {"out given, in-out added", SESSION, d2, "Resize", [] { return resizeParams("200", nullptr, "1"); }, "",
         {"OldSize", "Label", "InvokeMethodReturnValue"}},
        {"in-out back to its label", SESSION, d2, "Resize", [] { return resizeParams("200", "disk 2", nullptr); },
         "", {"Label", "OldSize", "InvokeMethodReturnValue"}},
        {"the method fails", SESSION, d2, "Resize", [] { return resizeParams("0", "x", nullptr); }, "", {}},
        {"registry mode", REGISTRY, d2, "Resize", [] { return resizeParams("300", nullptr, nullptr); },
         software("cannot execute InvokeMethod without a session reference: " + d2), {}},
        {"no such method on the instance's class", SESSION, p1, "Sleep", [] { return api::ParameterSet(); },
         software("unexpected unknown method name: Sleep, for instance: " + p1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api::ParameterSet here = c.params();
        Value hereRet;
        const std::string expected = !c.expected.empty() ? c.expected : outcome([&] {
            hereRet = world().local->getInstance(c.instance, api::PropertySet::EMPTY)->invokeMethod(c.method, here);
        });
        api::ParameterSet there = c.params();
        const std::string sent = parameters(there);
        auto r = make<req::InvokeMethod>(c.instance, diskClass(), c.method, there);
        EXPECT_EQ(expected, outcome([&] { run(c.mode, *r); }));
        EXPECT_EQ(c.back, r->returned);
        if (expected == "ok") {
            EXPECT_EQ(parameters(here), parameters(there));
            EXPECT_EQ(hereRet.toString(), r->getReturnValue().toString());
            EXPECT_EQ(Type::TYPE_UINT32, r->getReturnValue().getType().getType());
        } else {
            EXPECT_EQ(sent, parameters(there));
            EXPECT_TRUE(r->getReturnValue().isNull());
        }
    }
    EXPECT_EQ(shown(*localInstance("OT_Disk", "d2")), [&] {
        auto back = make<req::GetInstance>(d2, api::PropertySet::EMPTY);
        run(SESSION, *back);
        return shown(*back->getInstance());
    }());
}

// ---------------------------------------------------------------------------
// Proxy instances: what the proxy session hands out.

TEST(OoppOperations, ProxyInstancesFillFromTheHostAndWriteAndCallThroughIt)
{
    World& w = world();
    const api::ClassDef* disk = w.host.proxy->findClass("root/oopptest:OT_Disk");
    ASSERT_NE(nullptr, disk);
    // Enumerated without the assure-populated constraint: keys only.
    const std::vector<api::InstanceRef> all = drain(w.host.proxy->getInstances(*disk, api::PropertySet::EMPTY));
    ASSERT_EQ((std::vector<std::string>{nameOf("OT_Disk", "d1"), nameOf("OT_Disk", "d2"), nameOf("OT_Disk", "d3")}),
              names(all));
    const api::InstanceRef d2 = all[1];
    oopp::Instance* proxied = dynamic_cast<oopp::Instance*>(d2.get());
    ASSERT_NE(nullptr, proxied);
    EXPECT_TRUE(proxied->isSparse());
    EXPECT_EQ(d2->getSession().get(), w.host.proxy.get());

    // The first read of another property fills the whole instance from the
    // host.
    const api::InstanceRef local = localInstance("OT_Disk", "d2");
    EXPECT_EQ(local->getProperty("Size").getValue().toString(), d2->getProperty("Size").getValue().toString());
    EXPECT_FALSE(proxied->isSparse());
    EXPECT_EQ(shown(*local), shown(*d2));

    // A write goes to the host first, then here.
    const std::string label = local->getProperty("Label").getValue().toString();
    d2->setProperty("Label", Value("through the proxy", Type::TYPE_STRING));
    EXPECT_EQ("through the proxy", d2->getProperty("Label").getValue().toString());
    auto there = make<req::GetInstance>(nameOf("OT_Disk", "d2"), api::PropertySet::EMPTY);
    run(SESSION, *there);
    EXPECT_EQ("through the proxy", there->getInstance()->getProperty("Label").getValue().toString());
    // A property the class lacks fails before anything is sent.
    EXPECT_NE("ok", outcome([&] { d2->setProperty("Nope", Value("x", Type::TYPE_STRING)); }));
    api::PropertySet back;
    back.add(api::Property(disk->getProperty("Label", false), Value(label, Type::TYPE_STRING)));
    d2->setProperties(back);
    run(SESSION, *there);
    EXPECT_EQ(shown(*local), shown(*there->getInstance()));

    // A method call through the instance is the host's, as here.
    api::ParameterSet here = resizeParams("200", nullptr, nullptr);
    const Value hereRet = local->invokeMethod("Resize", here);
    api::ParameterSet viaProxy = resizeParams("200", nullptr, nullptr);
    const Value ret = d2->invokeMethod("Resize", viaProxy);
    EXPECT_EQ(hereRet.toString(), ret.toString());
    EXPECT_EQ(parameters(here), parameters(viaProxy));

    // invalidate drops the filled properties: sparse again, filled again on
    // the next read.
    EXPECT_TRUE(d2->invalidate());
    EXPECT_TRUE(proxied->isSparse());
    EXPECT_EQ(local->getProperty("Size").getValue().toString(), d2->getProperty("Size").getValue().toString());
    EXPECT_FALSE(proxied->isSparse());
}

// ---------------------------------------------------------------------------
// Associations.

TEST(OoppOperations, AssociatorsAndReferences)
{
    struct Case {
        const char* name;
        Mode mode;
        bool references;
        bool full;
    };
    const std::vector<Case> cases = {
        {"associators", SESSION, false, false},  {"associators", REGISTRY, false, false},
        {"associators full", SESSION, false, true}, {"references", SESSION, true, false},
        {"references", REGISTRY, true, false},   {"references full", REGISTRY, true, true},
    };
    api::InstanceRef herePool = localInstance("OT_Pool", "p1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + modeName(c.mode));
        const api::PropertySet constraints = c.full ? assurePopulated(true) : api::PropertySet();
        std::vector<api::InstanceRef> here =
            c.references
                ? drain(world().local->getReferences(herePool, poolDiskClass(), poolDiskClass(), "", constraints))
                : drain(world().local->getAssociators(herePool, poolDiskClass(), diskClass(), "Pool", "Disk",
                                                      constraints));
        ASSERT_EQ(2u, here.size());
        Collected got;
        com::vantor::pelk::bexl::mem::RcoRef<req::Request> r;
        Replies* replies = nullptr;
        if (c.references) {
            auto q = make<req::GetReferences>(got, api::ConstInstanceRef(herePool.get()), poolDiskClass(),
                                              poolDiskClass(), "", constraints);
            replies = &q->replies;
            r = q;
        } else {
            auto q = make<req::GetAssociators>(got, api::ConstInstanceRef(herePool.get()), poolDiskClass(),
                                               diskClass(), "Pool", "Disk", constraints);
            replies = &q->replies;
            r = q;
        }
        run(c.mode, *r);
        const Expected e = expect(c.mode, here, c.full);
        EXPECT_EQ(e.texts, replies->texts);
        EXPECT_EQ(e.classes, replies->classes);
        EXPECT_EQ(e.shape, replies->shape);
        EXPECT_EQ(e.names, names(got.all));
    }
}

// An unknown class or source instance is no failure: one empty final
// reply, and a NOTICE in the answering process.
TEST(OoppOperations, AssociationQueriesSkipWhatTheyCannotFind)
{
    api::InstanceRef herePool = localInstance("OT_Pool", "p1");
    // A disk that only this process knows.
    api::PropertySet props;
    props.add(api::Property(diskClass().getProperty("Id", false), Value("only-here", Type::TYPE_STRING)));
    api::InstanceRef stranger = world().local->createInstance(diskClass(), props, api::PropertySet::EMPTY);
    const std::string strangerName = stranger->instanceName();
    // A class the host does not serve.
    const api::ClassDef& foreign = tirsatest::classes::disk();
    struct Case {
        const char* name;
        Mode mode;
        bool references;
        api::InstanceRef source;
        const api::ClassDef* first;
        std::string notice;
    };
    const std::string assocPath = std::string(oopptest::NAMESPACE) + ":OT_PoolDisk";
    const std::string diskPath = std::string(oopptest::NAMESPACE) + ":OT_Disk";
    const std::string foreignPath = foreign.getFqName();
    const std::vector<Case> cases = {
        {"unknown association class", SESSION, false, herePool, &foreign,
         "session could not find assoc class/result class (skipping) : [" + foreignPath + "][" + diskPath + "]"},
        {"unknown remote class", SESSION, true, herePool, &foreign,
         "could not find remote class/result class (skipping) : [" + foreignPath + "][" + diskPath + "]"},
        {"unknown instance, associators", SESSION, false, stranger, &poolDiskClass(),
         "session could not find instance (skipping) : " + strangerName},
        {"unknown instance, references", SESSION, true, stranger, &poolDiskClass(),
         "could not find instance (skipping) : " + strangerName},
        {"unknown instance, registry", REGISTRY, false, stranger, &poolDiskClass(),
         "meta session could not find instance (skipping) : " + strangerName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = logged(c.notice);
        Collected got;
        Replies* replies = nullptr;
        com::vantor::pelk::bexl::mem::RcoRef<req::Request> r;
        if (c.references) {
            auto q = make<req::GetReferences>(got, api::ConstInstanceRef(c.source.get()), *c.first, diskClass(), "",
                                              api::PropertySet::EMPTY);
            replies = &q->replies;
            r = q;
        } else {
            auto q = make<req::GetAssociators>(got, api::ConstInstanceRef(c.source.get()), *c.first, diskClass(), "",
                                               "", api::PropertySet::EMPTY);
            replies = &q->replies;
            r = q;
        }
        EXPECT_EQ("ok", outcome([&] { run(c.mode, *r); }));
        EXPECT_EQ(std::vector<std::string>{"0/0/last"}, replies->shape);
        EXPECT_TRUE(got.all.empty());
        EXPECT_EQ(before + 1, logged(c.notice)) << world().host.log();
    }
    world().local->deleteInstance(strangerName);
}

// ---------------------------------------------------------------------------
// The instance cache.

TEST(OoppOperations, CacheUncacheAndGetCachedInstances)
{
    const std::string d1 = nameOf("OT_Disk", "d1");
    auto whole = make<req::GetInstance>(d1, api::PropertySet::EMPTY);
    run(SESSION, *whole);
    const api::InstanceRef disk = whole->getInstance();
    const auto cached = [&](Mode mode) {
        auto r = make<req::GetCachedInstances>(diskClass(), api::PropertySet::EMPTY);
        run(mode, *r);
        std::vector<api::InstanceRef> out = drain(r->getCachedInstances());
        return std::make_pair(r->replies, out);
    };

    // Nothing cached: one empty final reply.
    EXPECT_EQ(std::vector<std::string>{"0/0/last"}, cached(SESSION).first.shape);

    // Caching it, as the same call here does.
    world().local->cacheInstance(localInstance("OT_Disk", "d1"), false, 1);
    auto put = make<req::CacheInstance>(disk, false, 1);
    EXPECT_EQ("ok", outcome([&] { run(SESSION, *put); }));
    EXPECT_EQ(std::vector<std::string>{"0/0/last"}, put->replies.shape);
    const std::vector<api::InstanceRef> hereCached =
        drain(world().local->getCachedInstances(diskClass(), api::PropertySet::EMPTY));
    const auto one = cached(SESSION);
    const Expected e = expect(SESSION, hereCached, true);
    EXPECT_EQ(e.texts, one.first.texts);
    EXPECT_EQ(e.shape, one.first.shape);
    EXPECT_EQ(e.names, names(one.second));

    // Without a target: caching fails, the cached view falls back on every
    // instance of the class the registry reaches, each with cl.
    auto noTarget = make<req::CacheInstance>(disk, true, 3);
    EXPECT_EQ(software("cannot cache instance without a session reference"),
              outcome([&] { run(REGISTRY, *noTarget); }));
    const auto all = cached(REGISTRY);
    const Expected everyDisk = expect(REGISTRY, drain(world().local->getInstances(diskClass(), api::PropertySet())), true);
    EXPECT_EQ(everyDisk.texts, all.first.texts);
    EXPECT_EQ(everyDisk.classes, all.first.classes);
    EXPECT_EQ(everyDisk.names, names(all.second));

    // Removing: true once, then false; in registry mode through the
    // instance's own session; an unknown name fails as the registry does.
    const std::string missing = api::InstanceName::encode(std::string(oopptest::NAMESPACE) + ":OT_Disk",
                                                          {{"Id", "nowhere"}}, world().local);
    struct Case {
        Mode mode;
        std::string name;
        std::string expected;
        bool deleted;
    };
    const std::vector<Case> cases = {
        {SESSION, d1, "ok", true},
        {SESSION, d1, "ok", false},
        {REGISTRY, d1, "ok", false},
        {REGISTRY, missing, outcome([&] { api::MetaSession::getMetaSession().getInstance(missing, api::PropertySet::EMPTY); }), false},
    };
    EXPECT_TRUE(world().local->uncacheInstance(localInstance("OT_Disk", "d1")));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + " " + c.name);
        auto r = make<req::UncacheInstance>(c.name);
        EXPECT_EQ(c.expected, outcome([&] { run(c.mode, *r); }));
        EXPECT_EQ(c.deleted, r->getResult());
    }
    EXPECT_EQ(std::vector<std::string>{"0/0/last"}, cached(SESSION).first.shape);

    // Thirty cached volumes come back whole, chunked like any answer.
    const std::vector<api::InstanceRef> volumes = drain(world().local->getInstances(volumeClass(), api::PropertySet()));
    for (std::size_t i = 0; i < 30; ++i) {
        world().local->cacheInstance(volumes[i], false, 1);
        auto r = make<req::CacheInstance>(volumes[i], false, 1);
        run(SESSION, *r);
    }
    auto many = make<req::GetCachedInstances>(volumeClass(), api::PropertySet::EMPTY);
    run(SESSION, *many);
    const Expected thirty =
        expect(SESSION, drain(world().local->getCachedInstances(volumeClass(), api::PropertySet::EMPTY)), true);
    EXPECT_EQ(30u, thirty.texts.size());
    EXPECT_EQ(thirty.texts, many->replies.texts);
    EXPECT_EQ(thirty.shape, many->replies.shape);
    EXPECT_EQ(thirty.names, names(drain(many->getCachedInstances())));
    for (std::size_t i = 0; i < 30; ++i) {
        world().local->uncacheInstance(volumes[i]);
        auto r = make<req::UncacheInstance>(volumes[i]->instanceName());
        run(SESSION, *r);
        EXPECT_TRUE(r->getResult());
    }
}

// ---------------------------------------------------------------------------
// Replies that break the protocol, as a foreign peer might send them: each
// request's own reading of one reply.

TEST(OoppOperations, RepliesThatBreakTheProtocolFailTheCall)
{
    World& w = world();
    const std::string text = marshalled(*localInstance("OT_Disk", "d1"), true);
    const std::string fq = diskClass().getFqName();
    const auto reply = [&](std::vector<const char*> classes, bool last) {
        v1::rsp_type rsp(1, 1);
        for (const char* cl : classes) {
            v1::ins_type ins(text);
            if (cl != nullptr)
                ins.cl(cl);
            rsp.ins().push_back(ins);
        }
        rsp.last(last);
        return rsp;
    };
    const std::string nullRef = outcome([] { com::vantor::pelk::bexl::mem::RcoRef<api::Instance>()->getSession(); });
    const std::string missingClass = software(
        "unexpected incoming oopp-xml message. expecting fully qualified class name with encoded instances ");
    const std::string twice = software("More than one instance in the response");
    Collected sink;
    api::ParameterSet params;
    struct Case {
        const char* name;
        std::function<req::RequestRef()> request;
        bool proxy;
        v1::rsp_type rsp;
        std::string expected;  // "true"/"false": decompose's answer
    };
    const auto gis = [&] { return req::RequestRef(new req::GetInstances(w.host.session, sink, diskClass(), api::PropertySet::EMPTY)); };
    const auto gi = [&] { return req::RequestRef(new req::GetInstance(w.host.session, "x", api::PropertySet::EMPTY)); };
    const auto ci = [&] { return req::RequestRef(new req::CreateInstance(w.host.session, "x", api::PropertySet::EMPTY)); };
    const auto ga = [&] {
        return req::RequestRef(new req::GetAssociators(w.host.session, sink, localInstance("OT_Pool", "p1"), poolDiskClass(),
                                                       diskClass(), "", "", api::PropertySet::EMPTY));
    };
    const auto gr = [&] {
        return req::RequestRef(new req::GetReferences(w.host.session, sink, localInstance("OT_Pool", "p1"), poolDiskClass(),
                                                      poolDiskClass(), "", api::PropertySet::EMPTY));
    };
    const auto gcs = [&] { return req::RequestRef(new req::GetCachedInstances(w.host.session, diskClass(), api::PropertySet::EMPTY)); };
    const std::vector<Case> cases = {
        {"gis more to come", gis, true, reply({nullptr}, false), "true"},
        {"gis last", gis, true, reply({nullptr, nullptr}, true), "false"},
        {"gis without cl or proxy", gis, false, reply({fq.c_str(), nullptr}, false), missingClass},
        {"gis cl of no proxy", gis, false, reply({"root/elsewhere:OT_Disk"}, true), nullRef},
        {"gi two instances", gi, true, reply({nullptr, nullptr}, true), twice},
        {"gi no instance", gi, true, reply({}, true), nullRef},
        {"gi without cl or proxy", gi, false, reply({nullptr}, true), missingClass},
        {"gi with cl, no proxy", gi, false, reply({fq.c_str()}, false), "false"},
        {"ci two instances", ci, true, reply({nullptr, nullptr}, true), twice},
        {"ci no instance", ci, true, reply({}, true), "false"},
        {"ci without cl or proxy", ci, false, reply({nullptr}, true), missingClass},
        {"ga without cl or proxy", ga, false, reply({nullptr}, true), missingClass},
        {"gr without cl or proxy", gr, false, reply({nullptr}, true), missingClass},
        {"gcs without cl or proxy", gcs, false, reply({nullptr}, true), missingClass},
        {"gcs more to come", gcs, true, reply({nullptr}, false), "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        req::RequestRef r = c.request();
        if (c.proxy)
            r->setSessionProxy(w.host.proxy);
        bool more = false;
        const std::string got = outcome([&] { more = r->decompose(c.rsp); });
        EXPECT_EQ(c.expected, got == "ok" ? (more ? "true" : "false") : got);
    }

    // A method answer naming a parameter the method lacks: the return
    // value is taken, no parameter merged.
    api::ParameterSet sent = resizeParams("5", "l", nullptr);
    req::InvokeMethod im(w.host.session, "x", diskClass(), "Resize", sent);
    im.setSessionProxy(w.host.proxy);
    v1::rsp_type answer(1, 1);
    v1::prop_type ret("InvokeMethodReturnValue", static_cast<signed char>(Type::TYPE_UINT32));
    ret.val().push_back("7");
    v1::im_ret_type imRet(ret);
    v1::prop_type bogus("Bogus", static_cast<signed char>(Type::TYPE_STRING));
    bogus.val().push_back("b");
    v1::prop_type label("Label", static_cast<signed char>(Type::TYPE_STRING));
    label.val().push_back("changed");
    imRet.prop().push_back(label);
    imRet.prop().push_back(bogus);
    answer.im_ret(imRet);
    EXPECT_EQ(software("no meta data found for parameter: Bogus"), outcome([&] { im.decompose(answer); }));
    EXPECT_EQ("7", im.getReturnValue().toString());
    EXPECT_EQ("NewSize=5;Label=l;", parameters(sent));

    // A method that returned nothing: a ret without val is a null value of
    // the type the answer names.
    api::ParameterSet none;
    req::InvokeMethod nothing(w.host.session, "x", diskClass(), "Sleep", none);
    nothing.setSessionProxy(w.host.proxy);
    v1::rsp_type empty(1, 1);
    empty.im_ret(v1::im_ret_type(v1::prop_type("InvokeMethodReturnValue", static_cast<signed char>(Type::TYPE_STRING))));
    EXPECT_FALSE(nothing.decompose(empty));
    EXPECT_TRUE(nothing.getReturnValue().isNull());
    EXPECT_EQ(Type::TYPE_STRING, nothing.getReturnValue().getType().getType());
    EXPECT_EQ("", parameters(none));

    // An uncache answer without its result reads as not removed.
    req::UncacheInstance dci(w.host.session, "x");
    EXPECT_FALSE(dci.decompose(v1::rsp_type(1, 1)));
    EXPECT_FALSE(dci.getResult());
    v1::rsp_type removed(1, 1);
    removed.dci_ret(v1::dci_ret_type());
    dci.decompose(removed);
    EXPECT_TRUE(dci.getResult());
}

// Requests that no request class of this side would compose, as a foreign
// peer might send them; each failure as the same step gives it here.
class Crafted : public req::Request {
public:
    explicit Crafted(std::function<void(v1::req_type&)> f) : req::Request(world().host.session), fill(std::move(f)) {}
    std::string getId() const override { return "Crafted"; }
    void compose(v1::req_type& req) override { fill(req); }
    bool decompose(const v1::rsp_type& rsp) override
    {
        replies.add(rsp);
        return !rsp.last();
    }
    Replies replies;

private:
    std::function<void(v1::req_type&)> fill;
};

TEST(OoppOperations, RequestsTheResponderRefuses)
{
    const std::string d1 = nameOf("OT_Disk", "d1");
    const std::string noClass = std::string(oopptest::NAMESPACE) + ":OT_Nothing";
    const std::string garbled = "VTRS not an instance";
    struct Case {
        const char* name;
        Mode mode;
        std::function<void(v1::req_type&)> fill;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"cci without ins", SESSION, [](v1::req_type& r) { r.cci(v1::cci_type()); },
         software("cannot cache instance - instance is not present in request")},
        {"gis of a class the session lacks", SESSION, [&](v1::req_type& r) { r.gis(v1::gis_type(noClass)); },
         outcome([&] { world().local->getClass(noClass); })},
        {"gcs of a class the session lacks", SESSION, [&](v1::req_type& r) { r.gcs(v1::gcs_type(noClass)); },
         outcome([&] { world().local->getClass(noClass); })},
        {"si with a text that is no instance", SESSION,
         [&](v1::req_type& r) {
             v1::si_type si;
             si.ins().push_back(v1::ins_type(garbled));
             r.si(si);
         },
         // Not an object-layer error: the receiver carries its text.
         [&] {
             try {
                 serial::Element e(garbled);
             } catch (const api::Exception& e) {
                 return std::string(e.what());
             } catch (const std::exception& e) {
                 return software(e.what());
             }
             return std::string("ok");
         }()},
        {"im with a parameter the method lacks", SESSION,
         [&](v1::req_type& r) {
             v1::im_type im(d1, "Resize");
             v1::prop_type p("Speed", static_cast<signed char>(Type::TYPE_UINT32));
             p.val().push_back("1");
             im.prop().push_back(p);
             r.im(im);
         },
         software("no meta data found for parameter: Speed")},
        {"sps with a property the class lacks", SESSION,
         [&](v1::req_type& r) {
             v1::sps_type sps(d1);
             sps.prop().push_back(v1::prop_type("Colour", static_cast<signed char>(Type::TYPE_STRING)));
             r.sps(sps);
         },
         software("no meta data found for property: Colour")},
        {"ci whose reference names no instance", SESSION,
         [&](v1::req_type& r) {
             v1::ci_type ci(poolDiskClass().getFqName());
             v1::prop_type p("Pool", static_cast<signed char>(Type::TYPE_REFERENCE));
             p.val().push_back(std::string(oopptest::NAMESPACE) + ":OT_Pool%Id=nowhere");
             ci.prop().push_back(p);
             r.ci(ci);
         },
         outcome([&] {
             world().local->getInstance(std::string(oopptest::NAMESPACE) + ":OT_Pool%Id=nowhere",
                                        api::PropertySet::EMPTY);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE("ok", c.expected);
        com::vantor::pelk::bexl::mem::RcoRef<Crafted> r(new Crafted(c.fill));
        EXPECT_EQ(c.expected, outcome([&] { run(c.mode, *r); }));
        EXPECT_TRUE(r->replies.shape.empty());
    }
}

// ---------------------------------------------------------------------------
// Transactions.

TEST(OoppOperations, TransactionTravelsAndTheResponderRunsInsideIt)
{
    World& w = world();
    const std::string d1 = nameOf("OT_Disk", "d1");
    oopp::SessionProxyRef withTransactions = w.host.makeProxy("proxyT", true);
    const auto info = [&](const oopp::SessionProxyRef& proxy) {
        api::ParameterSet params;
        auto r = make<req::InvokeMethod>(d1, diskClass(), "TransactionInfo", params);
        r->setProviderId(w.host.provider);
        r->setSessionProxy(proxy);
        req::RequestRunner(req::RequestRef(r.get()), w.host.session->getRequestConnector()).run();
        return parameters(params);
    };
    EXPECT_EQ("Info=none;", info(withTransactions));

    // A transaction of the proxy, current and started on this thread.
    static const meta::PropertyDef user("User", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
    api::PropertySet opProps;
    opProps.add(api::Property(user, Value("alice", Type::TYPE_STRING)));
    api::Transaction::ConstOperationRef op(new api::Transaction::Operation(opProps));
    api::Transaction::TransactionRef mine = withTransactions->getTransaction(api::Transaction::Argument(
        static_cast<api::Transaction::Flag>(api::Transaction::Flag_Create | api::Transaction::Flag_CalledByClient),
        op));
    ASSERT_TRUE(!!mine);
    {
        api::Transaction::Auto inside(mine);
        EXPECT_EQ("Info=OoppTestTransaction state=3 User=alice;", info(withTransactions));
        // A proxy that does not support transactions sends none.
        EXPECT_EQ("Info=none;", info(w.host.proxy));
    }
    // Ended: nothing travels.
    EXPECT_EQ("Info=none;", info(withTransactions));
    withTransactions->shutdown();
}

// ---------------------------------------------------------------------------
// Registration, indications and shutdown: the host's side of the protocol.

class Recorder : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    void receive(const com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_Indication>& indication,
                 const com::vantor::pelk::bexl::mem::RcoRef<api::CIM_IndicationSubscription>&) override
    {
        const api::Instance& inst = *indication;
        std::lock_guard<std::mutex> hold(lock);
        ids.push_back(indication->getIndicationIdentifier());
        classes.push_back(inst.getClass().getName());
    }
    std::vector<std::string> kinds()
    {
        std::lock_guard<std::mutex> hold(lock);
        return classes;
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return ids;
    }

private:
    std::mutex lock;
    std::vector<std::string> ids;
    std::vector<std::string> classes;
};

TEST(OoppOperations, IndicationsRaisedInTheHostReachTheSubscriberHereOnce)
{
    World& w = world();
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> recorder(new Recorder);
    ind::IndicationFactoryRef factory = ind::getIndicationFactory(w.local);
    api::InstanceRef filter = factory->createFilter("alerts", "SELECT * FROM CIM_AlertIndication", "DMTF:CQL", false);
    api::InstanceRef sub = factory->createSubscription(filter, factory->createListenerDestination("dest", recorder.get()));
    ind::Operations::setSubscriptionState(sub, api::CIM_AbstractIndicationSubscription::kSubscriptionState_Enabled);

    const unsigned count = 1000;
    const api::MethodDef& m = diskClass().getMethod("RaiseIndications", false);
    api::ParameterSet params;
    params.add(api::Parameter(m.getParameter("Count"), Value(count, Type::TYPE_UINT32)));
    params.add(api::Parameter(m.getParameter("Batch"), Value(static_cast<uint32_t>(100), Type::TYPE_UINT32)));
    auto r = make<req::InvokeMethod>(nameOf("OT_Disk", "d1"), diskClass(), "RaiseIndications", params);
    ASSERT_EQ("ok", outcome([&] { run(SESSION, *r); }));
    EXPECT_EQ(std::to_string(count), r->getReturnValue().toString());

    std::vector<std::string> expected;
    for (unsigned i = 1; i <= count; ++i)
        expected.push_back("ind-" + std::to_string(i));
    EXPECT_EQ(expected, recorder->all());
    ind::Operations::setSubscriptionState(sub, api::CIM_AbstractIndicationSubscription::kSubscriptionState_Disabled);

    // A batch that names no target session, or one unknown here, raises
    // nothing and is refused.
    api::Value::InstanceVector one{factory->createAlert(api::PropertySet())};
    struct Case {
        std::string provider;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", software("cannot send indications without a session reference ('tgt' must be populated in the request)")},
        {"ghost", software("couldn't find (expected) session for provider: ghost")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        com::vantor::pelk::bexl::mem::RcoRef<req::SendIndications> si(
            new req::SendIndications(w.host.session, c.provider, one));
        EXPECT_EQ(c.expected, outcome([&] { runToParent(*si, c.provider); }));
    }
    EXPECT_EQ(count, recorder->all().size());

    // Batches straight to this side: raised in the order sent; a plain
    // instance is copied by its session's factory before anything is sent,
    // so a copy that fails sends nothing; an empty batch raises nothing.
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> every(new Recorder);
    api::InstanceRef anyFilter = factory->createFilter("any", "SELECT * FROM CIM_Indication", "DMTF:CQL", false);
    api::InstanceRef anySub =
        factory->createSubscription(anyFilter, factory->createListenerDestination("dest-any", every.get()));
    ind::Operations::setSubscriptionState(anySub, api::CIM_AbstractIndicationSubscription::kSubscriptionState_Enabled);
    const auto alert = [&](const char* id) {
        api::PropertySet props;
        props.add(api::Property(one.front()->getClass().getProperty("IndicationIdentifier", false),
                                Value(id, Type::TYPE_STRING)));
        return factory->createAlert(props);
    };
    const api::InstanceRef plain = localInstance("OT_Disk", "d1");
    const std::string noCopy = outcome([&] { factory->copyIndication(api::ConstInstanceRef(plain.get())); });
    EXPECT_NE("ok", noCopy);
    struct Batch {
        const char* name;
        api::Value::InstanceVector inds;
        std::string expected;
        std::vector<std::string> raised;
    };
    const std::vector<Batch> batches = {
        {"three", {alert("first"), alert("second"), alert("third")}, "ok", {"first", "second", "third"}},
        {"a plain instance", {alert("before"), plain}, noCopy, {}},
        {"empty", {}, "ok", {}},
    };
    for (const Batch& b : batches) {
        SCOPED_TRACE(b.name);
        const std::size_t before = every->all().size();
        com::vantor::pelk::bexl::mem::RcoRef<req::SendIndications> si(new req::SendIndications(w.host.session, PROVIDER, b.inds));
        std::string traced;
        {
            tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_TRACE);
            EXPECT_EQ(b.expected, outcome([&] { runToParent(*si, PROVIDER); }));
            traced = log.fresh();
        }
        const std::vector<std::string> all = every->all();
        EXPECT_EQ(b.raised, std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()));
        // The receiving side traces the rebuilt batch, one indication a
        // block, before it raises them.
        const std::size_t head =
            traced.find("decomposed indications[" + std::to_string(b.raised.size()) + "]:\n");
        EXPECT_EQ(b.expected == "ok", head != std::string::npos) << traced;
        std::size_t at = head;
        for (const std::string& id : b.raised) {
            at = traced.find(id, at);
            ASSERT_NE(std::string::npos, at) << id << "\n" << traced;
        }
    }
    ind::Operations::setSubscriptionState(anySub, api::CIM_AbstractIndicationSubscription::kSubscriptionState_Disabled);
}

TEST(OoppOperations, RegistrationIsTakenOnlyForTheOwnProviderWithAValidPort)
{
    World& w = world();
    const std::string peer = w.host.session->getPeerPortId();
    struct Case {
        std::string provider;
        std::string port;
        bool replaced;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"someone-else", "1", false, {}},
        {w.host.oop, "0", false, {"WARNING : ignored registration with invalid port: 0"}},
        {w.host.oop, "65536", false, {"WARNING : ignored registration with invalid port: 65536"}},
        {w.host.oop, "+80", false, {"WARNING : ignored registration with invalid port: +80"}},
        {w.host.oop, "80\n", false, {"WARNING : ignored registration with invalid port: 80\\x0A"}},
        // The host again, as a restarted host would: a new connector.
        {w.host.oop, peer, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider + " " + c.port);
        const req::RequestConnectorRef before = w.host.session->getRequestConnector();
        com::vantor::pelk::bexl::mem::RcoRef<req::RegisterOopp> rp(
            new req::RegisterOopp(w.host.session, c.provider, c.port));
        tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
        EXPECT_EQ("ok", outcome([&] { runToParent(*rp, ""); }));
        // The capture hears every thread of both ends: the receiver of
        // another connection of the world that its peer closed with nothing
        // sent may say so meanwhile, which is not the registration's.
        std::vector<std::string> warnings = log.lines("WARNING");
        warnings.erase(std::remove(warnings.begin(), warnings.end(),
                                   "WARNING : did not get a request, closing stream and aborting..."),
                       warnings.end());
        EXPECT_EQ(c.warnings, warnings);
        EXPECT_EQ(peer, w.host.session->getPeerPortId());
        EXPECT_EQ(c.replaced, w.host.session->getRequestConnector().get() != before.get());
        EXPECT_TRUE(w.host.session->isRegistered());
        // The host still answers on its registered port.
        auto r = make<req::GetInstance>(nameOf("OT_Pool", "p1"), api::PropertySet::EMPTY);
        EXPECT_EQ("ok", outcome([&] { run(SESSION, *r); }));
    }
}

// Last: the host stops once asked.
TEST(OoppOperations, ShutdownIsAcknowledged)
{
    World& w = world();
    auto sd = make<req::ShutdownOopp>();
    EXPECT_EQ("ok", outcome([&] { run(SESSION, *sd); }));
    EXPECT_EQ(std::vector<std::string>{"0/0/last"}, sd->replies.shape);
    bool stopped = false;
    for (int i = 0; i < 500 && !stopped; ++i) {
        stopped = !w.host.alive();
        if (!stopped)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
