#include "JsonParser.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>

#include "Constants.h"
#include "FactoryImpl.h"
#include "JsonEscapes.h"
#include "QName.h"
#include "TavraException.h"
#include "Utf8Text.h"

namespace tavra {
namespace parsers {

namespace {

const char MALFORMED[] = "The document is malformed, value, object or array is expected";
const char INVALID_DOCUMENT[] = "Invalid JSON document, please check that the syntax is correct";
const char TYPE_MESSAGE[] =
    "\"@type\" parameter not found, type of instance object unknown. Make sure to define it as an "
    "object property - \"@type\" : \"<class-uri>\"";
const char CONTENT_MESSAGE[] = "\"content\" property not found on root json object. Please make sure to "
                               "define the request's instance object inside that tag";
const char NOT_FOR_TAVRA[] =
    "The JSON syntax is correct, but the request is invalid for TAVRA, please check the syntax "
    "(constructs such as nested arrays for instance are not allowed).";

[[noreturn]] void fail(const char* where, const std::string& message)
{
    TavraException::throwException(WXNString(where), WXNString(message.data(), message.size()));
}

// A CIM string travels in XML as well, which carries no C0 control but TAB,
// LF and CR (nor any surrogate, which no escape read here gives alone).
// The first character of text that cannot travel, or -1.
int uncarriable(const std::string& text)
{
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            return byte;
    }
    return -1;
}

std::string controlMessage(const std::string& what, int control)
{
    char code[8];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(control));
    return what + " holds the control character " + code + ", which a CIM string cannot carry";
}

std::string prefixMessage(const std::string& name)
{
    return "Invalid JSON/XML namespace prefix for property: \"" + name + "\"";
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits only (after an optional minus): the whole text in range of T.
template <class T>
bool readInteger(const std::string& text, T& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    const std::from_chars_result result = std::from_chars(first, last, value, 10);
    return result.ec == std::errc() && result.ptr == last;
}

bool isNumberKind(JsonValue::JsonValueEnum kind)
{
    return kind == JsonValue::intVal || kind == JsonValue::uintVal || kind == JsonValue::doubleVal;
}

}  // namespace

JsonParser::JsonParser()
    : m_start(nullptr), m_end(nullptr), m_current(nullptr), m_contentTagGenerated(false),
      m_rootValue(nullptr), mptr_atomParser(nullptr), mptr_Factory(nullptr), m_nesting(0)
{
}

JsonParser::~JsonParser()
{
    // The elements and the model keep plain references to the factory:
    // release them before it.
    while (!m_currentXMLElement.empty())
        m_currentXMLElement.pop();
    mptr_atomParser = WXNSmrPtr<AtomParserImpl>();
}

void JsonParser::parse(const std::string& body)
{
    parse(body.data(), body.size());
}

void JsonParser::parse(char const* text, unsigned long size)
{
    m_start = text;
    m_end = text + size;
    m_current = text;
    m_nesting = 0;
    m_memberNames.clear();
    m_numberTexts.clear();
    // A failed parse must not leave the feed of an earlier body behind.
    while (!m_currentXMLElement.empty())
        m_currentXMLElement.pop();
    mptr_atomParser = WXNSmrPtr<AtomParserImpl>();
    m_rootValue = new JsonValue();
    while (!m_currentElement.empty())
        m_currentElement.pop();
    while (!m_currentScopeObj.empty())
        m_currentScopeObj.pop();
    m_currentElement.push(m_rootValue);

    JsonToken invalid;
    invalid.begin = firstInvalidUtf8(m_start, m_end);
    if (invalid.begin != m_end)
        error("Invalid UTF-8 byte sequence", invalid);
    if (!getNextToken())
        fail("JsonParser::parse()", INVALID_DOCUMENT);
    const JsonValue::JsonValueEnum kind = m_rootValue->getType();
    if (kind != JsonValue::arrayVal && kind != JsonValue::objectVal)
        fail("JsonParser::parse()", "A JSON document must start with an array or object");
    JsonToken token;
    skipCommentsAndSetTok(token);
    if (token.type != EndOfDataTok)
        fail("JsonParser::parse()", INVALID_DOCUMENT);
    populateObjectModel();
}

int JsonParser::getErrorCount() const
{
    return 0;
}

WXNSmrPtr<atom::Feed> JsonParser::getFeed() const
{
    if (mptr_atomParser.IsNull())
        return WXNSmrPtr<atom::Feed>();
    const WXNSmrPtr<AtomMessageContext> context = mptr_atomParser->getContext();
    if (context.IsNull())
        return WXNSmrPtr<atom::Feed>();
    return context->getFeed();
}

char JsonParser::getNextChar()
{
    if (m_current >= m_end)
        return '\0';
    return *m_current++;
}

void JsonParser::skipWhiteSpaces()
{
    while (m_current < m_end &&
           (*m_current == ' ' || *m_current == '\t' || *m_current == '\n' || *m_current == '\r'))
        ++m_current;
}

bool JsonParser::isMatch(const char* text, size_t length)
{
    if (static_cast<size_t>(m_end - m_current) < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (m_current[i] != text[i])
            return false;
    }
    m_current += length;
    return true;
}

bool JsonParser::parseString()
{
    while (m_current < m_end) {
        const char c = *m_current++;
        if (c == '"')
            return true;
        if (c == '\\' && m_current < m_end)
            ++m_current;
    }
    return false;
}

bool JsonParser::parseComment()
{
    const char c = getNextChar();
    if (c == '*') {
        while (m_current < m_end) {
            if (*m_current == '*' && m_current + 1 < m_end && m_current[1] == '/') {
                m_current += 2;
                return true;
            }
            ++m_current;
        }
        return false;
    }
    if (c == '/') {
        while (m_current < m_end) {
            const char byte = *m_current++;
            if (byte == '\r' || byte == '\n')
                break;
        }
        return true;
    }
    return false;
}

std::string JsonParser::decodeStrChars(const JsonToken& token)
{
    const char* p = token.begin + 1;
    const char* end = token.end - 1;
    std::string out;
    out.reserve(static_cast<size_t>(end - p));
    while (p < end) {
        if (*p != '\\') {
            out += *p++;
            continue;
        }
        const char escaped = p + 1 < end ? p[1] : '\0';
        p += 2;
        char plain = '\0';
        if (simpleEscape(escaped, plain))
            out += plain;
        else if (escaped == 'u')
            p = parseUnicodeString(p, end, token, out);
        else
            error("Invalid character escape sequence in string", token);
    }
    return out;
}

unsigned int JsonParser::parseUnicodeSequence(const char* p, const char* end, const JsonToken& token)
{
    if (end - p < 4)
        error("Invalid unicode escape sequence", token);
    unsigned int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(p[i]);
        if (digit < 0)
            error("Invalid unicode escape sequence", token);
        value = value * 16 + static_cast<unsigned int>(digit);
    }
    return value;
}

