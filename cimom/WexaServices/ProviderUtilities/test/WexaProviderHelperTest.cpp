// The provider helper functions: typed property and parameter reading,
// version comparison, association recognition and caller descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWexaActualParameter.h"
#include "CWexaHelper.h"
#include "CWexaType.h"
#include "IWexaTransaction.h"
#include "WXNSmartToken.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"
#include "WxnProviderTestSupport.h"

namespace {

WXNProperty property(const char* name, const WXNValue& value)
{
    return WXNProperty(new CWexaProperty(WXNString(name), value, false));
}

WXNValue arrayOf(std::vector<WXNValue> elements, const WXNSmrPtr<IWexaType>& type)
{
    WXNSmrPtr<WXNValSlist<WXNValue> > list(new WXNValSlist<WXNValue>);
    for (const WXNValue& element : elements)
        list->append(element);
    return WXNValue(new CWexaValue(list, type));
}

std::vector<std::string> texts(const WXNValSlist<WXNString>& list)
{
    std::vector<std::string> all;
    for (uint64_t i = 0; i < list.entries(); ++i)
        all.push_back(str(list.at(i)));
    return all;
}

// A value of no type (the interface's own getType answers null).
class UntypedValue : public IWexaValue {};

class WxnProviderHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        object = new FakeObject(
            pathOf("CIM_Disk", "Id", "1"),
            {property("Count", WXNValue(new CWexaValue(5u, CWexaType::uint32))),
             property("Small", WXNValue(new CWexaValue((unsigned short)5, CWexaType::uint16))),
             property("Offset", WXNValue(new CWexaValue(-3, CWexaType::sint32))),
             property("Enabled", WXNValue(new CWexaValue(true, CWexaType::boolean))),
             property("Label", textValue("disk one")),
             property("Missing", WXNValue()),
             property("Untyped", WXNValue(new UntypedValue)),
             property("Names", arrayOf({textValue("a"), textValue("b"), textValue("c")},
                                       CWexaType::string)),
             property("Numbers", arrayOf({WXNValue(new CWexaValue(7u, CWexaType::uint32)),
                                          WXNValue(),
                                          WXNValue(new CWexaValue(9u, CWexaType::uint32))},
                                         CWexaType::uint32)),
             property("Mixed", arrayOf({textValue("12"), textValue("twelve")},
                                       CWexaType::string))});
    }

    ServerLogCapture log;
    WXNObject object;
};

TEST_F(WxnProviderHelper, ValueFormNeedsATypedValue)
{
    WXNValue value;
    EXPECT_TRUE(CWexaHelper::GetPropertyValueByName(object, "count", value));
    EXPECT_EQ(5u, value->getAsUInt());

    const char* absent[] = {"Missing", "Untyped", "NoSuchProperty"};
    for (const char* name : absent) {
        WXNValue untouched = textValue("before");
        EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, name, untouched)) << name;
        EXPECT_EQ("before", str(untouched->getAsString())) << name;
    }
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(WXNObject(), "Count", value));
}

TEST_F(WxnProviderHelper, TypedFormsRequireTheirCIMType)
{
    WXNuint32 u = 99;
    EXPECT_TRUE(CWexaHelper::GetPropertyValueByName(object, "Count", u));
    EXPECT_EQ(5u, u);
    u = 99;
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, "Small", u));
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, "Offset", u));
    EXPECT_EQ(99u, u);

    WXNsint32 s = 99;
    EXPECT_TRUE(CWexaHelper::GetPropertyValueByName(object, "Offset", s));
    EXPECT_EQ(-3, s);
    s = 99;
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, "Count", s));
    EXPECT_EQ(99, s);

    WXNboolean b = false;
    EXPECT_TRUE(CWexaHelper::GetPropertyValueByName(object, "Enabled", b));
    EXPECT_TRUE(b);
    b = false;
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, "Label", b));
    EXPECT_FALSE(b);

    WXNString text("before");
    EXPECT_TRUE(CWexaHelper::GetPropertyValueByName(object, "Count", text));
    EXPECT_EQ("5", str(text));
    EXPECT_TRUE(CWexaHelper::GetPropertyValueByName(object, "Label", text));
    EXPECT_EQ("disk one", str(text));
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, "Missing", text));
    EXPECT_EQ("disk one", str(text));
}

