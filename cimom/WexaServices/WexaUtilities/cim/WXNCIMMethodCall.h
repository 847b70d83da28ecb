// WXNCIMMethodCall: reads IMETHODCALL, METHODCALL or EXPMETHODCALL: the
// target namespace, the target object (as the parameter "ObjectName" of an
// extrinsic call), the parameters and the fail-over and asynchronous
// markers. Parameters are kept newest first. One thread.
#ifndef WXN_CIM_METHOD_CALL_H
#define WXN_CIM_METHOD_CALL_H

#include "WXNCIMParamValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNCIMSimpleRq;
class WXNCIMSimpleExpRq;

class WXNCIMMethodCall : public WXNSAXElementHandler, public WXNSAXBodyHandler
{
public:
    typedef WXNValSlist<WXNSmrPtr<WXNCIMParamValue> > ParameterList;
    typedef WXNSmrPtr<ParameterList> ParameterListPtr;

    WXNCIMMethodCall(WXNSAX& sax, WXNCIMSimpleRq* parent, bool isIntrinsic, const WXNString& name);
    WXNCIMMethodCall(WXNSAX& sax, WXNCIMSimpleExpRq* parent, bool isIntrinsic, const WXNString& name);
    ~WXNCIMMethodCall() override;

    bool isIntrinsic() const { return _isIntrinsic; }
    const WXNString& getMethodName() const { return _methodName; }
    const WXNString& getNameSpace() const { return _nameSpace; }
    bool isAsync() const { return _isAsync; }
    bool isFailOverToPeer() const { return _isFailOverToPeer; }
    bool shouldIncludePeerInstances() const { return _shouldIncludePeerInstances; }
    void setIncludePeerInstances(bool include) { _shouldIncludePeerInstances = include; }

    // Reverse document order.
    ParameterList& getParameterList() { return *_parameters; }
    ParameterListPtr getParameterListPtr() const { return _parameters; }
    // The last parameter of the document with that name (ignoring case), or null.
    WXNSmrPtr<WXNCIMParamValue> getParameterByName(const WXNString& name) const;
    // Its value as text; empty when there is no such parameter or no value.
    WXNString getParameterValueByName(const WXNString& name) const;

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

private:
    WXNCIMMethodCall(const WXNCIMMethodCall&);
    WXNCIMMethodCall& operator=(const WXNCIMMethodCall&);

    void initialize();

    bool _isIntrinsic;
    WXNString _methodName;
    WXNCIMSimpleRq* _simpleRequest;
    WXNCIMSimpleExpRq* _simpleExpRequest;
    WXNSAX& _sax;
    ParameterListPtr _parameters;
    WXNString _nameSpace;
    bool _localNameSpaceFound;
    bool _isFailOverToPeer;
    bool _shouldIncludePeerInstances;
    bool _isAsync;
    bool _localInstancePathFound;
    bool _localClassPathFound;
};

#endif
