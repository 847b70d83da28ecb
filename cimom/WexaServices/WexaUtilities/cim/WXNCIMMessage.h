// WXNCIMMessage: one CIM-XML document, read completely by the constructor
// into a tree of element readers that the message owns through shared
// pointers. A document the XML parser or a reader rejects is logged and
// marked not well formed; what was read up to the error stays available.
// Built and read by one thread; read-only after construction except for the
// add operations the MULTIREQ and MULTIRSP readers call while parsing.
#ifndef WXN_CIM_MESSAGE_H
#define WXN_CIM_MESSAGE_H

#include <istream>

#include "WXNCIMMultiRq.h"
#include "WXNCIMMultiRsp.h"
#include "WXNCIMSimpleExpRq.h"
#include "WXNCIMSimpleExpRsp.h"
#include "WXNCIMSimpleRq.h"
#include "WXNCIMSimpleRsp.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSAXImpl.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNXMLAttributeList.h"

class WXNCIMMessage : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNCIMSimpleRq> > > SimpleRqListPtr;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNCIMSimpleRsp> > > SimpleRspListPtr;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNCIMSimpleExpRq> > > SimpleExpRqListPtr;

    // Both parse the whole document before returning. The two flags are only
    // handed to the facade.
    WXNCIMMessage(std::istream& in, bool isCompatibilityMode, bool isStdOutput);
    WXNCIMMessage(const WXNSmrPtr<WXNSAXImpl>& impl, bool isCompatibilityMode, bool isStdOutput);
    ~WXNCIMMessage() override;

    bool isWellFormed() const { return _wellFormed; }

    const WXNString& getID() const { return _id; }
    const WXNString& getProtocolVersion() const { return _protocolVersion; }
    const WXNString& getCIMVersionId() const { return _cimVersionId; }
    const WXNString& getDTDVersionId() const { return _dtdVersionId; }

    bool isMultiRequest() const { return _isMultiRequest; }
    bool isMultiResponse() const { return _isMultiResponse; }

    // Null when the element was absent; inside MULTIREQ/MULTIRSP use the lists.
    WXNSmrPtr<WXNCIMSimpleRq> getSimpleRq() const { return _simpleRq; }
    WXNSmrPtr<WXNCIMSimpleRsp> getSimpleRsp() const { return _simpleRsp; }
    WXNSmrPtr<WXNCIMSimpleExpRq> getSimpleExpRq() const { return _simpleExpRq; }
    WXNSmrPtr<WXNCIMSimpleExpRsp> getSimpleExpRsp() const { return _simpleExpRsp; }

    // Null (not empty) when no such element occurred.
    SimpleRqListPtr getSimpleRequestList() const { return _simpleRqList; }
    SimpleRspListPtr getSimpleResponseList() const { return _simpleRspList; }
    SimpleExpRqListPtr getSimpleExpRequestList() const { return _simpleExpRqList; }

    void addSimpleRequest(WXNSmrPtr<WXNCIMSimpleRq> request);
    void addSimpleResponse(WXNSmrPtr<WXNCIMSimpleRsp> response);
    void addSimpleExpRequest(WXNSmrPtr<WXNCIMSimpleExpRq> request);

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMMessage(const WXNCIMMessage&);
    WXNCIMMessage& operator=(const WXNCIMMessage&);

    void _parse();

    WXNString _id;
    WXNString _protocolVersion;
    WXNString _cimVersionId;
    WXNString _dtdVersionId;
    bool _isCompatibilityMode;
    bool _isStdOutput;
    SimpleRqListPtr _simpleRqList;
    SimpleRspListPtr _simpleRspList;
    SimpleExpRqListPtr _simpleExpRqList;
    bool _isMultiRequest;
    bool _isMultiResponse;
    WXNSmrPtr<WXNCIMSimpleRq> _simpleRq;
    WXNSmrPtr<WXNCIMMultiRq> _multiRq;
    WXNSmrPtr<WXNCIMSimpleRsp> _simpleRsp;
    WXNSmrPtr<WXNCIMMultiRsp> _multiRsp;
    WXNSmrPtr<WXNCIMSimpleExpRq> _simpleExpRq;
    WXNSmrPtr<WXNCIMSimpleExpRsp> _simpleExpRsp;
    WXNSAX _sax;
    bool _wellFormed;
    // Export responses replaced by a later one: an object inside may still be
    // the facade's body handler, so they live as long as the message.
    WXNValSlist<WXNSmrPtr<WXNCIMSimpleExpRsp> > _replacedExpRsp;
};

#endif