const char* JsonParser::parseUnicodeString(const char* p, const char* end, const JsonToken& token,
                                           std::string& out)
{
    // p stands after "\u".
    unsigned int codePoint = parseUnicodeSequence(p, end, token);
    p += 4;
    // A second half alone stands for no character and has no UTF-8 form.
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
        error("Invalid unicode escape sequence" + inMember(), token);
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
        if (end - p < 6 || p[0] != '\\' || p[1] != 'u')
            error("second part of the unicode surrogate pair is invalid" + inMember(), token);
        const unsigned int low = parseUnicodeSequence(p + 2, end, token);
        if (low < 0xDC00 || low > 0xDFFF)
            error("second part of the unicode surrogate pair is invalid" + inMember(), token);
        codePoint = (((codePoint & 0x3FF) << 10) | (low & 0x3FF)) + 0x10000;
        p += 6;
    }
    convertUCS2ToUTF8(codePoint, out);
    return p;
}

void JsonParser::convertUCS2ToUTF8(unsigned int codePoint, std::string& out)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool JsonParser::isExpFracChar(char c)
{
    return c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

bool JsonParser::parseNumber()
{
    while (m_current < m_end &&
           (std::isdigit(static_cast<unsigned char>(*m_current)) || isExpFracChar(*m_current)))
        ++m_current;
    return true;
}

bool JsonParser::parseDouble(const std::string& text, double& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    const std::from_chars_result result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

void JsonParser::parseNumberAndSetVal(const JsonToken& token)
{
    const std::string text(token.begin, token.end);
    bool isDouble = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isExpFracChar(text[i]) && !(i == 0 && text[i] == '-'))
            isDouble = true;
    }
    WXNSmrPtr<JsonValue>& slot = currJsonVal();
    bool done = false;
    if (!isDouble) {
        if (text[0] == '-') {
            int value = 0;
            if ((done = readInteger(text, value)))
                *slot = JsonValue(value);
        } else {
            unsigned int value = 0;
            if ((done = readInteger(text, value)))
                *slot = JsonValue(value);
        }
    }
    if (!done) {
        double value = 0;
        if (!parseDouble(text, value))
            error("'" + text + "' is not a number!", token);
        *slot = JsonValue(value);
    }
    m_numberTexts[slot.Get()] = std::make_pair(slot, text);
}

