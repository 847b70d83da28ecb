#include "WXNCIMMethodCall.h"

#include "CWexaValue.h"
#include "IWexaInstanceName.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMSimpleExpRq.h"
#include "WXNCIMSimpleRq.h"
#include "WXNCIMStrings.h"
#include "WXNValSlist.h"

namespace {

WXNSmrPtr<IWexaValue> referenceTo(const WXNSmrPtr<IWexaInstanceName>& name)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(name));
}

}  // namespace

WXNCIMMethodCall::WXNCIMMethodCall(WXNSAX& sax, WXNCIMSimpleRq* parent, bool isIntrinsic, const WXNString& name)
    : _isIntrinsic(isIntrinsic),
      _methodName(name),
      _simpleRequest(parent),
      _simpleExpRequest(nullptr),
      _sax(sax),
      _parameters(new ParameterList()),
      _localNameSpaceFound(false),
      _isFailOverToPeer(true),
      _shouldIncludePeerInstances(true),
      _isAsync(false),
      _localInstancePathFound(false),
      _localClassPathFound(false)
{
    initialize();
}

// Starts like a simple request's call; only the parent it gives back to differs.
WXNCIMMethodCall::WXNCIMMethodCall(WXNSAX& sax, WXNCIMSimpleExpRq* parent, bool isIntrinsic, const WXNString& name)
    : WXNCIMMethodCall(sax, static_cast<WXNCIMSimpleRq*>(nullptr), isIntrinsic, name)
{
    _simpleExpRequest = parent;
}

WXNCIMMethodCall::~WXNCIMMethodCall() {}

void WXNCIMMethodCall::initialize()
{
    WXNCIMHandOver::takeOver(_sax, *this, *this);
    if (_methodName.endsWith("async", 0))
        _isAsync = true;
}

WXNSmrPtr<WXNCIMParamValue> WXNCIMMethodCall::getParameterByName(const WXNString& name) const
{
    for (WXNValSlistIterator<WXNSmrPtr<WXNCIMParamValue> > it(*_parameters); it(); ) {
        const WXNSmrPtr<WXNCIMParamValue>& p = it.key();
        if (p->getName().compareTo(name, 0) == 0)
            return p;
    }
    return WXNSmrPtr<WXNCIMParamValue>();
}

WXNString WXNCIMMethodCall::getParameterValueByName(const WXNString& name) const
{
    WXNSmrPtr<WXNCIMParamValue> p = getParameterByName(name);
    if (p.IsNull())
        return WXNString();
    WXNSmrPtr<IWexaValue> value = p->getValue();
    if (value.IsNull())
        return WXNString();
    return value->getAsString();
}

