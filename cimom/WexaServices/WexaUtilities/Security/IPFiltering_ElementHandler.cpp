#include "IPFiltering_ElementHandler.h"

#include "WXNLog.h"
#include "WXNXMLError.h"

namespace {

const char* const ADDRESS_TAG = "ipaddress";

}  // namespace

IPFiltering_ElementHandler::IPFiltering_ElementHandler(WXNValSlist<WXNString>* trustedClientList)
    : IPFiltering_ElementHandler(trustedClientList, "IPFilteringDatabase",
                                 "QumoIPFiltering_ElementHandler", "IPFiltering")
{
}

IPFiltering_ElementHandler::IPFiltering_ElementHandler(WXNValSlist<WXNString>* list,
                                                       const char* rootTag, const char* handlerName,
                                                       const char* location)
    : _rootTag(rootTag),
      _handlerName(handlerName),
      _location(location),
      _withinList(false),
      _processingIPAddress(false),
      _list(list)
{
}

IPFiltering_ElementHandler::~IPFiltering_ElementHandler() {}

void IPFiltering_ElementHandler::_log(const WXNString& text) const
{
    WXNLog::log(_location, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

void IPFiltering_ElementHandler::_fail(const WXNString& text) const
{
    _log(text);
    throw WXNXMLError(text);
}

bool IPFiltering_ElementHandler::processStartElement(const WXNString& name,
                                                     const WXNXMLAttributeList& attributes)
{
    const char* expected = _withinList ? ADDRESS_TAG : _rootTag;
    if (!name.equalsIgnoreCase(expected)) {
        _fail(WXNString(_handlerName) + "::processStartElement: Unexpected element name '" + name +
              "'. Expected element name " + expected);
    }

    // Every attribute is reported in document order (the list holds them
    // last first); the last report stops the parse.
    WXNString failure;
    for (size_t i = attributes.getNumberOfAttributes(); i > 0; --i) {
        WXNString attributeName;
        WXNString value;
        attributes.getAttributeAt(i - 1, attributeName, value);
        failure = WXNString(_handlerName) + "::processStartElement: Unexpected attribute name '" +
                  attributeName + "'. No attributes are expected.";
        _log(failure);
    }
    if (!failure.isNull())
        throw WXNXMLError(failure);

    if (_withinList) {
        _processingIPAddress = true;
        _ipaddress = WXNString();
    } else {
        _withinList = true;
    }
    return true;
}

bool IPFiltering_ElementHandler::processEndElement(const WXNString& name,
                                                   const WXNXMLAttributeList&)
{
    if (name.equalsIgnoreCase(_rootTag)) {
        _withinList = false;
        return true;
    }
    if (name.equalsIgnoreCase(ADDRESS_TAG)) {
        _list->append(_ipaddress);
        _ipaddress = WXNString();
        _processingIPAddress = false;
        return true;
    }
    _fail(WXNString(_handlerName) + "::processEndElement: Unexpected element name '" + name + "'");
}

void IPFiltering_ElementHandler::setValue(const WXNString& text)
{
    if (_processingIPAddress)
        _ipaddress = text;
}

IPFiltering_BodyHandler::IPFiltering_BodyHandler(IPFiltering_ElementHandler* pHandler)
    : _pHandler(pHandler)
{
}

IPFiltering_BodyHandler::~IPFiltering_BodyHandler() {}

bool IPFiltering_BodyHandler::processBody(const WXNString& text)
{
    _pHandler->setValue(text);
    return true;
}
