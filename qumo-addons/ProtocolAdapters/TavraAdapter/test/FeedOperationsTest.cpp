// The instance feeds of a class against a handler that plays the providers
// and the pulled-enumeration sessions: the one-piece feed (its flags, empty
// feed, error documents), the filtered feed (the CQL that reaches the
// handler, refused filters, the statuses it reports) and the paged feed
// (pages of "per_page", the same context on every next link, the caller's
// token on every pull, "Invalid Context").
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "EnumerateInstancesOperation.h"
#include "FeedTestSupport.h"
#include "ExecQueryOperation.h"
#include "IExecQueryOperation.h"
#include "IOpenAssociatorInstancesOperation.h"
#include "IOpenEnumerateInstancesOperation.h"
#include "IPullInstancesWithPathOperation.h"
#include "PulledAssociatorsOperation.h"
#include "PulledEnumerateInstancesOperation.h"
#include "SpineTestSupport.h"
#include "TavraOperation.h"
#include "VisitorTestWorld.h"

namespace {

using spinetest::text;

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

class UserToken : public qumo::security::ISecurityToken {
public:
    explicit UserToken(const char* user) : _user(user) {}
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return _user; }

private:
    WXNString _user;
};

Token user(const char* name)
{
    return Token(new UserToken(name));
}

WXNSmrPtr<IWexaObject> inst(const char* id, const char* cls = "Tav_Plain")
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(id))), true)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", "root/tav")), cls, "", p));
}

template <class T, class Op>
void deliver(const WXNSmrPtr<Op>& op, const std::vector<T>& items)
{
    {
        WXNSmrPtr<qumo::IMultiResponse<T> > writer = op->getResponse();
        for (const T& item : items)
            writer->add(item, true);
        writer->Close();
    }
    op->allowComplete();
}

// Plays the handler: one-piece enumerations and queries deliver
// `instances`; opens register a session of them for their caller, pulls
// serve only that caller and end the session with its last object.
class FeedHandler : public optest::RecordingHandler {
public:
    struct Session {
        const qumo::security::ISecurityToken* owner;
        std::deque<WXNSmrPtr<IWexaObject> > left;
    };
    std::vector<WXNSmrPtr<IWexaObject> > instances;
    int status = 0;  // recorded by enumerations and queries instead of results
    std::map<std::string, Session> sessions;
    std::string query, language, openedClass, resultClass;
    bool openTimeoutGiven = true;
    std::vector<std::string> pullTokens;

    void handleEnumerateInstances(const WXNSmrPtr<IWexaEnumerateInstancesOperation>& op) override
    {
        optest::RecordingHandler::handleEnumerateInstances(op);
        if (status != 0)
            op->setErrorContext(WexaBaseException("", "Sys", "", "handler says no", status));
        else
            deliver(op, instances);
    }
    void handleExecQuery(const WXNSmrPtr<IExecQueryOperation>& op) override
    {
        calls.push_back("handleExecQuery");
        query = text(op->getFilterQuery());
        language = text(op->getFilterQueryLanguage());
        if (status != 0)
            op->setErrorContext(WexaBaseException("", "Sys", "", "query says no", status));
        else
            deliver(op, instances);
    }
    void handleOpenEnumerateInstances(const WXNSmrPtr<IOpenEnumerateInstancesOperation>& op) override
    {
        calls.push_back("handleOpenEnumerateInstances");
        openedClass = text(op->getClassName());
        openTimeoutGiven = op->isOperationTimeoutPresent();
        open(*op, op->getClassName() == "Tav_Missing");
        deliver(op, std::vector<WXNSmrPtr<IWexaObject> >());
    }
    void handleOpenAssociatorInstances(const WXNSmrPtr<IOpenAssociatorInstancesOperation>& op) override
    {
        calls.push_back("handleOpenAssociatorInstances");
        openedClass = text(op->getClassName());
        resultClass = text(op->getResultClass());
        openTimeoutGiven = op->isOperationTimeoutPresent();
        open(*op, false);
        deliver(op, std::vector<WXNSmrPtr<IWexaValue> >());
    }
    void handlePullInstancesWithPath(const WXNSmrPtr<IPullInstancesWithPathOperation>& op) override
    {
        calls.push_back("handlePullInstancesWithPath");
        Token token = op->getAuthorization();
        pullTokens.push_back(token.IsNull() ? "" : text(token->toString()));
        std::vector<WXNSmrPtr<IWexaObject> > page;
        auto found = sessions.find(text(op->getEnumerationContext()));
        if (found == sessions.end() || found->second.owner != token.Get()) {
            op->setErrorContext(WexaBaseException("", "Pull", "", "Invalid enumeration context", 21));
        } else {
            std::deque<WXNSmrPtr<IWexaObject> >& left = found->second.left;
            while (!left.empty() && page.size() < op->getMaxObjectCount()) {
                page.push_back(left.front());
                left.pop_front();
            }
            op->setEndOfSequence(left.empty());
            if (left.empty())
                sessions.erase(found);
        }
        deliver(op, page);
    }

private:
    template <class Open>
    void open(Open& op, bool fails)
    {
        if (fails) {
            op.setErrorContext(WexaBaseException("", "Open", "", "Invalid class", 5));
            return;
        }
        const std::string context = "ctx-" + std::to_string(sessions.size() + 7);
        sessions[context] = Session{op.getAuthorization().Get(),
                                    std::deque<WXNSmrPtr<IWexaObject> >(instances.begin(), instances.end())};
        op.setEnumerationContext(context.c_str());
    }
};