bool WXNCIMMethodCall::processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    if (H::is(elementName, WXNCIMStrings::CLASSNAME)) {
        WXNString className = H::attribute(attributes, WXNCIMStrings::NAME);
        _parameters->prepend(WXNSmrPtr<WXNCIMParamValue>(new WXNCIMParamValue(
            "CLASSNAME", WXNSmrPtr<IWexaValue>(new CWexaValue(className)), _isIntrinsic)));
        if (_localClassPathFound && !_isIntrinsic) {
            WXNSmrPtr<IWexaInstanceName> target(new WXNCIMInstanceName(className));
            _parameters->prepend(
                WXNSmrPtr<WXNCIMParamValue>(new WXNCIMParamValue("ObjectName", referenceTo(target), false)));
        }
    } else if (H::is(elementName, WXNCIMStrings::IPARAMVALUE)) {
        WXNString name = H::attribute(attributes, WXNCIMStrings::NAME);
        WXNString type = H::attribute(attributes, WXNCIMStrings::TYPE);
        _parameters->prepend(
            WXNSmrPtr<WXNCIMParamValue>(new WXNCIMParamValue(_nameSpace, _sax, *this, name, type, true)));
    } else if (H::is(elementName, "EXPPARAMVALUE")) {
        // An export parameter holds an INSTANCE and nothing else.
        WXNString name = H::attribute(attributes, WXNCIMStrings::NAME);
        _parameters->prepend(WXNSmrPtr<WXNCIMParamValue>(
            new WXNCIMParamValue(_nameSpace, _sax, *this, name, WXNString(), true)));
    } else if (H::is(elementName, WXNCIMStrings::PARAMVALUE)) {
        WXNString name = H::attribute(attributes, WXNCIMStrings::NAME);
        WXNString type = H::attribute(attributes, WXNCIMStrings::PARAMTYPE);
        if (type.length() == 0)
            type = H::attribute(attributes, WXNCIMStrings::TYPE);
        WXNString embedded = H::attribute(attributes, WXNCIMStrings::EMBEDDEDOBJECT);
        _parameters->prepend(
            WXNSmrPtr<WXNCIMParamValue>(new WXNCIMParamValue(_sax, *this, name, type, embedded, false)));
    } else if (H::is(elementName, WXNCIMStrings::INSTANCENAME) || H::is(elementName, WXNCIMStrings::INSTANCEPATH)) {
        WXNString className = H::attribute(attributes, WXNCIMStrings::CLASSNAME);
        // The reader fills the name in as the parse goes on.
        WXNSmrPtr<IWexaInstanceName> target(new WXNCIMInstanceName(_sax, *this, *this, className));
        _parameters->prepend(
            WXNSmrPtr<WXNCIMParamValue>(new WXNCIMParamValue("ObjectName", referenceTo(target), false)));
    } else if (H::is(elementName, WXNCIMStrings::NAMESPACEPATH)) {
        throw WXNXMLError("NAMESPACEPATHs are not supported");
    } else if (H::is(elementName, WXNCIMStrings::LOCALNAMESPACEPATH)) {
        _localNameSpaceFound = true;
    } else if (H::is(elementName, WXNCIMStrings::NAMESPACE)) {
        if (!_localNameSpaceFound)
            throw WXNXMLError("LOCALNAMESPACEPATH element expected before NAMESPACE element");
        WXNString segment;
        if (!H::readAttribute(attributes, "Name", segment))
            throw WXNXMLError("NAME attribute expected with NAMESPACE element");
        if (_nameSpace.length() != 0)
            _nameSpace += "/";
        _nameSpace += segment;
    } else if (H::is(elementName, WXNCIMStrings::FAILOVERTOPEER)) {
        WXNString forward;
        if (!H::readAttribute(attributes, "FORWARD", forward))
            throw WXNXMLError("FORWARD attribute expected with FAILOVERTOPEER element");
        if (forward.compareTo("false", 0) == 0)
            _isFailOverToPeer = false;
    } else if (H::is(elementName, WXNCIMStrings::RESPONSEDESTINATION)) {
        _isAsync = true;
    } else if (H::is(elementName, WXNCIMStrings::LOCALINSTANCEPATH)) {
        _localInstancePathFound = true;
    } else if (H::is(elementName, WXNCIMStrings::LOCALCLASSPATH)) {
        _localClassPathFound = true;
    } else if (H::is(elementName, WXNCIMStrings::METHODCALL) || H::is(elementName, WXNCIMStrings::IMETHODCALL) ||
               H::is(elementName, WXNCIMStrings::EXPMETHODCALL)) {
        throw WXNXMLError(WXNString("Invalid element ") + elementName);
    }
    return true;
}

bool WXNCIMMethodCall::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    typedef WXNCIMHandOver H;
    if (H::is(elementName, WXNCIMStrings::IMETHODCALL) || H::is(elementName, WXNCIMStrings::METHODCALL)) {
        if (_simpleRequest == nullptr)
            return false;
        H::giveBack(_sax, *_simpleRequest, *_simpleRequest);
    } else if (H::is(elementName, WXNCIMStrings::EXPMETHODCALL)) {
        if (_simpleExpRequest == nullptr)
            return false;
        H::giveBack(_sax, *_simpleExpRequest, *_simpleExpRequest);
    }
    return true;
}

bool WXNCIMMethodCall::processBody(const WXNString&)
{
    return true;
}
