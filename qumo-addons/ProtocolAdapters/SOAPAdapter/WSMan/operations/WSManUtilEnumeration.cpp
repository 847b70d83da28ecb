// WSManUtil: the enumeration context a client carries from Enumerate to
// Pull and Release, and the writers of enumeration replies (response
// element, EnumerationContext, Items, EndOfSequence). Replies reuse the
// request's own WS-Enumeration and WS-Management prefixes.
#include "WSManUtil.h"

#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "CIMValueText.h"
#include "CWSManFaultCode.h"
#include "IWexaInstanceName.h"
#include "InstanceItemWriter.h"
#include "IWexaObject.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "MessageContext.h"
#include "PartialXMLPrint.h"
#include "SOAPDefinitions.h"

namespace {

const char* const WORD_OBJ_AND_EPR = "ObjAndEPR";
const char* const WORD_EPR_ONLY = "EPROnly";
const char* const WORD_NONE = "None";

// Reads the next field of the text up to "_" (consumed) or the end; once
// a read has reached the end, later reads fail and leave the work string.
class FieldReader {
public:
    explicit FieldReader(const WXNString& text)
        : _text(text.isNull() ? std::string() : std::string(text.data(), text.length())), _pos(0), _ended(false)
    {
    }

    // True when this read stopped at a "_".
    bool read(WXNString& work)
    {
        if (_ended)
            return false;
        const std::string::size_type end = _text.find('_', _pos);
        const std::string field = _text.substr(_pos, end == std::string::npos ? std::string::npos : end - _pos);
        work = WXNString(field.data(), field.size());
        if (end == std::string::npos) {
            _ended = true;
            _pos = _text.size();
            return false;
        }
        _pos = end + 1;
        return true;
    }
    WXNString rest() const { return WXNString(_text.data() + _pos, _text.size() - _pos); }

private:
    std::string _text;
    std::string::size_type _pos;
    bool _ended;
};

WXNSmrPtr<SOAPElement> appendTo(WXNSmrPtr<SOAPElement>& parent, const char* localName,
                                const std::pair<SOAPStringPtr, SOAPStringPtr>& prefixUri)
{
    WXNSmrPtr<SOAPElement> child =
        SOAPElement::makeElement(SOAPStringPtr(new SOAPString(localName)), prefixUri.first, prefixUri.second);
    parent->addChildElement(child);
    child->setParent(parent);
    return child;
}

bool optimized(const WXNSmrPtr<MessageContext>& msgContext)
{
    return !msgContext.IsNull() && !msgContext->getWsManInfo().IsNull() &&
           msgContext->getWsManInfo()->getOptimizeEnumeration();
}

// The response element and its EnumerationContext; the caller adds Items.
WXNSmrPtr<SOAPElement> beginResponse(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& body,
                                     const SOAPString& responseName, const WXNString& enumerationContext,
                                     bool endOfSequence)
{
    const std::pair<SOAPStringPtr, SOAPStringPtr> en = WSManUtil::getWSEnPrefixUri(msgContext);
    WXNSmrPtr<SOAPElement> parent = body;
    WXNSmrPtr<SOAPElement> response = appendTo(parent, responseName.c_str(), en);
    WSManUtil::streamEnumerationContext(msgContext, response,
                                        endOfSequence ? WXNString("") : enumerationContext);
    return response;
}

// The response element with its EnumerationContext, and its Items: an
// optimized enumeration answers its first items in WS-Management's.
std::pair<WXNSmrPtr<SOAPElement>, WXNSmrPtr<SOAPElement> > beginItems(const WXNSmrPtr<MessageContext>& msgContext,
                                                                      const WXNSmrPtr<SOAPElement>& body,
                                                                      WSManUtil::RESPONSE_TYPE respType,
                                                                      const WXNString& enumerationContext,
                                                                      bool endOfSequence)
{
    const bool optimize = optimized(msgContext);
    const SOAPString name = optimize ? SOAPString("EnumerateResponse") : WSManUtil::getResponseStr(respType);
    WXNSmrPtr<SOAPElement> response = beginResponse(msgContext, body, name, enumerationContext, endOfSequence);
    WXNSmrPtr<SOAPElement> items =
        appendTo(response, "Items",
                 optimize ? WSManUtil::getWSManPrefixUri(msgContext) : WSManUtil::getWSEnPrefixUri(msgContext));
    return std::make_pair(response, items);
}

// One to ten decimal digits and nothing else.
bool isDecimal(const WXNString& text)
{
    if (text.length() == 0 || text.length() > 10)
        return false;
    for (size_t i = 0; i < text.length(); ++i) {
        if (text.data()[i] < '0' || text.data()[i] > '9')
            return false;
    }
    return true;
}

WXNSmrPtr<SOAPElement> firstChild(const WXNSmrPtr<SOAPElement>& element)
{
    SOAPElement::ChildVector& children = element->getChildElementVectorReference();
    return children.empty() ? WXNSmrPtr<SOAPElement>() : children.front();
}

}  // namespace

