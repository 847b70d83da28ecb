// Associators, AssociatorNames, References and ReferenceNames through the
// handler: the instance form across providers with the selection policy,
// reference resolution and access filtering of the results, the checks
// with their statuses, and the class form answered from class metadata.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "LocalAssociatorNamesOperation.h"
#include "LocalAssociatorsOperation.h"
#include "LocalReferenceNamesOperation.h"
#include "LocalReferencesOperation.h"
#include "MultiResponseRefResolvingValueCollector.h"
#include "OhTestSupport.h"
#include "WexaAssociatorNamesOperationBase.h"

namespace {

using namespace ohtest;

typedef WXNSmrPtr<IWexaInstanceName> Path;
typedef WXNSmrPtr<IWexaValue> Value;

// The filters of one request; the source's class is the request's class.
struct Request {
    Path source;
    std::string assocClass;
    std::string resultClass;
    std::string role;
    std::string resultRole;
    std::string nameSpace = NS;
};

class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(w.failure.empty()) << w.failure;
        w.reset();
    }

    // Runs the operation and reads its answer; the status in code.
    template <class T, class Op, class Typed>
    std::vector<T> run(const WXNSmrPtr<Op>& op, void (CQumoOperationHandler::*handle)(
                                                    const WXNSmrPtr<Typed>&),
                       int& code, std::string& message)
    {
        WXNSmrPtr<Typed> typed;
        ForceCopySmrPtr(typed, op);
        (w.handler->*handle)(typed);
        WXNSmrPtr<IWexaMultiResponseOperation<T> > stream;
        ForceCopySmrPtr(stream, op);
        Drained<T> drained = drain(stream);
        code = op->getErrorCode();
        message = op->getErrorContext().IsNull() ? "" : text(op->getErrorContext()->getMessage());
        return drained.items;
    }

    // The source as the gamma provider holds it: a source nothing holds
    // has no associations to list.
    void holdSource(const Path& source)
    {
        if (holdSources && !source.IsNull())
            w.gamma.named = {instance(text(source->getClassname()).c_str(), idOf(source))};
    }
    bool holdSources = true;

    std::string associators(const Request& r, int& code, std::string& message)
    {
        holdSource(r.source);
        WXNSmrPtr<qumo::LocalAssociatorsOperation> op(new qumo::LocalAssociatorsOperation(
            r.nameSpace.c_str(), r.source, token(), 0, r.assocClass.c_str(),
            r.resultClass.c_str(), r.role.c_str(), r.resultRole.c_str(), false,
            WXNSmrPtr<WXNValSlist<WXNString> >()));
        return idsOf(run<Value>(op, &CQumoOperationHandler::handleAssociators, code, message));
    }
    std::string associatorNames(const Request& r, int& code, std::string& message)
    {
        holdSource(r.source);
        WXNSmrPtr<qumo::LocalAssociatorNamesOperation> op(new qumo::LocalAssociatorNamesOperation(
            r.nameSpace.c_str(), r.source, token(), 0, r.assocClass.c_str(),
            r.resultClass.c_str(), r.role.c_str(), r.resultRole.c_str()));
        return idsOf(run<Path>(op, &CQumoOperationHandler::handleAssociatorNames, code, message));
    }
    std::string references(const Request& r, int& code, std::string& message)
    {
        holdSource(r.source);
        WXNString nameSpace(r.nameSpace.c_str());
        WXNSmrPtr<qumo::LocalReferencesOperation> op(new qumo::LocalReferencesOperation(
            nameSpace, r.source, token(), 0, r.resultClass.c_str(), r.role.c_str(), false,
            WXNSmrPtr<WXNValSlist<WXNString> >()));
        return idsOf(run<Value>(op, &CQumoOperationHandler::handleReferences, code, message));
    }
    std::string referenceNames(const Request& r, int& code, std::string& message)
    {
        holdSource(r.source);
        WXNString nameSpace(r.nameSpace.c_str());
        WXNSmrPtr<qumo::LocalReferenceNamesOperation> op(new qumo::LocalReferenceNamesOperation(
            nameSpace, r.source, token(), 0, r.resultClass.c_str(), r.role.c_str()));
        return idsOf(run<Path>(op, &CQumoOperationHandler::handleReferenceNames, code, message));
    }

    // The providers asked for associations (the source's lookup aside).
    std::vector<std::string> calledProviders()
    {
        std::vector<std::string> called;
        for (TestProvider* p : w.providers()) {
            for (const std::string& call : p->callLog()) {
                if (call.compare(0, 12, "getInstance ") != 0) {
                    called.push_back(p->name);
                    break;
                }
            }
        }
        return called;
    }

    World& w = world();
    ServerLog log;
};