class FeedContext : public spinetest::CountingContext {
public:
    FeedHandler feeds;
    IWexaOperationHandler& getOperationHandler() override { return feeds; }
};

// One GET through the operation the adapter would build, over in-memory
// streams.
class FeedRun {
public:
    FeedRun(FeedContext& context, const std::string& target, const std::string& headers)
        : context(context), raw(spinetest::httpText("GET", target, headers)),
          parsed(raw.request, raw.data()), mapped((visitortest::world(), parsed))
    {
        raw.out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        EXPECT_EQ("", visitortest::world().failure);
        optest::recordServerLog()->take();
    }

    template <class Operation>
    WXNSmrPtr<WexaOperationBase> process(const Token& token = Token())
    {
        WXNSmrPtr<WexaOperationBase> op =
            tavra::newTavraOperation<Operation>(&context, token, mapped);
        op->process(raw.out, op);
        return op;
    }
    std::string out() const { return raw.out.text(); }

    FeedContext& context;
    spinetest::RawRequest raw;
    TavraHttpRequest parsed;
    CimOverTavraHttpRequest mapped;
};

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

using feedtest::count;
using feedtest::OneProcessor;

const char Feed[] = "/qumo/tavra/root/tav/types/Tav_Plain/instances";
const char Atom[] = "Accept: application/atom+xml\r\n";
const char Json[] = "Accept: application/json\r\n";

TEST(EnumerateInstancesOperation, ReadsItsFlagsFromTheParameters)
{
    const struct {
        const char* query;
        bool deep;
        bool origin;
        size_t fields;
    } cases[] = {
        {"", true, false, 0},
        {"?deepinheritance=false&includeclassorigin=true", false, true, 0},
        {"?DeepInheritance=FaLsE&IncludeClassOrigin=TRUE", false, true, 0},
        {"?deepinheritance=0&includeclassorigin=1", true, false, 0},
        {"?deepinheritance=no&includeclassorigin=yes&fields=Id", true, false, 1},
    };
    for (const auto& c : cases) {
        FeedContext context;
        FeedRun run(context, std::string(Feed) + c.query, Atom);
        run.process<tavra::EnumerateInstancesOperation>();
        ASSERT_EQ(std::vector<std::string>{"handleEnumerateInstances"}, context.feeds.calls) << c.query;
        WXNSmrPtr<IWexaEnumerateInstancesOperation> op;
        ForceCopySmrPtr(op, context.feeds.lastOperation);
        EXPECT_EQ("Tav_Plain", text(op->getClassName())) << c.query;
        EXPECT_EQ("root/tav", text(op->getNameSpace())) << c.query;
        EXPECT_EQ(c.deep, op->getDeepInheritance()) << c.query;
        EXPECT_EQ(c.origin, op->getClassOrigin()) << c.query;
        WXNSmrPtr<WXNValSlist<WXNString> > list = op->getPropertyList();
        EXPECT_EQ(c.fields, list.IsNull() ? 0u : list->entries()) << c.query;
    }
}

