#include "Serialize.h"

#include <cstring>

#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaType.h"
#include "SerialAssert.h"
#include "WXNLog.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"
#include "WXNValSlist.h"
#include "XMLHandler.h"

namespace qumo {
namespace serial {

namespace {

const char* const kSource = "cimom/WexaServices/WexaUtilities/serial/Serialize";
const char* const kStep = "  ";

struct Replacement {
    const char* from;
    const char* to;
};

// The escape tables; the escape character ('&', '|') goes first so that
// what the later rows insert is never escaped again, and comes back last.
const Replacement kElement[] = {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}};
const Replacement kAttribute[] = {
    {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}};
const Replacement kNSElement[] = {
    {"|", "|bar;"}, {":", "|colon;"}, {"=", "|eq;"}, {".", "|dot;"}};

std::string toStd(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

WXNString toWXN(const std::string& s) { return WXNString(s.data(), s.size()); }

template <size_t N>
WXNString escapeWith(const WXNString& in, const Replacement (&table)[N])
{
    std::string text = toStd(in);
    for (size_t i = 0; i < N; ++i)
        text = Serialize::replace(text, table[i].from, table[i].to, false);
    return toWXN(text);
}

template <size_t N>
WXNString unEscapeWith(const WXNString& in, const Replacement (&table)[N])
{
    std::string text = toStd(in);
    for (size_t i = N; i-- > 0;)
        text = Serialize::replace(text, table[i].to, table[i].from, true);
    return toWXN(text);
}

// A reader turns a carriage return written as such into a line feed (XML
// line-end handling); as a character reference it comes back unchanged.
WXNString keepCarriageReturns(const WXNString& text)
{
    if (text.length() == 0 || std::memchr(text.data(), '\r', text.length()) == nullptr)
        return text;
    return toWXN(Serialize::replace(toStd(text), "\r", "&#13;", false));
}

// A reference field goes through both escapes: its delimiters, then markup.
WXNString escapeField(const WXNString& field)
{
    return keepCarriageReturns(Serialize::escapeAttribute(Serialize::escapeNSElement(field)));
}

void writeReference(std::ostream& ostr, const WXNSmrPtr<IWexaInstanceName>& reference)
{
    WXNSmrPtr<IWexaNameSpacePath> path = reference->getNameSpacePath();
    ostr << "host=" << escapeField(path->getHost()) << ":";
    ostr << "localNs=" << escapeField(path->getLocalNameSpacePath()) << ":";
    ostr << "className=" << escapeField(reference->getClassname()) << ":";

    const size_t keys = reference->getNumberOfKeyProperties();
    for (size_t i = 0; i < keys; ++i) {
        WXNSmrPtr<IWexaProperty> key = reference->getKeyPropertyAt(i);
        WXNSmrPtr<IWexaType> keyType = key->getType();
        if (!keyType->isAtomic())
            throw WXNXMLError("Cannot persist reference value where referenced class has "
                              "non-Atomic key property type.");
        if (keyType->isReference())
            throw WXNXMLError("Cannot persist reference value where referenced class has a "
                              "reference key property type.");
        if (keyType->isArray())
            throw WXNXMLError("Cannot persist reference value where referenced class has an "
                              "array key property type.");
        ostr << escapeField(keyType->getName()) << "." << escapeField(key->getName()) << "="
             << escapeField(key->getValue()->toString()) << ":";
    }
    ostr << std::endl;
}

}  // namespace

const char* const Serialize::ADVERTISED_HOST_NAME_TOKEN = "$ADVERTISED_HOST";

void Serialize::serialize(std::ostream& ostr, const WXNSmrPtr<IWexaObject>& instance,
                          const WXNString& advertisedHostName, const WXNString& indent)
{
    WXNString host = instance->getInstanceName()->getNameSpacePath()->getHost();
    if (host.equalsIgnoreCase(advertisedHostName))
        host = ADVERTISED_HOST_NAME_TOKEN;

    WXNString nameSpace = IWexaObject::getLocalNameSpace(instance);
    serialAssert(0 != nameSpace.length(), "0 != nameSpace.length()", kSource, __LINE__);
    WXNString className = instance->getClassName();
    serialAssert(0 != className.length(), "0 != className.length()", kSource, __LINE__);

    ostr << indent << "<?xml version=\"1.0\"?>" << std::endl;
    ostr << indent << "<Instance hostName=\"" << escapeAttribute(host) << "\" nameSpace=\""
         << escapeAttribute(nameSpace) << "\" class=\"" << escapeAttribute(className) << "\">"
         << std::endl;

    const WXNString nested = indent + kStep;
    for (size_t i = 0; i < instance->getNumberOfProperties(true); ++i)
        serialize(ostr, instance->getPropertyAt(i, true), nested);

    ostr << indent << "</Instance>" << std::endl;
}

void Serialize::serialize(std::ostream& ostr, const WXNSmrPtr<IWexaProperty>& property,
                          const WXNString& indent)
{
    ostr << indent << "<Property name=\"" << escapeAttribute(property->getName())
         << "\" isKey=\"" << (property->isKey() ? "true" : "false") << "\">" << std::endl;
    serialize(ostr, property->getValue(), indent + kStep);
    ostr << indent << "</Property>" << std::endl;
}

void Serialize::serialize(std::ostream& ostr, const WXNSmrPtr<IWexaValue>& value,
                          const WXNString& indent)
{
    WXNSmrPtr<IWexaType> type = value->getType();
    WXNString typeText = type->getName();
    if (type->isReference())
        typeText = WXNString("REF ") + typeText;

    ostr << indent << "<Value type=\"" << escapeAttribute(typeText) << "\">" << std::endl;

    if (type->isArray()) {
        const WXNString nested = indent + kStep;
        ostr << nested << "<Array>" << std::endl;
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list = value->getArray();
        if (!list.IsNull()) {
            const WXNString elementIndent = nested + kStep;
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*list);
            while (it())
                serialize(ostr, it.key(), elementIndent);
        }
        ostr << nested << "</Array>" << std::endl;
    } else if (type->isReference()) {
        writeReference(ostr, value->getReference());
    } else {
        ostr << keepCarriageReturns(escapeElement(value->toString())) << std::endl;
    }

