// cimxmlpa::CIMXMLUtil: the CIM-XML (DSP0201) writer of the adapter, plus its
// status tables and ERROR elements. Static members only.
//
// Every writer appends onto a std::ostream the caller owns. Pass a
// cimxmlpa::CIMXMLStream (which is a std::ostream) for the whole reply body:
// the writers then append straight into its reused block buffer. Any other
// std::ostream works too; each call then writes through a short-lived
// CIMXMLStream of its own.
//
// Two flags travel through most writers: continueOnException (a failure in a
// guarded step becomes an ERROR element plus a log line, and writing goes on;
// WXNNetException always reaches the caller) and inEmbeddedObjectStyle (the
// element is written as escaped text, to stand as the content of a VALUE).
// In that style names stay as they are and text content is escaped once
// more than in plain style, so the embedded document reads back whole.
// Lines end with one LF.
//
// Thread-safety: no locks. Calls on different streams may run at once; the
// one shared value, the advertised host name, is set at adapter
// construction before requests are served and only read afterwards.
#ifndef CIMXMLPA_CIMXMLUTIL_H
#define CIMXMLPA_CIMXMLUTIL_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>

#include "ClassOriginDictionary.h"
#include "IWexaActualParameter.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"

namespace qumo {
class IQualifierDef;
class IQualifier;
class IPropertyDef;
class IParameterDef;
class IMethodDef;
}  // namespace qumo

namespace cimxmlpa {

class CIMXMLUtil {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;
    typedef WXNSmrPtr<ClassOriginDictionary> OriginDictionary;
    typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

    // Index meaning "look the property up by its name".
    static const size_t BY_NAME = static_cast<size_t>(-1);

    // Markup of the embedded-object style.
    static const WXNString XML_LT;          // "&lt;"
    static const WXNString XML_GT;          // "&gt;"
    static const WXNString XML_QUOTE;       // "&quot;"
    static const WXNString HTML_LINE_FEED;  // "&#10;"
    static const WXNString HTML_SPACE;      // "&#32;"

    // ---- tag writers ----------------------------------------------------
    // A start tag with up to two attributes (a pair with an empty name is
    // left out); values are written as given.
    static std::ostream& insertHTMLOpenTag(std::ostream& ostr, const WXNString& tag,
                                           bool inEmbeddedObjectStyle,
                                           const WXNString& name1 = WXNString(),
                                           const WXNString& value1 = WXNString(),
                                           const WXNString& name2 = WXNString(),
                                           const WXNString& value2 = WXNString());
    static std::ostream& insertHTMLCloseTag(std::ostream& ostr, const WXNString& tag,
                                            bool inEmbeddedObjectStyle);

    // ---- message frame and pulled-enumeration parameters ----------------
    // XML declaration, CIM and MESSAGE start tags; the three texts come from
    // the request and are escaped.
    static void streamMessageHeader(std::ostream& ostr, const WXNString& msgId,
                                    const WXNString& strCIMVersion,
                                    const WXNString& strDTDVersion);
    static void streamMessageTrailer(std::ostream& ostr);
    static void streamEndOfSequence(std::ostream& ostr, bool endOfSequence);
    static void streamEnumerationContext(std::ostream& ostr, const WXNString& enumContextValue);

    // ---- paths ----------------------------------------------------------
    static void streamNameSpacePath(std::ostream& ostr, const IWexaNameSpacePath& path,
                                    bool continueOnException, bool inEmbeddedObjectStyle);
    // The two path writers throw AdapterException ("NameSpacePath missing",
    // status 1) before writing anything when the name has no namespace path.
    static void streamClassPath(std::ostream& ostr, const IWexaInstanceName& name,
                                bool continueOnException);
    static void streamInstancePath(std::ostream& ostr, const IWexaInstanceName& name,
                                   bool continueOnException, bool inEmbeddedObjectStyle);
    static void streamObjectPath(std::ostream& ostr, const IWexaInstanceName& name,
                                 bool continueOnException);
    static void streamInstanceName(std::ostream& ostr, const IWexaInstanceName& name,
                                   bool continueOnException, bool inEmbeddedObjectStyle);
    // The object's local namespace path, or empty.
    static WXNString getClassNamespace(const IWexaObject& object);
    // Takes hostName only while none is set (empty counts as none).
    static bool initializeAdvertisedHostName(const WXNString& hostName);