TEST(EnumerateInstancesOperation, AnswersWithTheFeedOrAnErrorDocument)
{
    const struct {
        const char* name;
        const char* headers;
        std::vector<WXNSmrPtr<IWexaObject> > instances;
        int status;
        const char* statusLine;
        std::vector<std::string> expected;
        std::vector<std::string> absent;
    } cases[] = {
        {"Atom feed", Atom, {inst("a"), inst("b")}, 0, "HTTP/1.1 200 ",
         {"application/atom+xml", "<atom:feed", ">a<", ">b<"}, {"<Error"}},
        {"JSON feed", Json, {inst("a"), inst("b")}, 0, "HTTP/1.1 200 ",
         {"application/json", "\"i$Id\" : \"a\"", "\"i$Id\" : \"b\""}, {"ErrorCode"}},
        {"no instances", Atom, {}, 0, "HTTP/1.1 200 ", {"<atom:feed"}, {"<atom:entry"}},
        {"no such class", Atom, {}, 5, "HTTP/1.1 404 ",
         {"<ErrorCode>5</ErrorCode>", "handler says no"}, {"<atom:feed"}},
        {"access refused", Json, {}, 2, "HTTP/1.1 400 ", {"\"ErrorCode\" : 2"}, {"entries"}},
    };
    for (const auto& c : cases) {
        FeedContext context;
        context.feeds.instances = c.instances;
        context.feeds.status = c.status;
        FeedRun run(context, Feed, c.headers);
        run.process<tavra::EnumerateInstancesOperation>();
        const std::string out = run.out();
        EXPECT_EQ(0u, out.find(c.statusLine)) << c.name << "\n" << out;
        for (const std::string& e : c.expected)
            EXPECT_TRUE(has(out, e)) << c.name << ": " << e << "\n" << out;
        for (const std::string& a : c.absent)
            EXPECT_FALSE(has(out, a)) << c.name << ": " << a << "\n" << out;
    }
}

// A Tav_Plain instance with a timestamp, and another value when given.
WXNSmrPtr<IWexaObject> timed(const char* id, const char* when, IWexaValue* other = nullptr)
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(id))), true)));
    p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        "When", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(when), CWexaType::datetime)), false)));
    if (other != nullptr)
        p->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Other", WXNSmrPtr<IWexaValue>(other), false)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", "root/tav")), "Tav_Plain", "", p));
}

// Many entries: a document of several blocks.
std::vector<WXNSmrPtr<IWexaObject> > manyInstances(const std::function<WXNSmrPtr<IWexaObject>(size_t)>& odd = nullptr)
{
    std::vector<WXNSmrPtr<IWexaObject> > all;
    for (size_t i = 0; i < 2000; ++i) {
        WXNSmrPtr<IWexaObject> made = odd ? odd(i) : WXNSmrPtr<IWexaObject>();
        all.push_back(made.IsNull() ? timed(("item-" + std::to_string(i)).c_str(), "20260101000000.000000+000") : made);
    }
    return all;
}

// The body (the feeds hold no CR: it follows the head's last CR LF), with
// the texts that differ from run to run (entry identifiers, times) masked.
std::string bodyOf(const std::string& answer)
{
    const size_t head = answer.rfind("\r\n");
    return head == std::string::npos ? answer : answer.substr(head + 2);
}

std::string maskedBody(const std::string& answer)
{
    return feedtest::masked(bodyOf(answer));
}

struct FeedAnswer {
    std::string text;
    int runSends;
    int abandoned;
    std::string log;
};

FeedAnswer feedOf(const std::vector<WXNSmrPtr<IWexaObject> >& instances, const char* headers, bool chunked,
                  bool sendsFail = false)
{
    FeedContext context;
    context.feeds.instances = instances;
    FeedRun run(context, Feed, headers);
    if (chunked)
        run.raw.out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
    run.raw.out.takeRuns = true;
    run.raw.out.failRuns = sendsFail;
    {
        OneProcessor one;
        EXPECT_TRUE(one.pinned);
        run.process<tavra::EnumerateInstancesOperation>();
    }
    std::string log;
    for (const std::string& line : optest::recordServerLog()->take())
        log += line + "\n";
    return FeedAnswer{run.out(), run.raw.out.runSends, run.raw.out.abandoned, log};
}

TEST(EnumerateInstancesOperation, AFeedWhoseEntriesCannotFailGoesOutAsItIsWritten)
{
    for (const char* headers : {Atom, Json}) {
        const std::vector<WXNSmrPtr<IWexaObject> > instances = manyInstances();
        // With its length, the document is whole before it is sent.
        const FeedAnswer whole = feedOf(instances, headers, false);
        const FeedAnswer sent = feedOf(instances, headers, true);
        ASSERT_EQ(0u, whole.text.find("HTTP/1.1 200 ")) << headers << whole.text.substr(0, 400);
        ASSERT_EQ(0u, sent.text.find("HTTP/1.1 200 ")) << headers << sent.text.substr(0, 400);
        EXPECT_EQ(1, whole.runSends) << headers;
        // A send at each full block, then the rest.
        EXPECT_LT(5, sent.runSends) << headers;
        EXPECT_EQ(0, sent.abandoned) << headers;
        EXPECT_EQ(2000u, count(sent.text, "etag")) << headers;
        EXPECT_LT(1000000u, sent.text.size()) << headers;
        EXPECT_EQ(maskedBody(whole.text), maskedBody(sent.text)) << headers;
    }
}

