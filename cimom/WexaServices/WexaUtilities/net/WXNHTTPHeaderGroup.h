// WXNHTTPHeaderGroup: the ordered header fields of one HTTP message, with
// the HTTP rules for a field that arrives more than once. Every lookup by
// name ignores ASCII case and takes the first field that matches; names
// keep the case in which they were set.
//
// Ownership: the group owns its fields; the pointers it returns stay valid
// until the field is changed or removed. A group belongs to the thread of
// the message that owns it; it is not copied.
#ifndef WXN_HTTP_HEADER_GROUP_H
#define WXN_HTTP_HEADER_GROUP_H

#include <cstddef>
#include <iosfwd>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

// One header field.
class WXNVariable {
public:
    WXNVariable() {}
    WXNVariable(const WXNString& name, const WXNString& value) : Name(name), Value(value) {}

    WXNString Name;
    WXNString Value;
};

class WXNHTTPHeaderGroup {
public:
    WXNHTTPHeaderGroup();
    virtual ~WXNHTTPHeaderGroup();

    // Each field in order as name, ": ", value, CR LF.
    virtual void writeTo(std::ostream& out) const;

    // A new name is appended. Without append the first field of that name
    // gets the value. With append a list-valued field (Accept, Connection,
    // Transfer-Encoding, ...) gets ", " and the value added; a second
    // "Cookie" throws WXNNetException (code 0) and leaves the first; any
    // other name gets a further field of its own.
    void setHeaderField(const WXNString& name, const WXNString& value, bool append = false);
    // Removes the first field of that name, if any.
    void removeHeaderField(const WXNString& name);
    void removeAllHeaders();

    // Null when absent.
    const WXNString* getHeaderField(const WXNString& name) const;
    // Value and name of the i-th field; null when i is out of range.
    const WXNString* getHeaderFieldAt(size_t i) const;
    const WXNString* getHeaderFieldNameAt(size_t i) const;
    // Position of the first match, -1 when none.
    int getHeaderFieldIndex(const WXNString& name) const;
    int getNumberOfHeaders() const;
    bool containsHeader(const WXNString& name) const;

protected:
    // The first field of that name, or null.
    WXNVariable* _find(const WXNString& name) const;

    WXNValSlist<WXNSmrPtr<WXNVariable> > _variables;

private:
    WXNHTTPHeaderGroup(const WXNHTTPHeaderGroup&) = delete;
    WXNHTTPHeaderGroup& operator=(const WXNHTTPHeaderGroup&) = delete;
};

#endif
