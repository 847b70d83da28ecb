// tavra::parsers::JsonValue: one JSON value in memory, with its containers
// JsonValue::JsonArray and JsonValue::JsonObject. The JSON body parser builds
// a tree of them; the filter translator keeps its literals in them.
//
// Ownership: a value owns its string and its heap smart pointer; the array or
// object behind that pointer is shared by every copy of the value, so copying
// a value copies a string but never a container. An object's parent link owns
// nothing: the tree is held by its root. Not thread-safe; a tree belongs to
// one request.
#ifndef TAVRA_PARSERS_JSON_VALUE_H
#define TAVRA_PARSERS_JSON_VALUE_H

#include <list>
#include <map>
#include <string>

#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class JsonValue {
public:
    enum JsonValueEnum {
        nullVal = 0,
        intVal = 1,
        uintVal = 2,
        doubleVal = 3,
        stringVal = 4,
        booleanVal = 5,
        arrayVal = 6,
        objectVal = 7
    };

    class JsonArray {
    public:
        JsonArray();
        JsonArray(const JsonArray& other);
        JsonArray& operator=(const JsonArray& other);
        virtual ~JsonArray();

        std::list<WXNSmrPtr<JsonValue> >& getValueList();

    private:
        std::list<WXNSmrPtr<JsonValue> > _valueList;
    };

    class JsonObject {
    public:
        JsonObject();
        // Shares the members; starts with no namespaces and no parent.
        JsonObject(const JsonObject& other);
        // Takes the other's members; keeps its own namespaces and parent.
        JsonObject& operator=(const JsonObject& other);
        virtual ~JsonObject();

        std::map<std::string, WXNSmrPtr<JsonValue> >& getValueMap();
        // Prefix to namespace URI; the empty prefix is the default namespace.
        std::map<std::string, std::string>& getXmlNamespaceMap();
        // The enclosing object, or null.
        JsonObject* getParentScopeObj() const;
        void setParentScopeObj(JsonObject* parent);

    private:
        std::map<std::string, WXNSmrPtr<JsonValue> > _valueMap;
        std::map<std::string, std::string> _xmlNamespaceMap;
        JsonObject* _parentScopeObj;
    };

    JsonValue();
    JsonValue(int value);
    JsonValue(unsigned int value);
    JsonValue(double value);
    JsonValue(bool value);
    JsonValue(const std::string& value);
    // A null pointer gives an unassigned null value.
    JsonValue(const char* value);
    // A null smart pointer gives an unassigned null value.
    JsonValue(const WXNSmrPtr<JsonArray>& value);
    JsonValue(const WXNSmrPtr<JsonObject>& value);
    JsonValue(const JsonValue& other);
    JsonValue& operator=(const JsonValue& other);
    virtual ~JsonValue();

    JsonValueEnum getType() const;
    bool isAssigned() const;

    // Each throws tavra::TavraException when the kind does not convert.
    int getAsint() const;
    unsigned int getAsUInt() const;
    double getAsDouble() const;
    bool getAsBoolean() const;
    WXNSmrPtr<JsonObject> getAsObject() const;
    WXNSmrPtr<JsonArray> getAsArray() const;
    // Compact, unescaped text; strings unquoted at the top level.
    std::string getAsString() const;
    // Indented text for diagnostics; nestLevel 0 at the top.
    std::string prettyPrintJSON(int nestLevel, bool encodeStr, bool printType) const;

private:
    union _JsonValUnion {
        int _intVal;
        unsigned int _uintVal;
        double _doubleVal;
        std::string* _strVal;
        bool _boolVal;
        WXNSmrPtr<JsonArray>* _arrayVal;
        WXNSmrPtr<JsonObject>* _objectVal;
    };

    void copyFrom(const JsonValue& other);
    void release();
    static bool convertString(const std::string& text, bool& result);
    static std::string encodeString(const std::string& text);

    _JsonValUnion _value;
    JsonValueEnum _valType;
    bool _isAssigned;
};

}  // namespace parsers
}  // namespace tavra

#endif
