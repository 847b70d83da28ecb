// qumo::DeliveryCodec: the byte form in which the indication store keeps
// instances: an object with its path and every property, each value with
// its type, to any depth of embedded instances, references and arrays, so
// that what is read back is delivered as what was written would have been.
// Numbers are kept as their bits (reals too), texts as their bytes. A value
// that holds a class is kept as its CIM-XML text and comes back as a text
// of the same type name.
//
// Stateless; the reader only reads the bytes it is given and refuses (false)
// any that are not one whole encoding, however they were damaged: counts are
// checked against the bytes left and nesting is bounded.
#ifndef QUMO_DELIVERY_CODEC_H
#define QUMO_DELIVERY_CODEC_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class DeliveryCodec {
public:
    // Appended to out, little-endian.
    static void putU8(std::string& out, uint8_t value);
    static void putU32(std::string& out, uint32_t value);
    static void putU64(std::string& out, uint64_t value);
    // Null and empty stay apart.
    static void putText(std::string& out, const WXNString& text);
    // A null object is kept as such.
    static void putObject(std::string& out, const WXNSmrPtr<IWexaObject>& object);

    // Reads from data[at, size), advancing at past what it read.
    class Reader {
    public:
        Reader(const char* data, size_t size) : _data(data), _size(size) {}
        bool u8(uint8_t& value);
        bool u32(uint32_t& value);
        bool u64(uint64_t& value);
        bool text(WXNString& text);
        bool object(WXNSmrPtr<IWexaObject>& object);
        size_t offset() const { return _at; }
        bool atEnd() const { return _at == _size; }

    private:
        bool bytes(const char*& start, size_t count);
        bool number(uint64_t& value, size_t size);
        bool count(uint32_t& n);
        bool head(int depth, bool& present, WXNSmrPtr<IWexaNameSpacePath>& path,
                  WXNString& className, uint32_t& n);
        bool objectAt(WXNSmrPtr<IWexaObject>& object, int depth);
        bool value(WXNSmrPtr<IWexaValue>& value, int depth);
        bool instanceName(WXNSmrPtr<IWexaInstanceName>& name, int depth);

        const char* _data;
        size_t _size;
        size_t _at = 0;
    };

private:
    DeliveryCodec() = delete;
};

}  // namespace qumo

#endif
