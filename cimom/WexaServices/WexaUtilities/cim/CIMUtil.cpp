// Escaping, message and request frames, error texts, the streaming guard and
// line reading of the CIM-XML writer.
#include "CIMUtil.h"

#include <cstring>
#include <sstream>
#include <string>

#include "CIMUtilGuard.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCIMStrings.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNSockAddr.h"
#include "WXNTokenizer.h"
#include "WexaBaseException.h"

const WXNString XML_LT("&lt;");
const WXNString XML_GT("&gt;");
const WXNString XML_QUOTE("&quot;");
const WXNString HTML_LINE_FEED("&#10;");
const WXNString HTML_SPACE("&#32;");
const WXNString DEFAULT_NAMESPACE("root/vantor/wexaline");

const WXNString CIMUtil::nullPropertyName;

namespace {

const char* const LEGACY_NAMESPACE = "root/vantor/wexaline";

// Control bytes XML 1.0 does not allow in character data. Tab, line feed and
// carriage return are allowed and written as character references.
inline bool isForbiddenControl(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
}

inline bool needsEscaping(unsigned char c)
{
    switch (c) {
    case '\n':
    case '\r':
    case '\t':
    case '<':
    case '>':
    case '&':
    case '"':
        return true;
    default:
        return isForbiddenControl(c);
    }
}

}  // namespace

int findChar(char c, char* buffer, int length)
{
    if (buffer == NULL) {
        return -1;
    }
    for (int i = 0; i < length; ++i) {
        if (buffer[i] == c) {
            return i;
        }
    }
    return -1;
}

// ---- escaping ---------------------------------------------------------

const char* CIMUtil::xmlEncode(const char* istr, WXNString& ostr)
{
    if (istr == NULL || *istr == '\0') {
        return istr;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(istr);
    for (; *p != '\0'; ++p) {
        if (needsEscaping(*p)) {
            break;
        }
    }
    if (*p == '\0') {
        return istr;
    }

    std::string out;
    out.reserve(strlen(istr) + 16);
    for (p = reinterpret_cast<const unsigned char*>(istr); *p != '\0'; ++p) {
        unsigned char c = *p;
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            // UTF-8 sequences pass whole; only bytes XML forbids are dropped.
            if (!isForbiddenControl(c)) {
                out += static_cast<char>(c);
            }
            break;
        }
    }
    ostr += WXNString(out.data(), out.size());
    return ostr.data();
}

WXNString CIMUtil::xmlEncode(const WXNString& str)
{
    if (str.isNull()) {
        return str;
    }
    WXNString work;
    const char* encoded = xmlEncode(str.data(), work);
    if (encoded == str.data()) {
        return str;
    }
    return work;
}

WXNString CIMUtil::xmlDecode(const WXNString& str)
{
    return str;
}

// ---- message frame ----------------------------------------------------

void CIMUtil::StreamMessageHeader(std::ostream& ostr, int msgId)
{
    ostr << WXNCIMStrings::XMLHEADER << '\n'
         << "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"" << msgId
         << "\" PROTOCOLVERSION=\"1.0\">";
}

void CIMUtil::StreamMessageTrailer(std::ostream& ostr)
{
    ostr << "</MESSAGE></CIM>\n";
}

void CIMUtil::StreamIndicationResponse(std::ostream& ostr, int returnValue)
{
    ostr << "<SIMPLEEXPRSP><EXPMETHODRESPONSE NAME=\"ExportIndication\"><IRETURNVALUE>"
            "<VALUE TYPE=\"sint32\">"
         << returnValue << "</VALUE></IRETURNVALUE></EXPMETHODRESPONSE></SIMPLEEXPRSP>";
}

// ---- requests ---------------------------------------------------------