    ostr << indent << "</Value>" << std::endl;
}

WXNSmrPtr<IWexaObject> Serialize::reconstitute(std::istream& istr,
                                               const WXNSmrPtr<IWexaRepository>& classDict,
                                               const WXNString& advertisedHostName)
{
    WXNSAX sax(istr);
    XMLHandler handler(advertisedHostName);
    sax.setStartElementHandler(handler);
    sax.setEndElementHandler(handler);
    sax.setBodyHandler(handler);
    try {
        sax.parse();
    } catch (const WXNXMLError& error) {
        // What was read before the error is still rebuilt below.
        WXNLog::log("qumo::serial::Serialize::reconstitute()",
                    WXNString("'An error occured parsing instance data file': ") +
                        error.GetErrorMessage(),
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
    return handler.getInstance(classDict);
}

WXNString Serialize::escapeElement(const WXNString& in) { return escapeWith(in, kElement); }

WXNString Serialize::unEscapeElement(const WXNString& in) { return unEscapeWith(in, kElement); }

WXNString Serialize::escapeAttribute(const WXNString& in) { return escapeWith(in, kAttribute); }

WXNString Serialize::unEscapeAttribute(const WXNString& in)
{
    return unEscapeWith(in, kAttribute);
}

WXNString Serialize::escapeNSElement(const WXNString& in) { return escapeWith(in, kNSElement); }

WXNString Serialize::unEscapeNSElement(const WXNString& in)
{
    return unEscapeWith(in, kNSElement);
}

std::string Serialize::replace(const std::string& src, const std::string& pattern,
                               const std::string& replacement, bool reverse)
{
    // An empty pattern would match everywhere without ever moving on.
    if (pattern.empty())
        return src;

    std::string head = src;
    std::string tail;
    if (reverse) {
        // The last occurrence is taken first; the text before it is then
        // worked forward, as the recursive definition does.
        const size_t last = src.rfind(pattern);
        if (last == std::string::npos)
            return src;
        head = src.substr(0, last);
        tail = replacement + src.substr(last + pattern.size());
    }

    std::string out;
    out.reserve(head.size() + tail.size());
    size_t from = 0;
    for (;;) {
        const size_t at = head.find(pattern, from);
        if (at == std::string::npos)
            break;
        out.append(head, from, at - from);
        out += replacement;
        from = at + pattern.size();
    }
    out.append(head, from, std::string::npos);
    out += tail;
    return out;
}

}  // namespace serial
}  // namespace qumo
