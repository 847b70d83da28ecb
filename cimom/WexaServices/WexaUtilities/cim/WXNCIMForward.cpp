#include "WXNCIMForward.h"

#include <string>

#include "WXNCIMHandOver.h"
#include "WXNCIMStrings.h"

WXNCIMForward::WXNCIMForward(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBodyHandler)
    : _sax(&sax), _parent(&parent), _parentBodyHandler(&parentBodyHandler)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMForward::WXNCIMForward(const WXNString& node, const WXNString& port)
    : _node(node), _portToUse(port), _sax(nullptr), _parent(nullptr), _parentBodyHandler(nullptr)
{
}

WXNCIMForward::~WXNCIMForward() {}

void WXNCIMForward::addChildNode(WXNSmrPtr<WXNCIMForward> child)
{
    if (_forwardDirectives.IsNull())
        _forwardDirectives = new WXNValSlist<WXNSmrPtr<WXNCIMForward> >();
    _forwardDirectives->append(child);
}

void WXNCIMForward::removeChildNode(WXNSmrPtr<WXNCIMForward> child)
{
    _forwardDirectives->removeObject(child);
}

bool WXNCIMForward::processStartElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::FORWARD) && _sax != nullptr)
        addChildNode(WXNSmrPtr<WXNCIMForward>(new WXNCIMForward(*_sax, *this, *this)));
    return true;
}

bool WXNCIMForward::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::FORWARD) && _sax != nullptr)
        WXNCIMHandOver::giveBack(*_sax, *_parent, *_parentBodyHandler);
    return true;
}

bool WXNCIMForward::processBody(const WXNString& body)
{
    if (body.length() == 0)
        return true;
    const std::string text(body.data(), body.length());
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        _node = body;
        _portToUse = WXNString();
        return true;
    }
    // The port runs to the first blank; later colons stay in it.
    size_t end = text.find_first_of(" \t\n", colon + 1);
    if (end == std::string::npos)
        end = text.size();
    _node = WXNString(text.data(), colon);
    _portToUse = WXNString(text.data() + colon + 1, end - colon - 1);
    return true;
}
