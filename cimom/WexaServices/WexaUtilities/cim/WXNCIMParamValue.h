// WXNCIMParamValue: reads one IPARAMVALUE, PARAMVALUE or EXPPARAMVALUE of a
// method call or method response and is the IWexaActualParameter consumers
// see.
//
// The content becomes one value: VALUE, VALUE.ARRAY/REFARRAY,
// VALUE.REFERENCE, INSTANCE, INSTANCENAME/INSTANCEPATH and
// VALUE.NAMEDINSTANCE go to their own readers, CLASSNAME and KEYVALUE are
// read here, and text is converted by the type name. A later child replaces
// an earlier one. A FORWARD child becomes the forward directive and leaves
// the value alone. Unknown children are skipped with all their content.
// Text that does not convert to the named number type leaves the value as
// it was (null when nothing set it).
//
// Built by the parsing thread, read-only afterwards; no locks.
#ifndef WXN_CIM_PARAM_VALUE_H
#define WXN_CIM_PARAM_VALUE_H

#include "IWexaActualParameter.h"
#include "IWexaObject.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCIMForward.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNCIMMethodCall;
class WXNCIMMethodResponse;
class WXNCIMValue;
class WXNCIMValueArray;

class WXNCIMParamValue : public IWexaActualParameter, public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    // Detached, around a ready value: no facade, no owner, no type name.
    WXNCIMParamValue(const WXNString& name, WXNSmrPtr<IWexaValue> value, bool isIntrinsic);
    // IPARAMVALUE or EXPPARAMVALUE of a method call; classNamespace is the
    // call's namespace.
    WXNCIMParamValue(const WXNString& classNamespace, WXNSAX& sax, WXNCIMMethodCall& methodCall,
                     const WXNString& name, const WXNString& typeName, bool isIntrinsic);
    // PARAMVALUE of a method call.
    WXNCIMParamValue(WXNSAX& sax, WXNCIMMethodCall& methodCall, const WXNString& name,
                     const WXNString& typeName, const WXNString& embeddedObject, bool isIntrinsic);
    WXNCIMParamValue(WXNSAX& sax, WXNCIMMethodCall& methodCall, const WXNString& name,
                     const WXNString& typeName, bool isIntrinsic);
    // Output PARAMVALUE of a method response.
    WXNCIMParamValue(WXNSAX& sax, WXNCIMMethodResponse& methodResponse, const WXNString& name,
                     const WXNString& typeName, bool isIntrinsic, bool isErrorReturn);
    // The same with the EmbeddedObject attribute: string content that is an
    // INSTANCE text becomes an embedded instance at the end tag; other text
    // (an embedded class, say) stays a string, so no answer is refused for it.
    WXNCIMParamValue(WXNSAX& sax, WXNCIMMethodResponse& methodResponse, const WXNString& name,
                     const WXNString& typeName, const WXNString& embeddedObject, bool isIntrinsic,
                     bool isErrorReturn);
    ~WXNCIMParamValue() override;

    const WXNString& getName() const override;
    // Null when the element had no usable content.
    WXNSmrPtr<IWexaValue> getValue() const override;
    // The value's type; null when there is no value.
    const WXNSmrPtr<IWexaType> getType() const override;

    bool processBody(const WXNString& body) override;
    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;

    // The type name as the document gave it (TYPE, PARAMTYPE, VALUETYPE or
    // a CLASSNAME's name); empty when none.
    const WXNString& getInternalTypeName() const { return _typeName; }
    bool isIntrinsic() const { return _isIntrinsic; }
    // Text read as a string under a type name other than "string".
    bool isUnknownType() const;
    // Null when the parameter had no FORWARD child.
    WXNSmrPtr<WXNCIMForward> getForwardDirective() const { return _forward; }

private:
    friend struct WXNCIMParamValueConsole;

    WXNCIMParamValue(const WXNCIMParamValue&);
    WXNCIMParamValue& operator=(const WXNCIMParamValue&);

    void _initialize();
    WXNString _callNameSpace() const;
    void _returnToOwner();
    // The EmbeddedObject text the VALUE readers get: a request's, which they
    // parse strictly; none for an answer.
    WXNString _readersEmbeddedObject() const;
    void _readEmbeddedAnswer();
    // One line for the parameter on standard output.
    void _outputParameter();
    WXNString _convertToString(WXNSmrPtr<IWexaValue> value, WXNSmrPtr<IWexaType> type);

    WXNString _name;
    WXNString _typeName;
    WXNString _classNamespace;
    WXNString _embeddedObject;
    WXNSmrPtr<IWexaValue> _value;
    WXNSmrPtr<WXNCIMValue> _cimValue;
    WXNSmrPtr<WXNCIMValueArray> _cimValueArray;
    WXNSmrPtr<IWexaObject> _tempNamedInstance;
    bool _isIntrinsic;
    bool _isErrorReturn;
    bool _hasOutputDone;
    bool _unknownType;
    WXNSmrPtr<WXNCIMForward> _forward;
    WXNSAX* _sax;
    WXNCIMMethodCall* _methodCall;
    WXNCIMMethodResponse* _methodResponse;
    int _unknownElementCount;
};

#endif
