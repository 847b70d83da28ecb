// CIMUtil: the CIM-XML writer. Static operations only, no state: they turn
// the CIM object model into CIM-XML text written into a caller-supplied
// std::ostream (one stream per thread), escape text for XML, frame messages
// and requests, write ERROR elements, read a CIM-XML HTTP response body, and
// parse embedded instances and instance paths given as text.
//
// Writers taking `continueOnException` run some steps under a guard: with the
// flag set, a failure inside such a step is written as an ERROR element where
// the step's output would have stood, logged, and writing goes on; network
// failures always propagate. `inEmbeddedObjectStyle` writes every markup
// character of the elements as &lt; &gt; &quot; and escapes names and values
// twice, so the output can stand as character data inside another document
// and still read back whole after that document's one unescaping. Embedded
// instances (object-valued properties) are written the DSP0201 way, as the
// text of a string VALUE marked EmbeddedObject="instance".
#ifndef CIMUTIL_H
#define CIMUTIL_H

#include <istream>
#include <ostream>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaTraceLog.h"

class IWexaValue;
class IWexaObject;
class IWexaProperty;
class IWexaActualParameter;
class IWexaClass;
class IWexaIndication;
class IWexaInstanceName;
class IWexaNameSpacePath;
class WexaBaseException;
class WXNCIMMethodCall;
class WXNCIMForward;
class WXNCIMParamValue;
class WXNCIMMessage;
class WXNHTTPResponse;

namespace qumo {
class IPropertyDef;
}

// Shared texts of the writer, created when the library is loaded.
extern const WXNString XML_LT;            // "&lt;"
extern const WXNString XML_GT;            // "&gt;"
extern const WXNString XML_QUOTE;         // "&quot;"
extern const WXNString HTML_LINE_FEED;    // "&#10;"
extern const WXNString HTML_SPACE;        // "&#32;"
extern const WXNString DEFAULT_NAMESPACE; // "root/vantor/wexaline"

// Index of the first byte equal to c among the first length bytes, or -1.
int findChar(char c, char* buffer, int length);

class CIMUtil {
public:
    // Name passed when properties are written by index.
    static const WXNString nullPropertyName;

    // ---- escaping -------------------------------------------------------
    // Returns istr itself when nothing needs escaping (ostr untouched), else
    // appends the escaped text to ostr and returns its character data.
    static const char* xmlEncode(const char* istr, WXNString& ostr);
    static WXNString xmlEncode(const WXNString& str);
    // The SAX facade already resolved references: returns str unchanged.
    static WXNString xmlDecode(const WXNString& str);

    // ---- message frame --------------------------------------------------
    static void StreamMessageHeader(std::ostream& ostr, int msgId);
    static void StreamMessageTrailer(std::ostream& ostr);
    static void StreamIndicationResponse(std::ostream& ostr, int returnValue);

    // ---- requests -------------------------------------------------------
    static void streamSimpleRequestHeader(std::ostream& ostr, const WXNString& methodName,
                                          bool isIntrinsic, WXNString nameSpace,
                                          bool isFailOverToPeer, bool includeMsgHeader);
    static void streamSimpleRequestTrailer(std::ostream& ostr, bool isIntrinsic,
                                           bool includeMsgTrailer);
    static void StreamSimpleRequest(
        WXNSmrPtr<IWexaInstanceName> instanceName, WXNString methodName,
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > inParameterList,
        bool isFailOverToPeer, std::ostream& ostr, bool includeHeaderTrailer);
    static WXNString StreamSimpleRequest(
        WXNSmrPtr<IWexaInstanceName> instanceName, WXNString methodName,
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > inParameterList,
        bool isFailOverToPeer, bool includeHeaderTrailer);
    // Writes a parsed request again (no message frame) to pass it to a peer.
    static void StreamRequest(std::ostream& ostr, WXNCIMMethodCall& methodCall,
                              WXNCIMForward* forward);
    static void _streamForwardDirective(WXNCIMForward* forward, std::ostream& ostr);

    // ---- errors ---------------------------------------------------------
    static WXNString CreateCIMErrorMsg(int code, WXNString msg);
    static WXNString CreateCIMErrorObject(int code, const WXNString& hostAddress,
                                          const WXNString& hostPort, const WXNString& msg,
                                          const WXNString& who, const WXNString& when);
    static void StreamException(std::ostream& ostr, WexaBaseException& e, bool flag);
    static void Log(const WXNString& who, const WXNString& msg,
                    WexaTraceLog::Severity severity, unsigned whichLogFiles);

    // ---- reading a response body ----------------------------------------
    static WXNString readLine(std::istream* istr);
    // True when the body was read completely. *message is owned by the caller.
    static bool ReadResponseData(std::istream* istr, WXNHTTPResponse& response,
                                 WXNString& dataBuffer, bool& negativeContentLength,
                                 bool displayData, bool outputXMLRawData,
                                 WXNCIMMessage** message, bool compatibilityMode,
                                 bool isStdOutput);

