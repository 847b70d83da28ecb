// Embedded instances and instance paths given as text, parsed on a facade
// of their own.
#include "CIMUtil.h"

#include <sstream>
#include <string>

#include "CWexaValue.h"
#include "QumoEmbeddedInstanceHandler.h"
#include "QumoInstancePathHandler.h"
#include "WXNCIMStrings.h"
#include "WXNSAX.h"

namespace {

std::string embeddedDocument(const WXNString& bodyBuf)
{
    std::string text(WXNCIMStrings::XMLHEADER);
    text += '\n';
    if (!bodyBuf.isNull()) {
        text.append(bodyBuf.data(), bodyBuf.length());
    }
    return text;
}

}  // namespace

WXNSmrPtr<IWexaValue> CIMUtil::parseEmbeddedInstance(const WXNString& bodyBuf)
{
    std::istringstream input(embeddedDocument(bodyBuf));
    WXNSAX sax(input);
    qumo::QumoEmbeddedInstanceHandler handler(sax);
    sax.parse();
    return WXNSmrPtr<IWexaValue>(new CWexaValue(handler.getInstance()));
}

WXNSmrPtr<IWexaValue> CIMUtil::parseEmbeddedInstanceName(const WXNString& bodyBuf)
{
    std::istringstream input(embeddedDocument(bodyBuf));
    WXNSAX sax(input);
    qumo::QumoInstancePathHandler handler(sax);
    sax.parse();
    return WXNSmrPtr<IWexaValue>(new CWexaValue(handler.getInstanceName()));
}
