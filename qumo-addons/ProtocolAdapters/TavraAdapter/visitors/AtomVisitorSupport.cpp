#include "AtomVisitorSupport.h"

#include <strings.h>

#include "CimOverTavraHttpRequest.h"
#include "JsonEscaping.h"
#include "TavraHttpRequest.h"
#include "Utf8Text.h"
#include "CI_XmlScan.h"
#include "ValueText.h"
#include "VisitorUtils.h"
#include "WXNHTTPRequest.h"

#include "CWexaType.h"
#include "IPropertyDef.h"
#include "IPullInstancesWithPathOperation.h"
#include "IWexaAssociatorsOperation.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaValue.h"
#include "LocalAssociatorsOperation.h"
#include "LocalOpenAssociatorsOperation.h"
#include "LocalPullInstancesWithPathOperation.h"
#include "QumoConfigManager.h"
#include "WXNdatetime.h"
#include "WexaProviderPluginManager.h"

namespace tavra {
namespace visitors {

namespace {

const char* const Replacement = "\xEF\xBF\xBD";

// Copies s to out, each byte that needs care through escape(byte, out),
// which answers true when it handled the byte. Runs of plain ASCII and
// whole UTF-8 sequences are copied in one piece. The tests are taken as
// function objects, so that they are inlined into the scan.
template <class Special, class Escape>
std::string escaped(const std::string& s, Special special, Escape escape)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n && !special(p[i]) && p[i] < 0x80)
        ++i;
    if (i == n)
        return s;
    std::string out;
    out.reserve(n + 16);
    size_t clean = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c >= 0x80) {
            const size_t length = parsers::utf8SequenceLength(p + i, n - i);
            if (length != 0) {
                i += length;
                continue;
            }
            out.append(s, clean, i - clean);
            out += Replacement;
            clean = ++i;
            continue;
        }
        if (special(c)) {
            out.append(s, clean, i - clean);
            escape(c, out);
            clean = ++i;
            continue;
        }
        ++i;
    }
    out.append(s, clean, n - clean);
    return out;
}

// The number written by the n digits at p.
int digitsAt(const char* p, int n)
{
    int number = 0;
    for (int i = 0; i < n; ++i)
        number = number * 10 + (p[i] - '0');
    return number;
}

// The XML Schema form WXNdatetime gives of a valid CIM timestamp
// ("yyyymmddhhmmss.mmmmmm+utc"), made without its pattern matching; false
// for any other text (an interval, a malformed or invalid timestamp),
// which the library converts or refuses itself.
struct Timestamp {
    int year, month, day, hour, minute, second, micros, offset;
};

// The fields of a valid CIM timestamp in the form quickXsDatetime writes.
bool readTimestamp(const char* p, size_t n, Timestamp& t)
{
    if (n != 25 || p[14] != '.' || (p[21] != '+' && p[21] != '-'))
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (i != 14 && i != 21 && (p[i] < '0' || p[i] > '9'))
            return false;
    }
    t.year = digitsAt(p, 4);
    t.month = digitsAt(p + 4, 2);
    t.day = digitsAt(p + 6, 2);
    t.hour = digitsAt(p + 8, 2);
    t.minute = digitsAt(p + 10, 2);
    t.second = digitsAt(p + 12, 2);
    t.micros = digitsAt(p + 15, 6);
    t.offset = digitsAt(p + 22, 3);
    static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.month < 1 || t.month > 12 || t.hour > 24 || t.minute > 59 || t.second > 59)
        return false;
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    const int last = t.month == 2 && leap ? 29 : Days[t.month - 1];
    return t.day >= 1 && t.day <= last;
}

bool quickXsDatetime(const std::string& cim, std::string& xs)
{
    Timestamp t;
    if (!readTimestamp(cim.data(), cim.size(), t))
        return false;
    const char* p = cim.data();
    // Made in place and assigned once: a datetime is in most entries.
    char made[40];
    char* o = made;
    const auto two = [&o](int number) {
        *o++ = static_cast<char>('0' + number / 10 % 10);
        *o++ = static_cast<char>('0' + number % 10);
    };
    *o++ = static_cast<char>('0' + t.year / 1000);
    *o++ = static_cast<char>('0' + t.year / 100 % 10);
    two(t.year % 100);
    *o++ = '-';
    two(t.month);
    *o++ = '-';
    two(t.day);
    *o++ = 'T';
    two(t.hour);
    *o++ = ':';
    two(t.minute);
    *o++ = ':';
    two(t.second);
    if (t.micros > 0) {
        *o++ = '.';
        for (int i = 15; i < 21; ++i)
            *o++ = p[i];
    }
    // A zero offset writes no zone at all.
    if (t.offset > 0) {
        *o++ = cim[21];
        two(t.offset / 60);
        *o++ = ':';
        two(t.offset % 60);
    }
    xs.assign(made, static_cast<size_t>(o - made));
    return true;
}

