#include "WXNCIMError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "CIMUtil.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMStrings.h"

namespace {

// atoi's reading (optional sign, leading digits, 0 otherwise), but clamped
// instead of undefined when the number does not fit.
int leadingNumber(const WXNString& text)
{
    const std::string s(text.data(), text.length());
    errno = 0;
    long value = std::strtol(s.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

WXNCIMError::WXNCIMError(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody)
    : _code(-1), _sax(&sax), _parentElementHandler(&parent), _parentBodyHandler(&parentBody)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMError::~WXNCIMError() {}

bool WXNCIMError::processStartElement(const WXNString&, const WXNXMLAttributeList&)
{
    return true;
}

bool WXNCIMError::processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    if (!H::is(elementName, WXNCIMStrings::CIMERROR))
        return true;
    _code = leadingNumber(H::attribute(attributes, WXNCIMStrings::CODE));
    _description = CIMUtil::xmlDecode(H::attribute(attributes, WXNCIMStrings::DESCRIPTION));
    H::giveBack(*_sax, *_parentElementHandler, *_parentBodyHandler);
    return true;
}

bool WXNCIMError::processBody(const WXNString&)
{
    return true;
}