TEST(EnumerateInstancesOperation, AFeedWithAnEntryThatMayFailIsWholeBeforeItIsSent)
{
    const struct {
        const char* name;
        std::function<WXNSmrPtr<IWexaObject>(size_t)> odd;  // the 1500th instance
        const char* statusLine;
        int runSends;  // 0: an error document, written, not sent as runs
    } cases[] = {
        {"an invalid timestamp", [](size_t i) { return i == 1500 ? timed("bad", "20261399000000.000000+000") : WXNSmrPtr<IWexaObject>(); },
         "HTTP/1.1 400 ", 0},
        {"a class without a definition", [](size_t i) { return i == 1500 ? inst("ghost", "Tav_Ghost") : WXNSmrPtr<IWexaObject>(); },
         "HTTP/1.1 40", 0},
        {"a reference", [](size_t i) {
             if (i != 1500)
                 return WXNSmrPtr<IWexaObject>();
             return timed("ref", "20260101000000.000000+000", new CWexaValue(inst("other")->getInstanceName()));
         },
         "HTTP/1.1 200 ", 1},
    };
    for (const auto& c : cases) {
        for (const char* headers : {Atom, Json}) {
            const FeedAnswer answer = feedOf(manyInstances(c.odd), headers, true);
            EXPECT_EQ(0u, answer.text.find(c.statusLine)) << c.name << headers << answer.text.substr(0, 400);
            EXPECT_EQ(c.runSends, answer.runSends) << c.name << headers;
            EXPECT_EQ(0, answer.abandoned) << c.name << headers;
            // One answer: the whole feed or the error document alone.
            EXPECT_EQ(answer.text.find("HTTP/1.1"), answer.text.rfind("HTTP/1.1")) << c.name << headers;
            EXPECT_EQ(c.runSends == 0 ? 0u : 2000u, count(answer.text, "etag")) << c.name << headers;
        }
    }
}

TEST(EnumerateInstancesOperation, AFeedWhoseSendingFailsIsGivenUp)
{
    // The connection breaks under the first send: the rest is dropped and
    // the answer is left broken, never ended as if it were whole.
    for (const char* headers : {Atom, Json}) {
        const FeedAnswer answer = feedOf(manyInstances(), headers, true, true);
        EXPECT_EQ(0u, answer.text.find("HTTP/1.1 200 ")) << headers << answer.text.substr(0, 400);
        EXPECT_EQ("", bodyOf(answer.text)) << headers;
        EXPECT_EQ(1, answer.abandoned) << headers;
        EXPECT_EQ(1u, count(answer.log, "Sending the document failed: MemoryOStream: the connection broke"))
            << headers << answer.log;
        EXPECT_EQ(0u, count(answer.log, "Exception while writing response")) << headers << answer.log;
    }
}

TEST(ExecQueryOperation, RunsTheTranslatedFilterAsCql)
{
    const struct {
        const char* filter;  // as the URI carries it
        const char* cql;
    } cases[] = {
        {"Id%20eq%20%22a%22", "SELECT * FROM Tav_Plain AS CLS WHERE CLS.Id  = 'a' "},
        {"Id%20ne%20%22a%22%20and%20not%20(Id%20in%20(%22b%22,%22c%22))",
         "SELECT * FROM Tav_Plain AS CLS WHERE CLS.Id  <> 'a' AND NOT ( ( CLS.Id  = 'b' OR CLS.Id  = 'c' ) ) "},
    };
    for (const auto& c : cases) {
        FeedContext context;
        context.feeds.instances = {inst("c")};
        FeedRun run(context, std::string(Feed) + "?per_page=1&filter=" + c.filter, Json);
        ASSERT_EQ(CimOverTavraHttpRequest::ExecQuery, run.mapped.getCimOperation()) << c.filter;
        run.process<tavra::ExecQueryOperation>();
        EXPECT_EQ(std::vector<std::string>{"handleExecQuery"}, context.feeds.calls) << c.filter;
        EXPECT_EQ("DMTF:CQL", context.feeds.language);
        EXPECT_EQ(c.cql, context.feeds.query) << c.filter;
        // One feed holding everything: a filter is never paged.
        EXPECT_TRUE(has(run.out(), "\"i$Id\" : \"c\"")) << run.out();
        EXPECT_FALSE(has(run.out(), "enumctx")) << run.out();
    }
}