void JsonParser::parseAndSetToken(JsonToken& token)
{
    skipWhiteSpaces();
    token.begin = m_current;
    const bool atEnd = m_current >= m_end;
    const char c = getNextChar();
    JsonTokenEnum type = ErrorTok;
    if (atEnd || c == '\0') {
        type = EndOfDataTok;
    } else {
        switch (c) {
        case '{':
            type = ObjectBeginTok;
            break;
        case '}':
            type = ObjectEndTok;
            break;
        case '[':
            type = ArrayBeginTok;
            break;
        case ']':
            type = ArrayEndTok;
            break;
        case ',':
            type = ArraySeparatorTok;
            break;
        case ':':
            type = MemberSeparatorTok;
            break;
        case '"':
            type = parseString() ? StringTok : ErrorTok;
            break;
        case 't':
            type = isMatch("rue", 3) ? TrueTok : ErrorTok;
            break;
        case 'f':
            type = isMatch("alse", 4) ? FalseTok : ErrorTok;
            break;
        case 'n':
            type = isMatch("ull", 3) ? NullTok : ErrorTok;
            break;
        case '/':
            type = parseComment() ? CommentTok : ErrorTok;
            break;
        default:
            if (c == '-' || std::isdigit(static_cast<unsigned char>(c)))
                type = parseNumber() ? NumberTok : ErrorTok;
            break;
        }
    }
    token.type = type;
    token.end = m_current;
}

void JsonParser::skipCommentsAndSetTok(JsonToken& token)
{
    do {
        parseAndSetToken(token);
    } while (token.type == CommentTok);
}

WXNSmrPtr<JsonValue>& JsonParser::currJsonVal()
{
    return m_currentElement.top();
}

bool JsonParser::getNextToken()
{
    JsonToken token;
    skipCommentsAndSetTok(token);
    switch (token.type) {
    case ObjectBeginTok:
    case ArrayBeginTok:
        // Reading and translating recurse once per level: bound the depth.
        if (m_nesting >= MAX_NESTING)
            error(MALFORMED, token);
        ++m_nesting;
        if (token.type == ObjectBeginTok)
            parseObject(token);
        else
            parseArray(token);
        --m_nesting;
        return true;
    case StringTok: {
        const std::string text = decodeStrChars(token);
        const int control = uncarriable(text);
        if (control >= 0)
            error(controlMessage("The string" + inMember(), control), token);
        *currJsonVal() = JsonValue(text);
        return true;
    }
    case NumberTok:
        parseNumberAndSetVal(token);
        return true;
    case TrueTok:
        *currJsonVal() = JsonValue(true);
        return true;
    case FalseTok:
        *currJsonVal() = JsonValue(false);
        return true;
    case NullTok:
        return true;
    default:
        error(MALFORMED, token);
    }
}

