// WXNCIMForward: one node of a forward directive, the tree of peers a
// request is passed on to. On the wire it is a parameter named FORWARD
// holding <FORWARD><ADDRESS>host:port</ADDRESS><FORWARD>...</FORWARD></FORWARD>;
// the address text may also stand directly inside FORWARD. Read while
// parsing, or built in code (then it has no facade and no parent).
// One thread.
#ifndef WXN_CIM_FORWARD_H
#define WXN_CIM_FORWARD_H

#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNCIMForward : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNCIMForward> > > ForwardListPtr;

    WXNCIMForward(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBodyHandler);
    WXNCIMForward(const WXNString& node, const WXNString& port);
    ~WXNCIMForward() override;

    const WXNString& getNode() const { return _node; }
    void setNode(const WXNString& node) { _node = node; }
    const WXNString& getPort() const { return _portToUse; }
    void setPort(const WXNString& port) { _portToUse = port; }

    // Null when there are no nested directives.
    ForwardListPtr getForwardDirectives() const { return _forwardDirectives; }
    void addChildNode(WXNSmrPtr<WXNCIMForward> child);
    // Removes the first child that is the same object; a directive that never
    // had children raises the shared pointer's null-pointer exception.
    void removeChildNode(WXNSmrPtr<WXNCIMForward> child);

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMForward(const WXNCIMForward&);
    WXNCIMForward& operator=(const WXNCIMForward&);

    WXNString _node;
    WXNString _portToUse;
    ForwardListPtr _forwardDirectives;
    WXNSAX* _sax;
    WXNSAXElementHandler* _parent;
    WXNSAXBodyHandler* _parentBodyHandler;
};

#endif