// ---- EnumContext ---------------------------------------------------------

WSManUtil::EnumContext::EnumContext(const WXNString& opHandlerContext, const WXNboolean& instanceNameOrObject,
                                    const RESPONSE_TYPE& respType, const WXNString& xpathExp)
    : _opHandlerContext(opHandlerContext),
      _xpathExp(xpathExp),
      _instanceNameOrObject(instanceNameOrObject),
      _respType(respType)
{
}

WSManUtil::EnumContext::EnumContext(const WXNString& encodedCtx)
    : _opHandlerContext(""), _xpathExp(""), _instanceNameOrObject(false), _respType(PULL_RSP)
{
    decode(encodedCtx);
}

void WSManUtil::EnumContext::decode(const WXNString& encodedCtx)
{
    FieldReader reader(encodedCtx);
    WXNString work("");
    reader.read(work);
    _instanceNameOrObject = work.equals("I");
    _query = work.equals("Q");
    reader.read(work);
    _opHandlerContext = work;
    const bool typeEndedAtSeparator = reader.read(work);
    if (work.equals(WORD_OBJ_AND_EPR))
        _respType = PULL_WITH_PATH_RSP;
    else if (work.equals(WORD_EPR_ONLY))
        _respType = PULL_ONLY_PATH_RSP;
    else
        _respType = PULL_RSP;
    _seconds = 0;
    _xpathExp = WXNString("");
    if (!typeEndedAtSeparator)
        return;
    const WXNString afterType = reader.rest();
    const bool secondsEndedAtSeparator = reader.read(work);
    uint64_t seconds = 0;
    if (isDecimal(work) && CIMValueText::readWhole(work.data(), work.length(), 0, UINT32_MAX, seconds) ==
                               CIMValueText::accepted) {
        _seconds = static_cast<WXNuint32>(seconds);
        _xpathExp = secondsEndedAtSeparator ? reader.rest() : WXNString("");
        return;
    }
    // A text of no time-out: the rest is the XPath.
    _xpathExp = afterType;
}

WXNString WSManUtil::EnumContext::encode() const
{
    WXNString text(_instanceNameOrObject ? "I" : (_query ? "Q" : "O"));
    text += "_";
    text += _opHandlerContext;
    text += "_";
    text += _respType == PULL_WITH_PATH_RSP ? WORD_OBJ_AND_EPR
                                            : (_respType == PULL_ONLY_PATH_RSP ? WORD_EPR_ONLY : WORD_NONE);
    text += "_";
    text += WXNString::ultoa(_seconds);
    text += "_";
    text += _xpathExp;
    return text;
}

// ---- reply pieces --------------------------------------------------------

SOAPString WSManUtil::getResponseStr(RESPONSE_TYPE respType)
{
    return respType == ENUMERATE_RSP ? "EnumerateResponse" : "PullResponse";
}

bool WSManUtil::isPullRsp(RESPONSE_TYPE respType)
{
    return respType == PULL_RSP;
}

std::pair<SOAPStringPtr, SOAPStringPtr> WSManUtil::getWSEnPrefixUri(const WXNSmrPtr<MessageContext>& msgContext)
{
    std::pair<SOAPStringPtr, SOAPStringPtr> result;
    if (!msgContext.IsNull()) {
        WXNSmrPtr<WSEnumerationInfo> info = msgContext->getWsEnumerationInfo();
        if (!info.IsNull()) {
            WXNSmrPtr<SOAPQName> name = info->getWSEnQName();
            if (!name.IsNull()) {
                result.first = name->getPrefix();
                result.second = name->getUri();
            }
        }
    }
    if (result.first.IsNull() || result.second.IsNull())
        generateInternalServerError(msgContext);
    return result;
}