bool xmlSpecial(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&' || c == '"' || c == '\'';
}

void xmlEscapeByte(unsigned char c, std::string& out)
{
    switch (c) {
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '&':
        out += "&amp;";
        break;
    case '"':
        out += "&quot;";
        break;
    case '\'':
        out += "&apos;";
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
        // XML 1.0 has no form for the other control characters.
        break;
    }
}

WXNString localNameSpace(IWexaObject& object)
{
    WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    if (name.IsNull())
        return WXNString();
    WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    return path.IsNull() ? WXNString() : path->getLocalNameSpacePath();
}

template <class T, class O>
WXNSmrPtr<T> as(const WXNSmrPtr<O>& op)
{
    WXNSmrPtr<T> typed;
    ForceCopySmrPtr(typed, op);
    return typed;
}

}  // namespace

const AtomVisitorSupport::LinkCache::Capabilities& AtomVisitorSupport::LinkCache::capabilities(
    const std::string& nameSpace, const std::string& className)
{
    if (lastCapabilities != nullptr && className == lastClass && nameSpace == lastNamespace)
        return *lastCapabilities;
    const std::string key = nameSpace + '\0' + className;
    auto found = capabilityCache.find(key);
    if (found == capabilityCache.end()) {
        VisitorUtils::ClassCapabilities caps(nameSpace.c_str(), className.c_str());
        Capabilities entry;
        entry.editable = caps.canCreate() || caps.canUpdate() || caps.canDelete();
        for (const WXNString& operation : caps.getOperations())
            entry.operations.push_back(text(operation));
        found = capabilityCache.emplace(key, entry).first;
    }
    lastCapabilities = &found->second;
    lastNamespace = nameSpace;
    lastClass = className;
    return found->second;
}

const std::vector<std::string>& AtomVisitorSupport::LinkCache::associationClasses(
    IWexaObject& object, IWexaOperationHandlerContext* context, const TokenPtr& token)
{
    const std::string key = text(localNameSpace(object)) + '\0' + text(object.getClassName());
    auto found = associationCache.find(key);
    if (found != associationCache.end())
        return found->second;
    return associationCache.emplace(key, VisitorUtils::getAssociationClasses(object, context, token))
        .first->second;
}

std::string AtomVisitorSupport::text(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

std::string AtomVisitorSupport::documentHref(const std::string& uriWithoutQuery, const std::string& address,
                                             const CimOverTavraHttpRequest& request)
{
    if (uriWithoutQuery.size() >= 4 && strncasecmp(uriWithoutQuery.c_str(), "http", 4) == 0)
        return uriWithoutQuery;
    std::string raw = text(request.getTavraHttpRequest().getWXNHTTPRequest().getRawUri());
    const size_t query = raw.find('?');
    if (query != std::string::npos)
        raw.erase(query);
    return address + raw;
}

std::string AtomVisitorSupport::objectHref(IWexaObject& object, const std::string& address,
                                           const CimOverTavraHttpRequest& request)
{
    std::string href;
    objectHref(object, address, text(request.getTavraHttpRequest().getBaseUri()), href);
    return href;
}

void AtomVisitorSupport::objectHref(IWexaObject& object, const std::string& address, const std::string& baseUri,
                                    std::string& href)
{
    href.assign(address);
    VisitorUtils::appendObjectUriTavraStyle(href, object, baseUri, true);
}

std::string AtomVisitorSupport::classHref(IWexaClass& cls, const std::string& address,
                                          const CimOverTavraHttpRequest& request)
{
    return address + text(request.getTavraHttpRequest().getBaseUri()) + "/types/" +
           text(cls.getName());
}

std::string AtomVisitorSupport::xmlEscape(const std::string& s)
{
    return escaped(s, [](unsigned char c) { return xmlSpecial(c); },
                   [](unsigned char c, std::string& out) { xmlEscapeByte(c, out); });
}

const std::string& AtomVisitorSupport::xmlEscaped(const std::string& s, std::string& buffer)
{
    using namespace CI_XmlScan;
    const char* const end = s.data() + s.size();
    // The escape spells out the apostrophe too, and checks UTF-8.
    if (next<QUOTE | APOSTROPHE | DEL | HIGH>(s.data(), end) == end)
        return s;
    // Well-formed UTF-8 comes back as it was.
    buffer = xmlEscape(s);
    return buffer == s ? s : buffer;
}

std::string AtomVisitorSupport::jsonEscape(const std::string& s)
{
    if (writer::JsonEscaping::clean(s.data(), s.size()))
        return s;
    std::string out;
    out.reserve(s.size() + 16);
    writer::JsonEscaping::append(s.data(), s.size(), out);
    return out;
}

std::string AtomVisitorSupport::atomicText(const IWexaValue& value)
{
    std::string textForm = ValueText::of(value);
    ValueText::HeldType held;
    const IWexaType* const type = ValueText::typeOf(value, held);
    if (type == nullptr || !ValueText::isDatetime(*type))
        return textForm;
    std::string xs;
    xsDatetime(textForm, xs);
    return xs;
}

bool AtomVisitorSupport::isPlainTimestamp(const char* cim, size_t length)
{
    Timestamp t;
    return readTimestamp(cim, length, t);
}

void AtomVisitorSupport::xsDatetime(const std::string& cim, std::string& xs)
{
    if (!quickXsDatetime(cim, xs))
        xs = text(WXNdatetime(WXNString(cim.c_str())).toXSDatetimeString());
}

int AtomVisitorSupport::expandedPageSize()
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    int32_t pageSize = 0;
    if (settings == nullptr || !settings->getSint32("QUMO", "TavraExpandedFeedPagination", pageSize))
        return 0;
    return pageSize < 1 ? 0 : pageSize;
}

