// The vocabulary of the marshalled instance format and its scramble step.

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::serial {

using api::Type;

const char* const ElementData::TAG_ARRAYTYPE = "ArrayType";
const char* const ElementData::TAG_ASSOCIATION = "Association";
const char* const ElementData::TAG_INDICATION = "Indication";
const char* const ElementData::TAG_VERSION = "Version";
const char* const ElementData::VAL_ARRAY_BAG = "Bag";
const char* const ElementData::VAL_ARRAY_INDEXED = "Indexed";
const char* const ElementData::VAL_ARRAY_ORDERED = "Ordered";
const char* const ElementData::ERR_BAD_ENC_FORMAT = "Illegal object encoding format";
const char* const ElementData::ERR_BAD_ENC_TYPE = "Unrecognized data encoding type";
const char* const ElementData::ERR_BAD_ENC_VERSION = "Unrecognized object encoding version";
const char* const ElementData::ERR_NO_OBJ_REP =
    "NS_PELK_TIRSA_API::Instance does not contain an object representation";

const char Encoding::ENC_SCHEMA_MONIKER[4] = {'V', 'T', 'R', 'S'};

namespace {

// The codes the format knows: every scalar type, every array type and the
// array of unknown; not the untyped array (128).
const uint8_t ENC_TYPES[] = {81,  0,   80,  6,   5,   10,  9,   14,  13,  18,  17,
                             15,  19,  72,  65,  74,  75,  209, 208, 134, 133, 138,
                             137, 142, 141, 146, 145, 143, 147, 200, 193, 202, 203};

// A fixed format constant: it hides nothing and nothing relies on it.
const uint8_t SCRAMBLE[20] = {0x5a, 0xc3, 0x17, 0x8e, 0x21, 0xf4, 0x6b, 0x90, 0x3d, 0xa7,
                              0x52, 0x0e, 0xb9, 0x64, 0xd8, 0x2f, 0x81, 0x46, 0xec, 0x1b};

class KnownCodes {
public:
    KnownCodes()
    {
        for (uint8_t code : ENC_TYPES)
            known[code] = true;
    }
    bool contains(uint8_t code) const { return known[code]; }

private:
    bool known[256] = {};
};

const KnownCodes& knownCodes()
{
    static const KnownCodes codes;
    return codes;
}

[[noreturn]] void fail(const char* op, unsigned int line, const char* message)
{
    bexl::sys::StackTrack marker(op, Element::CLASS_NAME, NAMESPACE_NAME, line);
    throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                              message);
}

}  // namespace

uint8_t ElementData::mapCimType(Type::TypeE type)
{
    if (!knownCodes().contains(type))
        fail("mapCimType()", __LINE__, "Unrecognized CIM data type");
    return type;
}

Type::TypeE ElementData::mapEncType(uint8_t code)
{
    if (!knownCodes().contains(code))
        fail("mapEncType()", __LINE__, "Unrecognized Encoding data type");
    return static_cast<Type::TypeE>(code);
}

std::string& Encoding::encode(std::string& body)
{
    encode(&body[0], body.size());
    return body;
}

void Encoding::encode(char* body, size_t size)
{
    size_t key = 0;
    for (char* const end = body + size; body < end; ++body) {
        *body = static_cast<char>(static_cast<uint8_t>(*body) ^ SCRAMBLE[key]);
        if (++key == sizeof(SCRAMBLE))
            key = 0;
    }
}

}  // namespace com::vantor::pelk::tirsa::serial
