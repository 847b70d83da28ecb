// QumoEmbeddedInstanceHandler: the outermost handler of an embedded instance
// parsed from text. It accepts an INSTANCE element (and, when asked, a
// CLASS) and hands the rest of an INSTANCE to an instance reader, whose
// result it keeps. Lives on the stack of one parse; not shared between
// threads.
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
    // With acceptsClass a CLASS document is accepted too; its content is
    // only checked for well-formedness.
    explicit QumoEmbeddedInstanceHandler(WXNSAX& sax, bool acceptsClass = false);
    virtual ~QumoEmbeddedInstanceHandler();

    virtual bool processStartElement(const WXNString& elementName,
                                     const WXNXMLAttributeList& attributes);
    virtual bool processEndElement(const WXNString& elementName,
                                   const WXNXMLAttributeList& attributes);

    // Null until an INSTANCE element starts.
    WXNSmrPtr<IWexaObject> getInstance() const;
    // The document was a CLASS (only when classes are accepted).
    bool isClass() const { return isAClass; }

private:
    QumoEmbeddedInstanceHandler(const QumoEmbeddedInstanceHandler&);
    QumoEmbeddedInstanceHandler& operator=(const QumoEmbeddedInstanceHandler&);

    WXNSmrPtr<IWexaObject> instance;
    WXNSAX* sax;
    bool acceptsClass;
    bool isAClass;
};

}  // namespace qumo

#endif
