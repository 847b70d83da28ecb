// WSManUtil: the static operations shared by the WS-Management header
// parsers and operations: the reply envelope of a request and its printing
// under the client's MaxEnvelopeSize, the message context, namespace
// prefixes, text conversions, the SOAP faults (general builder, CIM status
// mapping, internal server error, addressing headers of a fault), request
// addressing (resource URI, namespace, selectors, nested endpoint
// references), typed values read from request text, the writers of
// endpoint references, instances and values, and the Identify reply.
// Never instantiated; keeps no state. Faults are built in the SOAP version
// of the message passed. Texts put into reply elements are stored raw: the
// element printer escapes them.
#ifndef WSMAN_UTIL_H
#define WSMAN_UTIL_H

#include <cstddef>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "CIMValueText.h"
#include "SOAPException.h"
#include "SOAPMessage.h"
#include "SOAPQName.h"
#include "SOAPTypes.h"
#include "MultiResponseCollection.h"
#include "SOAPElement.h"
#include "WSManFaultCode.h"
#include "WSManagementInfo.h"
#include "WexaBaseException.h"
#include "WXNScalarTypes.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class IWexaClass;
class IWexaInstanceName;
class IWexaObject;
class IWexaProperty;
class IWexaRepository;
class IWexaType;
class IWexaValue;
class MessageContext;
class WSAddressingEPR;
namespace cimxmlpa {
class ClassOriginDictionary;
}

class WSManUtil {
public:
    // The WS-Addressing address written into every endpoint reference.
    static const WXNString DEFAULT_ADDR;

    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
    typedef WXNSmrPtr<PropertyList> PropertyListPtr;
    typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;
    typedef WXNSmrPtr<WXNValSlist<WXNString> > NameListPtr;

    // The form of an enumeration reply.
    enum RESPONSE_TYPE { ENUMERATE_RSP = 0, PULL_RSP = 1, PULL_WITH_PATH_RSP = 2, PULL_ONLY_PATH_RSP = 3 };

    // Endpoint references nested deeper than this in selectors are refused
    // (wsman:InvalidSelectors), so a reference naming itself cannot recurse.
    static const int MAX_SELECTOR_EPR_DEPTH = 8;

    // ---- reply envelopes and output ----
    static WXNSmrPtr<SOAPMessage> makeResponseFromRequest(const WXNSmrPtr<SOAPMessage>& request);
    // Prints the whole envelope into memory first: an oversize reply leaves
    // the stream untouched and becomes the MaxEnvelopeSize fault.
    static void streamXml(const WXNSmrPtr<SOAPMessage>& message, std::ostream& out);
    // Null when the message is null or its context is not a MessageContext.
    static WXNSmrPtr<MessageContext> getMessageContext(const WXNSmrPtr<SOAPMessage>& message);
    // (prefix, namespace) of the WS-Management headers the client used.
    static std::pair<SOAPStringPtr, SOAPStringPtr> getWSManPrefixUri(const WXNSmrPtr<MessageContext>& context);

    // Four letters (a-z without t, u, v) then four digits, from the
    // platform's random source.
    static SOAPString generateRandonPrefix();
    // The same, never a prefix already bound on the message's Envelope.
    static SOAPString generateRandonPrefix(const WXNSmrPtr<SOAPMessage>& message);

    static SOAPString WXNStringToSoapString(const WXNString& text);
    static SOAPStringPtr WXNStringToSoapStringPtr(const WXNString& text);
    // Both escape the text for XML; an empty pointer gives the empty string.
    static WXNString soapStringToWXNString(const SOAPString& text);
    static WXNString soapStringPtrToWXNString(const SOAPStringPtr& text);

