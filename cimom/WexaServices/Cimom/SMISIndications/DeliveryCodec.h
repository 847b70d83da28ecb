// qumo::DeliveryCodec: the byte form in which the indication store keeps
// instances: an object with its path and every property, each value with
// its type, to any depth of embedded instances, references and arrays, so
// that what is read back is delivered as what was written would have been.
// Numbers are kept as their bits (reals too), texts as their bytes. Each
// value is written with the type it reads back as: a reference or an
// embedded instance typed as its class, a value that holds a class as its
// CIM-XML text, a string.
//
// Stateless; the reader only reads the bytes it is given and refuses (false)
// any that are not one whole encoding the writer writes, however they were
// damaged: counts are checked against the bytes left, nesting is bounded,
// and a value is accepted only in the one form the writer gives it. It
// throws nothing.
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
    // An empty text is written as null: the string class holds them as one.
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
        bool textWithoutNul(WXNString& text);
        bool count(uint32_t& n);
        bool head(int depth, bool& present, WXNSmrPtr<IWexaNameSpacePath>& path,
                  WXNString& className, uint32_t& n);
        bool objectAt(WXNSmrPtr<IWexaObject>& object, int depth);
        bool value(WXNSmrPtr<IWexaValue>& value, int depth);
        bool content(WXNSmrPtr<IWexaValue>& value, const WXNSmrPtr<IWexaType>& type, int depth);
        bool instanceName(WXNSmrPtr<IWexaInstanceName>& reference, int depth);

        const char* _data;
        size_t _size;
        size_t _at = 0;
    };

private:
    DeliveryCodec() = delete;
};

}  // namespace qumo

#endif
