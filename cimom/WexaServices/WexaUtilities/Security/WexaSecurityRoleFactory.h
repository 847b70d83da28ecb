// WexaSecurityRoleFactory: reads the roles file of the installation,
// "QumoRoles.xml", or "QumoRolesEncrypted.xml" when the setting
// "EncryptedRoleFiles" asks for enciphered role files, in the provider
// registration directory (setting "PrgDir" of the category
// "PluginManager"). Also opens any roles or authorization file the way its
// kind demands.
//
// Class-wide operations without state; callable from any thread.
#ifndef WEXASECURITYROLEFACTORY_H
#define WEXASECURITYROLEFACTORY_H

#include <istream>
#include <memory>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaSecurityRole.h"

typedef WXNSmrPtr<WexaSecurityRole> WexaSecurityRolePtr;
typedef WXNValSlist<WexaSecurityRolePtr> WexaSecurityRoleList;
typedef WXNSmrPtr<WexaSecurityRoleList> WexaSecurityRoleListPtr;

class WexaSecurityRoleFactory {
public:
    // The defined roles in file order: a new list, never null; empty (and
    // logged) when the file is missing, refused or not well-formed.
    static WexaSecurityRoleListPtr loadWexaRoles();

    // The file opened through the deciphering stream when encrypted, as a
    // plain text file otherwise; null when it did not open.
    static std::unique_ptr<std::istream> openRoleFile(const WXNString& path, bool encrypted);

private:
    WexaSecurityRoleFactory() = delete;
};

#endif
