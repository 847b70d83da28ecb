#include "ServerProfileStrings.h"

namespace qumo {
namespace srvprof {
namespace ServerProfileStrings {

WXNString serverVersion()
{
    // Kept in step with the server's qumo::getVersionString(false) by
    // ServerProfileStringsTest, which links the server core.
    return WXNString("2.7.3.1.0.5D");
}

const WXNString ServerProfileProvider("ServerProfileProvider");
const WXNString CompanyCopyrightName("Vantor Corporation");
const WXNString OM_CreationClassName("QUMO_ObjectManager");
const WXNString NS_CreationClassName("QUMO_Namespace");
const WXNString SystemCreationClassName("QUMO_System");
const WXNString CimomName("Vantor CIM Server");
const WXNString CimomDescription(CimomName + " Version " + serverVersion());
const WXNString StatusOK("OK");
const WXNString CIM_Description("CIM");
const WXNString SystemCaption("Computer System");
const WXNString QueryCaption("Query Capabilities");
const WXNString SystemDescription("WBEM-enabled computer system");
const WXNString QueryDescription(
    "Defines the capabilities of a CIM_ObjectManager and-or CIM_Provider as associated via "
    "ElementCapabilities.");
const WXNString ProfileName("Server Profile");
const WXNString XMLCM_CreationClassName("QUMO_CIMXMLCommunicationMechanism");
const WXNString OtherCM_CreationClassName("QUMO_OtherCommunicationMechanism");
const WXNString Advertise_SLP("SLP");
const WXNString Not_Advertised("Not Advertised");
const WXNString RegisteredName("Server");
const WXNString ProfileRegistrationName("Profile Registration");
const WXNString ProfileRegistrationCaption("Profile Registration");
const WXNString SMISProfileName("SMI-S");
const WXNString SMIS_1_2_Version("1.2.0");
const WXNString SMIS_1_3_Version("1.3.0");
const WXNString SMIS_1_4_Version("1.4.0");
const WXNString SMIS_1_5_Version("1.5.0");
const WXNString SMIS_1_6_Version("1.6.0");

}  // namespace ServerProfileStrings
}  // namespace srvprof
}  // namespace qumo
