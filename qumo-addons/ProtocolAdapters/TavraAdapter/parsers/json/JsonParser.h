// tavra::parsers::JsonParser: the JSON request body parser. It reads the body
// into a tree of JsonValue, then replays the tree as the element starts and
// ends that the Atom SAX front end would report for the same entry, through
// the model factory and the Atom element parser, so the operations get the
// same feed whatever the body format.
//
// Every failure is thrown as tavra::TavraException (reading errors carry the
// line and column); getErrorCount is always 0. A body that is not UTF-8, or
// a \u escape of a lone second surrogate half, is refused before anything
// is built from it. Bodies nested deeper than
// MAX_NESTING arrays and objects are refused as malformed. A parser serves
// one body on one thread and must outlive the feed it hands out (the feed's
// objects refer to its factory).
#ifndef TAVRA_PARSERS_JSON_PARSER_H
#define TAVRA_PARSERS_JSON_PARSER_H

#include <map>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "AtomParserImpl.h"
#include "Element.h"
#include "Factory.h"
#include "JsonValue.h"
#include "Parser.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class JsonParser : public Parser {
public:
    enum JsonTokenEnum {
        EndOfDataTok = 0,
        ObjectBeginTok = 1,
        ObjectEndTok = 2,
        ArrayBeginTok = 3,
        ArrayEndTok = 4,
        StringTok = 5,
        NumberTok = 6,
        TrueTok = 7,
        FalseTok = 8,
        NullTok = 9,
        ArraySeparatorTok = 10,
        MemberSeparatorTok = 11,
        CommentTok = 12,
        ErrorTok = 13
    };

    struct JsonToken {
        JsonTokenEnum type = EndOfDataTok;
        const char* begin = nullptr;
        const char* end = nullptr;
    };

    // Arrays and objects nested deeper than this are refused.
    static const int MAX_NESTING = 64;

    JsonParser();
    ~JsonParser() override;

    void parse(const std::string& body) override;
    void parse(char const* text, unsigned long size);
    int getErrorCount() const override;
    WXNSmrPtr<atom::Feed> getFeed() const override;

private:
    JsonParser(const JsonParser&) = delete;
    JsonParser& operator=(const JsonParser&) = delete;

    // Reading.
    char getNextChar();
    void skipWhiteSpaces();
    bool isMatch(const char* text, size_t length);
    bool parseString();
    bool parseComment();
    std::string decodeStrChars(const JsonToken& token);
    const char* parseUnicodeString(const char* p, const char* end, const JsonToken& token, std::string& out);
    unsigned int parseUnicodeSequence(const char* p, const char* end, const JsonToken& token);
    static void convertUCS2ToUTF8(unsigned int codePoint, std::string& out);
    static bool isExpFracChar(char c);
    bool parseNumber();
    void parseNumberAndSetVal(const JsonToken& token);
    bool parseDouble(const std::string& text, double& value);
    void parseAndSetToken(JsonToken& token);
    void skipCommentsAndSetTok(JsonToken& token);
    bool getNextToken();
    void parseArray(const JsonToken& open);
    void parseObject(const JsonToken& open);
    bool parseXmlNsOverJson(const std::string& name, const WXNSmrPtr<JsonValue>& value,
                            JsonValue::JsonObject& object);
    void checkJsonXmlNamespace(const std::string& name, const JsonValue::JsonObject& object,
                               const JsonToken& token);
    WXNSmrPtr<JsonValue>& currJsonVal();
    void getErrorLineAndColumn(const char* position, unsigned long& line, unsigned long& column) const;
    [[noreturn]] void error(const std::string& message, const JsonToken& token) const;
    // " in member \"name\"" for the member being read, if any.
    std::string inMember() const;

    // Translation into elements.
    void populateObjectModel();
    void translateJsonToXml(const WXNSmrPtr<JsonValue>& value, const std::string* name,
                            const std::string* namespaceUri);
    bool getXmlNamespaceUri(const std::string& name, std::string& uri);
    bool shouldGenerateContentTag(const std::string& name, const std::string& namespaceUri);
    bool getAtTypePropertyValue(JsonValue::JsonObject& object, std::string& typeUri);
    void startXMLElement(const std::string& namespaceUri, const std::string& name, bool addNamespaces);
    void addNamespacesToElement(const WXNSmrPtr<xml::Element>& element);
    void endXMLElement();
    std::string scalarText(const WXNSmrPtr<JsonValue>& value) const;

    const char* m_start;
    const char* m_end;
    const char* m_current;
    bool m_contentTagGenerated;
    WXNSmrPtr<JsonValue> m_rootValue;
    std::stack<WXNSmrPtr<JsonValue> > m_currentElement;
    std::stack<WXNSmrPtr<JsonValue::JsonObject> > m_currentScopeObj;
    std::stack<WXNSmrPtr<xml::Element> > m_currentXMLElement;
    WXNSmrPtr<AtomParserImpl> mptr_atomParser;
    WXNSmrPtr<Factory> mptr_Factory;
    // Each number as the body wrote it, so that 64-bit integers reach their
    // properties intact; the value is held so that its address stays unique.
    std::map<const JsonValue*, std::pair<WXNSmrPtr<JsonValue>, std::string> > m_numberTexts;
    int m_nesting;
    // The names of the members being read, innermost last: a value that
    // cannot be taken is reported by the member it belongs to.
    std::vector<std::string> m_memberNames;
};

}  // namespace parsers
}  // namespace tavra

#endif
