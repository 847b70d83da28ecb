// The parameter mix-ins of the pulled enumerations, held together by one
// object as an operation holds them.
#include <gtest/gtest.h>

#include "ContinueOnErrorOperationBase.h"
#include "EndOfSequenceOperationBase.h"
#include "EnumerationContextOperationBase.h"
#include "FilterQueryLanguageOperationBase.h"
#include "FilterQueryOperationBase.h"
#include "MaxObjectCountOperationBase.h"
#include "OperationTimeoutOperationBase.h"
#include "QueryResultClassOperationBase.h"
#include "ReturnQueryResultClassOperationBase.h"
#include "WXNString.h"
#include "WXNValMap.h"

namespace {

class AllParameters : public virtual EndOfSequenceOperationBase,
                      public virtual EnumerationContextOperationBase,
                      public virtual FilterQueryLanguageOperationBase,
                      public virtual FilterQueryOperationBase,
                      public virtual OperationTimeoutOperationBase,
                      public virtual MaxObjectCountOperationBase,
                      public virtual ContinueOnErrorOperationBase,
                      public QueryResultClassOperationBase,
                      public ReturnQueryResultClassOperationBase {
public:
    // The reference may be this object's own context, as the CloseEnumeration
    // adapters pass it.
    void storeOwnContext() { setEnumerationContext(enumerationContext); }
};

typedef WXNValMap<WXNString, WXNString> FilterMap;

TEST(EnumerationParameterMixinTest, StartsWithTheDefaultsEveryOperationHas)
{
    AllParameters p;
    EXPECT_FALSE(p.isOperationTimeoutPresent());
    EXPECT_EQ(p.getOperationTimeout(), 4294967295u);
    EXPECT_EQ(p.getMaxObjectCount(), 0u);
    EXPECT_FALSE(p.getContinueOnError());
    EXPECT_FALSE(p.getEndOfSequence());
    EXPECT_TRUE(p.getEnumerationContext() == "");
    EXPECT_TRUE(p.getFilterQueryLanguage() == "");
    EXPECT_TRUE(p.getFilterQuery() == "");
    EXPECT_TRUE(p.getFilterMap().IsNull());
    EXPECT_TRUE(p.getQueryResultClass().IsNull());
    EXPECT_FALSE(p.getReturnQueryResultClass());
}

TEST(EnumerationParameterMixinTest, OperationTimeoutIsPresentUnlessAllBitsAreSet)
{
    const struct {
        WXNuint32 stored;
        bool present;
    } cases[] = {{0u, true}, {1u, true}, {4294967294u, true}, {4294967295u, false}};
    AllParameters p;
    for (const auto& c : cases) {
        p.setOperationTimeout(c.stored);
        EXPECT_EQ(p.isOperationTimeoutPresent(), c.present) << "stored " << c.stored;
        EXPECT_EQ(p.getOperationTimeout(), c.stored) << "stored " << c.stored;
    }
    // A time-out given at construction counts the same way.
    OperationTimeoutOperationBase zero(0);
    EXPECT_TRUE(zero.isOperationTimeoutPresent());
}

TEST(EnumerationParameterMixinTest, SettersStoreWhatTheInterfacesReadBack)
{
    AllParameters p;
    p.setEndOfSequence(true);
    p.setEnumerationContext("ctx-1");
    p.setFilterQueryLanguage("DMTF:CQL");
    p.setFilterQuery("SELECT * FROM X");
    p.setMaxObjectCount(4294967295u);
    p.setContinueOnError(true);
    p.setReturnQueryResultClass(true);

    const IEndOfSequence& eos = p;
    const IEnumerationContext& context = p;
    const IFilterQueryLanguage& language = p;
    const IFilterQuery& query = p;
    const IMaxObjectCount& count = p;
    const IContinueOnError& coe = p;
    const IReturnQueryResultClass& rqrc = p;
    EXPECT_TRUE(eos.getEndOfSequence());
    EXPECT_TRUE(context.getEnumerationContext() == "ctx-1");
    EXPECT_TRUE(language.getFilterQueryLanguage() == "DMTF:CQL");
    EXPECT_TRUE(query.getFilterQuery() == "SELECT * FROM X");
    EXPECT_EQ(count.getMaxObjectCount(), 4294967295u);
    EXPECT_TRUE(coe.getContinueOnError());
    EXPECT_TRUE(rqrc.getReturnQueryResultClass());

    // The reply setters belong to the interfaces.
    IEndOfSequence& eosReply = p;
    IEnumerationContext& contextReply = p;
    eosReply.setEndOfSequence(false);
    contextReply.setEnumerationContext("ctx-2");
    EXPECT_FALSE(p.getEndOfSequence());
    EXPECT_TRUE(p.getEnumerationContext() == "ctx-2");
}

TEST(EnumerationParameterMixinTest, GettersHandOutCopiesAndSharedMaps)
{
    AllParameters p;
    p.setEnumerationContext("abc");
    WXNString copy = p.getEnumerationContext();
    copy = "changed";
    EXPECT_TRUE(p.getEnumerationContext() == "abc");
    EXPECT_TRUE(p.getEnumerationContext() == p.getEnumerationContext());

    WXNSmrPtr<FilterMap> map(new FilterMap(hashKeyWXNString, 8));
    p.setFilterMap(map);
    EXPECT_TRUE(p.getFilterMap().Get() == map.Get()) << "the map is shared, not copied";
    p.setFilterMap(WXNSmrPtr<FilterMap>());
    EXPECT_TRUE(p.getFilterMap().IsNull());

    p.storeOwnContext();
    EXPECT_TRUE(p.getEnumerationContext() == "abc");
}

}  // namespace
