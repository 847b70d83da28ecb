// The query response collection: rows checked against the column names,
// the status, the writers' lifetimes, and several writers with one reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "CWexaProperty.h"
#include "CollectionTestSupport.h"
#include "OperationTestSupport.h"
#include "QueryResponseCollection.h"
#include "QueryResponseWriter.h"
#include "WexaBaseException.h"

namespace {

using qumo::IQueryResponse;
using qumo::QueryResponseCollection;
using qumo::QueryResponseWriter;
using qumo::QueryRow;

typedef WXNSmrPtr<WXNValSlist<WXNString> > Names;
typedef WXNSmrPtr<QueryResponseCollection> Collection;

Names names(std::initializer_list<const char*> list)
{
    Names out(new WXNValSlist<WXNString>());
    for (const char* name : list)
        out->append(name);
    return out;
}

QueryRow row(std::initializer_list<const char*> columns)
{
    QueryRow out(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    for (const char* column : columns)
        out->append(
            WXNSmrPtr<IWexaProperty>(new CWexaProperty(column, WXNSmrPtr<IWexaValue>(), false)));
    return out;
}

const char* const noNames = "setColumnNames() must be called before call to add()";
const char* const nullRow = "NULL rows are not permitted";
const char* const wrongCount = "row column count does not match number defined by setColumnNames()";
const char* const wrongNames = "row column names do not match those defined by setColumnNames()";

TEST(QueryResponseCollectionTest, RowsThatDoNotFitTheColumnsAreRefusedAndLogged)
{
    enum Names_ { DEFAULT, NONE, A_B };
    const struct {
        const char* name;
        Names_ columns;
        bool nullRow;
        std::initializer_list<const char*> row;
        const char* refusal;
    } cases[] = {
        {"names never set, empty row", DEFAULT, false, {}, nullptr},
        {"names never set, one column", DEFAULT, false, {"A"}, wrongCount},
        {"names set to null", NONE, false, {"A"}, noNames},
        {"names set to null, null row", NONE, true, {}, noNames},
        {"null row", A_B, true, {}, nullRow},
        {"too few columns", A_B, false, {"A"}, wrongCount},
        {"too many columns", A_B, false, {"A", "B", "C"}, wrongCount},
        {"columns in another order", A_B, false, {"B", "A"}, wrongNames},
        {"a name differing in case", A_B, false, {"A", "b"}, wrongNames},
        {"the right columns", A_B, false, {"A", "B"}, nullptr},
    };
    optest::RecordingLog* log = optest::recordServerLog();
    for (const auto& c : cases) {
        Collection collection = QueryResponseCollection::newCollection(0);
        if (c.columns == NONE)
            collection->setColumnNames(Names());
        if (c.columns == A_B)
            collection->setColumnNames(names({"A", "B"}));
        WXNSmrPtr<IQueryResponse> writer = collection->getWriter();
        collection->allowComplete();
        QueryRow offered = c.nullRow ? QueryRow() : row(c.row);
        log->take();

        bool accepted = false;
        EXPECT_NO_THROW(accepted = writer->add(offered, true)) << c.name;
        writer = WXNSmrPtr<IQueryResponse>();
        std::vector<std::string> lines = log->take();
        if (c.refusal == nullptr) {
            EXPECT_TRUE(accepted) << c.name;
            ASSERT_TRUE(collection->hasNext()) << c.name;
            EXPECT_TRUE(collection->next().Get() == offered.Get()) << c.name << ": same row object";
            EXPECT_TRUE(lines.empty()) << c.name;
        } else {
            EXPECT_FALSE(accepted) << c.name;
            const std::string line =
                std::string("qumo::QueryResponseCollection::add()|1|") + c.refusal;
            EXPECT_EQ(lines, std::vector<std::string>{line}) << c.name;
        }
        EXPECT_FALSE(collection->hasNext()) << c.name;
    }
}

TEST(QueryResponseCollectionTest, ANullPropertyInARowRaisesTheNullPointerError)
{
    Collection collection = QueryResponseCollection::newCollection(0);
    collection->setColumnNames(names({"A", "B"}));
    QueryRow broken = row({"A"});
    broken->append(WXNSmrPtr<IWexaProperty>());
    EXPECT_THROW(collection->add(broken, false), WexaBaseException);
}

TEST(QueryResponseCollectionTest, StatusCountsOnlyBeforeTheFirstRow)
{
    optest::recordServerLog();
    Collection failed = QueryResponseCollection::newCollection(0);
    WXNSmrPtr<IQueryResponse> writer = failed->getWriter();
    failed->setErrorCode(0);
    EXPECT_EQ(failed->getErrorCode(), 0);
    writer->setErrorCode(5);
    failed->setErrorCode(6);
    EXPECT_EQ(failed->getErrorCode(), 5) << "the first code wins";
    EXPECT_FALSE(failed->hasNext()) << "complete although a writer is registered";
    EXPECT_FALSE(writer->add(row({}), false));
    try {
        writer->add(row({}), true);
        ADD_FAILURE() << "a failed collection accepted a row";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(e.getCode(), 5);
    }
    EXPECT_THROW(failed->getWriter(), WexaBaseException);

    Collection flowing = QueryResponseCollection::newCollection(0);
    WXNSmrPtr<IQueryResponse> second = flowing->getWriter();
    flowing->allowComplete();
    EXPECT_TRUE(second->add(row({}), true));
    second->setErrorCode(5);
    EXPECT_EQ(flowing->getErrorCode(), 0) << "hidden once a row was accepted";
    EXPECT_TRUE(second->add(row({}), true));
    second = WXNSmrPtr<IQueryResponse>();
    int rows = 0;
    while (flowing->hasNext()) {
        flowing->next();
        ++rows;
    }
    EXPECT_EQ(rows, 2);
}

TEST(QueryResponseCollectionTest, WritersAreMadeOnlyWhileTheCollectionIsIncomplete)
{
    Collection collection = QueryResponseCollection::newCollection(0);
    WXNSmrPtr<IQueryResponse> first = collection->getWriter();
    collection->allowComplete();
    WXNSmrPtr<IQueryResponse> second = collection->getWriter();
    EXPECT_FALSE(second.IsNull()) << "another writer is still registered";
    EXPECT_THROW(collection->allowComplete(), WexaBaseException);
    first = WXNSmrPtr<IQueryResponse>();
    second = WXNSmrPtr<IQueryResponse>();
    try {
        collection->getWriter();
        ADD_FAILURE() << "a writer was made on a complete collection";
    } catch (const WexaBaseException& e) {
        EXPECT_TRUE(e.getWhere() == "qumo::MultiResponseCollection::getWriter");
        EXPECT_TRUE(e.getMessage() == "may only be if collection is incomplete.");
        EXPECT_EQ(e.getCode(), 0);
    }
    EXPECT_THROW(QueryResponseWriter late(collection), WexaBaseException)
        << "registration on the owner's pointer is refused too";
}

TEST(QueryResponseCollectionTest, ColumnNamesAndRowsAreSharedNotCopied)
{
    Collection collection = QueryResponseCollection::newCollection(0);
    EXPECT_FALSE(collection->getColumnNames().IsNull());
    EXPECT_EQ(collection->getColumnNames()->entries(), 0u);
    Names columns = names({"A"});
    collection->setColumnNames(columns);
    WXNSmrPtr<IQueryResponse> writer = collection->getWriter();
    collection->allowComplete();
    EXPECT_TRUE(collection->getColumnNames().Get() == columns.Get());
    EXPECT_TRUE(writer->getColumnNames().Get() == columns.Get());

    std::vector<QueryRow> added;
    for (int i = 0; i < 5; ++i) {
        added.push_back(row({"A"}));
        ASSERT_TRUE(writer->add(added.back(), true));
    }
    writer->Close();  // does nothing: the writer still counts
    EXPECT_TRUE(writer->add(row({"A"}), true));
    writer = WXNSmrPtr<IQueryResponse>();
    for (const QueryRow& expected : added) {
        ASSERT_TRUE(collection->hasNext());
        EXPECT_TRUE(collection->next().Get() == expected.Get());
    }
    ASSERT_TRUE(collection->hasNext());
    collection->next();
    EXPECT_FALSE(collection->hasNext());
}

// Writers from getWriter do not keep the collection alive; whatever the
// order, releasing them must not fail, also once the collection is gone.
TEST(QueryResponseCollectionTest, WritersMayBeReleasedInAnyOrderAlsoAfterTheCollection)
{
    std::vector<int> order = {0, 1, 2, 3};  // 3 is the owner's pointer
    do {
        std::string name;
        for (int step : order)
            name += step == 3 ? "C" : std::to_string(step);
        Collection collection = QueryResponseCollection::newCollection(0);
        std::vector<WXNSmrPtr<IQueryResponse> > writers;
        for (int i = 0; i < 3; ++i)
            writers.push_back(collection->getWriter());
        collection->allowComplete();
        for (int step : order) {
            if (step == 3) {
                collection = Collection();
                continue;
            }
            if (collection.IsNull()) {
                EXPECT_THROW(writers[step]->add(row({}), false), WexaBaseException)
                    << name << ": the collection is gone";
            } else {
                EXPECT_TRUE(writers[step]->add(row({}), false)) << name;
            }
            EXPECT_NO_THROW(writers[step] = WXNSmrPtr<IQueryResponse>()) << name;
        }
    } while (std::next_permutation(order.begin(), order.end()));

    // A writer on the owner's pointer keeps the collection alive instead.
    Collection collection = QueryResponseCollection::newCollection(0);
    WXNSmrPtr<IQueryResponse> owning(new QueryResponseWriter(collection));
    collection->allowComplete();
    collection = Collection();
    EXPECT_TRUE(owning->add(row({}), true));
    EXPECT_TRUE(owning->getColumnNames()->entries() == 0u);
}

TEST(QueryResponseCollectionTest, SeveralWritersOneReaderBounded)
{
    const int producers = 4;
    const int perProducer = 300;
    actest::Watchdog watchdog("query rows from several writers");
    Collection collection = QueryResponseCollection::newCollection(3);
    collection->setColumnNames(names({"A"}));
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        WXNSmrPtr<IQueryResponse> writer = collection->getWriter();
        threads.emplace_back([writer]() mutable {
            for (int i = 0; i < perProducer; ++i)
                writer->add(row({"A"}), true);
            writer = WXNSmrPtr<IQueryResponse>();
        });
    }
    collection->allowComplete();
    int rows = 0;
    while (collection->hasNext()) {
        collection->next();
        ++rows;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(rows, producers * perProducer);
    EXPECT_EQ(collection->getErrorCode(), 0);
}

}  // namespace