void CIMUtil::streamSimpleRequestHeader(std::ostream& ostr, const WXNString& methodName,
                                        bool isIntrinsic, WXNString nameSpace,
                                        bool isFailOverToPeer, bool includeMsgHeader)
{
    if (includeMsgHeader) {
        ostr << "<?xml version=\"1.0\" ?>\n"
             << "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\" >\n"
             << "<MESSAGE ID=\"877\" PROTOCOLVERSION=\"1.0\" >\n";
    }
    ostr << "<SIMPLEREQ>\n";
    ostr << (isIntrinsic ? "<IMETHODCALL" : "<METHODCALL") << " NAME=\"";
    cimutil::writeEscaped(ostr, methodName);
    ostr << "\" >\n";
    if (!isFailOverToPeer) {
        ostr << "<FAILOVERTOPEER FORWARD=\"false\"/>\n";
    }
    ostr << "<LOCALNAMESPACEPATH>\n";
    if (nameSpace.isNull()) {
        ostr << "<NAMESPACE NAME=\"" << LEGACY_NAMESPACE << "\" />\n";
    } else {
        WXNTokenizer next(nameSpace);
        for (;;) {
            WXNString component = next("/");
            if (component.isNull()) {
                break;
            }
            ostr << "<NAMESPACE NAME=\"";
            cimutil::writeEscaped(ostr, component);
            ostr << "\" />\n";
        }
    }
    ostr << "</LOCALNAMESPACEPATH>\n";
}

void CIMUtil::streamSimpleRequestTrailer(std::ostream& ostr, bool isIntrinsic,
                                         bool includeMsgTrailer)
{
    ostr << (isIntrinsic ? "</IMETHODCALL>\n" : "</METHODCALL>\n");
    ostr << "</SIMPLEREQ>\n";
    if (includeMsgTrailer) {
        ostr << "</MESSAGE>\n"
             << "</CIM>\n";
    }
}

void CIMUtil::StreamSimpleRequest(
    WXNSmrPtr<IWexaInstanceName> instanceName, WXNString methodName,
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > inParameterList,
    bool isFailOverToPeer, std::ostream& ostr, bool includeHeaderTrailer)
{
    streamSimpleRequestHeader(ostr, methodName, false, WXNString(LEGACY_NAMESPACE),
                              isFailOverToPeer, includeHeaderTrailer);
    ostr << "<PARAMVALUE NAME=\"InstanceName\" >";
    StreamInstanceName(ostr, *instanceName, WXNString(), WXNString(), false, false);
    ostr << "</PARAMVALUE>";
    if (!inParameterList.IsNull()) {
        uint64_t count = inParameterList->entries();
        for (uint64_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaActualParameter> param = inParameterList->at(i);
            if (param->getName().equalsIgnoreCase("InstanceName")) {
                continue;
            }
            ostr << "<PARAMVALUE NAME=\"";
            cimutil::writeEscaped(ostr, param->getName());
            ostr << "\" Type=\"" << param->getType()->getName() << "\">";
            StreamValue(ostr, *param->getValue(), false, false);
            ostr << "</PARAMVALUE>";
        }
    }
    streamSimpleRequestTrailer(ostr, false, includeHeaderTrailer);
}

WXNString CIMUtil::StreamSimpleRequest(
    WXNSmrPtr<IWexaInstanceName> instanceName, WXNString methodName,
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > inParameterList,
    bool isFailOverToPeer, bool includeHeaderTrailer)
{
    std::ostringstream text;
    StreamSimpleRequest(instanceName, methodName, inParameterList, isFailOverToPeer, text,
                        includeHeaderTrailer);
    const std::string s = text.str();
    return WXNString(s.data(), s.size());
}

// ---- errors -----------------------------------------------------------

WXNString CIMUtil::CreateCIMErrorMsg(int code, WXNString msg)
{
    WXNString text("<ERROR CODE=\"");
    text += WXNString::itoa(code, 10);
    text += "\" DESCRIPTION=\"";
    text += xmlEncode(msg);
    text += "\" />";
    return text;
}

WXNString CIMUtil::CreateCIMErrorObject(int /*code*/, const WXNString& hostAddress,
                                        const WXNString& hostPort, const WXNString& msg,
                                        const WXNString& who, const WXNString& when)
{
    WXNSockAddr host(hostAddress, hostPort.atoi(), 0, 1, 0, false);
    WXNString text("<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>");
    text += xmlEncode(host.toString());
    text += "</HOST><LOCALNAMESPACEPATH>"
            "<NAMESPACE NAME=\"root\" />"
            "<NAMESPACE NAME=\"vantor\" />"
            "<NAMESPACE NAME=\"qumo\" />"
            "</LOCALNAMESPACEPATH></NAMESPACEPATH>"
            "<INSTANCENAME CLASSNAME=\"CIMOM_Error\"><KEYBINDING NAME=\"Code\">"
            "<KEYVALUE VALUETYPE=\"numeric\" TYPE=\"sint32\">0</KEYVALUE></KEYBINDING></INSTANCENAME>"
            "</INSTANCEPATH>"
            "<INSTANCE CLASSNAME=\"CIMOM_Error\">";
    const char* names[3] = {"Message", "Who", "When"};
    const WXNString* values[3] = {&msg, &who, &when};
    for (int i = 0; i < 3; ++i) {
        text += "<PROPERTY NAME=\"";
        text += names[i];
        text += "\" TYPE=\"string\"><VALUE>";
        text += xmlEncode(*values[i]);
        text += "</VALUE></PROPERTY>";
    }
    text += "</INSTANCE></VALUE.OBJECTWITHPATH>";
    return text;
}