TEST(ExecQueryOperation, RefusesAFilterItCannotTranslate)
{
    for (const char* filter : {"Id%20eq", "Id%20zz%20%22a%22", "(Id%20eq%20%22a%22",
                               "Id%20eq%20%22a%22%20and", "Id%20eq%20%22it's%22"}) {
        FeedContext context;
        FeedRun run(context, std::string(Feed) + "?filter=" + filter, Atom);
        const std::string failure =
            spinetest::failureOf([&] { run.process<tavra::ExecQueryOperation>(); });
        EXPECT_EQ("tavra::ExecQueryOperation::initialize|Invalid 'filter' parameter, please check "
                  "if the syntax and the operation are correct",
                  failure)
            << filter;
        EXPECT_TRUE(context.feeds.calls.empty()) << filter;
        EXPECT_EQ("", run.out()) << filter;
    }
}

TEST(ExecQueryOperation, ReportsOnlyTheStatusesOfAQuery)
{
    const struct {
        int handler;
        int answered;
        const char* statusLine;
    } cases[] = {{3, 3, "HTTP/1.1 404 "}, {4, 4, "HTTP/1.1 400 "}, {14, 14, "HTTP/1.1 400 "},
                 {15, 1, "HTTP/1.1 400 "}, {5, 1, "HTTP/1.1 400 "}, {6, 1, "HTTP/1.1 400 "}};
    for (const auto& c : cases) {
        FeedContext context;
        context.feeds.status = c.handler;
        FeedRun run(context, std::string(Feed) + "?filter=Id%20eq%20%22a%22", Atom);
        WXNSmrPtr<WexaOperationBase> op = run.process<tavra::ExecQueryOperation>();
        EXPECT_EQ(c.answered, op->getErrorCode()) << c.handler;
        EXPECT_EQ(0u, run.out().find(c.statusLine)) << c.handler << "\n" << run.out();
        EXPECT_TRUE(has(run.out(), "<ErrorCode>" + std::to_string(c.answered) + "</ErrorCode>"))
            << c.handler << "\n" << run.out();
    }
}

// Follows the next links of a paged feed from the first page to the last.
std::vector<std::string> pageThrough(FeedContext& context, const std::string& first,
                                     const char* headers, const Token& token,
                                     std::vector<size_t>& sizes)
{
    std::vector<std::string> contexts;
    std::string target = first;
    for (int guard = 0; guard < 10; ++guard) {
        FeedRun run(context, target, headers);
        run.process<tavra::PulledEnumerateInstancesOperation>(token);
        const std::string out = run.out();
        EXPECT_EQ(0u, out.find("HTTP/1.1 200 ")) << out;
        sizes.push_back(count(out, has(headers, "json") ? "\"i$Id\"" : "<atom:entry"));
        const size_t at = out.find("enumctx=");
        if (at == std::string::npos)
            break;
        const std::string ctx = out.substr(at + 8, out.find_first_of("\"&", at) - at - 8);
        contexts.push_back(ctx);
        target = std::string(Feed) + "?per_page=2&enumctx=" + ctx;
    }
    return contexts;
}

TEST(PulledEnumerateInstancesOperation, PagesToTheLastPageWithOneContext)
{
    for (const char* headers : {Atom, Json}) {
        FeedContext context;
        context.feeds.instances = {inst("a"), inst("b"), inst("c"), inst("d"), inst("e")};
        const Token alice = user("alice");
        std::vector<size_t> sizes;
        const std::vector<std::string> contexts =
            pageThrough(context, std::string(Feed) + "?per_page=2", headers, alice, sizes);
        EXPECT_EQ((std::vector<size_t>{2, 2, 1}), sizes) << headers;
        EXPECT_EQ((std::vector<std::string>{"ctx-7", "ctx-7"}), contexts) << headers;
        EXPECT_EQ((std::vector<std::string>{"handleOpenEnumerateInstances", "handlePullInstancesWithPath",
                                            "handlePullInstancesWithPath", "handlePullInstancesWithPath"}),
                  context.feeds.calls)
            << headers;
        EXPECT_EQ("Tav_Plain", context.feeds.openedClass);
        // No time-out of its own: the handler's default ends an abandoned one.
        EXPECT_FALSE(context.feeds.openTimeoutGiven);
        EXPECT_EQ((std::vector<std::string>{"alice", "alice", "alice"}), context.feeds.pullTokens);
        EXPECT_TRUE(context.feeds.sessions.empty());
    }
}