std::pair<SOAPStringPtr, SOAPStringPtr> WSManUtil::getPrefixUriForResponseEnumerate(
    const WXNSmrPtr<MessageContext>& msgContext)
{
    WXNSmrPtr<WSManagementInfo> info = msgContext->getWsManInfo();
    if (!info.IsNull() && info->getOptimizeEnumeration())
        return getWSManPrefixUri(msgContext);
    return getWSEnPrefixUri(msgContext);
}

void WSManUtil::streamEnumerationContext(const WXNSmrPtr<MessageContext>& msgContext,
                                         WXNSmrPtr<SOAPElement>& element, const WXNString& enumContextValue)
{
    WXNSmrPtr<SOAPElement> context = appendTo(element, "EnumerationContext", getWSEnPrefixUri(msgContext));
    context->setTextValue(WXNStringToSoapString(enumContextValue));
}

WXNSmrPtr<SOAPElement> WSManUtil::streamEndOfSequence(const WXNSmrPtr<MessageContext>& msgContext,
                                                      WXNSmrPtr<SOAPElement>& element, bool endOfSequence)
{
    if (!endOfSequence)
        return WXNSmrPtr<SOAPElement>();
    return appendTo(element, "EndOfSequence", getPrefixUriForResponseEnumerate(msgContext));
}

// ---- streamed items ------------------------------------------------------

void WSManUtil::streamInstanceNames(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                    ReplyItems<WXNSmrPtr<IWexaInstanceName> >& items, RESPONSE_TYPE respType,
                                    SOAPElement::StreamInstanceCallback& streamCallBack,
                                    const WXNString& enumerationContext, bool endOfSequence)
{
    const std::pair<WXNSmrPtr<SOAPElement>, WXNSmrPtr<SOAPElement> > opened =
        beginItems(msgContext, element, respType, enumerationContext, endOfSequence);
    WXNSmrPtr<SOAPElement> responseElement = opened.first;
    WXNSmrPtr<SOAPElement> itemsElement = opened.second;
    // In the tree before the items, as the reply ends it.
    WXNSmrPtr<SOAPElement> end = streamEndOfSequence(msgContext, responseElement, endOfSequence);
    PartialXMLPrint* limited = dynamic_cast<PartialXMLPrint*>(&streamCallBack);
    if (limited != nullptr)
        limited->ending(firstChild(responseElement).Get(), enumerationContext, end, responseElement.Get(), true);
    while (items.hasNext()) {
        WXNSmrPtr<IWexaInstanceName> name = items.next();
        streamInstanceName(msgContext, itemsElement, name, WXNSmrPtr<IWexaObject>(), WXNString(""));
        streamCallBack.newInstance(itemsElement, firstChild(itemsElement));
        if (limited != nullptr && limited->full()) {
            items.leaveFrom(name);
            break;
        }
    }
    streamCallBack.endOfInstances();
    streamCallBack.endOfSequence();
}

