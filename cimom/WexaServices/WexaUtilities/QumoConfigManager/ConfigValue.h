// The typed value of one setting: an unsigned or signed 32-bit number, a
// text, a bool or an XML node. Immutable once built and shared through
// WXNSmrPtr<ConfigValue>, so any thread may read it. An xmlnode value shares
// its node with the tree it came from; that node is not guarded.
#ifndef QUMO_CONFIG_VALUE_H
#define QUMO_CONFIG_VALUE_H

#include <cstdint>

#include "ConfigValueException.h"
#include "INode.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class ConfigValue
{
public:
    enum value_type { UINT = 0, SINT = 1, STRING = 2, BOOL = 3, XML_NODE = 4 };

    class IValue
    {
    public:
        virtual ~IValue();
    };

    class UINTValue : public IValue
    {
    public:
        explicit UINTValue(uint32_t value) : m_uint(value) {}
        uint32_t m_uint;
    };

    class SINTValue : public IValue
    {
    public:
        explicit SINTValue(int32_t value) : m_int(value) {}
        int32_t m_int;
    };

    class StringValue : public IValue
    {
    public:
        explicit StringValue(const WXNString& value) : m_sString(value) {}
        WXNString m_sString;
    };

    class BoolValue : public IValue
    {
    public:
        explicit BoolValue(bool value) : m_bValue(value) {}
        bool m_bValue;
    };

    class XMLNodeValue : public IValue
    {
    public:
        explicit XMLNodeValue(const WXNSmrPtr<qumo::xml::INode>& node) : m_pNode(node) {}
        WXNSmrPtr<qumo::xml::INode> m_pNode;
    };

    explicit ConfigValue(uint32_t value);
    explicit ConfigValue(int32_t value);
    explicit ConfigValue(WXNString value);
    // Without it a C text would pick the bool constructor.
    explicit ConfigValue(const char* value);
    explicit ConfigValue(bool value);
    explicit ConfigValue(const WXNSmrPtr<qumo::xml::INode>& node);
    ~ConfigValue();

    value_type getValueType() const;
    // "uint32", "sint32", "string", "boolean", "xmlnode"; "unknown" otherwise.
    WXNString getType() const;

    // Each throws ConfigValueException where the kind does not convert.
    WXNString getAsString() const;
    uint32_t getAsUInt() const;
    int32_t getAsSInt() const;
    bool getAsBool() const;
    WXNSmrPtr<qumo::xml::INode> getAsXMLNode() const;

private:
    ConfigValue(const ConfigValue&);
    ConfigValue& operator=(const ConfigValue&);

    WXNSmrPtr<IValue> m_pValue;
    const value_type _type;
};

#endif