    // ---- values, properties, parameters ---------------------------------
    // forceEmptyValueTags changes nothing: an assigned value always has its
    // VALUE, an empty string too, since a missing one reads as NULL.
    static void streamValue(std::ostream& ostr, const IWexaValue& value, bool continueOnException,
                            bool inEmbeddedObjectStyle, bool forceEmptyValueTags,
                            bool addValueRefElemet);
    static void streamArray(std::ostream& ostr, const ValueList& elements,
                            const IWexaType& arrayType, bool continueOnException,
                            bool inEmbeddedObjectStyle, bool forceEmptyValueTags);
    // cls is accepted and not used.
    static void streamProperty(std::ostream& ostr, IWexaObject& owner,
                               const IWexaProperty& property, bool continueOnException,
                               const OriginDictionary& dictionary,
                               const WXNSmrPtr<IWexaClass>& cls, bool inEmbeddedObjectStyle);
    // index BY_NAME looks the property up by propertyName.
    static void streamPropertyByIndexOrName(std::ostream& ostr, IWexaObject& owner,
                                            const WXNString& propertyName, size_t index,
                                            bool continueOnException,
                                            const OriginDictionary& dictionary,
                                            const WXNSmrPtr<IWexaClass>& cls,
                                            bool inEmbeddedObjectStyle);
    static void streamPropertyOrigin(std::ostream& ostr, const WXNString& propertyName,
                                     const OriginDictionary& dictionary,
                                     bool inEmbeddedObjectStyle);
    // PARAMVALUE, or IPARAMVALUE when isIntrinsic; continueOnException is
    // accepted and not used (the parameter writer has its own rule).
    static void streamParameter(std::ostream& ostr, const IWexaActualParameter& parameter,
                                bool isIntrinsic, bool continueOnException);

    // ---- instances and objects ------------------------------------------
    // A null propertyList writes every property; cls (may be null) with
    // includeClassOrigin adds CLASSORIGIN/PROPAGATED.
    static void streamInstance(std::ostream& ostr, IWexaObject& object,
                               const PropertyList& propertyList, bool continueOnException,
                               const WXNSmrPtr<IWexaClass>& cls, bool includeClassOrigin,
                               bool inEmbeddedObjectStyle);
    static void streamValueNamedInstance(std::ostream& ostr, IWexaObject& object,
                                         const PropertyList& propertyList,
                                         bool continueOnException,
                                         const WXNSmrPtr<IWexaClass>& cls,
                                         bool includeClassOrigin);
    static void streamInstanceWithPath(std::ostream& ostr, IWexaObject& object,
                                       const PropertyList& propertyList,
                                       bool continueOnException, const WXNSmrPtr<IWexaClass>& cls,
                                       bool includeClassOrigin);
    static void streamValueObjectWithPath(std::ostream& ostr, IWexaObject& object,
                                          const PropertyList& propertyList,
                                          bool continueOnException,
                                          const WXNSmrPtr<IWexaClass>& cls,
                                          bool includeClassOrigin);
    // VALUE.OBJECTWITHPATH or VALUE.OBJECT; propertyList is accepted and not
    // used (all properties are written).
    static void streamObject(std::ostream& ostr, IWexaObject& object,
                             const PropertyList& propertyList, bool continueOnException,
                             const WXNSmrPtr<IWexaClass>& cls, bool includeClassOrigin,
                             bool inEmbeddedObjectStyle);
    // The object's class from the provider manager's repository; null when
    // unknown or on failure (logged, never thrown).
    static WXNSmrPtr<IWexaClass> getWexaClass(const IWexaObject& object);

