// QumoEmbeddedInstanceHandler: the outermost handler of an embedded instance
// parsed from text. It accepts only an INSTANCE element and hands the rest of
// the document to an instance reader, whose result it keeps. Lives on the
// stack of one parse; not shared between threads.
#ifndef QUMO_EMBEDDED_INSTANCE_HANDLER_H
#define QUMO_EMBEDDED_INSTANCE_HANDLER_H

#include "IWexaObject.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

namespace qumo {

class QumoEmbeddedInstanceHandler : public WXNSAXElementHandler, public WXNSAXBodyHandler {
public:
    explicit QumoEmbeddedInstanceHandler(WXNSAX& sax);
    virtual ~QumoEmbeddedInstanceHandler();

    virtual bool processStartElement(const WXNString& elementName,
                                     const WXNXMLAttributeList& attributes);
    virtual bool processEndElement(const WXNString& elementName,
                                   const WXNXMLAttributeList& attributes);

    // Null until an INSTANCE element starts.
    WXNSmrPtr<IWexaObject> getInstance() const;

private:
    QumoEmbeddedInstanceHandler(const QumoEmbeddedInstanceHandler&);
    QumoEmbeddedInstanceHandler& operator=(const QumoEmbeddedInstanceHandler&);

    WXNSmrPtr<IWexaObject> instance;
    WXNSAX* sax;
};

}  // namespace qumo

#endif
