// WXNCIMHandOver: the small steps every CIM-XML element reader repeats.
//
// A reader is a WXNSAXElementHandler and a WXNSAXBodyHandler. Its parent
// creates it with `new` at the reader's start tag and keeps it in a
// WXNSmrPtr; the reader keeps plain pointers or references to the facade and
// to its parent. The reader's constructor takes over the facade
// (takeOver), and at its own end tag it gives the facade back to its parent
// (giveBack). A start tag the current reader does not know is ignored; its
// children go to the same reader. A malformed document is reported by
// throwing WXNXMLError; the message records it as not well formed.
//
// Names compare without regard to letter case. Stateless; any thread.
#ifndef WXN_CIM_HAND_OVER_H
#define WXN_CIM_HAND_OVER_H

#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"
#include "WXNXMLError.h"

class WXNCIMHandOver
{
public:
    // True when an element or attribute name is `cimName`, ignoring case.
    static bool is(const WXNString& name, const char* cimName) { return name.compareTo(cimName, 0) == 0; }

    // Copies the attribute into `into` when present; leaves it alone otherwise.
    static bool readAttribute(const WXNXMLAttributeList& attributes, const char* name, WXNString& into)
    {
        return attributes.getAttributeByName(WXNString(name), into);
    }

    // The attribute's value, or an empty text when it is absent.
    static WXNString attribute(const WXNXMLAttributeList& attributes, const char* name)
    {
        WXNString value;
        attributes.getAttributeByName(WXNString(name), value);
        return value;
    }

    // Start and end events go to `handler` from now on.
    static void takeOver(WXNSAX& sax, WXNSAXElementHandler& handler)
    {
        sax.setStartElementHandler(handler);
        sax.setEndElementHandler(handler);
    }

    // Body, start and end events go to the reader from now on.
    static void takeOver(WXNSAX& sax, WXNSAXElementHandler& handler, WXNSAXBodyHandler& body)
    {
        sax.setBodyHandler(body);
        sax.setStartElementHandler(handler);
        sax.setEndElementHandler(handler);
    }

    // At the reader's own end tag: the parent receives the events again.
    static void giveBack(WXNSAX& sax, WXNSAXElementHandler& parent) { takeOver(sax, parent); }
    static void giveBack(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody)
    {
        takeOver(sax, parent, parentBody);
    }

private:
    WXNCIMHandOver();
};

#endif
