#include "IWexaReference.h"

namespace {

// Function-local so they exist before any caller in another library's
// static initialisation asks for them, and never go away before it does.
const WXNString& notAvailable()
{
    static const WXNString* const text = new WXNString("N/A");
    return *text;
}

}  // namespace

IWexaReference::~IWexaReference() {}

const WXNString& IWexaReference::getName() const
{
    return notAvailable();
}

const WXNString& IWexaReference::getFirstKey() const
{
    return notAvailable();
}

const WXNString& IWexaReference::getAssociatedObjectType() const
{
    return notAvailable();
}

const WXNValSlist<WXNString>& IWexaReference::getSecondKeys() const
{
    static const WXNValSlist<WXNString>* const empty = new WXNValSlist<WXNString>();
    return *empty;
}
