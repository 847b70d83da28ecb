// Pulled enumerations through the adapter's operations and the real
// operation handler and session manager: every family opened, pulled in
// batches of several sizes and closed; the Open's DeepInheritance,
// IncludeClassOrigin and PropertyList on every Pull; the refusals of the
// session manager on the wire; and a batch that cannot be written whole.
#include <chrono>
#include <future>
#include <thread>

#include "IOpenEnumerateInstancesOperation.h"
#include "PulledOperationTestSupport.h"

using namespace cxapulltest;

namespace {

typedef WXNSmrPtr<WXNValSlist<WXNString> > NameList;

NameList names(std::initializer_list<const char*> items)
{
    NameList list(new WXNValSlist<WXNString>());
    for (const char* item : items)
        list->append(item);
    return list;
}

// An instance of Oh_Other whose path is missing: no writer can write it.
class NoPathObject : public CWexaObject {
public:
    NoPathObject()
        : CWexaObject(NS, "Oh_Other", "",
                      WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(
                          new WXNValSlist<WXNSmrPtr<IWexaProperty> >()))
    {
    }
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override
    {
        return WXNSmrPtr<IWexaInstanceName>();
    }
};

WXNSmrPtr<IWexaObject> object(const char* className, const std::string& id)
{
    return ohtest::instance(className, id, {textProperty("Extra", "e", false)});
}

std::string withPath(const WXNSmrPtr<IWexaObject>& o, const NameList& properties = NameList(),
                     const WXNSmrPtr<IWexaClass>& cls = nullptr, bool origin = false)
{
    cimxmlpa::CIMXMLStream s;
    cimxmlpa::CIMXMLUtil::streamInstanceWithPath(s, *o, properties, true, cls, origin);
    return s.str();
}

std::string pathOf(const WXNSmrPtr<IWexaInstanceName>& name)
{
    cimxmlpa::CIMXMLStream s;
    cimxmlpa::CIMXMLUtil::streamInstancePath(s, *name, true, false);
    return s.str();
}

class PulledEnumerationOperationTest : public LoggedOperationTest {
protected:
    // n instances of Oh_Other (o1 ...), delivered by the beta provider.
    void others(int n)
    {
        w.beta.instances.clear();
        for (int i = 1; i <= n; ++i)
            w.beta.instances.push_back(object("Oh_Other", "o" + std::to_string(i)));
    }
    // The association provider's answers, n of each kind, and their
    // source t1, held by another provider of its class.
    void associations(int n)
    {
        w.gamma.named = {ohtest::instance("Oh_Thing", "t1")};
        w.assoc.references_.clear();
        w.assoc.values.clear();
        w.assoc.names.clear();
        for (int i = 1; i <= n; ++i) {
            const std::string id = "r" + std::to_string(i);
            w.assoc.references_.push_back(
                ohtest::instance("Oh_Link", id, {textProperty("Left", "t1", false)}));
            w.assoc.values.push_back(WXNSmrPtr<IWexaValue>(new CWexaValue(object("Oh_Other", id))));
            w.assoc.names.push_back(ohtest::path("Oh_Other", id));
        }
    }
    // Pulls with max until the end of the sequence (at most ten requests),
    // adding the keys to ids; the batch of the last pull.
    static Batch drain(const char* pullMethod, const std::string& context, unsigned int max,
                       std::string& ids)
    {
        Batch last;
        for (int i = 0; i < 10; ++i) {
            const Reply r = call(pullMethod, contextParam(context) + maxParam(max));
            EXPECT_EQ(r.status, 0) << pullMethod << "\n" << r.body;
            last = batchOf(r.body);
            EXPECT_EQ(last.context, context) << "a Pull echoes its context";
            if (!last.ids.empty())
                ids += (ids.empty() ? "" : ",") + last.ids;
            if (last.endOfSequence || r.status != 0)
                break;
        }
        return last;
    }
};

TEST_F(PulledEnumerationOperationTest, EveryFamilyOpensPullsInBatchesAndEnds)
{
    const std::string source = sourceParam("Oh_Thing", "t1");
    const std::string refs = source + param("ResultClass", value("Oh_Link"));
    const std::string assocs = source + param("AssocClass", value("Oh_Link"));
    const struct {
        const char* open;
        std::string params;
        const char* pull;
        const char* expected;
    } families[] = {
        {"OpenEnumerateInstances", classNameParam("Oh_Other"), "PullInstancesWithPath",
         "o1,o2,o3,o4,o5"},
        {"OpenEnumerateInstancePaths", classNameParam("Oh_Other"), "PullInstancePaths",
         "o1,o2,o3,o4,o5"},
        {"OpenReferenceInstances", refs, "PullInstancesWithPath", "r1,r2,r3,r4,r5"},
        {"OpenReferenceInstancePaths", refs, "PullInstancePaths", "r1,r2,r3,r4,r5"},
        {"OpenAssociatorInstances", assocs, "PullInstancesWithPath", "r1,r2,r3,r4,r5"},
        {"OpenAssociatorInstancePaths", assocs, "PullInstancePaths", "r1,r2,r3,r4,r5"},
    };
    // One at a time, a size that divides the five results and one that
    // does not; a Pull of 0 first gives nothing and keeps the enumeration.
    for (const auto& f : families) {
        for (unsigned int size : {1u, 5u, 2u}) {
            w.reset();
            others(5);
            associations(5);
            const std::string what = std::string(f.open) + " by " + std::to_string(size);
            const Reply opened = call(f.open, f.params + maxParam(size));
            ASSERT_EQ(opened.status, 0) << what << "\n" << opened.body << log->all();
            const Batch first = batchOf(opened.body);
            std::string ids = first.ids;
            EXPECT_EQ(first.ids.empty() ? 0u : occurrences(first.ids, ",") + 1, std::min(size, 5u))
                << what << ": " << first.ids;
            if (!first.endOfSequence) {
                ASSERT_FALSE(first.context.empty()) << what;
                const Reply none = call(f.pull, contextParam(first.context) + maxParam(0));
                EXPECT_EQ(none.body, frame(f.pull, "<IRETURNVALUE></IRETURNVALUE>" +
                                                       trailer(first.context, false)))
                    << what;
                EXPECT_TRUE(drain(f.pull, first.context, size, ids).endOfSequence) << what;
            }
            EXPECT_EQ(ids, f.expected) << what;
            // The end of the sequence ended the enumeration.
            const Reply after = call(f.pull, contextParam(first.context) + maxParam(1));
            EXPECT_EQ(after.status, 21) << what;
            EXPECT_TRUE(ohtest::settled(w)) << what;
        }
    }
}

TEST_F(PulledEnumerationOperationTest, RepliesAreFramedAsTheWritersWriteThem)
{
    others(3);
    const Reply opened = call("OpenEnumerateInstances", classNameParam("Oh_Other") + maxParam(2));
    const Batch first = batchOf(opened.body);
    EXPECT_EQ(opened.body, frame("OpenEnumerateInstances",
                                 "<IRETURNVALUE>" + withPath(w.beta.instances[0]) +
                                     withPath(w.beta.instances[1]) + "</IRETURNVALUE>" +
                                     trailer(first.context, false)));
    const Reply rest = call("PullInstancesWithPath", contextParam(first.context) + maxParam(5));
    EXPECT_EQ(rest.body,
              frame("PullInstancesWithPath", "<IRETURNVALUE>" + withPath(w.beta.instances[2]) +
                                                 "</IRETURNVALUE>" + trailer(first.context, true)));

    const Reply paths =
        call("OpenEnumerateInstancePaths", classNameParam("Oh_Other") + maxParam(1));
    const Batch p = batchOf(paths.body);
    EXPECT_EQ(paths.body, frame("OpenEnumerateInstancePaths",
                                "<IRETURNVALUE>" + pathOf(w.beta.instances[0]->getInstanceName()) +
                                    "</IRETURNVALUE>" + trailer(p.context, false)));
    const Reply closed = call("CloseEnumeration", contextParam(p.context));
    EXPECT_EQ(closed.body, frame("CloseEnumeration", ""));

    // Nothing to enumerate: an empty batch that ends the sequence at once.
    w.beta.instances.clear();
    const Reply empty = call("OpenEnumerateInstances", classNameParam("Oh_Other"));
    EXPECT_EQ(empty.body,
              frame("OpenEnumerateInstances",
                    "<IRETURNVALUE></IRETURNVALUE>" + trailer(batchOf(empty.body).context, true)));
}

TEST_F(PulledEnumerationOperationTest, InstancesOfSeveralPathsAreWrittenAsEachAlone)
{
    // A batch remembers the namespace path it wrote last; instances whose
    // host or namespaces differ from the one before still get their own.
    const struct {
        const char* host;
        const char* nameSpace;
    } paths[] = {{"h1", NS}, {"h1", NS}, {"h2", NS}, {"h2", "root/other"}, {"", "root/other"},
                 {"", "root"}, {"h<&>", NS}, {"h1", NS}};
    w.beta.instances.clear();
    int i = 0;
    for (const auto& p : paths) {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties(
            new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
        properties->append(textProperty("Id", ("o" + std::to_string(++i)).c_str(), true));
        properties->append(textProperty("Extra", "e", false));
        w.beta.instances.push_back(WXNSmrPtr<IWexaObject>(new CWexaObject(
            WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(p.host, p.nameSpace)),
            "Oh_Other", "", properties)));
    }
    std::string expected;
    for (const WXNSmrPtr<IWexaObject>& o : w.beta.instances)
        expected += withPath(o);
    EXPECT_NE(expected.find("<HOST>h2</HOST>"), std::string::npos);
    EXPECT_NE(expected.find("<NAMESPACE NAME=\"other\"/>"), std::string::npos);
    const Reply opened = call("OpenEnumerateInstances", classNameParam("Oh_Other") + maxParam(0));
    const Batch first = batchOf(opened.body);
    const Reply pulled = call("PullInstancesWithPath", contextParam(first.context) + maxParam(20));
    EXPECT_EQ(pulled.body, frame("PullInstancesWithPath", "<IRETURNVALUE>" + expected +
                                                              "</IRETURNVALUE>" +
                                                              trailer(first.context, true)));
}

TEST_F(PulledEnumerationOperationTest, EveryPullWritesAsTheOpenAsked)
{
    // Oh_Child derives from Oh_Thing, which adds nothing to Oh_Base's Id:
    // with DeepInheritance false the instances' Extra is left out, and the
    // origins are those of Oh_Thing's chain.
    const WXNSmrPtr<IWexaClass> thing = context().getClass(NS, "Oh_Thing");
    const WXNSmrPtr<IWexaClass> link = context().getClass(NS, "Oh_Link");
    ASSERT_FALSE(thing.IsNull());
    ASSERT_FALSE(link.IsNull());
    for (int i = 1; i <= 3; ++i)
        w.alpha.instances.push_back(object("Oh_Child", "c" + std::to_string(i)));
    associations(3);
    const struct {
        const char* what;
        const char* open;
        std::string params;
        std::function<std::string(int)> expected;  // the i-th result
    } cases[] = {
        {"DeepInheritance false, IncludeClassOrigin true", "OpenEnumerateInstances",
         classNameParam("Oh_Thing") + param("DeepInheritance", value("false")) +
             param("IncludeClassOrigin", value("true")),
         [&](int i) { return withPath(w.alpha.instances[i], names({"Id"}), thing, true); }},
        {"a PropertyList narrows it further", "OpenEnumerateInstances",
         classNameParam("Oh_Thing") + param("DeepInheritance", value("false")) +
             propertyList({"EXTRA"}),
         [&](int i) { return withPath(w.alpha.instances[i], names({}), thing, false); }},
        {"DeepInheritance true keeps a subclass's properties", "OpenEnumerateInstances",
         classNameParam("Oh_Thing") + propertyList({"extra", "ID"}),
         [&](int i) {
             return withPath(w.alpha.instances[i], names({"extra", "id"}));
         }},
        {"references with their origins and list", "OpenReferenceInstances",
         sourceParam("Oh_Thing", "t1") + param("ResultClass", value("Oh_Link")) +
             param("IncludeClassOrigin", value("TRUE")) + propertyList({"Left"}),
         [&](int i) { return withPath(w.assoc.references_[i], names({"left"}), link, true); }},
    };
    for (const auto& c : cases) {
        const LogMark log = mark();
        const Reply opened = call(c.open, c.params + maxParam(1));
        const Batch first = batchOf(opened.body);
        EXPECT_EQ(opened.body, frame(c.open, "<IRETURNVALUE>" + c.expected(0) + "</IRETURNVALUE>" +
                                                 trailer(first.context, false)))
            << c.what;
        bool ended = false;
        for (int i = 1; i <= 2; ++i) {
            const Reply pulled =
                call("PullInstancesWithPath", contextParam(first.context) + maxParam(1));
            ended = batchOf(pulled.body).endOfSequence;
            EXPECT_EQ(pulled.body, frame("PullInstancesWithPath",
                                         "<IRETURNVALUE>" + c.expected(i) + "</IRETURNVALUE>" +
                                             trailer(first.context, ended)))
                << c.what << " pull " << i;
        }
        if (!ended) {
            EXPECT_TRUE(
                batchOf(
                    call("PullInstancesWithPath", contextParam(first.context) + maxParam(1)).body)
                    .endOfSequence)
                << c.what;
        }
        // No instance failed a lookup of its class.
        EXPECT_FALSE(log.has("Unable to find")) << c.what << "\n" << log.all();
    }
}

TEST_F(PulledEnumerationOperationTest, TheSessionManagersRefusalsReachTheClient)
{
    others(3);
    const Batch instances =
        batchOf(call("OpenEnumerateInstances", classNameParam("Oh_Other") + maxParam(1)).body);
    const Batch paths =
        batchOf(call("OpenEnumerateInstancePaths", classNameParam("Oh_Other") + maxParam(1)).body);
    ASSERT_FALSE(instances.context.empty());
    ASSERT_FALSE(paths.context.empty());
    const Token bob = pulledtest::user("bob");
    const struct {
        const char* what;
        const char* method;
        std::string context;
        Token token;
        int status;
        std::string message;
    } refusals[] = {
        {"paths of an instance enumeration", "PullInstancePaths", instances.context, ann(), 21,
         "Cannot use PulledInstancePaths with enumeration context " + instances.context},
        {"query results of an instance enumeration", "PullInstances", instances.context, ann(), 21,
         "Cannot use PullInstances with enumeration context " + instances.context},
        {"instances of a path enumeration", "PullInstancesWithPath", paths.context, ann(), 21,
         "Cannot use PulledInstancesWithPath with enumeration context " + paths.context},
        {"a pull by another account", "PullInstancesWithPath", instances.context, bob, 21,
         "Context Not Found : " + instances.context},
        {"a close by another account", "CloseEnumeration", instances.context, bob, 21,
         "Context Not Found : " + instances.context},
        {"a context never issued", "PullInstancePaths", "no-such-context", ann(), 21,
         "Context Not Found : no-such-context"},
    };
    for (const auto& r : refusals) {
        std::string params = contextParam(r.context);
        if (std::string(r.method) != "CloseEnumeration")
            params += maxParam(5);
        const Reply reply = call(r.method, params, r.token);
        EXPECT_EQ(reply.body, frame(r.method, errorElement(r.status, r.message))) << r.what;
    }
    // The refusals left both enumerations to their opener.
    EXPECT_EQ(
        batchOf(call("PullInstancesWithPath", contextParam(instances.context) + maxParam(1)).body)
            .ids,
        "o2");
    for (const std::string& context : {instances.context, paths.context}) {
        EXPECT_EQ(call("CloseEnumeration", contextParam(context)).body,
                  frame("CloseEnumeration", ""));
        const std::string gone = "Context Not Found : " + context;
        EXPECT_EQ(call("CloseEnumeration", contextParam(context)).body,
                  frame("CloseEnumeration", errorElement(21, gone)));
        EXPECT_EQ(call("PullInstancePaths", contextParam(context) + maxParam(1)).body,
                  frame("PullInstancePaths", errorElement(21, gone)));
    }
}

TEST_F(PulledEnumerationOperationTest, AnEnumerationLeftAloneExpires)
{
    others(3);
    const Batch opened =
        batchOf(call("OpenEnumerateInstances", classNameParam("Oh_Other") + maxParam(1) +
                                                   param("OperationTimeout", value("1")))
                    .body);
    ASSERT_FALSE(opened.endOfSequence);
    // The time-out thread looks once a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const Reply late = call("CloseEnumeration", contextParam(opened.context));
    EXPECT_EQ(late.body,
              frame("CloseEnumeration", errorElement(21, "Context Not Found : " + opened.context)));
}

TEST_F(PulledEnumerationOperationTest, NeitherAPullNorACloseWhileAPullRuns)
{
    // The provider delivers two results, then holds its enumeration open; a
    // Pull of two (run straight through the handler) takes the second and
    // waits for the end, holding the session.
    w.beta.instances = {object("Oh_Other", "o1"), object("Oh_Other", "o2")};
    w.beta.mode = ohtest::TestProvider::HANG;
    const Batch opened =
        batchOf(call("OpenEnumerateInstances", classNameParam("Oh_Other") + maxParam(1)).body);
    ASSERT_TRUE(w.beta.waitUntilHanging());
    typedef pulledtest::Op<PullInstancesWithPathOperationBase> HeldPull;
    WXNSmrPtr<HeldPull> held(new HeldPull());
    held->setAuthorization(ann());
    held->setEnumerationContext(opened.context.c_str());
    held->setMaxObjectCount(2);
    WXNSmrPtr<IPullInstancesWithPathOperation> typed;
    ForceCopySmrPtr(typed, held);
    std::future<void> running = std::async(std::launch::async, [typed] {
        ohtest::world().handler->handlePullInstancesWithPath(typed);
    });
    std::future<bool> delivered =
        std::async(std::launch::async, [held] { return held->hasNext(); });
    ASSERT_EQ(delivered.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_TRUE(delivered.get());

    // A refusal of the session manager keeps its own code on the wire.
    EXPECT_EQ(call("CloseEnumeration", contextParam(opened.context)).body,
              frame("CloseEnumeration",
                    errorElement(24, "Pull operation in progress for enumeration context " +
                                         opened.context)));
    EXPECT_EQ(
        call("PullInstancesWithPath", contextParam(opened.context) + maxParam(1)).body,
        frame("PullInstancesWithPath", errorElement(1, "Another Pull operation is in progress")));
    w.beta.release();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    running.get();
    const pulledtest::Batch rest = pulledtest::batchOf<HeldPull, WXNSmrPtr<IWexaObject> >(held);
    EXPECT_EQ(rest.ids, "o2");
    EXPECT_TRUE(rest.endOfSequence);
}

TEST_F(PulledEnumerationOperationTest, ABatchThatCannotBeWrittenWholeEndsItsEnumeration)
{
    // A result no writer can write, first in its batch or after others:
    // the reply is given up unfinished (never completed as a success, no
    // EndOfSequence), and the rest of the enumeration goes with it.
    const WXNSmrPtr<IWexaObject> broken(new NoPathObject());
    const struct {
        const char* what;
        std::vector<WXNSmrPtr<IWexaObject> > instances;
    } cases[] = {
        {"after a result", {object("Oh_Other", "o1"), broken, object("Oh_Other", "o3")}},
        {"first in its batch", {broken, object("Oh_Other", "o2"), object("Oh_Other", "o3")}},
    };
    for (const auto& c : cases) {
        w.reset();
        w.beta.instances = c.instances;
        const Batch opened =
            batchOf(call("OpenEnumerateInstances", classNameParam("Oh_Other") + maxParam(0)).body);
        ASSERT_FALSE(opened.context.empty()) << c.what;
        const LogMark log = mark();
        const Reply r = call("PullInstancesWithPath", contextParam(opened.context) + maxParam(2));
        EXPECT_TRUE(r.abandoned) << c.what;
        EXPECT_EQ(r.body.find("</IRETURNVALUE>"), std::string::npos) << c.what << r.body;
        EXPECT_EQ(r.body.find("EndOfSequence"), std::string::npos) << c.what << r.body;
        EXPECT_TRUE(
            log.has("cimxmlpa::PullInstancesWithPathOperation::writeResponse Exception "
                    "while writing response. err=1"))
            << c.what << "\n"
            << log.all();
        EXPECT_EQ(call("PullInstancesWithPath", contextParam(opened.context) + maxParam(3)).status,
                  21)
            << c.what;
        EXPECT_TRUE(ohtest::settled(w)) << c.what;
    }
    // An Open's own first batch breaks the same way.
    w.reset();
    w.beta.instances = {object("Oh_Other", "o1"), broken};
    const Reply opened = call("OpenEnumerateInstances", classNameParam("Oh_Other") + maxParam(2));
    EXPECT_TRUE(opened.abandoned);
    EXPECT_EQ(opened.body.find("EndOfSequence"), std::string::npos) << opened.body;
}

// A batch of many stream blocks (the later ones sent by a thread of their
// own), written while the handler hands it over, as request processing
// runs it, against the same batch gathered first and written after the
// handler returned: the same bytes, the context aside.
TEST_F(PulledEnumerationOperationTest, ALargeStreamedBatchHasTheBytesOfAGatheredOne)
{
    const int count = 60;
    const std::string text(12000, 'v');
    const std::string open = classNameParam("Oh_Other");
    const std::string contextStart =
        "<PARAMVALUE NAME=\"EnumerationContext\" PARAMTYPE=\"string\">";
    const struct {
        const char* what;
        bool pull;  // the batch is a Pull's (else the Open's)
    } cases[] = {{"an Open's batch", false}, {"a Pull's batch", true}};
    for (const auto& c : cases) {
        std::string bodies[2];
        for (int streamed = 0; streamed < 2; ++streamed) {
            w.reset();
            for (int i = 1; i <= count; ++i)
                w.beta.instances.push_back(ohtest::instance(
                    "Oh_Other", "o" + std::to_string(i),
                    {textProperty("Extra", text.c_str(), false)}));
            std::string method = "OpenEnumerateInstances";
            std::string params = open + maxParam(count - 1);
            if (c.pull) {
                const Batch opened = batchOf(call(method, open + maxParam(0)).body);
                ASSERT_FALSE(opened.context.empty()) << c.what;
                method = "PullInstancesWithPath";
                params = contextParam(opened.context) + maxParam(count - 1);
            }
            std::string body;
            if (streamed) {
                body = call(method, params).body;
            } else {
                // The handler first, then the reply: nothing is written
                // before the handler returns.
                WXNSmrPtr<WexaOperationBase> op = build(method, params);
                ASSERT_FALSE(op.IsNull());
                if (c.pull) {
                    WXNSmrPtr<IPullInstancesWithPathOperation> typed;
                    ForceCopySmrPtr(typed, op);
                    ohtest::world().handler->handlePullInstancesWithPath(typed);
                } else {
                    WXNSmrPtr<IOpenEnumerateInstancesOperation> typed;
                    ForceCopySmrPtr(typed, op);
                    ohtest::world().handler->handleOpenEnumerateInstances(typed);
                }
                wxnhttptest::MemoryOStream out;
                op->writeResponse(out);
                out.flush();
                body = out.text();
            }
            EXPECT_EQ(occurrences(body, "<VALUE.INSTANCEWITHPATH>"),
                      static_cast<size_t>(count - 1))
                << c.what;
            // The context of this enumeration, read from the tail.
            const size_t at = body.rfind(contextStart);
            ASSERT_NE(at, std::string::npos) << c.what;
            const Batch tail = batchOf(body.substr(at));
            EXPECT_FALSE(tail.endOfSequence) << c.what;
            ASSERT_FALSE(tail.context.empty()) << c.what;
            body.replace(body.find(tail.context, at), tail.context.size(), "CONTEXT");
            bodies[streamed] = body;
            ASSERT_EQ(call("CloseEnumeration", contextParam(tail.context)).status, 0) << c.what;
        }
        EXPECT_GT(bodies[1].size(), static_cast<size_t>(count - 1) * text.size()) << c.what;
        EXPECT_TRUE(bodies[0] == bodies[1]) << c.what;
    }
}

TEST_F(PulledEnumerationOperationTest, QueryResultsArePulledAsInstancesWithoutPaths)
{
    others(3);
    const Reply opened = call("OpenQueryInstances",
                              param("FilterQuery", value("SELECT * FROM Oh_Other")) +
                                  param("FilterQueryLanguage", value("DMTF:CQL")) + maxParam(1));
    ASSERT_EQ(opened.status, 0) << opened.body << log->all();
    const Batch first = batchOf(opened.body);
    EXPECT_EQ(opened.body.rfind("<SIMPLERSP>\n<IMETHODRESPONSE NAME=\"OpenQueryInstances\">\n"
                                "<IRETURNVALUE>\n<INSTANCE ",
                                0),
              0u)
        << opened.body;
    EXPECT_NE(opened.body.find("</IRETURNVALUE><PARAMVALUE NAME=\"QueryResultClass\">\n"
                               "</PARAMVALUE>\n" +
                               trailer(first.context, false)),
              std::string::npos)
        << opened.body;
    EXPECT_EQ(opened.body.find("INSTANCEPATH"), std::string::npos);
    std::string ids = first.ids;
    const Reply rest = call("PullInstances", contextParam(first.context) + maxParam(5));
    const Batch b = batchOf(rest.body);
    ids += "," + b.ids;
    EXPECT_TRUE(b.endOfSequence) << rest.body;
    EXPECT_EQ(ohtest::sorted(ids), "o1,o2,o3");
    EXPECT_EQ(rest.body.find("INSTANCEPATH"), std::string::npos);
    EXPECT_EQ(rest.body.find("QueryResultClass"), std::string::npos);
}

}  // namespace