    // ---- class metadata (plain style, no guarded steps) -----------------
    static void streamClass(std::ostream& ostr, const IWexaClass& cls,
                            const PropertyList& propertyList, bool includeQualifiers,
                            bool includeClassOrigin, bool localOnly);
    // Nothing for null.
    static void streamQualifierDef(std::ostream& ostr, const qumo::IQualifierDef* definition);
    static void streamQualifier(std::ostream& ostr, const qumo::IQualifier& qualifier,
                                const IWexaClass& cls);
    static void streamPropertyDef(std::ostream& ostr, const qumo::IPropertyDef& definition,
                                  const IWexaClass& cls, bool includeQualifiers, bool localOnly,
                                  bool includeClassOrigin);
    static void streamParameterDef(std::ostream& ostr, const qumo::IParameterDef& definition,
                                   const IWexaClass& cls, bool includeQualifiers,
                                   bool localOnly);
    static void streamMethod(std::ostream& ostr, const qumo::IMethodDef& definition,
                             const IWexaClass& cls, bool includeQualifiers, bool localOnly,
                             bool includeClassOrigin);
    static void streamIParamQueryResultClass(std::ostream& ostr,
                                             const WXNSmrPtr<IWexaClass>& cls);
    static void streamValueClassObjectWithPath(std::ostream& ostr,
                                               const WXNSmrPtr<IWexaClass>& cls,
                                               const WXNSmrPtr<IWexaNameSpacePath>& path,
                                               const PropertyList& propertyList,
                                               bool continueOnException,
                                               bool includeQualifiers, bool includeClassOrigin,
                                               bool localOnly);

    // ---- table rows -----------------------------------------------------
    static void streamTableCellDeclaration(std::ostream& ostr, const WXNString& column,
                                           size_t position);
    // Nothing for null lists.
    static void streamTableRowDeclaration(std::ostream& ostr,
                                          const WXNSmrPtr<WXNValSlist<WXNString> >& columns);
    static void streamTableRow(std::ostream& ostr,
                               const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >& row);

    // ---- status tables and ERROR elements (defined in CIMXMLUtilStatus.cpp)
    static int translateOperationHandlerStatus(int status);
    static WXNString getStatusCodeDescription(int code);
    static WXNString createCIMErrorMsg(int status, const WXNString& message);
    // ERROR element and a line feed.
    static void streamError(std::ostream& out, int status, const WXNString& message);
    // ERROR element, no line feed; e may be null; attached instances inside.
    static void streamError(std::ostream& out, int status, const WXNSmrPtr<WexaBaseException>& e);
    static void streamError(std::ostream& out, const WXNSmrPtr<WexaBaseException>& e);
    static void streamUnknownInstanceAsCimError(std::ostream& out,
                                                const WXNSmrPtr<IWexaObject>& object);
    static void streamCimInstanceAsCimError(std::ostream& out,
                                            const WXNSmrPtr<IWexaObject>& object);
    static bool checkHierarchy(const WXNSmrPtr<IWexaObject>& object, const WXNString& prefix);
    static bool isCimDescendent(const WXNSmrPtr<IWexaObject>& object);
    static bool isCimErrorDescendent(const WXNSmrPtr<IWexaObject>& object);
    static bool validateCIMVersion(const WXNString& version);
    static bool validateDTDVersion(const WXNString& version);
    static const WXNString CIM_PREFIX;                     // "CIM_"
    static const WXNString CIM_ERROR_CLASS_NAME;           // "CIM_Error"
    static const WXNString CIM_ERROR_ERROR_SOURCE;         // "ErrorSource"
    static const WXNString CIM_ERROR_ERROR_SOURCE_FORMAT;  // "ErrorSourceFormat"
    static const WXNString CIM_ERROR_SOURCE_FORMAT_OTHER;  // "OtherErrorSourceFormat"
    static const uint16_t CIM_ERROR_SOURCE_OTHER = 1;
    static const uint16_t CIM_ERROR_SOURCE_OBJ_PATH = 2;

    // ---- parameter names of a call (defined in CIMXMLUtilParameterNames.cpp)
    static bool validateParameterNames(const WXNSmrPtr<WXNCIMMethodCall>& call,
                                       const std::set<WXNString>& requiredParamNames,
                                       const std::set<WXNString>& otherParamNames);

private:
    CIMXMLUtil() = delete;

    static WXNString advertisedHostName;

    friend class CIMXMLWriter;
};

}  // namespace cimxmlpa

#endif
