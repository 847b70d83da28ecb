// CIMXMLUtil's status tables (server status to DSP0200 code, code to
// description), the ERROR element with the instances an exception carries,
// and the CIM and DTD version tests.
#include <cctype>
#include <map>
#include <memory>

#include "AdapterUtils.h"
#include "CIMUtil.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"

namespace cimxmlpa {

const WXNString CIMXMLUtil::CIM_PREFIX("CIM_");
const WXNString CIMXMLUtil::CIM_ERROR_CLASS_NAME("CIM_Error");
const WXNString CIMXMLUtil::CIM_ERROR_ERROR_SOURCE("ErrorSource");
const WXNString CIMXMLUtil::CIM_ERROR_ERROR_SOURCE_FORMAT("ErrorSourceFormat");
const WXNString CIMXMLUtil::CIM_ERROR_SOURCE_FORMAT_OTHER("OtherErrorSourceFormat");
const uint16_t CIMXMLUtil::CIM_ERROR_SOURCE_OTHER;
const uint16_t CIMXMLUtil::CIM_ERROR_SOURCE_OBJ_PATH;

namespace {

typedef std::map<int, WXNString> DescriptionMap;
typedef std::map<int, int> TranslationMap;

std::unique_ptr<const DescriptionMap> buildStatusCodeDescriptionMap()
{
    std::unique_ptr<DescriptionMap> map(new DescriptionMap{
        {0, "Success."},
        {1, "A general error occurred that is not covered by a more specific error code."},
        {2, "Access to a CIM resource is not available to the client."},
        {3, "The target namespace does not exist."},
        {4, "One or more parameter values passed to the method are not valid."},
        {5, "The specified class does not exist."},
        {6, "The requested object cannot be found."},
        {7, "The requested operation is not supported."},
        {8, "The operation cannot be invoked on this class because it has subclasses."},
        {9, "The operation cannot be invoked on this class because one or more instances of "
            "this class exist."},
        {10, "The operation cannot be invoked because the specified superclass does not exist."},
        {11, "The operation cannot be invoked because an object already exists."},
        {12, "The specified property does not exist."},
        {13, "The value supplied is not compatible with the type."},
        {14, "The query language is not recognized or supported."},
        {15, "The query is not valid for the specified query language."},
        {16, "The extrinsic method cannot be invoked."},
        {17, "The specified extrinsic method does not exist."},
        {20, "The specified Namespace is not empty."},
        {21, "The enumeration identified by the specified context cannot be found, is in a "
             "closed state, does not exist, or is otherwise invalid"},
        {22, "The specified operation timeout is not supported by the CIM Server."},
        {23, "The Pull operation has been abandoned due to execution of a concurrent "
             "CloseEnumeration operation on the same enumeration."},
        {24, "The attempt to abandon a concurrent Pull operation on the same enumeration failed, "
             "the concurrent Pull operation proceeds normally."},
        {25, "Using a filter in the enumeration is not supported by the CIM Server."},
        {26, "The CIM Server does not support continuation on error."},
        {27, "The CIM Server has failed the operation based upon exceeding server limits."},
        {28, "The CIM Server is in the process of shutting down and cannot process the "
             "operatoin at this time."},
    });
    return std::unique_ptr<const DescriptionMap>(map.release());
}

std::unique_ptr<const TranslationMap> buildStatusCodeTranslationMap()
{
    std::unique_ptr<TranslationMap> map(new TranslationMap);
    for (int status = 0; status <= 14; ++status)
        (*map)[status] = status;
    (*map)[15] = 7;   // query feature not supported
    (*map)[16] = 15;  // invalid query
    (*map)[17] = 17;  // method not available / not found
    for (int status = 20; status <= 28; ++status)
        (*map)[status] = status;
    (*map)[1000] = 4;  // parameter missing
    (*map)[1001] = 1;  // out of memory
    return std::unique_ptr<const TranslationMap>(map.release());
}

// Built once at library load, descriptions first, and only read after.
const std::unique_ptr<const DescriptionMap> statusCodeDescriptionMap =
    buildStatusCodeDescriptionMap();
const std::unique_ptr<const TranslationMap> statusCodeTranslationMap =
    buildStatusCodeTranslationMap();

// The escaped DESCRIPTION text: the code's text, then " (message)".
WXNString describe(int code, const WXNString& message)
{
    WXNString description = CIMXMLUtil::getStatusCodeDescription(code);
    if (!message.isNull())
        description += " (" + message + ")";
    return CIMUtil::xmlEncode(description);
}

void writeStartTag(std::ostream& out, int code, const WXNString& message)
{
    out << "<ERROR CODE=\"" << code << "\" DESCRIPTION=\"" << describe(code, message) << '"';
}

// A CIM_Error instance without namespace and key, carrying the error
// source format and one string property.
WXNSmrPtr<IWexaObject> newCimError(uint16_t format, const WXNString& textProperty,
                                   const WXNString& text)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
    properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        CIMXMLUtil::CIM_ERROR_ERROR_SOURCE_FORMAT,
        WXNSmrPtr<IWexaValue>(new CWexaValue(static_cast<unsigned short>(format), CWexaType::uint16)),
        false)));
    properties->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(textProperty, WXNSmrPtr<IWexaValue>(new CWexaValue(text)), false)));
    return WXNSmrPtr<IWexaObject>(
        new CWexaObject(WXNString(), CIMXMLUtil::CIM_ERROR_CLASS_NAME, WXNString(), properties));
}

void writeInstance(std::ostream& out, IWexaObject& object)
{
    CIMXMLUtil::streamInstance(out, object, CIMXMLUtil::PropertyList(), true,
                               WXNSmrPtr<IWexaClass>(), false, false);
}

