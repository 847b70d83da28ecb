#include "Exception.h"

#include <gtest/gtest.h>

#include "MessageTable.h"

namespace MessageTable = qumo::pf::MessageTable;

TEST(ExceptionTest, CarriesFrameworkFieldsAndCodes)
{
    EXPECT_EQ(0x4500, MessageTable::E_PFPROVIDER_CODE_MISSING_PARAMETER);
    EXPECT_EQ(17667, MessageTable::E_PFPROVIDER_CODE_ACCESS_VALUE);
    EXPECT_EQ(WXNString("Undeclared class"), MessageTable::E_PFPROVIDER_ERROR_UNDECLARED_CLASS);
    try {
        throw qumo::pf::Exception("qumo::pf::X::y()", MessageTable::E_PFPROVIDER_ERROR_OBJECT_NOT_FOUND,
                                  MessageTable::E_PFPROVIDER_CODE_OBJECT_NOT_FOUND);
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(WXNString("Provider"), e.getType());
        EXPECT_EQ(WXNString("qumo::pf::X::y()"), e.getWhere());
        EXPECT_EQ(WXNString("CIMOM"), e.getWho()) << "an empty who reads back as the default";
        EXPECT_EQ(0x4502, e.getCode());
        EXPECT_EQ(MessageTable::E_PFPROVIDER_ERROR_OBJECT_NOT_FOUND, e.getMessage());
        EXPECT_TRUE(e.getInstances().IsNull());
    }
    qumo::pf::Exception withWho("QUMO_Provider", "where", "text", 7);
    EXPECT_EQ(WXNString("QUMO_Provider"), withWho.getWho());
    EXPECT_EQ(7, withWho.getCode());
    EXPECT_EQ(WXNString("Provider"), withWho.getType());
}