void CIMUtil::StreamException(std::ostream& ostr, WexaBaseException& e, bool /*flag*/)
{
    const WXNString type = e.getType();
    CWexaObject* error = new CWexaObject(DEFAULT_NAMESPACE, WXNString("Wexa_Error"), WXNString(),
                                         WXNSmrPtr<CWexaObject::PropertyList>());
    WXNSmrPtr<IWexaObject> object(error);
    error->addProperty(new CWexaProperty(
        "success", WXNSmrPtr<IWexaValue>(new CWexaValue(false, CWexaType::boolean)), false));
    error->addProperty(new CWexaProperty(
        "errorCode", WXNSmrPtr<IWexaValue>(new CWexaValue((int)e.getCode(), CWexaType::sint32)),
        false));
    error->addProperty(new CWexaProperty(
        "why", WXNSmrPtr<IWexaValue>(new CWexaValue(e.getMessage(), CWexaType::string)), false));
    error->addProperty(new CWexaProperty(
        "where", WXNSmrPtr<IWexaValue>(new CWexaValue(e.getWhere(), CWexaType::string)), false));

    ostr << "<RETURNVALUE TYPE=\"";
    cimutil::writeEscaped(ostr, type);
    ostr << "\">\n";
    CWexaValue value(object);
    StreamValue(ostr, value, true, false);
    ostr << "</RETURNVALUE>";
}

void cimutil::writeEscapedAgain(std::ostream& ostr, const char* text, size_t length)
{
    const char* run = text;
    const char* end = text + length;
    for (const char* p = text; p != end; ++p) {
        const char* entity;
        switch (*p) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        default:
            continue;
        }
        ostr.write(run, p - run);
        ostr << entity;
        run = p + 1;
    }
    ostr.write(run, end - run);
}

void CIMUtil::Log(const WXNString& who, const WXNString& msg, WexaTraceLog::Severity severity,
                  unsigned whichLogFiles)
{
    // A log that is not set up must not break the document being written.
    try {
        WXNLog::log(who, msg, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, whichLogFiles);
    } catch (...) {
    }
}

void cimutil::handleStreamFailure(std::ostream& ostr, bool continueOnException)
{
    try {
        throw;
    } catch (const WXNNetException& e) {
        throw WXNNetException(e);
    } catch (const WexaBaseException& e) {
        if (!continueOnException) {
            throw;
        }
        WXNString message = e.getType();
        message += " Exception thrown in '";
        message += e.getWhere();
        message += "': ";
        message += e.getMessage();
        ostr << CIMUtil::CreateCIMErrorMsg(e.getCode(), message);
        CIMUtil::Log("CIMOM", message, WexaTraceLog::WEXA_ERROR, WXNLog::CIMOMLOG);
    } catch (...) {
        if (!continueOnException) {
            throw;
        }
        const WXNString message("Unknown Exception thrown.");
        ostr << CIMUtil::CreateCIMErrorMsg(-1, message) << '\n';
        CIMUtil::Log("CIMOM", message, WexaTraceLog::WEXA_ERROR, WXNLog::CIMOMLOG);
    }
}

// ---- reading ----------------------------------------------------------

WXNString CIMUtil::readLine(std::istream* istr)
{
    std::string line;
    for (;;) {
        int c = istr->get();
        if (c == std::char_traits<char>::eof()) {
            break;
        }
        if (c == '\n') {
            break;
        }
        if (c == '\r') {
            int next = istr->get();
            if (next != std::char_traits<char>::eof() && next != '\n') {
                istr->putback(static_cast<char>(next));
            }
            break;
        }
        line += static_cast<char>(c);
    }
    // A line ended by the stream's end leaves eof set; the caller looks at it.
    return WXNString(line.data(), line.size());
}
