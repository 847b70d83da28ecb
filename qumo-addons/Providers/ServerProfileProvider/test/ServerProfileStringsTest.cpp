#include <gtest/gtest.h>

#include <string>

#include "QumoStartup.h"
#include "ServerProfileStrings.h"

namespace sps = qumo::srvprof::ServerProfileStrings;

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data() != nullptr ? s.data() : "");
}

TEST(ServerProfileStringsTest, ValuesAsServed)
{
    struct Case {
        const WXNString& constant;
        const char* expected;
    } cases[] = {
        {sps::ServerProfileProvider, "ServerProfileProvider"},
        {sps::CompanyCopyrightName, "Vantor Corporation"},
        {sps::OM_CreationClassName, "QUMO_ObjectManager"},
        {sps::NS_CreationClassName, "QUMO_Namespace"},
        {sps::SystemCreationClassName, "QUMO_System"},
        {sps::CimomName, "Vantor CIM Server"},
        {sps::StatusOK, "OK"},
        {sps::CIM_Description, "CIM"},
        {sps::SystemCaption, "Computer System"},
        {sps::QueryCaption, "Query Capabilities"},
        {sps::SystemDescription, "WBEM-enabled computer system"},
        {sps::QueryDescription,
         "Defines the capabilities of a CIM_ObjectManager and-or CIM_Provider as associated via "
         "ElementCapabilities."},
        {sps::ProfileName, "Server Profile"},
        {sps::XMLCM_CreationClassName, "QUMO_CIMXMLCommunicationMechanism"},
        {sps::OtherCM_CreationClassName, "QUMO_OtherCommunicationMechanism"},
        {sps::Advertise_SLP, "SLP"},
        {sps::Not_Advertised, "Not Advertised"},
        {sps::RegisteredName, "Server"},
        {sps::ProfileRegistrationName, "Profile Registration"},
        {sps::ProfileRegistrationCaption, "Profile Registration"},
        {sps::SMISProfileName, "SMI-S"},
        {sps::SMIS_1_2_Version, "1.2.0"},
        {sps::SMIS_1_3_Version, "1.3.0"},
        {sps::SMIS_1_4_Version, "1.4.0"},
        {sps::SMIS_1_5_Version, "1.5.0"},
        {sps::SMIS_1_6_Version, "1.6.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, str(c.constant));
}

// The plug-in carries its own copy of the version; it must be the server's.
TEST(ServerProfileStringsTest, DescriptionCarriesTheServersVersion)
{
    EXPECT_EQ(str(qumo::getVersionString(false)), str(sps::serverVersion()));
    EXPECT_EQ("Vantor CIM Server Version " + str(qumo::getVersionString(false)),
              str(sps::CimomDescription));
}

}  // namespace
