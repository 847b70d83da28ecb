// The object layer's readers of outside text. The first byte chooses the
// reader, the rest is its input:
//   0  DateTime from its CIM text (and the text written back reads the same)
//   1  the Value text constructor; the second byte chooses the type
//   2  a marshalled instance string, marshalled again (the same string comes
//      back from it), then reconstituted through the fixture session
//   3  instance names: decode, then equal with itself
//     (a name that decodes equals itself, and the name of an instance made
//     from its keys reads back to the same name)
// Every input must end in a value or one of the readers' own failures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ios>
#include <stdexcept>
#include <string>

#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace api = com::vantor::pelk::tirsa::api;
namespace serial = com::vantor::pelk::tirsa::serial;
using api::Type;

namespace {

const Type::TypeE TYPES[] = {
    Type::TYPE_VOID,         Type::TYPE_SINT8,         Type::TYPE_UINT8,
    Type::TYPE_SINT16,       Type::TYPE_UINT16,        Type::TYPE_SINT32,
    Type::TYPE_UINT32,       Type::TYPE_REAL32,        Type::TYPE_SINT64,
    Type::TYPE_UINT64,       Type::TYPE_REAL64,        Type::TYPE_STRING,
    Type::TYPE_CHAR16,       Type::TYPE_DATETIME,      Type::TYPE_REFERENCE,
    Type::TYPE_BOOLEAN,      Type::TYPE_UNKNOWN,       Type::TYPE_STRING_ARRAY,
    Type::TYPE_UINT32_ARRAY, Type::TYPE_CHAR16_ARRAY,  Type::TYPE_DATETIME_ARRAY,
    Type::TYPE_REFERENCE_ARRAY,
};

void readDateTime(const std::string& text)
{
    const api::DateTime d(text);
    const std::string written = d.toString(0);
    if (written.size() != 25 || d.getTime() <= 0)
        return;
    if (!(api::DateTime(written) == d))
        std::abort();
}

void readValue(const std::string& text)
{
    if (text.empty())
        return;
    const Type::TypeE type = TYPES[static_cast<uint8_t>(text[0]) % (sizeof(TYPES) / sizeof(TYPES[0]))];
    const api::Value v(text.substr(1), type);
    const std::string shown = v.toString();
    if (type == Type::TYPE_STRING && shown != text.substr(1))
        std::abort();
    if (Type::isArray(type) && v.getArray().size() != 1)
        std::abort();
}

void readMarshalled(const std::string& text, bool full)
{
    serial::Element element(text);
    element.classname();
    std::string again;
    try {
        again = element.marshal();
    } catch (const api::Exception&) {
        // A body may hold values that cannot be written again.
        return;
    }
    // What was written once reads back to the same string.
    if (serial::Element(again).marshal() != again)
        std::abort();
    static const api::SessionRef session = tirsatest::FixtureSession::standard();
    const api::Value::InstanceRef made = element.reconstitute(*session, full);
    if (!made)
        std::abort();
    made->marshal(full);
}

void readName(const std::string& text)
{
    static const api::SessionRef session = tirsatest::FixtureSession::standard();
    const std::string second = text.substr(text.size() / 2);
    api::InstanceName::equal(text, second, session);
    const bool self = api::InstanceName::equal(text, text, session);
    api::PropertySet keys;
    const api::ClassDef& cls = api::InstanceName::decode(keys, text, session);
    // A name that decodes is well formed, so it names what it names.
    if (!self)
        std::abort();
    // The name of an instance made from the keys reads back to itself.
    const std::string name =
        api::InstanceName::encode(api::InstanceRef(new tirsatest::FixtureInstance(session.get(), cls, keys)));
    api::PropertySet again;
    const api::ClassDef& same = api::InstanceName::decode(again, name, session);
    const std::string name2 =
        api::InstanceName::encode(api::InstanceRef(new tirsatest::FixtureInstance(session.get(), same, again)));
    if (&same != &cls || name2 != name || !api::InstanceName::equal(name, name2, session))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 4) {
        case 0:
            readDateTime(text);
            break;
        case 1:
            readValue(text);
            break;
        case 2:
            readMarshalled(text, (data[0] & 4) != 0);
            break;
        default:
            readName(text);
            break;
        }
    } catch (const api::Exception&) {
    } catch (const std::invalid_argument&) {
        // The number parser and the Base64 decoder.
    } catch (const std::out_of_range&) {
    } catch (const std::ios_base::failure&) {
        // A body that ends early.
    } catch (const com::vantor::pelk::bexl::sys::system_error&) {
        // A reference that refers to nothing.
    }
    return 0;
}
