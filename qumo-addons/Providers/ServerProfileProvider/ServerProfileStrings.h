// ServerProfileStrings: the constant texts the server profile provider puts
// into the instances it serves (class names, captions, descriptions, profile
// names and versions). Set when the library is loaded; read-only afterwards,
// so any thread may read them.
#ifndef QUMO_SRVPROF_SERVER_PROFILE_STRINGS_H
#define QUMO_SRVPROF_SERVER_PROFILE_STRINGS_H

#include "WXNString.h"

namespace qumo {
namespace srvprof {
namespace ServerProfileStrings {

extern const WXNString ServerProfileProvider;
extern const WXNString CompanyCopyrightName;
extern const WXNString OM_CreationClassName;
extern const WXNString NS_CreationClassName;
extern const WXNString SystemCreationClassName;
extern const WXNString CimomName;
// CimomName, " Version " and the server version without build date.
extern const WXNString CimomDescription;
extern const WXNString StatusOK;
extern const WXNString CIM_Description;
extern const WXNString SystemCaption;
extern const WXNString QueryCaption;
extern const WXNString SystemDescription;
extern const WXNString QueryDescription;
extern const WXNString ProfileName;
extern const WXNString XMLCM_CreationClassName;
extern const WXNString OtherCM_CreationClassName;
extern const WXNString Advertise_SLP;
extern const WXNString Not_Advertised;
extern const WXNString RegisteredName;
extern const WXNString ProfileRegistrationName;
extern const WXNString ProfileRegistrationCaption;
extern const WXNString SMISProfileName;
extern const WXNString SMIS_1_2_Version;
extern const WXNString SMIS_1_3_Version;
extern const WXNString SMIS_1_4_Version;
extern const WXNString SMIS_1_5_Version;
extern const WXNString SMIS_1_6_Version;

// The server version text without build date, as the server reports it;
// a plug-in cannot reach the server core, so it carries its own copy.
WXNString serverVersion();

}  // namespace ServerProfileStrings
}  // namespace srvprof
}  // namespace qumo

#endif
