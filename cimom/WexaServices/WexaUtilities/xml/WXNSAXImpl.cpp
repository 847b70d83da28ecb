#include "WXNSAXImpl.h"

WXNSAXImpl::WXNSAXImpl(std::istream& instr)
    : _instr(instr),
      _startElementHandler(nullptr),
      _endElementHandler(nullptr),
      _bodyHandler(nullptr),
      _isClassicCLIResponse(false),
      _isCompatibilityMode(false),
      _isStdOutput(true)
{
}

WXNSAXImpl::~WXNSAXImpl() {}

bool WXNSAXImpl::_handleStartElement(const WXNString& name, WXNXMLAttributeList& attributes)
{
    if (_startElementHandler == nullptr)
        return true;
    return _startElementHandler->processStartElement(name, attributes);
}

bool WXNSAXImpl::_handleEndElement(const WXNString& name, WXNXMLAttributeList& attributes)
{
    if (_endElementHandler == nullptr)
        return true;
    return _endElementHandler->processEndElement(name, attributes);
}

bool WXNSAXImpl::_handleBody(const WXNString& text)
{
    if (_bodyHandler == nullptr)
        return true;
    return _bodyHandler->processBody(text);
}