void WSManUtil::streamInstances(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                ReplyItems<WXNSmrPtr<IWexaObject> >& items, RESPONSE_TYPE respType,
                                SOAPElement::StreamInstanceCallback& streamCallback, const NameListPtr& propertyList,
                                bool continueOnException, const WXNSmrPtr<IWexaClass>& objectClass,
                                bool includeClassOrigin, bool inEmbeddedObjectStyle,
                                const WXNString& enumerationContext, bool endOfSequence, bool mayStop)
{
    const std::pair<WXNSmrPtr<SOAPElement>, WXNSmrPtr<SOAPElement> > opened =
        beginItems(msgContext, element, respType, enumerationContext, endOfSequence);
    WXNSmrPtr<SOAPElement> responseElement = opened.first;
    WXNSmrPtr<SOAPElement> itemsElement = opened.second;
    // Before the items: the envelope around them is printed once, at the
    // first item written directly.
    WXNSmrPtr<SOAPElement> end = streamEndOfSequence(msgContext, responseElement, endOfSequence);
    PartialXMLPrint* limited = dynamic_cast<PartialXMLPrint*>(&streamCallback);
    if (limited != nullptr)
        limited->ending(firstChild(responseElement).Get(), enumerationContext, end, responseElement.Get(), mayStop);
    // Only a tolerated property failure writes to it (a line end), and
    // no reply text reads it: one serves every item.
    std::ostringstream scratch;
    // Items that need no tree of their own go straight to the reply.
    PartialXMLPrint* direct = inEmbeddedObjectStyle ? nullptr : limited;
    std::unique_ptr<InstanceItemWriter> writer;
    while (items.hasNext()) {
        WXNSmrPtr<IWexaObject> object = items.next();
        std::ostream* out = direct == nullptr ? nullptr : direct->itemStream(itemsElement.Get());
        if (out != nullptr) {
            if (!writer)
                writer.reset(
                    new InstanceItemWriter(msgContext, respType, propertyList, continueOnException, objectClass));
            writer->write(*out, *object);
            direct->itemWritten();
        } else {
            direct = nullptr;
            WXNSmrPtr<SOAPElement> current = itemsElement;
            if (respType == PULL_WITH_PATH_RSP)
                current = appendTo(itemsElement, "Item", getWSManPrefixUri(msgContext));
            scratch.str(std::string());
            streamInstance(msgContext, current, scratch, *object, propertyList, continueOnException, objectClass,
                           includeClassOrigin, inEmbeddedObjectStyle, respType == PULL_WITH_PATH_RSP,
                           respType == PULL_ONLY_PATH_RSP);
            streamCallback.newInstance(current, firstChild(current));
        }
        if (limited != nullptr && limited->full()) {
            items.leaveFrom(object);
            break;
        }
    }
    streamCallback.endOfInstances();
    streamCallback.endOfSequence();
}

void WSManUtil::streamInstances(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                const WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaObject> > >& response,
                                RESPONSE_TYPE respType, SOAPElement::StreamInstanceCallback& streamCallback,
                                const NameListPtr& propertyList, bool continueOnException,
                                const WXNSmrPtr<IWexaClass>& objectClass, bool includeClassOrigin,
                                bool inEmbeddedObjectStyle, const WXNString& enumerationContext, bool endOfSequence)
{
    ReplyItems<WXNSmrPtr<IWexaObject> > items;
    items.response = response;
    streamInstances(msgContext, element, items, respType, streamCallback, propertyList, continueOnException,
                    objectClass, includeClassOrigin, inEmbeddedObjectStyle, enumerationContext, endOfSequence);
}

void WSManUtil::refuseOversizeReply(const WXNSmrPtr<SOAPMessage>& message, std::size_t limit, std::size_t length,
                                    bool oneItem)
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(WSMAN_ENCODING_LIMIT, prefix, ns);
    const std::string within = " does not fit within the MaxEnvelopeSize of " + std::to_string(limit) + " octets: ";
    const SOAPString reason =
        oneItem ? "The next item of the enumeration" + within + "with it the reply takes " + std::to_string(length) +
                      " octets."
                : "The answer" + within + "it takes at least " + std::to_string(length) +
                      " octets, and no later reply can hold the rest.";
    throw createException(message, subcode, 3, reason, SOAPDefinitions::SOAP_LOCALE_US,
                          "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/MaxEnvelopeSize", prefix, ns);
}

void WSManUtil::streamInstances(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                const WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaValue> > >& response,
                                RESPONSE_TYPE respType, const NameListPtr& propertyList, bool continueOnException,
                                const WXNSmrPtr<IWexaClass>& objectClass, bool includeClassOrigin,
                                bool inEmbeddedObjectStyle, const WXNString& enumerationContext, bool endOfSequence)
{
    WXNSmrPtr<SOAPElement> responseElement =
        beginResponse(msgContext, element, getResponseStr(respType), enumerationContext, endOfSequence);
    WXNSmrPtr<SOAPElement> items = appendTo(responseElement, "Items", getWSEnPrefixUri(msgContext));
    if (!response.IsNull()) {
        while (response->hasNext()) {
            WXNSmrPtr<IWexaValue> value = response->next();
            if (value.IsNull() || value->getType()->isClass())
                continue;
            WXNSmrPtr<IWexaObject> object = value->getObject();
            if (object.IsNull())
                continue;
            std::ostringstream scratch;
            streamInstance(msgContext, items, scratch, *object, propertyList, continueOnException, objectClass,
                           includeClassOrigin, inEmbeddedObjectStyle, respType == PULL_WITH_PATH_RSP,
                           respType == PULL_ONLY_PATH_RSP);
        }
    }
    streamEndOfSequence(msgContext, responseElement, endOfSequence);
}
