// The attributes of one element as the SAX facade hands them to a handler.
// addAttribute prepends, so a list filled in document order holds the
// attributes in reverse order (entry 0 is the last attribute written).
// Not synchronised; one reader thread owns a list.
#ifndef WXN_XML_ATTRIBUTE_LIST_H
#define WXN_XML_ATTRIBUTE_LIST_H

#include <cstddef>

#include "WXNString.h"
#include "WXNValSlist.h"

class WXNXMLAttributeList
{
public:
    struct Attribute
    {
        Attribute() {}
        Attribute(const WXNString& name, const WXNString& value) : Name(name), Value(value) {}
        Attribute(const WXNString& name, WXNString&& value)
            : Name(name), Value(static_cast<WXNString&&>(value)) {}
        Attribute(const Attribute& other) : Name(other.Name), Value(other.Value) {}
        Attribute(Attribute&& other) noexcept
            : Name(static_cast<WXNString&&>(other.Name)), Value(static_cast<WXNString&&>(other.Value)) {}
        Attribute& operator=(const Attribute& other)
        {
            Name = other.Name;
            Value = other.Value;
            return *this;
        }
        bool operator==(const Attribute& other) const
        {
            return Name == other.Name && Value == other.Value;
        }

        WXNString Name;
        WXNString Value;
    };

    WXNXMLAttributeList();
    ~WXNXMLAttributeList();

    void addAttribute(const WXNString& name, const WXNString& value);
    void addAttribute(const WXNString& name, WXNString&& value);
    // Empties the list so a reader can fill it again for the next element.
    void clear();
    // Overwrites the entry at index in place; a reader refilling a list of
    // the right length this way allocates nothing for the entries.
    void setAttributeAt(size_t index, const WXNString& name, WXNString&& value);
    size_t getNumberOfAttributes() const;
    // Throws WXNBoundsException for an index at or past the end.
    void getAttributeAt(size_t index, WXNString& name, WXNString& value) const;
    // First entry whose name matches ignoring ASCII case; value untouched
    // when there is none.
    bool getAttributeByName(const WXNString& name, WXNString& value) const;

private:
    WXNXMLAttributeList(const WXNXMLAttributeList&);
    WXNXMLAttributeList& operator=(const WXNXMLAttributeList&);

    WXNValSlist<Attribute> _attributes;
};

#endif
