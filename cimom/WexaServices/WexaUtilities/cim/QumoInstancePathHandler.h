// QumoInstancePathHandler: the outermost handler of an instance path parsed
// from text. The outermost element is skipped; what follows goes to an
// instance-name reader, whose result it keeps. Lives on the stack of one
// parse; not shared between threads.
#ifndef QUMO_INSTANCE_PATH_HANDLER_H
#define QUMO_INSTANCE_PATH_HANDLER_H

#include "IWexaInstanceName.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

namespace qumo {

class QumoInstancePathHandler : public WXNSAXElementHandler, public WXNSAXBodyHandler {
public:
    explicit QumoInstancePathHandler(WXNSAX& sax);
    virtual ~QumoInstancePathHandler();

    virtual bool processStartElement(const WXNString& elementName,
                                     const WXNXMLAttributeList& attributes);
    virtual bool processEndElement(const WXNString& elementName,
                                   const WXNXMLAttributeList& attributes);

    // Null until the first element starts.
    WXNSmrPtr<IWexaInstanceName> getInstanceName() const;

private:
    QumoInstancePathHandler(const QumoInstancePathHandler&);
    QumoInstancePathHandler& operator=(const QumoInstancePathHandler&);

    WXNSmrPtr<IWexaInstanceName> instanceName;
    WXNSAX* sax;
};

}  // namespace qumo

#endif