TEST_F(WxnProviderHelper, ListFormsAppendAndEmptyOnFailure)
{
    WXNValSlist<WXNString> names;
    names.append("first");
    EXPECT_TRUE(CWexaHelper::GetPropertyValueByName(object, "Names", names));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ((std::vector<std::string>{"first", "a", "b", "c"}), texts(names));

    // Not an array, or absent: the caller's entries go too.
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, "Label", names));
    EXPECT_EQ(0u, names.entries());
    names.append("first");
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, "Missing", names));
    EXPECT_EQ(0u, names.entries());
}

TEST_F(WxnProviderHelper, ListFormsSkipNullElementsAndDropAllOnAFailedConversion)
{
    WXNValSlist<unsigned int> numbers;
    EXPECT_TRUE(CWexaHelper::GetPropertyValueByName(object, "Numbers", numbers));
    ASSERT_EQ(2u, numbers.entries());
    EXPECT_EQ(7u, numbers.at(0));
    EXPECT_EQ(9u, numbers.at(1));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("CWexaHelper::GetPropertyValueByName():WXNuint32 List", log.lines[0].source);
    EXPECT_EQ("NULL entry found in list", log.lines[0].text);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_TRACE, log.lines[0].severity);

    // "twelve" does not read as a number: the provider exception is logged
    // and the list, the caller's entry included, is emptied.
    WXNValSlist<int> ints;
    ints.append(1);
    EXPECT_FALSE(CWexaHelper::GetPropertyValueByName(object, "Mixed", ints));
    EXPECT_EQ(0u, ints.entries());
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ("CWexaHelper::GetPropertyValueByName():WXNuint32 List", log.lines[1].source);
    EXPECT_FALSE(log.lines[1].text.empty());
}

TEST(WxnProviderHelperFree, ParameterByNameTakesTheFirstWithAValue)
{
    WXNValue value;
    EXPECT_FALSE(CWexaHelper::GetParameterValueByName(WXNParameterList(), "Size", value));

    WXNParameterList parameters(new WXNValSlist<WXNParameter>);
    parameters->append(WXNParameter());
    parameters->append(WXNParameter(new CWexaActualParameter("Other", textValue("o"))));
    parameters->append(WXNParameter(new CWexaActualParameter("Size", WXNValue())));
    parameters->append(WXNParameter(new CWexaActualParameter("SIZE", textValue("10"))));
    parameters->append(WXNParameter(new CWexaActualParameter("Size", textValue("20"))));
    ASSERT_TRUE(CWexaHelper::GetParameterValueByName(parameters, "size", value));
    EXPECT_EQ("10", str(value->getAsString()));

    WXNValue untouched = textValue("before");
    EXPECT_FALSE(CWexaHelper::GetParameterValueByName(parameters, "Absent", untouched));
    EXPECT_EQ("before", str(untouched->getAsString()));
}

TEST(WxnProviderHelperFree, VersionStringsCompareByNumericComponents)
{
    struct Case {
        const char* v1;
        const char* v2;
        int expected;
    } cases[] = {
        {"2.0", "10.0", -1}, {"1.10", "1.9", 1},  {"1.2", "1.2", 0},   {"1.2", "1.2.0", -1},
        {"1.2.0", "1.2", 1}, {"1.01", "1.1", 0},  {"abc", "xyz", 0},   {"1.2", "1.2a", 1},
        {"", "1", -1},       {"1..2", "1.0.2", 0}, {"3", "2.9.9", 1},  {"1.2a", "1.2", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CWexaHelper::CompareVersionStrings(c.v1, c.v2))
            << "'" << c.v1 << "' against '" << c.v2 << "'";
}

TEST(WxnProviderHelperFree, AnAssociationHasExactlyTwoReferences)
{
    WXNInstanceName a = pathOf("CIM_A", "Id", "a");
    WXNInstanceName b = pathOf("CIM_B", "Id", "b");
    EXPECT_TRUE(CWexaHelper::isAssociation(associationOf("Left", a, "Right", b)));
    EXPECT_FALSE(CWexaHelper::isAssociation(WXNObject(new FakeObject(
        a, {referenceProperty("Left", a), referenceProperty("Right", b),
            textProperty("Extra", "x", false)}))));
    EXPECT_FALSE(CWexaHelper::isAssociation(
        WXNObject(new FakeObject(a, {referenceProperty("Left", a), textProperty("Name", "x", false)}))));
    EXPECT_FALSE(CWexaHelper::isAssociation(WXNObject(new FakeObject(a, {}))));
    EXPECT_THROW(CWexaHelper::isAssociation(WXNObject()), WexaBaseException);
}

// A provider transaction that carries a record built from values.
class ValueTransaction : public IWexaTransaction {
public:
    ValueTransaction(const WXNString& digest, const WXNSmrPtr<WexaTransactionInfo>& info)
        : _digest(digest), _info(info)
    {
    }
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return _info; }
    WXNString getDigest() override { return _digest; }

private:
    WXNString _digest;
    WXNSmrPtr<WexaTransactionInfo> _info;
};