    // ---- objects --------------------------------------------------------
    static void StreamValue(std::ostream& ostr, IWexaValue& value, bool continueOnException,
                            bool inEmbeddedObjectStyle);
    static void _streamArray(std::ostream& ostr,
                             const WXNValSlist<WXNSmrPtr<IWexaValue> >& array,
                             bool continueOnException, bool inEmbeddedObjectStyle);
    static void StreamValueNamedInstance(
        std::ostream& ostr, IWexaObject& object,
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > propertyList,
        bool continueOnException, bool inEmbeddedObjectStyle);
    static void StreamValueObjectWithPath(
        std::ostream& ostr, IWexaObject& object,
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > propertyList,
        const WXNString& hostAddress, const WXNString& hostPort, bool inEmbeddedObjectStyle);
    static void StreamInstance(std::ostream& ostr, IWexaObject& object,
                               WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > propertyList,
                               bool continueOnException, bool inEmbeddedObjectStyle);
    // index -1 selects the property by name.
    static void StreamPropertyByIndexOrName(std::ostream& ostr, IWexaObject& object,
                                            const WXNString& propertyName, int index,
                                            bool continueOnException,
                                            bool inEmbeddedObjectStyle);
    static void StreamProperty(std::ostream& ostr, IWexaProperty& property,
                               bool continueOnException, bool inEmbeddedObjectStyle);
    static void StreamParameter(std::ostream& ostr, IWexaActualParameter& param,
                                bool isIntrinsic, bool continueOnException,
                                bool inEmbeddedObjectStyle);
    static void StreamClass(std::ostream& ostr, IWexaClass& objectclass,
                            bool IncludeClassHierarchy, bool inEmbeddedObjectStyle);

    static bool isAssociation(WXNSmrPtr<IWexaObject>& object);
    static bool isEmbeddedQualified(const WXNString& classNamespace, const WXNString& className,
                                    const WXNString& propertyName);
    static bool isReferenceQualified(const WXNString& classNamespace,
                                     const WXNString& className,
                                     const WXNString& propertyName);
    // The definition belongs to its class; it stays valid only while the
    // repository keeps that class.
    static const qumo::IPropertyDef* _getPropertyDef(const WXNString& classNamespace,
                                                     const WXNString& className,
                                                     const WXNString& propertyName);
    static WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > buildProviderParameterList(
        const WXNValSlist<WXNSmrPtr<WXNCIMParamValue> >& cimList);

    // ---- paths ----------------------------------------------------------
    // The two strings are accepted and not used.
    static void StreamInstanceName(std::ostream& ostr, IWexaInstanceName& instanceName,
                                   const WXNString& hostAddress, const WXNString& hostPort,
                                   bool continueOnException, bool inEmbeddedObjectStyle);
    static void StreamNameSpacePath(std::ostream& ostr, IWexaNameSpacePath& nameSpacePath,
                                    const WXNString& hostAddress, const WXNString& hostPort,
                                    bool continueOnException, bool inEmbeddedObjectStyle);
    static void StreamInstancePath(std::ostream& ostr, IWexaInstanceName& instanceName,
                                   const WXNString& hostAddress, const WXNString& hostPort,
                                   bool continueOnException, bool inEmbeddedObjectStyle);

    // ---- legacy indications ---------------------------------------------
    // One legacy indication as the body of an "ExportIndication" export
    // request (message false) or export message (message true), between the
    // caller's message header and trailer. Additions and entered
    // relationships first fetch both ends of the association from this
    // object manager through a default CIMApi client; removals and left
    // relationships build key-only ends. An indication of no known type, or
    // an association indication whose object is not an association, writes
    // nothing and is logged. The indicated objects travel as embedded
    // instances, each with its instance path, whose host is hostAddress and
    // hostPort unless the path names its own; the request form also carries
    // the intent, the bellwether flag and hostAddress and hostPort in an
    // "IndicationContext" parameter.
    static void StreamIndication(std::ostream& ostr, IWexaIndication& indication,
                                 const WXNString& hostAddress, const WXNString& hostPort,
                                 bool continueOnException, bool message);

    // ---- embedded text --------------------------------------------------
    // INSTANCE text to an object value; instance-path text to a reference
    // value. Malformed text throws WXNXMLError.
    static WXNSmrPtr<IWexaValue> parseEmbeddedInstance(const WXNString& bodyBuf);
    static WXNSmrPtr<IWexaValue> parseEmbeddedInstanceName(const WXNString& bodyBuf);
    // The text of a value marked EmbeddedObject="object": INSTANCE text to
    // an object value as above; a CLASS, checked to be well formed, stays
    // the string it came as (this reader builds no class definitions).
    static WXNSmrPtr<IWexaValue> parseEmbeddedObject(const WXNString& bodyBuf);

private:
    CIMUtil();
};

#endif