    // ---- faults ----
    static WSManFaultCode cimStatusToWSManFault(int cimErrorCode);
    // Adds the fault's wsa:Action, wsa:MessageID and, when the request
    // had a MessageID, wsa:RelatesTo, all in the request's WS-Addressing
    // version; nothing when the request names no WS-Addressing namespace.
    // A header the fault already holds is not added again.
    static void addFaultAddressing(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<SOAPMessage>& faultMessage);
    // A Sender fault when sender is 3, else Receiver (wsman:InternalError is
    // always Receiver); the subcode (when not empty) and, when detailURI is
    // not empty, a wsman:FaultDetail holding it. Returned, not thrown.
    static SOAPException createException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& faultSubcode,
                                         int sender, const SOAPString& reason, const SOAPString& locale,
                                         const SOAPString& detailURI, const SOAPString& subCodePrefix,
                                         const SOAPString& subCodeUri);
    [[noreturn]] static void streamFault(const WXNSmrPtr<SOAPMessage>& message, int cimError, const WXNString& detail,
                                         int senderOrReciever);
    // The fault of an operation's stored failure (error may be null): the
    // operation handler's refusal of the keys it addresses is
    // wsman:InvalidSelectors with the detail of its kind, any other the
    // fault of its status.
    [[noreturn]] static void streamFault(const WXNSmrPtr<SOAPMessage>& message, int cimError,
                                         const WXNSmrPtr<WexaBaseException>& error, int senderOrReciever);
    // The SOAP version is that of the request a reply context answers.
    [[noreturn]] static void generateInternalServerError(const WXNSmrPtr<MessageContext>& msgContext);
    static void addWSManHeadersToSoapFault(const WXNSmrPtr<SOAPMessage>& requestMessage,
                                           const WXNSmrPtr<SOAPMessage>& faultMessage, const SOAPString& actionURI,
                                           const WXNSmrPtr<SOAPQName>& faultSubCode,
                                           const WXNSmrPtr<SOAPQName>& detailEntry);
    // A Sender fault without subcode or detail whose reason is text, in the
    // message's SOAP version.
    static SOAPException createSenderException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text);

    // A fault of the WS-Management code with reason text and no detail URI;
    // Sender when sender is 3.
    static SOAPException createCodeException(const WXNSmrPtr<SOAPMessage>& message, WSManFaultCode code, int sender,
                                             const SOAPString& reason);
    // The text of the exception being handled; call only inside a catch.
    static SOAPString describeCurrentException();
    // The text of a reply element from a CIM text: raw (the printer
    // escapes), without the control characters XML forbids.
    static SOAPString toReplyText(const WXNString& text);

    // ---- request addressing ----
    static SOAPString getResourceUri(const WXNString& classNamespace, const WXNString& className);
    static WXNString getEPRResourceURI(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<WSManagementInfo>& info);
    static WXNString getEPRResourceURI(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<SOAPMessage>& message);
    static WXNString getEPRNameSpace(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<WSManagementInfo>& info);
    static WXNString getEPRNameSpace(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<SOAPMessage>& message);
    // Selectors in document order, texts escaped; a selector holding an
    // endpoint reference becomes a reference with a namespace path. The
    // references of each level are those its own selectors hold.
    static PropertyListPtr extractSelectorSetFrom(const WXNSmrPtr<SOAPElement>& selectorSet,
                                                  const WXNSmrPtr<WSManagementInfo>& info);
    static PropertyListPtr eprSelectoSetToPropertyList(const WXNSmrPtr<WSAddressingEPR>& epr,
                                                       const WXNSmrPtr<WSManagementInfo>& info);
    static PropertyListPtr eprSelectoSetToPropertyList(const WXNSmrPtr<WSAddressingEPR>& epr,
                                                       const WXNSmrPtr<SOAPMessage>& message);
    // The header selectors in the request's order, texts as received, a
    // name given twice kept twice for the operation handler's key check.
    static PropertyListPtr wsmanSelectorSetToPropertyList(WXNSmrPtr<WSManagementInfo>& info);
    // Throws wsman:InvalidSelectors when the request's header selectors
    // name no property of the class its resource URI addresses, or name
    // some of its keys but not all; with instanceOnly (Get, Put, Delete)
    // also when they name no key at all.
    static void checkSelectorNames(const WXNSmrPtr<SOAPMessage>& message, bool instanceOnly);
    // The first name the list gives twice, in any letter case; null when
    // none.
    static SOAPStringPtr repeatedSelector(const WSManagementInfo::SelectorList& selectors);
    static WXNSmrPtr<WXNValMap<WXNString, WXNString> > toFilterMap(const WSManagementInfo::SelectorList& selectors);
    static NameListPtr toPropertyList(const std::set<SOAPString>& names);

    // ---- typed values from request text ----
    // Class-library exceptions (CI_Exception) for text that cannot be read,
    // unless ignoreExceptions, which gives null instead.
    static WXNSmrPtr<IWexaValue> parseAtomicValue(const IWexaType& ptype, const SOAPString& text,
                                                  bool ignoreExceptions);
    // The fault text for text that does not read as the declared type of
    // what ("Property", "Parameter") name: the name, the text refused
    // (shortened when long) and the type expected, in words.
    // An element of an array (index, counted from 0) is named by its place.
    static SOAPString refusedValueText(const char* what, const WXNString& name, const IWexaType& ptype,
                                       const SOAPString& text, std::size_t index = CIMValueText::whole);
    static WXNSmrPtr<IWexaValue> makeAtomicValue(const IWexaType& ptype, const WXNSmrPtr<SOAPElement>& element);
    // The value of a property's or parameter's element in its declared
    // atomic type: its text, or for a datetime the text of the DSP0230
    // element it holds (wrapper, when the caller found it elsewhere, else
    // a child of element). Null when refused, with the fault text for what
    // ("Property", "Parameter") name in refused; index is the element's
    // place in its array.
    static WXNSmrPtr<IWexaValue> readAtomicElement(const WXNSmrPtr<SOAPElement>& element, const IWexaType& ptype,
                                                   const char* what, const WXNString& name, SOAPString& refused,
                                                   const SOAPElement* wrapper = nullptr,
                                                   std::size_t index = CIMValueText::whole);
    // The child of element that is one of DSP0230's datetime elements
    // (Datetime, Interval, Date, Time, CIM_DateTime); null when none is.
    static const SOAPElement* datetimeWrapper(const WXNSmrPtr<SOAPElement>& element);
    static bool isDatetimeWrapper(const SOAPElement& element);
    // The CIM NULL of the declared type (an element's, for an array) that
    // an element with xsi:nil true or 1 gives, whatever text it holds; null
    // without xsi:nil or with a false one. An xsi:nil that is no XML Schema
    // boolean gives null and the fault text for what ("Property",
    // "Parameter") name in refused.
    static WXNSmrPtr<IWexaValue> nilValue(const SOAPElement& element, const IWexaType& declared, bool embedded,
                                          const char* what, const WXNString& name, SOAPString& refused);
    // The instance the element's children give; null when it has none. A
    // property whose text its type does not take is null, or, when refused
    // is given, ends the reading: null, and the fault text in refused.
    static WXNSmrPtr<IWexaObject> extractEmbeddedInstance(const WXNString& classNameSpace,
                                                          const WXNSmrPtr<IWexaRepository>& repo,
                                                          const WXNSmrPtr<SOAPElement>& element,
                                                          SOAPString* refused = nullptr);
    static void trim(SOAPString& s);

    // ---- endpoint references and instance names ----
    static void streamResourceUri(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                  const WXNString& classNamespace, const WXNString& className);
    static void addSelectorAttribute(const WXNSmrPtr<SOAPElement>& element, const WXNString& selectorNameValue,
                                     const WXNString& attribValue);
    static void addSelectorAttribute(const WXNSmrPtr<MessageContext>& msgContext, IWexaObject& object,
                                     const WXNSmrPtr<SOAPElement>& element, const WXNString& selectorNameValue,
                                     const WXNSmrPtr<IWexaInstanceName>& ref);
    // The Address of the endpoint references a reply writes: the request's
    // To, else the address the request reached, else the anonymous one.
    static WXNString serviceAddress(const WXNSmrPtr<MessageContext>& msgContext);
    // The reference as an EndpointReference element appended to element:
    // an enumeration's item, an instance's own reference, a selector's.
    static void addEndpointReference(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                     const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName, IWexaObject& object,
                                     const WXNString& propertyName);
    // The reference as the content of element, which is the endpoint
    // reference itself (its Address, then its ReferenceParameters): a
    // reference-valued property, parameter or return value, ResourceCreated.
    static void addReferenceContent(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                    const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName, IWexaObject& object,
                                    const WXNString& propertyName);
    static void streamInstanceName(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<IWexaObject>& object,
                                   const WXNSmrPtr<SOAPElement>& element,
                                   const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName);
    static void streamInstanceName(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                   const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName,
                                   const WXNSmrPtr<IWexaObject>& object, const WXNString& propName);
    static void streamEPR(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                          IWexaObject& object, bool inEmbeddedObjectStyle);

    // ---- instances, properties and values ----
    static WXNSmrPtr<SOAPElement> streamInstance(const WXNSmrPtr<MessageContext>& msgContext,
                                                 const WXNSmrPtr<SOAPElement>& element, std::ostream& ostr,
                                                 IWexaObject& object, const NameListPtr& propertyList,
                                                 bool continueOnException, const WXNSmrPtr<IWexaClass>& objectClass,
                                                 bool includeClassOrigin, bool inEmbeddedObjectStyle, bool streamEPR,
                                                 bool onlyEPR);
    static void streamPropertyByIndexOrName(const WXNSmrPtr<MessageContext>& msgContext,
                                            const WXNSmrPtr<SOAPElement>& element, std::ostream& ostr,
                                            IWexaObject& object, const WXNString& propertyName, size_t index,
                                            bool continueOnException,
                                            const WXNSmrPtr<cimxmlpa::ClassOriginDictionary>& classOriginDictionary,
                                            const WXNSmrPtr<IWexaClass>& objectClass, bool inEmbeddedObjectStyle);
    static void streamProperty(IWexaObject& object, const WXNSmrPtr<MessageContext>& msgContext,
                               const WXNSmrPtr<SOAPElement>& element, std::ostream& ostr, IWexaProperty& property,
                               bool continueOnException,
                               const WXNSmrPtr<cimxmlpa::ClassOriginDictionary>& classOriginDictionary,
                               const WXNSmrPtr<IWexaClass>& objectClass, bool inEmbeddedObjectStyle);
    static void streamValue(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                            std::ostream& ostr, const IWexaValue& value, bool continueOnException,
                            bool inEmbeddedObjectStyle);
    static void streamArray(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                            std::ostream& ostr, const WXNString& propertyName, const ValueList& array,
                            const WXNSmrPtr<IWexaType>& arrayType, bool continueOnException,
                            bool inEmbeddedObjectStyle);
    static void streamParameter(const SOAPString& paramName, const WXNSmrPtr<MessageContext>& msgContext,
                                const WXNSmrPtr<SOAPElement>& element, std::ostream& ostr, const IWexaValue& value,
                                const SOAPStringPtr& targetClassNamespace, const SOAPStringPtr& prefix,
                                bool continueOnException, bool inEmbeddedObjectStyle, bool inReference);
    static void streamReturnValue(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                  std::ostream& ostr, const IWexaValue& value, const SOAPString& methodName,
                                  const SOAPString& targetClassName, const SOAPStringPtr& targetClassNamespace,
                                  const SOAPStringPtr& prefix, bool continueOnException, bool inEmbeddedObjectStyle);
    static WXNSmrPtr<SOAPElement> makeReturnMethodElement(const SOAPString& methodName, const SOAPStringPtr& prefix,
                                                          const SOAPStringPtr& uri);
    static bool isArrayFinished(const WXNSmrPtr<ValueList>& arrayValues, const WXNString& lastParanName,
                                const WXNString& currentName);
    // The place, counted from 0, that an element named currentName takes
    // in its array: after the pending array's elements, or first in a new
    // one.
    static std::size_t arrayIndex(const WXNSmrPtr<ValueList>& arrayValues, const WXNString& lastParanName,
                                  const WXNString& currentName);
    static void resetArrayIfNecessary(const PropertyListPtr& properties, const WXNString& lastParanName,
                                      const WXNString& currentName, bool& arrayFinished,
                                      WXNSmrPtr<ValueList>& values, WXNSmrPtr<IWexaType>& lastEmbeddedType);

    // ---- enumeration context and enumeration replies ----
    // What one enumeration needs between requests, carried by the client
    // as "I"|"O"|"Q" _ server context _ "ObjAndEPR"|"EPROnly"|"None" _
    // time-out in seconds _ XPath. A text without the time-out reads as 0
    // (none known).
    struct EnumContext {
        EnumContext(const WXNString& opHandlerContext, const WXNboolean& instanceNameOrObject,
                    const RESPONSE_TYPE& respType, const WXNString& xpathExp);
        explicit EnumContext(const WXNString& encodedCtx);
        // Never fails: a foreign text gives values naming no enumeration.
        void decode(const WXNString& encodedCtx);
        WXNString encode() const;
        const WXNString& getOpHandlerContext() const { return _opHandlerContext; }
        WXNboolean getInstanceNameOrObject() const { return _instanceNameOrObject; }
        RESPONSE_TYPE getRespType() const { return _respType; }
        // The objects a query gives, pulled as its enumeration is (first
        // token "Q"); the objects of the other enumerations are "O".
        bool isQuery() const { return _query; }
        EnumContext& asQuery()
        {
            _query = true;
            return *this;
        }
        // How long the context lives after a request, in seconds; 0 when
        // the server's default applies.
        WXNuint32 getSeconds() const { return _seconds; }
        EnumContext& lasting(WXNuint32 seconds)
        {
            _seconds = seconds;
            return *this;
        }

        WXNString _opHandlerContext;
        WXNString _xpathExp;
        WXNboolean _instanceNameOrObject;
        RESPONSE_TYPE _respType;
        bool _query = false;
        WXNuint32 _seconds = 0;
    };
    static SOAPString getResponseStr(RESPONSE_TYPE respType);
    static bool isPullRsp(RESPONSE_TYPE respType);
    // The request's WS-Enumeration (prefix, namespace); the internal
    // server error when it has none.
    static std::pair<SOAPStringPtr, SOAPStringPtr> getWSEnPrefixUri(const WXNSmrPtr<MessageContext>& msgContext);
    static std::pair<SOAPStringPtr, SOAPStringPtr> getPrefixUriForResponseEnumerate(
        const WXNSmrPtr<MessageContext>& msgContext);
    static void streamEnumerationContext(const WXNSmrPtr<MessageContext>& msgContext, WXNSmrPtr<SOAPElement>& element,
                                         const WXNString& enumContextValue);
    static WXNSmrPtr<SOAPElement> streamEndOfSequence(const WXNSmrPtr<MessageContext>& msgContext,
                                                      WXNSmrPtr<SOAPElement>& element, bool endOfSequence);
    // The items of an enumeration reply: those an earlier reply could not
    // hold first, then the handler's; after the reply, those it could not
    // hold either (left), in order.
    template <class T>
    struct ReplyItems {
        std::vector<T> kept;
        WXNSmrPtr<qumo::MultiResponseCollection<T> > response;
        std::vector<T> left;

        bool hasNext() const { return _next < kept.size() || (!response.IsNull() && response->hasNext()); }
        T next() { return _next < kept.size() ? kept[_next++] : response->next(); }
        // The item taken last did not fit: it and every one after it are
        // left.
        void leaveFrom(const T& item)
        {
            left.push_back(item);
            while (hasNext())
                left.push_back(next());
        }

    private:
        std::size_t _next = 0;
    };
    // Enumeration replies written item by item through the callback, which
    // writes and detaches each item handed to it. A PartialXMLPrint callback
    // keeps the reply within the request's MaxEnvelopeSize: the items it
    // cannot hold are left (mayStop false: no later reply can take them).
    static void streamInstanceNames(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                    ReplyItems<WXNSmrPtr<IWexaInstanceName> >& items, RESPONSE_TYPE respType,
                                    SOAPElement::StreamInstanceCallback& streamCallBack,
                                    const WXNString& enumerationContext, bool endOfSequence);
    static void streamInstances(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                ReplyItems<WXNSmrPtr<IWexaObject> >& items, RESPONSE_TYPE respType,
                                SOAPElement::StreamInstanceCallback& streamCallback, const NameListPtr& propertyList,
                                bool continueOnException, const WXNSmrPtr<IWexaClass>& objectClass,
                                bool includeClassOrigin, bool inEmbeddedObjectStyle,
                                const WXNString& enumerationContext, bool endOfSequence, bool mayStop = true);
    // The same over the handler's items alone.
    static void streamInstances(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                const WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaObject> > >& response,
                                RESPONSE_TYPE respType, SOAPElement::StreamInstanceCallback& streamCallback,
                                const NameListPtr& propertyList, bool continueOnException,
                                const WXNSmrPtr<IWexaClass>& objectClass, bool includeClassOrigin,
                                bool inEmbeddedObjectStyle, const WXNString& enumerationContext, bool endOfSequence);
    // The EncodingLimit fault of a reply whose first item (or, when no later
    // reply can follow, whose items) does not fit within the request's
    // MaxEnvelopeSize: limit and what the reply would take, in octets.
    [[noreturn]] static void refuseOversizeReply(const WXNSmrPtr<SOAPMessage>& message, std::size_t limit,
                                                 std::size_t length, bool oneItem);
    // The whole reply in the tree, without a callback.
    static void streamInstances(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                                const WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaValue> > >& response,
                                RESPONSE_TYPE respType, const NameListPtr& propertyList, bool continueOnException,
                                const WXNSmrPtr<IWexaClass>& objectClass, bool includeClassOrigin,
                                bool inEmbeddedObjectStyle, const WXNString& enumerationContext, bool endOfSequence);

    // ---- Identify ----
    // "\r\n", the XML declaration, then the reply; a fault is thrown.
    static void sendIdentifyResponse(const WXNSmrPtr<SOAPMessage>& requestMessage, std::ostream& ostr);

private:
    WSManUtil() = delete;
    static PropertyListPtr selectorsAt(const WXNSmrPtr<SOAPElement>& selectorSet,
                                       const WXNSmrPtr<WSManagementInfo>& info, int depth);
    static PropertyListPtr eprSelectorsAt(const WXNSmrPtr<WSAddressingEPR>& epr,
                                          const WXNSmrPtr<WSManagementInfo>& info, int depth);
    // Either form of a reference: inside an EndpointReference element
    // (wrapped) or as element's own content.
    static void writeReference(const WXNSmrPtr<MessageContext>& msgContext, const WXNSmrPtr<SOAPElement>& element,
                               const WXNSmrPtr<IWexaInstanceName>& ptrInstanceName, IWexaObject& object,
                               const WXNString& propertyName, bool wrapped);
};

#endif