void JsonParser::parseArray(const JsonToken&)
{
    WXNSmrPtr<JsonValue::JsonArray> array(new JsonValue::JsonArray());
    *currJsonVal() = JsonValue(array);
    skipWhiteSpaces();
    if (m_current < m_end && *m_current == ']') {
        ++m_current;
        return;
    }
    for (;;) {
        WXNSmrPtr<JsonValue> item(new JsonValue());
        array->getValueList().push_back(item);
        m_currentElement.push(item);
        getNextToken();
        m_currentElement.pop();
        JsonToken token;
        skipCommentsAndSetTok(token);
        if (token.type == ArrayEndTok)
            return;
        if (token.type != ArraySeparatorTok)
            error("Array is missing ',' or ']'", token);
    }
}

void JsonParser::parseObject(const JsonToken&)
{
    WXNSmrPtr<JsonValue::JsonObject> object(new JsonValue::JsonObject());
    *currJsonVal() = JsonValue(object);
    if (!m_currentScopeObj.empty())
        object->setParentScopeObj(m_currentScopeObj.top().Get());

    bool first = true;
    for (;;) {
        JsonToken nameToken;
        skipCommentsAndSetTok(nameToken);
        if (first && nameToken.type == ObjectEndTok)
            return;
        first = false;
        if (nameToken.type != StringTok)
            error("JSON object member name or '}' is missing", nameToken);
        const std::string name = decodeStrChars(nameToken);
        const int control = uncarriable(name);
        if (control >= 0)
            error(controlMessage("A member name" + inMember(), control), nameToken);

        JsonToken colon;
        parseAndSetToken(colon);
        if (colon.type != MemberSeparatorTok)
            error("JSON object member is missing ':' after name", colon);

        WXNSmrPtr<JsonValue> value(new JsonValue());
        m_currentScopeObj.push(object);
        m_currentElement.push(value);
        m_memberNames.push_back(name);
        getNextToken();
        m_memberNames.pop_back();
        m_currentElement.pop();
        m_currentScopeObj.pop();

        if (!parseXmlNsOverJson(name, value, *object)) {
            checkJsonXmlNamespace(name, *object, nameToken);
            object->getValueMap()[name] = value;
        }

        JsonToken separator;
        skipCommentsAndSetTok(separator);
        if (separator.type == ObjectEndTok)
            return;
        if (separator.type != ArraySeparatorTok)
            error("JSON object is Missing ',' or '}'", separator);
    }
}

bool JsonParser::parseXmlNsOverJson(const std::string& name, const WXNSmrPtr<JsonValue>& value,
                                    JsonValue::JsonObject& object)
{
    if (value->getType() != JsonValue::stringVal || !value->isAssigned())
        return false;
    if (name == "xmlns") {
        object.getXmlNamespaceMap()[std::string()] = value->getAsString();
        return true;
    }
    if (name.size() > 6 && name.compare(0, 6, "xmlns$") == 0) {
        object.getXmlNamespaceMap()[name.substr(6)] = value->getAsString();
        return true;
    }
    return false;
}

void JsonParser::checkJsonXmlNamespace(const std::string& name, const JsonValue::JsonObject& object,
                                       const JsonToken& token)
{
    if (name.size() < 2 || name.find('$', 1) == std::string::npos)
        return;
    const std::string prefix = name.substr(0, name.find('$'));
    for (const JsonValue::JsonObject* scope = &object; scope; scope = scope->getParentScopeObj()) {
        std::map<std::string, std::string>& bindings =
            const_cast<JsonValue::JsonObject*>(scope)->getXmlNamespaceMap();
        if (bindings.find(prefix) != bindings.end())
            return;
    }
    error(prefixMessage(name), token);
}