// An AssociatorNames request built field by field, so that its source may
// be missing.
class AssociatorNamesRequest : public WexaAssociatorNamesOperationBase {
public:
    AssociatorNamesRequest(const char* className, const Path& source, const char* assocClass,
                           const char* resultClass)
        : WexaAssociatorNamesOperationBase(nullptr, 0)
    {
        setNameSpace(NS);
        setClassName(className);
        setSourceInstance(source);
        setAssociationClass(assocClass);
        setResultClass(resultClass);
        setAuthorization(token());
    }
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

Value referenceTo(const Path& p)
{
    return Value(new CWexaValue(p));
}

Value embedded(const WXNSmrPtr<IWexaObject>& o)
{
    return Value(new CWexaValue(o));
}

TEST_F(AssociationTest, TheSelectionPolicyDecidesWhichProvidersAnswer)
{
    struct Case {
        const char* policy;
        const char* assocClass;
        std::vector<std::string> called;
    } cases[] = {
        // The association class's plain providers, then the source class's
        // bridge providers (none serve Oh_Thing).
        {"", "Oh_Link", {"OhAssoc"}},
        {"cim", "Oh_Link", {"OhAlpha", "OhBeta", "OhGamma", "OhDelta"}},
        // The bridge serves Oh_Link but not Oh_Thing, so it stays out.
        {"LIMITEDLEGACY", "Oh_Link", {"OhAssoc"}},
        // Without an association class the source class's providers answer,
        // and so does every provider of an association class that can name
        // the source.
        {"", "", {"OhAlpha", "OhBeta", "OhGamma", "OhDelta", "OhAssoc"}},
        // Only a bridge serves this class and none serves Oh_Thing: nobody
        // is asked and the answer is empty, without an error.
        {"", "Oh_Bridged", {}},
    };
    for (const Case& c : cases) {
        w.reset();
        QumoConfigManager::getInstance()->setString("QUMO", "SelectProviderPolicy", c.policy);
        w.assoc.names = {path("Oh_Other", "o1")};
        w.alpha.names = {path("Oh_Other", "o2")};
        Request r;
        r.source = path("Oh_Thing", "t1");
        r.assocClass = c.assocClass;
        int code = -1;
        std::string message;
        associatorNames(r, code, message);
        EXPECT_EQ(0, code) << c.policy << " " << message;
        EXPECT_EQ(c.called, calledProviders()) << c.policy << "/" << c.assocClass;
    }
}

TEST_F(AssociationTest, InstanceFormsPassTheFiltersAndFilterTheResultsByAccess)
{
    w.authenticator.deny("Oh_Secret");
    w.assoc.names = {path("Oh_Other", "o1"), path("Oh_Secret", "s1"), path("Oh_Other", "o2")};
    w.assoc.references_ = {instance("Oh_Link", "l1"), instance("Oh_Secret", "s2")};
    Request r;
    r.source = path("Oh_Thing", "t1");
    r.assocClass = "Oh_Link";
    r.resultClass = "Oh_Other";
    r.role = "Left";
    r.resultRole = "Right";
    int code = -1;
    std::string message;
    EXPECT_EQ("o1,o2", associatorNames(r, code, message));
    EXPECT_EQ(0, code) << message;
    EXPECT_EQ(std::vector<std::string>{"associatorNames t1 Oh_Link|Oh_Other|Left|Right"},
              w.assoc.callLog());
    EXPECT_TRUE(log.has("Denied user access to class: Oh_Secret")) << log.all();

    // References go to the providers of the result class's association.
    w.reset();
    w.authenticator.deny("Oh_Secret");
    w.assoc.references_ = {instance("Oh_Link", "l1"), instance("Oh_Secret", "s2")};
    Request refs;
    refs.source = path("Oh_Thing", "t1");
    refs.resultClass = "Oh_Link";
    refs.role = "Left";
    EXPECT_EQ("l1", references(refs, code, message));
    EXPECT_EQ(0, code) << message;
    EXPECT_EQ(std::vector<std::string>{"references t1 Oh_Link|Left"}, w.assoc.callLog());
    EXPECT_EQ("l1", referenceNames(refs, code, message));
    EXPECT_EQ(0, code) << message;
}

TEST_F(AssociationTest, AssociatorsResolvesReferencesIntoTheInstancesTheyName)
{
    w.beta.instances = {instance("Oh_Other", "o1"), instance("Oh_Other", "o2")};
    w.alpha.instances = {instance("Oh_Secret", "s1")};
    w.authenticator.deny("Oh_Secret");
    w.assoc.values = {
        referenceTo(path("Oh_Other", "o1")),
        // Without a namespace the request's namespace is used.
        referenceTo(path("Oh_Other", "o2", false)),
        // Nothing has it: left out, the request still succeeds.
        referenceTo(path("Oh_Other", "missing")),
        // The caller may not see its class: left out, not retried elsewhere.
        referenceTo(path("Oh_Secret", "s1")),
        embedded(instance("Oh_Other", "e1")),
        Value(new CWexaValue(WXNString("just text"))),
    };
    Request r;
    r.source = path("Oh_Thing", "t1");
    r.assocClass = "Oh_Link";
    int code = -1;
    std::string message;
    EXPECT_EQ("o1,o2,e1", associators(r, code, message));
    EXPECT_EQ(0, code) << message;
    EXPECT_EQ(4u, log.count("Creating GetInstance operation to resolve a reference")) << log.all();
}

// The collector of Associators, fed as a provider feeds it for a request
// in another namespace than the instances': a resolved instance is
// checked in the namespace it was read from, an embedded one in the
// request's.
TEST_F(AssociationTest, AResolvedReferenceIsCheckedInTheNamespaceItWasReadFrom)
{
    const char* const far = "root/ohfar";
    const struct {
        const char* requestNameSpace;
        const char* deniedIn;
        const char* written;
    } cases[] = {
        // The request's namespace does not grant the class: the instance
        // read from root/oh still comes, the embedded one does not, and a
        // reference without a namespace is looked for where nothing is.
        {far, far, "o1"},
        // Refused where it was read from: left out, whatever the request's
        // namespace grants.
        {far, NS, "e1"},
        {NS, far, "o1,e1,o2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.requestNameSpace) + ", denied in " + c.deniedIn);
        w.reset();
        w.beta.instances = {instance("Oh_Other", "o1"), instance("Oh_Other", "o2")};
        w.authenticator.denyIn(c.deniedIn, "Oh_Other");
        WXNSmrPtr<qumo::LocalAssociatorsOperation> op(new qumo::LocalAssociatorsOperation(
            c.requestNameSpace, path("Oh_Thing", "t1"), token(), 0, "Oh_Link", "", "", "", false,
            WXNSmrPtr<WXNValSlist<WXNString> >()));
        WXNSmrPtr<IWexaOperation> base;
        ForceCopySmrPtr(base, op);
        {
            WXNSmrPtr<qumo::IMultiResponse<Value> > writer = op->getResponse();
            op->allowComplete();
            qumo::MultiResponseRefResolvingValueCollector collector(writer, base, *w.handler,
                                                                    &w.server);
            for (const Value& v : {referenceTo(path("Oh_Other", "o1")),
                                   embedded(instance("Oh_Other", "e1")),
                                   referenceTo(path("Oh_Other", "o2", false))})
                collector.add(v);
        }
        WXNSmrPtr<IWexaMultiResponseOperation<Value> > stream;
        ForceCopySmrPtr(stream, op);
        EXPECT_EQ(c.written, idsOf(drain(stream).items));
    }
}

// Instances of several classes, one of them refused, in runs and
// interleaved, as a provider hands an association's ends over: each is
// decided by its own class and namespace, and an instance given as a value
// of the object model goes on as that very value.
TEST_F(AssociationTest, EachInstanceIsDecidedByItsClassAndAGivenValueGoesOnAsItCame)
{
    w.reset();
    w.beta.instances = {instance("Oh_Other", "r1")};
    w.authenticator.deny("Oh_Thing");
    WXNSmrPtr<qumo::LocalAssociatorsOperation> op(new qumo::LocalAssociatorsOperation(
        NS, path("Oh_Thing", "t1"), token(), 0, "Oh_Link", "", "", "", false,
        WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaOperation> base;
    ForceCopySmrPtr(base, op);
    const std::vector<Value> given = {
        embedded(instance("Oh_Other", "e1")), embedded(instance("Oh_Other", "e2")),
        embedded(instance("Oh_Thing", "e3")), embedded(instance("Oh_Other", "e4")),
        referenceTo(path("Oh_Other", "r1")),  embedded(instance("Oh_Thing", "e5")),
        embedded(instance("Oh_Thing", "e6")), embedded(instance("Oh_Other", "e7")),
    };
    {
        WXNSmrPtr<qumo::IMultiResponse<Value> > writer = op->getResponse();
        op->allowComplete();
        qumo::MultiResponseRefResolvingValueCollector collector(writer, base, *w.handler,
                                                                &w.server);
        for (const Value& v : given)
            collector.add(v);
    }
    WXNSmrPtr<IWexaMultiResponseOperation<Value> > stream;
    ForceCopySmrPtr(stream, op);
    const std::vector<Value> written = drain(stream).items;
    EXPECT_EQ("e1,e2,e4,r1,e7", idsOf(written));
    ASSERT_EQ(5u, written.size());
    EXPECT_EQ(given[0].Get(), written[0].Get());
    EXPECT_EQ(given[1].Get(), written[1].Get());
    EXPECT_EQ(given[3].Get(), written[2].Get());
    EXPECT_EQ(given[7].Get(), written[4].Get());
}

TEST_F(AssociationTest, ChecksComeFirstWithTheirStatuses)
{
    struct Case {
        const char* what;
        Path source;
        const char* className;  // of the request, when no source gives it
        const char* assocClass;
        const char* resultClass;
        const char* denied;
        int code;
        const char* message;
    } cases[] = {
        {"unknown source class", path("Oh_Missing", "1"), "", "", "", "", 4,
         "Oh_Missing is not a valid className for namespace root/oh"},
        {"unknown association class", path("Oh_Thing", "1"), "", "Oh_Nothing", "", "", 4,
         "Oh_Nothing is not a valid className for namespace root/oh"},
        {"result class nowhere", path("Oh_Thing", "1"), "", "", "Oh_Nowhere", "", 4,
         "Oh_Nowhere is not a valid className in any namespace"},
        {"access refused", path("Oh_Thing", "1"), "", "", "", "Oh_Thing", 2, "Access denied"},
        {"no source", Path(), "Oh_Thing", "", "", "", 1, "Null instanceName found in request."},
        {"no source and refused", Path(), "Oh_Thing", "", "", "Oh_Thing", 2, "Access denied"},
    };
    for (const Case& c : cases) {
        w.reset();
        if (*c.denied)
            w.authenticator.deny(c.denied);
        w.assoc.names = {path("Oh_Other", "o1")};
        const std::string requestClass =
            c.source.IsNull() ? std::string(c.className) : text(c.source->getClassname());
        WXNSmrPtr<AssociatorNamesRequest> op(new AssociatorNamesRequest(
            requestClass.c_str(), c.source, c.assocClass, c.resultClass));
        int code = -1;
        std::string message;
        std::vector<Path> items =
            run<Path>(op, &CQumoOperationHandler::handleAssociatorNames, code, message);
        EXPECT_TRUE(items.empty()) << c.what;
        EXPECT_EQ(c.code, code) << c.what;
        EXPECT_EQ(c.message, message) << c.what;
        EXPECT_TRUE(calledProviders().empty()) << c.what;
    }
    EXPECT_TRUE(log.has("handleAssociatorNames : OperationHandler execution completed"));
}

// A source no provider of its class holds has no associations, whichever
// providers serve them and in every namespace alike: each of the four
// operations answers CIM_ERR_NOT_FOUND naming it; one a provider holds is
// answered as its providers answer.
TEST_F(AssociationTest, ASourceNothingHoldsIsNotFound)
{
    const char* const missing = "Not found: Oh_Thing.Id=\"nowhere\"";
    holdSources = false;
    const struct {
        const char* what;
        std::function<std::string(const Request&, int&, std::string&)> run;
    } operations[] = {
        {"Associators", [&](const Request& r, int& c, std::string& m) { return associators(r, c, m); }},
        {"AssociatorNames", [&](const Request& r, int& c, std::string& m) { return associatorNames(r, c, m); }},
        {"References", [&](const Request& r, int& c, std::string& m) { return references(r, c, m); }},
        {"ReferenceNames", [&](const Request& r, int& c, std::string& m) { return referenceNames(r, c, m); }},
    };
    for (const auto& o : operations) {
        for (const char* assocClass : {"", "Oh_Link"}) {
            SCOPED_TRACE(std::string(o.what) + " through '" + assocClass + "'");
            w.reset();
            Request r;
            r.source = path("Oh_Thing", "nowhere");
            r.assocClass = std::string(o.what).compare(0, 10, "Associator") == 0 ? assocClass : "";
            r.resultClass = std::string(o.what).compare(0, 10, "Associator") == 0 ? "" : "Oh_Link";
            int code = -1;
            std::string message;
            EXPECT_EQ("", o.run(r, code, message));
            EXPECT_EQ(6, code);
            EXPECT_EQ(missing, message);
            // Looked for as GetInstance looks: every provider of its class asked.
            for (TestProvider* p : {&w.alpha, &w.beta, &w.gamma, &w.delta}) {
                const std::vector<std::string> calls = p->callLog();
                EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "getInstance nowhere")) << p->name;
            }
        }
    }
    // One that is there: its (here empty) associations, no error.
    holdSources = true;
    w.reset();
    Request there;
    there.source = path("Oh_Thing", "t1");
    int code = -1;
    std::string message;
    EXPECT_EQ("", associatorNames(there, code, message));
    EXPECT_EQ(0, code) << message;
}

// The source is looked for only when its associations would be empty: an
// answer with results is the answer and costs no look-up, whether or not a
// provider of the source's class holds it.
TEST_F(AssociationTest, AnAnswerWithResultsLooksNoSourceUp)
{
    const struct {
        const char* what;
        std::function<std::string(const Request&, int&, std::string&)> run;
        const char* answer;
    } operations[] = {
        {"Associators", [&](const Request& r, int& c, std::string& m) { return associators(r, c, m); }, "e1,e2"},
        {"AssociatorNames", [&](const Request& r, int& c, std::string& m) { return associatorNames(r, c, m); },
         "o1,o2"},
        {"References", [&](const Request& r, int& c, std::string& m) { return references(r, c, m); }, "l1,l2"},
        {"ReferenceNames", [&](const Request& r, int& c, std::string& m) { return referenceNames(r, c, m); },
         "l1,l2"},
    };
    for (const auto& o : operations) {
        for (bool held : {true, false}) {
            SCOPED_TRACE(std::string(o.what) + (held ? ", source held" : ", source held nowhere"));
            w.reset();
            holdSources = held;
            w.assoc.values = {embedded(instance("Oh_Other", "e1")), embedded(instance("Oh_Other", "e2"))};
            w.assoc.names = {path("Oh_Other", "o1"), path("Oh_Other", "o2")};
            w.assoc.references_ = {instance("Oh_Link", "l1"), instance("Oh_Link", "l2")};
            Request r;
            r.source = path("Oh_Thing", "t1");
            const bool associatorsOf = std::string(o.what).compare(0, 10, "Associator") == 0;
            r.assocClass = associatorsOf ? "Oh_Link" : "";
            r.resultClass = associatorsOf ? "" : "Oh_Link";
            int code = -1;
            std::string message;
            EXPECT_EQ(o.answer, o.run(r, code, message));
            EXPECT_EQ(0, code);
            EXPECT_EQ("", message);
            // Only the association's provider is asked, once.
            for (TestProvider* p : {&w.alpha, &w.beta, &w.gamma, &w.delta, &w.bridge})
                EXPECT_EQ(std::vector<std::string>(), p->callLog()) << p->name;
            EXPECT_EQ(1u, w.assoc.callLog().size());
        }
    }
}

TEST_F(AssociationTest, AClassPathIsAnsweredFromTheClassMetadata)
{
    struct Case {
        const char* what;
        const char* operation;
        const char* source;
        const char* assocOrResultClass;
        const char* role;
        const char* resultRole;
        const char* denied;
        const char* answer;  // sorted
    } cases[] = {
        {"associated classes", "Associators", "Oh_Thing", "", "", "", "", "Oh_Other,Oh_Thing"},
        // The far end of Oh_Link seen from Oh_Other.
        {"from the other end", "AssociatorNames", "Oh_Other", "", "", "", "", "Oh_Thing"},
        {"through one association", "AssociatorNames", "Oh_Thing", "Oh_Link", "", "", "",
         "Oh_Other"},
        // Naming the end first taken as the source makes it the result.
        {"result role of the source end", "AssociatorNames", "Oh_Thing", "Oh_SelfLink", "",
         "First", "", "Oh_Thing"},
        {"result role elsewhere", "AssociatorNames", "Oh_Thing", "Oh_Link", "", "Nowhere", "", ""},
        {"association classes", "References", "Oh_Thing", "", "", "", "", "Oh_Link,Oh_SelfLink"},
        {"role picks the association", "ReferenceNames", "Oh_Thing", "", "Second", "", "",
         "Oh_SelfLink"},
        {"role of the far end", "ReferenceNames", "Oh_Thing", "", "Right", "", "", ""},
        {"result class", "ReferenceNames", "Oh_Thing", "Oh_Link", "", "", "", "Oh_Link"},
        // Every delivered item is checked, class paths included.
        {"refused class path", "ReferenceNames", "Oh_Thing", "", "", "", "Oh_Link",
         "Oh_SelfLink"},
        {"refused class", "Associators", "Oh_Thing", "", "", "", "Oh_Other", "Oh_Thing"},
        {"refused association", "References", "Oh_Thing", "", "", "", "Oh_SelfLink", "Oh_Link"},
    };
    for (const Case& c : cases) {
        w.reset();
        if (*c.denied)
            w.authenticator.deny(c.denied);
        Request r;
        r.source = classPathOf(c.source);
        r.role = c.role;
        r.resultRole = c.resultRole;
        const std::string op = c.operation;
        int code = -1;
        std::string message;
        std::string answer;
        if (op == "Associators") {
            r.assocClass = c.assocOrResultClass;
            answer = associators(r, code, message);
        } else if (op == "AssociatorNames") {
            r.assocClass = c.assocOrResultClass;
            answer = associatorNames(r, code, message);
        } else if (op == "References") {
            r.resultClass = c.assocOrResultClass;
            answer = references(r, code, message);
        } else {
            r.resultClass = c.assocOrResultClass;
            answer = referenceNames(r, code, message);
        }
        EXPECT_EQ(c.answer, sorted(answer)) << c.what;
        EXPECT_EQ(0, code) << c.what << ": " << message;
        EXPECT_TRUE(calledProviders().empty()) << c.what;
    }
    EXPECT_TRUE(log.has("CIMOM handleReferenceNames : OperationHandler execution completed"))
        << log.all();
}

TEST_F(AssociationTest, AClassPathAnswerIsMadeOfClassPathsInTheClassNamespace)
{
    Request r;
    r.source = classPathOf("Oh_Other");
    WXNSmrPtr<qumo::LocalAssociatorNamesOperation> op(new qumo::LocalAssociatorNamesOperation(
        NS, r.source, token(), 0, "", "", "", ""));
    int code = -1;
    std::string message;
    std::vector<Path> items =
        run<Path>(op, &CQumoOperationHandler::handleAssociatorNames, code, message);
    ASSERT_EQ(1u, items.size());
    EXPECT_TRUE(items[0]->isClass());
    EXPECT_EQ("Oh_Thing", text(items[0]->getClassname()));
    ASSERT_FALSE(items[0]->getNameSpacePath().IsNull());
    EXPECT_EQ(NS, text(items[0]->getNameSpacePath()->getLocalNameSpacePath()));
    EXPECT_EQ("", text(items[0]->getNameSpacePath()->getHost()));
}

}  // namespace
