#include <gtest/gtest.h>

#include <bitset>
#include <set>
#include <sstream>
#include <string>

#include "CGUIDHelper.h"
#include "CIMOMException.h"
#include "CWexaProviderException.h"
#include "CWexaProviderFailOverException.h"
#include "IWexaClass.h"
#include "IWexaObject.h"
#include "WXNCIMStatus.h"
#include "dv_si_uuid.h"

namespace {

std::string str(const WXNString& s) { return s.isNull() ? std::string() : std::string(s.data(), s.length()); }

// The stored texts, as the getters put "CIMOM" in place of empty ones.
template <class E>
class Fields : public E {
public:
    explicit Fields(const E& e) : E(e) {}
    std::string who() const { return str(this->_who); }
    std::string where() const { return str(this->_where); }
};

typedef WXNValSlist<WXNSmrPtr<IWexaObject> > ObjectList;

}  // namespace

TEST(WxnProviderExceptions, StatusCodes)
{
    EXPECT_EQ(0, CIM_SUCCESS);
    EXPECT_EQ(7, CIM_ERR_NOT_SUPPORTED);
    EXPECT_EQ(15, CIM_ERR_QUERY_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(16, CIM_ERR_INVALID_QUERY);
    EXPECT_EQ(CIM_ERR_METHOD_NOT_AVAILABLE, CIM_ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(17, CIM_ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(20, CIM_ERR_NAMESPACE_NOT_EMPTY);
    EXPECT_EQ(28, CIM_ERR_SERVER_IS_SHUTTING_DOWN);
    EXPECT_EQ(1000, CIM_ERR_PARAMETER_MISSING);
    EXPECT_EQ(1001, CIM_ERR_OUT_OF_MEMORY);
}

TEST(WxnProviderExceptions, ProviderExceptionForms)
{
    CWexaProviderException plain(WXNString("f"), WXNString("m"), CIM_ERR_NOT_FOUND);
    Fields<CWexaProviderException> p(plain);
    EXPECT_EQ("Provider", str(p.getType()));
    EXPECT_EQ("f", str(p.getWhere()));
    EXPECT_EQ("", p.who());
    EXPECT_EQ("m", str(p.getMessage()));
    EXPECT_EQ(6, p.getCode());
    EXPECT_TRUE(p.getInstances().IsNull());

    CWexaProviderException named(WXNString("disk provider"), WXNString("getInstance"),
                                 WXNString("gone"), CIM_ERR_FAILED);
    Fields<CWexaProviderException> n(named);
    EXPECT_EQ("disk provider", n.who());
    EXPECT_EQ("getInstance", n.where());
    EXPECT_EQ(1, n.getCode());
    EXPECT_TRUE(n.getInstances().IsNull());

    WXNSmrPtr<ObjectList> errors(new ObjectList);
    CWexaProviderException withErrors(WXNString("w"), WXNString("x"), WXNString("y"), 4, errors);
    CWexaProviderException copy(withErrors);
    EXPECT_EQ("Provider", str(copy.getType()));
    EXPECT_EQ("w", str(copy.getWho()));
    EXPECT_EQ(4, copy.getCode());
    // Shared with the copy, not copied.
    EXPECT_EQ(errors.Get(), copy.getInstances().Get());
}

TEST(WxnProviderExceptions, FailOverIsItsOwnClass)
{
    CWexaProviderFailOverException original(WXNString("node A"), WXNString("invoke"),
                                            WXNString("peer please"), CIM_ERR_FAILED);
    CWexaProviderFailOverException copy(original);
    EXPECT_EQ("Provider", str(copy.getType()));
    EXPECT_EQ("node A", str(copy.getWho()));
    EXPECT_EQ("invoke", str(copy.getWhere()));
    EXPECT_EQ("peer please", str(copy.getMessage()));
    EXPECT_EQ(1, copy.getCode());
    EXPECT_TRUE(copy.getInstances().IsNull());

    Fields<CWexaProviderFailOverException> anonymous(
        CWexaProviderFailOverException(WXNString("w"), WXNString("m"), 2));
    EXPECT_EQ("", anonymous.who());
    EXPECT_EQ("Provider", str(anonymous.getType()));

    // Same type text, told apart by class.
    bool caughtAsFailOver = false;
    try {
        try {
            throw copy;
        } catch (const CWexaProviderException&) {
            ADD_FAILURE() << "caught as an ordinary provider exception";
        }
    } catch (const CWexaProviderFailOverException& e) {
        caughtAsFailOver = e.getCode() == 1;
    }
    EXPECT_TRUE(caughtAsFailOver);
    EXPECT_THROW(throw copy, WexaBaseException);
}

TEST(WxnProviderExceptions, ObjectManagerException)
{
    CIMOMException e(WXNString("locate"), WXNString("bad namespace"), CIM_ERR_INVALID_NAMESPACE);
    Fields<CIMOMException> f(e);
    EXPECT_EQ("CIMOM", str(e.getType()));
    EXPECT_EQ("", f.who());
    EXPECT_EQ(3, e.getCode());
    EXPECT_TRUE(e.getInstances().IsNull());

    std::ostringstream os;
    EXPECT_EQ(&os, &(e << os));
    EXPECT_EQ("locate: bad namespace\n", os.str());

    std::ostringstream empty;
    CIMOMException(WXNString(), WXNString(), 1) << empty;
    EXPECT_EQ(": \n", empty.str());
}

TEST(WxnProviderExceptions, GuidTextForm)
{
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        std::string guid = str(CGUIDHelper::GenerateGUID());
        ASSERT_EQ(36u, guid.size()) << guid;
        EXPECT_EQ('z', guid[0]) << guid;
        // The platform's text form, padded with "-".
        size_t end = guid.find('-');
        ASSERT_NE(std::string::npos, end) << guid;
        EXPECT_EQ(std::string(36 - end, '-'), guid.substr(end)) << guid;
        si_uuid_t decoded;
        EXPECT_NE(nullptr, dv_si_uuid_ztob(guid.substr(0, end).c_str(), &decoded)) << guid;
        EXPECT_TRUE(seen.insert(guid).second) << "repeated: " << guid;
    }
}

TEST(WxnProviderExceptions, GuidsAreNotGuessable)
{
    // Identifiers made from a clock and a counter differ from their
    // predecessor in a few bits; random ones in about half of the 128.
    si_uuid_t previous;
    std::string first = str(CGUIDHelper::GenerateGUID());
    ASSERT_NE(nullptr, dv_si_uuid_ztob(first.substr(0, first.find('-')).c_str(), &previous));
    size_t fewest = 128;
    for (int i = 0; i < 200; ++i) {
        std::string next = str(CGUIDHelper::GenerateGUID());
        si_uuid_t current;
        ASSERT_NE(nullptr, dv_si_uuid_ztob(next.substr(0, next.find('-')).c_str(), &current));
        const unsigned char* a = reinterpret_cast<const unsigned char*>(&previous);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&current);
        size_t differing = 0;
        for (size_t k = 0; k < sizeof(si_uuid_t); ++k)
            differing += std::bitset<8>(a[k] ^ b[k]).count();
        fewest = std::min(fewest, differing);
        previous = current;
    }
    EXPECT_GT(fewest, 24u);
}