// A version: digits, a dot, digits.
bool isDottedVersion(const WXNString& text)
{
    size_t i = 0;
    const size_t n = text.length();
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    if (digits == 0 || i >= n || text[i] != '.')
        return false;
    ++i;
    digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    return digits > 0 && i == n;
}

// At least 2.0: the number before the dot, leading zeros aside, is 2 or
// more. Read
// without the C library, whose number parsing follows the locale.
bool isSupportedVersion(const WXNString& version)
{
    if (!isDottedVersion(version))
        return false;
    size_t i = 0;
    while (version[i] == '0')
        ++i;
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(version[i + digits])))
        ++digits;
    return digits > 1 || (digits == 1 && version[i] >= '2');
}

}  // namespace

int CIMXMLUtil::translateOperationHandlerStatus(int status)
{
    const TranslationMap::const_iterator found = statusCodeTranslationMap->find(status);
    if (found != statusCodeTranslationMap->end())
        return found->second;
    AdapterUtils::log("cimxmlpa::CIMXMLUtil::translateOperationHandlerStatus",
                      "No mapping found for status code " + WXNString::itoa(status, 10),
                      WexaTraceLog::WEXA_ERROR);
    return 1;
}

WXNString CIMXMLUtil::getStatusCodeDescription(int code)
{
    const DescriptionMap::const_iterator found = statusCodeDescriptionMap->find(code);
    if (found != statusCodeDescriptionMap->end())
        return found->second;
    AdapterUtils::log("cimxmlpa::CIMXMLUtil::getStatusDescription",
                      "No description found for status code " + WXNString::itoa(code, 10),
                      WexaTraceLog::WEXA_ERROR);
    return WXNString();
}

WXNString CIMXMLUtil::createCIMErrorMsg(int status, const WXNString& message)
{
    const int code = translateOperationHandlerStatus(status);
    return "<ERROR CODE=\"" + WXNString::itoa(code, 10) + "\" DESCRIPTION=\"" +
           describe(code, message) + "\" />";
}

void CIMXMLUtil::streamError(std::ostream& out, int status, const WXNString& message)
{
    out << createCIMErrorMsg(status, message) << '\n';
}

void CIMXMLUtil::streamError(std::ostream& out, int status, const WXNSmrPtr<WexaBaseException>& e)
{
    const int code = translateOperationHandlerStatus(status);
    writeStartTag(out, code, e.IsNull() ? WXNString() : e->getMessage());
    bool wroteInstance = false;
    const WexaBaseException::InstanceListPtr instances =
        e.IsNull() ? WexaBaseException::InstanceListPtr() : e->getInstances();
    if (!instances.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*instances);
        while (it()) {
            const WXNSmrPtr<IWexaObject>& instance = it.key();
            if (instance.IsNull())
                continue;
            if (!wroteInstance) {
                out << ">\n";
                wroteInstance = true;
            }
            if (isCimErrorDescendent(instance))
                writeInstance(out, *instance);
            else if (isCimDescendent(instance))
                streamCimInstanceAsCimError(out, instance);
            else
                streamUnknownInstanceAsCimError(out, instance);
        }
    }
    out << (wroteInstance ? "</ERROR>" : "/>");
}

void CIMXMLUtil::streamError(std::ostream& out, const WXNSmrPtr<WexaBaseException>& e)
{
    streamError(out, e.IsNull() ? 1 : e->getCode(), e);
}

// The ERROR element's writer escapes the property value, so the path is
// written into the string once, as text that reads back as the element.
void CIMXMLUtil::streamCimInstanceAsCimError(std::ostream& out,
                                             const WXNSmrPtr<IWexaObject>& object)
{
    CIMXMLStream path;
    const WXNSmrPtr<IWexaInstanceName> name = object->getInstanceName();
    if (!name.IsNull())
        streamInstancePath(path, *name, true, false);
    const WXNString text(path.str().c_str(), path.str().size());
    writeInstance(out, *newCimError(CIM_ERROR_SOURCE_OBJ_PATH, CIM_ERROR_ERROR_SOURCE, text));
}

void CIMXMLUtil::streamUnknownInstanceAsCimError(std::ostream& out,
                                                 const WXNSmrPtr<IWexaObject>& object)
{
    CIMXMLStream instance;
    writeInstance(instance, *object);
    const WXNString text(instance.str().c_str(), instance.str().size());
    writeInstance(out,
                  *newCimError(CIM_ERROR_SOURCE_OTHER, CIM_ERROR_SOURCE_FORMAT_OTHER, text));
}

bool CIMXMLUtil::checkHierarchy(const WXNSmrPtr<IWexaObject>& object, const WXNString& prefix)
{
    if (object.IsNull())
        return false;
    for (WXNSmrPtr<IWexaClass> cls = getWexaClass(*object); !cls.IsNull();
         cls = cls->getBaseClass()) {
        if (cls->getName().beginsWith(prefix.isNull() ? "" : prefix.data(), 0))
            return true;
    }
    return false;
}

bool CIMXMLUtil::isCimDescendent(const WXNSmrPtr<IWexaObject>& object)
{
    return checkHierarchy(object, CIM_PREFIX);
}

bool CIMXMLUtil::isCimErrorDescendent(const WXNSmrPtr<IWexaObject>& object)
{
    return checkHierarchy(object, CIM_ERROR_CLASS_NAME);
}

bool CIMXMLUtil::validateCIMVersion(const WXNString& version)
{
    return isSupportedVersion(version);
}

bool CIMXMLUtil::validateDTDVersion(const WXNString& version)
{
    return isSupportedVersion(version);
}

}  // namespace cimxmlpa