AtomVisitorSupport::Related AtomVisitorSupport::associators(IWexaObject& object,
                                                            const std::string& resultClass,
                                                            IWexaOperationHandlerContext& context,
                                                            const TokenPtr& token)
{
    WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    WXNSmrPtr<qumo::LocalAssociatorsOperation> op(new qumo::LocalAssociatorsOperation(
        localNameSpace(object), name,
        token, 0, "", resultClass.c_str(), "", "", false, WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaAssociatorsOperation> typed = as<IWexaAssociatorsOperation>(op);
    context.getOperationHandler().handleAssociators(typed);
    Related related;
    while (typed->hasNext()) {
        WXNSmrPtr<IWexaValue> value = typed->next();
        related.hadResult = true;
        if (value.IsNull())
            continue;
        WXNSmrPtr<IWexaObject> found = value->getObject();
        if (!found.IsNull())
            related.objects.push_back(found);
    }
    return related;
}

AtomVisitorSupport::Related AtomVisitorSupport::associatorsPage(IWexaObject& object,
                                                                const std::string& resultClass,
                                                                IWexaOperationHandlerContext& context,
                                                                const TokenPtr& token, int pageSize)
{
    WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    WXNString nameSpace = localNameSpace(object);
    WXNString className = object.getClassName();
    // -1: no time-out of its own, the handler's default applies.
    WXNSmrPtr<qumo::LocalOpenAssociatorsOperation> open(new qumo::LocalOpenAssociatorsOperation(
        nameSpace, className, name, token, resultClass.c_str(), "", "", "", false,
        WXNSmrPtr<WXNValSlist<WXNString> >(), -1, false, 0));
    WXNSmrPtr<IOpenAssociatorInstancesOperation> opened = as<IOpenAssociatorInstancesOperation>(open);
    IWexaOperationHandler& handler = context.getOperationHandler();
    handler.handleOpenAssociatorInstances(opened);
    Related related;
    related.context = text(open->getEnumerationContext());
    if (related.context.empty())
        return related;

    WXNSmrPtr<qumo::LocalPullInstancesWithPathOperation> pull(
        new qumo::LocalPullInstancesWithPathOperation(related.context.c_str(), pageSize));
    // The handler serves a pull only to the enumeration's opener.
    pull->setAuthorization(token);
    WXNSmrPtr<IPullInstancesWithPathOperation> pulled = as<IPullInstancesWithPathOperation>(pull);
    handler.handlePullInstancesWithPath(pulled);
    while (static_cast<int>(related.objects.size()) < pageSize && pulled->hasNext()) {
        WXNSmrPtr<IWexaObject> found = pulled->next();
        related.hadResult = true;
        if (!found.IsNull())
            related.objects.push_back(found);
    }
    return related;
}

bool AtomVisitorSupport::farEnd(IWexaClass& cls, IWexaClass& association, std::string& refClass,
                                std::string& role)
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    const WXNString className = cls.getName();
    const WXNString nameSpace = cls.getNamespace();
    IPropertyDefIteratorRef defs = association.getPropertyDefs(true);
    while (defs->hasNext()) {
        const qumo::IPropertyDef& def = defs->next();
        if (!def.getType().isReference())
            continue;
        const WXNString referenced = def.getType().getName();
        if (referenced == className)
            continue;
        if (manager != nullptr && manager->isChildOf(nameSpace, className, referenced))
            continue;
        refClass = text(referenced);
        role = text(def.getName());
        return true;
    }
    return false;
}

}  // namespace visitors
}  // namespace tavra