TEST(PulledEnumerateInstancesOperation, AnswersInvalidContextWithoutAPage)
{
    const struct {
        const char* name;
        const char* target;
        std::vector<WXNSmrPtr<IWexaObject> > instances;
        bool secondCaller;  // the context is opened by alice, pulled by mallory
    } cases[] = {
        {"class without instances", "/qumo/tavra/root/tav/types/Tav_Plain/instances?per_page=2", {}, false},
        {"class that does not exist", "/qumo/tavra/root/tav/types/Tav_Missing/instances?per_page=2",
         {inst("a")}, false},
        {"unknown context", "/qumo/tavra/root/tav/types/Tav_Plain/instances?per_page=2&enumctx=nope",
         {inst("a")}, false},
        {"context of another caller", nullptr, {inst("a"), inst("b"), inst("c")}, true},
    };
    for (const auto& c : cases) {
        FeedContext context;
        context.feeds.instances = c.instances;
        const Token alice = user("alice");
        std::string target = c.target != nullptr ? c.target : "";
        if (c.secondCaller) {
            FeedRun first(context, std::string(Feed) + "?per_page=1", Json);
            first.process<tavra::PulledEnumerateInstancesOperation>(alice);
            ASSERT_TRUE(has(first.out(), "enumctx=ctx-7")) << first.out();
            target = std::string(Feed) + "?per_page=1&enumctx=ctx-7";
        }
        FeedRun run(context, target, Json);
        const std::string failure = spinetest::failureOf(
            [&] { run.process<tavra::PulledEnumerateInstancesOperation>(user("mallory")); });
        EXPECT_EQ("PulledOperation::streamInstances|Invalid Context", failure) << c.name;
        EXPECT_EQ("", run.out()) << c.name;
        if (c.secondCaller) {
            // The refused pull took nothing: the owner reads on from "b".
            FeedRun owner(context, target, Json);
            owner.process<tavra::PulledEnumerateInstancesOperation>(alice);
            EXPECT_TRUE(has(owner.out(), "\"i$Id\" : \"b\"")) << owner.out();
            EXPECT_EQ((std::vector<std::string>{"alice", "mallory", "alice"}), context.feeds.pullTokens);
        }
    }
}

TEST(PulledEnumerateInstancesOperation, FieldsLimitEveryPageNotThePull)
{
    FeedContext context;
    context.feeds.instances = {inst("a"), inst("b")};
    FeedRun run(context, std::string(Feed) + "?per_page=1&fields=Note", Json);
    run.process<tavra::PulledEnumerateInstancesOperation>();
    const std::string out = run.out();
    EXPECT_FALSE(has(out, "\"i$Id\"")) << out;
    // The next link keeps "per_page" and "fields".
    EXPECT_TRUE(has(out, "per_page=1")) << out;
    EXPECT_TRUE(has(out, "fields=Note")) << out;
    EXPECT_TRUE(has(out, "enumctx=ctx-7")) << out;
}

TEST(PulledAssociatorsOperation, OpensAnAssociatorEnumerationOfTheRelationship)
{
    FeedContext context;
    context.feeds.instances = {inst("x"), inst("y")};
    FeedRun run(context, "/qumo/tavra/root/tav/instances/Tav_Plain/Id::a/relationships/Tav_Link?per_page=5",
                Atom);
    ASSERT_TRUE(run.mapped.isPulledOperation());
    run.process<tavra::PulledAssociatorsOperation>(user("alice"));
    const std::string out = run.out();
    EXPECT_EQ((std::vector<std::string>{"handleOpenAssociatorInstances", "handlePullInstancesWithPath"}),
              context.feeds.calls);
    EXPECT_EQ("Tav_Plain", context.feeds.openedClass);
    EXPECT_EQ("Tav_Link", context.feeds.resultClass);
    EXPECT_FALSE(context.feeds.openTimeoutGiven);
    EXPECT_EQ(2u, count(out, "<atom:entry")) << out;
    // The whole enumeration fit on the page: no next link.
    EXPECT_FALSE(has(out, "enumctx")) << out;
}

}  // namespace
