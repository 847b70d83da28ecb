// The response a pulled operation hands the handler: results handed over
// on the request's thread are written at once, the others gathered in the
// collection; a collection that takes no more input refuses as before; a
// failed write stops the writing; a long batch's middle blocks leave from a
// sending thread, its first and last from the request's.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "HTTPTestStreams.h"
#include "PinnedProcessors.h"
#include "RunRecorder.h"
#include "StreamedBatch.h"
#include "WXNString.h"
#include "WexaBaseException.h"

namespace {

typedef qumo::MultiResponseCollection<WXNString> Collection;
typedef cimxmlpa::StreamedBatch::Response<WXNString> Response;

// One operation's batch over a memory target: the results written, as
// "<r>text</r>", and every call of the writer.
struct Fixture {
    Fixture() : collection(Collection::newCollection(0, -1))
    {
        response.reset(new Response(batch, collection,
                                    [this](cimxmlpa::CIMXMLStream& out, const WXNString& item) {
                                        calls.push_back(item.data());
                                        if (item == "bad")
                                            throw WexaBaseException("", "", "", "no", 6);
                                        out << "<r>" << item.data() << "</r>";
                                    }));
    }
    ~Fixture() { batch.end(); }
    // Everything the target got once the batch has handed its stream back.
    std::string written()
    {
        batch.end();
        target.flush();
        return target.text();
    }
    // What the collection gathered, once the response is closed.
    std::vector<std::string> gathered()
    {
        response.reset();
        collection->allowComplete();
        std::vector<std::string> items;
        while (collection->hasNext())
            items.push_back(collection->next().data());
        return items;
    }

