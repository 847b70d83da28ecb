#include "WXNSAXImpl.h"

WXNSAXImpl::WXNSAXImpl(std::istream& instr)
    : _instr(&instr),
      _startElementHandler(nullptr),
      _endElementHandler(nullptr),
      _bodyHandler(nullptr),
      _isClassicCLIResponse(false),
      _isCompatibilityMode(false),
      _isStdOutput(true),
      _refusesInternalSubset(false)
{
}

WXNSAXImpl::~WXNSAXImpl() {}

void WXNSAXImpl::restart(std::istream& instr)
{
    _instr = &instr;
    _startElementHandler = nullptr;
    _endElementHandler = nullptr;
    _bodyHandler = nullptr;
    _isClassicCLIResponse = false;
    _isCompatibilityMode = false;
    _isStdOutput = true;
    _refusesInternalSubset = false;
}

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

bool WXNSAXImpl::_handleCharacterData(const WXNString& elementName, const char* text,
                                      size_t length)
{
    if (_bodyHandler == nullptr || length == 0)
        return true;
    if (_bodyHandler->wantsUntrimmedTextOf(elementName))
        return _handleBody(WXNString(text, length));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    size_t first = 0;
    while (first < length && blank(text[first]))
        ++first;
    if (first == length)
        return true;
    size_t end = length;
    while (blank(text[end - 1]))
        --end;
    return _handleBody(WXNString(text + first, end - first));
}
