#include "IPFilterAddress.h"

#include <string.h>

#include <memory>

#include "CI_Exception.h"
#include "NX_IPAddressBase.h"
#include "NX_Resolver.h"

bool IPFilterAddress::normalize(WXNString& text)
{
    // A NUL inside would end the text early for the parser.
    if (text.isNull() || strlen(text.data()) != text.length())
        return false;
    try {
        const CI_String literal(text.data(), text.length());
        // The parser would resolve a name; only literals count.
        if (NX_Resolver::parseHostFamily(literal).isHostName)
            return false;
        std::unique_ptr<NX_IPAddressBase> address(NX_IPAddressBase::makeAddress(literal));
        const CI_String normalized = address->asString();
        text = WXNString(normalized.data(), normalized.length());
        return true;
    } catch (const CI_Exception_&) {
        return false;
    }
}