void JsonParser::getErrorLineAndColumn(const char* position, unsigned long& line,
                                       unsigned long& column) const
{
    line = 1;
    column = 1;
    for (const char* p = m_start; p < position && p < m_end; ++p) {
        if (*p == '\r') {
            if (p + 1 < position && p[1] == '\n')
                ++p;
            ++line;
            column = 1;
        } else if (*p == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

std::string JsonParser::inMember() const
{
    return m_memberNames.empty() ? std::string() : " in member \"" + m_memberNames.back() + "\"";
}

void JsonParser::error(const std::string& message, const JsonToken& token) const
{
    unsigned long line = 0;
    unsigned long column = 0;
    getErrorLineAndColumn(token.begin, line, column);
    fail("JsonParser::error",
         message + ": line " + std::to_string(line) + ", column " + std::to_string(column));
}

void JsonParser::populateObjectModel()
{
    while (!m_currentElement.empty())
        m_currentElement.pop();
    mptr_Factory = new model::FactoryImpl();
    mptr_atomParser = new AtomParserImpl(mptr_Factory);
    m_contentTagGenerated = false;
    while (!m_currentXMLElement.empty())
        m_currentXMLElement.pop();
    m_currentXMLElement.push(mptr_Factory->newElement());
    translateJsonToXml(m_rootValue, nullptr, nullptr);
    if (!m_contentTagGenerated)
        fail("JsonParser::populateObjectModel", CONTENT_MESSAGE);
}

std::string JsonParser::scalarText(const WXNSmrPtr<JsonValue>& value) const
{
    if (isNumberKind(value->getType())) {
        const auto found = m_numberTexts.find(value.Get());
        if (found != m_numberTexts.end())
            return found->second.second;
    }
    return value->getAsString();
}

void JsonParser::translateJsonToXml(const WXNSmrPtr<JsonValue>& value, const std::string* name,
                                    const std::string* namespaceUri)
{
    const bool inArray = !m_currentElement.empty() && m_currentElement.top()->getType() == JsonValue::arrayVal;
    if (value.IsNull() || !value->isAssigned()) {
        // A null in an array keeps its place, as an element marked xsi:nil
        // the way an Atom body gives one: leaving it out would move every
        // item after it.
        if (inArray && name != nullptr) {
            startXMLElement(namespaceUri != nullptr ? *namespaceUri : std::string(), *name, false);
            m_currentXMLElement.top()->addAttribute(
                WXNSmrPtr<xml::QName>(new xml::QName(CIMValueText::XSI_NAMESPACE, "nil", "xsi")), "true");
            endXMLElement();
        }
        return;
    }
    const JsonValue::JsonValueEnum kind = value->getType();
    std::string uri;
    if (name) {
        if (inArray) {
            if (namespaceUri)
                uri = *namespaceUri;
        } else if (!getXmlNamespaceUri(*name, uri)) {
            uri.clear();
        }
    } else if (kind != JsonValue::objectVal) {
        fail("JsonParser::translateJsonToXml", NOT_FOR_TAVRA);
    }

    if (kind != JsonValue::objectVal)
        startXMLElement(uri, *name, false);

    if (kind == JsonValue::arrayVal) {
        m_currentElement.push(value);
        const WXNSmrPtr<JsonValue::JsonArray> array = value->getAsArray();
        for (const WXNSmrPtr<JsonValue>& item : array->getValueList())
            translateJsonToXml(item, name, &uri);
        m_currentElement.pop();
    } else if (kind == JsonValue::objectVal) {
        const bool isContent = name && shouldGenerateContentTag(*name, uri);
        m_currentElement.push(value);
        const WXNSmrPtr<JsonValue::JsonObject> object = value->getAsObject();
        if (name) {
            if (isContent) {
                startXMLElement(atom::Constants::ATOM_URI, *name, false);
                m_contentTagGenerated = true;
            } else {
                startXMLElement(uri, *name, true);
            }
            std::string typeUri;
            if (!getAtTypePropertyValue(*object, typeUri))
                fail("JsonParser::translateJsonToXml", TYPE_MESSAGE);
            startXMLElement(typeUri, "JsonObject", true);
        } else {
            startXMLElement(atom::Constants::ATOM_URI, "entry", true);
        }
        for (const auto& member : object->getValueMap()) {
            if (member.first == "@type")
                continue;
            translateJsonToXml(member.second, &member.first, nullptr);
        }
        if (name)
            endXMLElement();
        m_currentElement.pop();
    } else if (kind == JsonValue::stringVal || kind == JsonValue::booleanVal || isNumberKind(kind)) {
        const WXNSmrPtr<xml::Element>& element = m_currentXMLElement.top();
        element->setText(scalarText(value));
        // The values' reader takes each CIM type in JSON's own forms.
        element->setTextForm(kind == JsonValue::stringVal    ? CIMValueText::jsonString
                             : kind == JsonValue::booleanVal ? CIMValueText::jsonLiteral
                                                             : CIMValueText::jsonNumber);
    } else {
        fail("JsonParser::translateJsonToXml", "Missing case for type: " + std::to_string(kind));
    }
    endXMLElement();
}

bool JsonParser::getXmlNamespaceUri(const std::string& name, std::string& uri)
{
    if (m_currentElement.empty() || m_currentElement.top()->getType() != JsonValue::objectVal)
        return false;
    const size_t dollar = name.find('$');
    const std::string prefix = dollar != std::string::npos && dollar != 0 ? name.substr(0, dollar) : "";
    const WXNSmrPtr<JsonValue::JsonObject> current = m_currentElement.top()->getAsObject();
    for (JsonValue::JsonObject* scope = current.Get(); scope; scope = scope->getParentScopeObj()) {
        const std::map<std::string, std::string>& bindings = scope->getXmlNamespaceMap();
        const auto found = bindings.find(prefix);
        if (found != bindings.end()) {
            uri = found->second;
            return true;
        }
    }
    if (prefix.empty())
        return false;
    fail("JsonParser::getXmlNamespaceUri", prefixMessage(name));
}

bool JsonParser::shouldGenerateContentTag(const std::string& name, const std::string& namespaceUri)
{
    if (m_contentTagGenerated || name.empty() || m_currentElement.empty() ||
        m_currentElement.top().Get() != m_rootValue.Get())
        return false;
    const size_t dollar = name.find('$');
    const std::string local = dollar == std::string::npos ? name : name.substr(dollar + 1);
    return local == "content" && (namespaceUri.empty() || namespaceUri == atom::Constants::ATOM_URI);
}

bool JsonParser::getAtTypePropertyValue(JsonValue::JsonObject& object, std::string& typeUri)
{
    const auto found = object.getValueMap().find("@type");
    if (found == object.getValueMap().end() || found->second->getType() != JsonValue::stringVal ||
        !found->second->isAssigned())
        return false;
    typeUri = found->second->getAsString();
    return true;
}

void JsonParser::startXMLElement(const std::string& namespaceUri, const std::string& name,
                                 bool addNamespaces)
{
    std::string qualified = name;
    const size_t dollar = qualified.find('$');
    if (dollar != std::string::npos)
        qualified[dollar] = ':';
    WXNSmrPtr<xml::QName> qname(new xml::QName(qualified, namespaceUri));
    WXNSmrPtr<xml::Element> element = mptr_Factory->newElement(qname);
    if (addNamespaces)
        addNamespacesToElement(element);
    WXNSmrPtr<xml::Element> parent = m_currentXMLElement.top();
    parent->addChild(element);
    element->setParent(parent);
    m_currentXMLElement.push(element);
    mptr_atomParser->parseElement(element);
}

void JsonParser::addNamespacesToElement(const WXNSmrPtr<xml::Element>& element)
{
    if (m_currentElement.empty() || m_currentElement.top()->getType() != JsonValue::objectVal)
        return;
    const WXNSmrPtr<JsonValue::JsonObject> object = m_currentElement.top()->getAsObject();
    for (const auto& binding : object->getXmlNamespaceMap())
        element->addNamespaceDeclaration(binding.first, binding.second);
}

void JsonParser::endXMLElement()
{
    WXNSmrPtr<xml::Element> element = m_currentXMLElement.top();
    mptr_atomParser->parseEndElement(element);
    m_currentXMLElement.pop();
}

}  // namespace parsers
}  // namespace tavra