WXNSmrPtr<WexaTransactionInfo> record(const char* user, const char* address)
{
    WXNSmrPtr<WexaProviderAuthorization> auth;
    if (user != nullptr)
        auth = new WexaProviderAuthorization("digest", user, "");
    return WXNSmrPtr<WexaTransactionInfo>(
        new WexaTransactionInfo(auth, "CIM_Disk", "Reset", -1, address, "", "", "", ""));
}

WXNTransaction transaction(const WXNString& digest, const WXNSmrPtr<WexaTransactionInfo>& info)
{
    return WXNTransaction(new ValueTransaction(digest, info));
}

TEST(WxnProviderHelperFree, SubjectDescriptionNamesUserAndAddress)
{
    struct Case {
        WXNTransaction transaction;
        const char* expected;
    } cases[] = {
        {WXNTransaction(), "by <unknown>"},
        {transaction("", WXNSmrPtr<WexaTransactionInfo>()), "by <unknown>"},
        {transaction("", record("alice", "10.0.0.7")), "by 'alice' (10.0.0.7)"},
        {transaction("", record("alice", "")), "by 'alice'"},
        {transaction("", record(nullptr, "10.0.0.7")), "by <unknown> (10.0.0.7)"},
        {transaction("", record("", "")), "by <unknown>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, str(CWexaHelper::GetSubjectDescription(c.transaction)));
}

TEST(WxnProviderHelperFree, UserDescriptionJoinsUserTypeAndName)
{
    ServerLogCapture log;
    WXNString ldap = WXNSmartToken("alice", "secret", WXNSmartToken::CSO_METHOD).getSmartToken();
    WXNString local = WXNSmartToken("bob", "secret", WXNSmartToken::DIGEST_METHOD).getSmartToken();
    WXNString other = WXNSmartToken("carol", "secret", WXNSmartToken::NEGOTIATE).getSmartToken();

    EXPECT_EQ("", str(CWexaHelper::GetUserDescriptionFromTransaction(WXNTransaction())));
    // No digest: nothing, even though the record knows the user.
    EXPECT_EQ("", str(CWexaHelper::GetUserDescriptionFromTransaction(
                      transaction("", record("alice", "10.0.0.7")))));
    EXPECT_EQ(" LDAP User alice", str(CWexaHelper::GetUserDescriptionFromTransaction(
                                      transaction(ldap, record("alice", "")))));
    EXPECT_EQ(" Wexa User bob", str(CWexaHelper::GetUserDescriptionFromTransaction(
                                    transaction(local, record("bob", "")))));
    EXPECT_EQ("carol", str(CWexaHelper::GetUserDescriptionFromTransaction(
                           transaction(other, record("carol", "")))));
    EXPECT_TRUE(log.lines.empty());

    EXPECT_EQ(" Wexa User ", str(CWexaHelper::GetUserDescriptionFromTransaction(
                                 transaction(local, WXNSmrPtr<WexaTransactionInfo>()))));
    EXPECT_EQ(" Wexa User ", str(CWexaHelper::GetUserDescriptionFromTransaction(
                                 transaction(local, record(nullptr, "")))));
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ("CWexaHelper::GetUserDescriptionFromTransaction()", log.lines[0].source);
    EXPECT_EQ("Getting NULL pointer for wexaTransactionInfo instance", log.lines[0].text);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_TRACE, log.lines[0].severity);
    EXPECT_EQ("Getting NULL pointer for WexaProviderAuthorization instance", log.lines[1].text);
}

}  // namespace