    wxnhttptest::MemoryOStream target;
    cimxmlpa::StreamedBatch batch;
    WXNSmrPtr<Collection> collection;
    std::unique_ptr<Response> response;
    std::vector<std::string> calls;
};

const char* const Start = "<SIMPLERSP><IMETHODRESPONSE NAME=\"Pull\"><IRETURNVALUE>";

TEST(StreamedBatch, ResultsOnTheRequestThreadAreWrittenAsTheyCome)
{
    Fixture f;
    f.batch.begin(f.target, "Pull", false);
    EXPECT_TRUE(f.response->add("a", true));
    // Written before the next one comes, not gathered.
    EXPECT_EQ(f.calls, std::vector<std::string>({"a"}));
    EXPECT_TRUE(f.response->add("b", true));
    EXPECT_TRUE(f.batch.begun());
    EXPECT_EQ(f.batch.failure(), 0);
    // A written result counts as accepted: a later status is not reported.
    f.collection->setErrorCode(5);
    EXPECT_EQ(f.collection->getErrorCode(), 0);
    EXPECT_EQ(f.written(), std::string(Start) + "<r>a</r><r>b</r>");
    EXPECT_TRUE(f.gathered().empty());
}

TEST(StreamedBatch, ResultsAreGatheredWithoutATargetOrFromAnotherThread)
{
    const struct {
        const char* what;
        bool begin;
        bool firstElsewhere;
        std::vector<std::string> written;  // by the writer, in order
    } cases[] = {
        {"not begun", false, false, {}},
        // Once one was gathered, the rest follow it, so the order holds.
        {"the first from another thread", true, true, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        if (c.begin)
            f.batch.begin(f.target, "Pull", false);
        if (c.firstElsewhere)
            std::thread([&f] { EXPECT_TRUE(f.response->add("a", true)); }).join();
        else
            EXPECT_TRUE(f.response->add("a", true)) << c.what;
        EXPECT_TRUE(f.response->add("b", true)) << c.what;
        EXPECT_EQ(f.calls, c.written) << c.what;
        EXPECT_FALSE(f.batch.begun()) << c.what;
        EXPECT_EQ(f.written(), "") << c.what;
        EXPECT_EQ(f.gathered(), std::vector<std::string>({"a", "b"})) << c.what;
    }
}

TEST(StreamedBatch, ACollectionThatTakesNoMoreInputRefusesAsBefore)
{
    for (bool throwOnAbort : {true, false}) {
        Fixture f;
        f.batch.begin(f.target, "Pull", false);
        f.collection->setErrorCode(7);
        if (throwOnAbort) {
            try {
                f.response->add("a", true);
                ADD_FAILURE() << "a refused result must throw";
            } catch (const WexaBaseException& e) {
                EXPECT_EQ(e.getCode(), 7);
            }
        } else {
            EXPECT_FALSE(f.response->add("a", false));
        }
        EXPECT_TRUE(f.calls.empty());
        EXPECT_FALSE(f.batch.begun());
        EXPECT_EQ(f.collection->getErrorCode(), 7);
        EXPECT_EQ(f.written(), "");
    }
}

TEST(StreamedBatch, AFailedWriteStopsTheWriting)
{
    Fixture f;
    f.batch.begin(f.target, "Pull", false);
    for (const char* item : {"a", "bad", "c"})
        EXPECT_TRUE(f.response->add(item, true)) << item;
    // Taken and dropped after the failure: never written, never gathered.
    EXPECT_EQ(f.calls, std::vector<std::string>({"a", "bad"}));
    EXPECT_TRUE(f.batch.begun());
    EXPECT_EQ(f.batch.failure(), 6);
    EXPECT_TRUE(f.gathered().empty());
}

TEST(StreamedBatch, TheReplyStreamIsTheOneTheResultsWentTo)
{
    Fixture f;
    f.batch.begin(f.target, "Pull", true);
    f.response->add("a", true);
    f.batch.stream(f.target) << "<end/>";
    EXPECT_EQ(f.written(),
              "<SIMPLERSP>\n<IMETHODRESPONSE NAME=\"Pull\">\n<IRETURNVALUE>\n<r>a</r><end/>");
    // Not begun: a stream of its own over the target.
    Fixture g;
    g.batch.stream(g.target) << "<only/>";
    EXPECT_EQ(g.written(), "<only/>");
}

// A reply target that keeps every run it is handed and the thread that
// handed it.
class RunRecordingTarget : public wxnhttptest::MemoryOStream {
public:
    RunRecordingTarget() { rdbuf(&runs); }
    cxatest::RunRecorder runs;
};

TEST(StreamedBatch, ALongBatchSendsItsMiddleBlocksFromAThreadOfItsOwn)
{
    // A sending thread is taken while a processor is free for it: two, with
    // no other reply. On fewer the writer sends every block itself.
    cxatest::PinnedProcessors pinned(2);
    RunRecordingTarget target;
    cimxmlpa::StreamedBatch batch;
    WXNSmrPtr<Collection> collection(Collection::newCollection(0, -1));
    std::string expected = Start;
    {
        Response response(batch, collection,
                          [](cimxmlpa::CIMXMLStream& out, const WXNString& item) {
                              out << "<r>" << item.data() << "</r>";
                          });
        batch.begin(target, "Pull", false);
        // About a dozen large blocks: enough for a sending thread to take
        // part.
        const std::string value(1000, 'v');
        const int items = static_cast<int>(12 * cimxmlpa::CIMXMLStream::DEFAULT_BLOCK_SIZE *
                                           cimxmlpa::CIMXMLStream::LARGE_BLOCK_FACTOR / 1000);
        for (int i = 0; i < items; ++i) {
            const std::string item = std::to_string(i) + value;
            EXPECT_TRUE(response.add(WXNString(item.c_str()), true)) << i;
            expected += "<r>" + item + "</r>";
        }
        batch.stream(target) << "<end/>";
        expected += "<end/>";
        batch.stream(target).flushOut();
        batch.end();
    }
    EXPECT_TRUE(expected == target.runs.bytes()) << target.runs.bytes().size() << " bytes";
    const std::vector<long>& senders = target.runs.senders;
    ASSERT_GT(senders.size(), 10u);
    const long self = cxatest::threadId();
    if (!pinned.ok) {
        EXPECT_EQ(std::vector<long>(senders.size(), self), senders);
        return;
    }
    // The first block goes before a sender is taken, the last once the
    // queued ones are out; every one between from the sending thread.
    EXPECT_EQ(self, senders.front());
    EXPECT_EQ(self, senders.back());
    const std::vector<long> middle(senders.begin() + 1, senders.end() - 1);
    EXPECT_EQ(std::vector<long>(middle.size(), middle.front()), middle);
    EXPECT_NE(self, middle.front());
}

}  // namespace
