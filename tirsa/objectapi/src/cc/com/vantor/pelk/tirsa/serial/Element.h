// com::vantor::pelk::tirsa::serial::Element: one instance captured for
// marshalling, and the reader of marshalled instance strings ("VTRS" and
// Base64 of a version byte and a scrambled body). An element captures a
// class name, a class version, the association and indication marks and a
// chosen set of properties; marshal computes the string once, reconstitute
// makes the instance once through a session. Not locked: one thread at a
// time, marshal and reconstitute fill caches.
#ifndef COM_VANTOR_PELK_TIRSA_SERIAL_ELEMENT_H
#define COM_VANTOR_PELK_TIRSA_SERIAL_ELEMENT_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa {
namespace api {
class ClassDef;
class Instance;
class Property;
class Session;
}  // namespace api

namespace serial {

class ByteReader;

// The vocabulary of the format.
class ElementData {
public:
    static const char* const TAG_ARRAYTYPE;      // "ArrayType"
    static const char* const TAG_ASSOCIATION;    // "Association"
    static const char* const TAG_INDICATION;     // "Indication"
    static const char* const TAG_VERSION;        // "Version"
    static const char* const VAL_ARRAY_BAG;      // "Bag"
    static const char* const VAL_ARRAY_INDEXED;  // "Indexed"
    static const char* const VAL_ARRAY_ORDERED;  // "Ordered"
    static const char* const ERR_BAD_ENC_FORMAT;   // "Illegal object encoding format"
    static const char* const ERR_BAD_ENC_TYPE;     // "Unrecognized data encoding type"
    static const char* const ERR_BAD_ENC_VERSION;  // "Unrecognized object encoding version"
    static const char* const ERR_NO_OBJ_REP;

    // Both pass the 33 codes of the format through and fail for others.
    static uint8_t mapCimType(api::Type::TypeE type);
    static api::Type::TypeE mapEncType(uint8_t code);
};

class Encoding {
public:
    static const char ENC_SCHEMA_MONIKER[4];  // "VTRS", no terminator
    // Scrambles (or unscrambles) the bytes in place; returns them.
    static std::string& encode(std::string& body);
    static void encode(char* body, std::size_t size);
};

class Element {
public:
    static const char* const CLASS_NAME;  // "Element"

    struct Record {
        uint8_t flags;
        api::Value data;
    };
    typedef std::map<std::string, Record> ObjectState;

    // Status bits.
    enum : uint8_t {
        ST_INITIALISED = 0x01,
        ST_FULL = 0x02,
        ST_STRING_CACHED = 0x04,
        ST_INSTANCE_CACHED = 0x08,
        ST_APPLIED = 0x10,
        ST_ASSOCIATION = 0x20,
        ST_INDICATION = 0x40,
        ST_IN_BODY = 0x62
    };
    // Record flag bits.
    enum : uint8_t {
        RF_PRESENT = 0x01,
        RF_KEY = 0x02,
        RF_BODY = 0x04,
        RF_BAG = 0x08,
        RF_ORDERED = 0x10,
        RF_INDEXED = 0x20,
        RF_ARRAY_KIND = 0x38
    };

    Element();
    Element(const api::Instance& instance, bool full);
    // A failure to read propagates out of the constructor.
    explicit Element(const std::string& marshalled);
    // No reconstituted instance is copied; the copy's full-reference flag
    // is false.
    Element(const Element& other);
    // The target's full-reference flag stays.
    Element& operator=(const Element& other);
    Element& operator=(const api::Instance& instance);
    Element& operator=(const std::string& marshalled);

    Element& assign(const api::Instance& instance, bool full);
    Element& assign(const std::string& marshalled);

    bool association() const;
    bool indication() const;
    const std::string& classname() const;
    const std::string& version() const;
    void clear();
    const std::string& marshal() const;
    // What Element(instance, full).marshal() gives, read from the values
    // the instance holds rather than copies of them.
    static std::string marshalled(const api::Instance& instance, bool full);
    api::Value::InstanceRef reconstitute(const api::Session& session, bool full) const;
    void setFullRef(bool value) { full_ref = value; }
    // Drops what marshalling keeps of the class's definition, which calls
    // it as it goes.
    static void forget(const api::ClassDef& cls);

private:
    void check_req_init() const;
    void assign(const api::Instance& instance, bool full, unsigned int depth);
    void serialize(std::string& out, unsigned int depth) const;
    // The body of the instance as assign and serialize write it.
    static void serializeInstance(std::string& out, const api::Instance& instance, bool full, bool full_ref,
                                  unsigned int depth);
    // Each of entries is parts(entry): its name, flags and value, in order.
    template <class Entries, class Parts>
    static void serializeBody(std::string& out, uint8_t status, const std::string& cls_name,
                              const std::string& cls_version, const Entries& entries, bool full_ref,
                              unsigned int depth, Parts parts);
    static void serialize(std::string& out, const std::string& text);
    static void serialize(std::string& out, const api::Value& value, uint8_t code, bool full,
                          bool body_form, unsigned int depth);
    void deserialize(ByteReader& in, unsigned int depth);
    static std::string deserialize(ByteReader& in);
    static api::Value deserialize(ByteReader& in, uint8_t code, uint8_t& flags, unsigned int depth);
    // An instance from a byte string holding an embedded body.
    static api::Value::InstanceRef fromBody(const api::Value& body, const api::Session& session,
                                            bool full);

    mutable uint8_t status;
    std::string cls_name;
    std::string cls_version;
    ObjectState obj_state;
    mutable std::string ext_cache;
    mutable api::Value::InstanceRef obj_cache;
    bool full_ref;
};

}  // namespace serial
}  // namespace com::vantor::pelk::tirsa

#endif
