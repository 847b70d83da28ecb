#include "com/vantor/pelk/tirsa/serial/Element.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <iterator>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "com/vantor/pelk/bexl/io/Encoding.h"
#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::serial {

using api::Type;
using api::Value;
using bexl::sys::StackTrack;

const char* const Element::CLASS_NAME = "Element";

namespace {

bexl::log::Module& serialModule()
{
    static bexl::log::Module& module =
        bexl::log::Module::getInstance(NAMESPACE_NAME, bexl::log::GET_BEXL_LOG_LOGGER_VAR());
    return module;
}
// Obtained when the library is loaded.
bexl::log::Module& SERIAL_MODULE_AT_LOAD = serialModule();

bool sameName(const std::string& name, const char* tag)
{
    return bexl::type::StringOps::compareIgnoreCase(name.c_str(), tag) == 0;
}

const uint8_t ENC_VERSION = 2;
const uint8_t NULL_ELEMENT = 81;
// Embedded bodies (and arrays within arrays) nest at most this deep.
const unsigned int MAX_DEPTH = 32;

const struct {
    const char* name;
    uint8_t flag;
} ARRAY_TYPES[] = {
    {ElementData::VAL_ARRAY_BAG, Element::RF_BAG},
    {ElementData::VAL_ARRAY_INDEXED, Element::RF_INDEXED},
    {ElementData::VAL_ARRAY_ORDERED, Element::RF_ORDERED},
};

const struct {
    const char* name;
    uint8_t status;
} META_QUALIFIERS[] = {
    {ElementData::TAG_ASSOCIATION, Element::ST_ASSOCIATION},
    {ElementData::TAG_INDICATION, Element::ST_INDICATION},
};

[[noreturn]] void fail(const char* op, unsigned int line, api::ErrorFamily family,
                       const char* message)
{
    StackTrack marker(op, Element::CLASS_NAME, NAMESPACE_NAME, line);
    throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, family, 0, 0, message);
}

[[noreturn]] void badType(const char* op, unsigned int line)
{
    fail(op, line, api::ERROR_FAMILY_TYPE_MISMATCH, ElementData::ERR_BAD_ENC_TYPE);
}

[[noreturn]] void tooDeep(const char* op, unsigned int line)
{
    fail(op, line, api::ERROR_FAMILY_INVALID_PARAMETER, ElementData::ERR_BAD_ENC_FORMAT);
}

[[noreturn]] void endOfBody()
{
    throw std::ios_base::failure("Marshalled instance body ends early");
}

void putU8(std::string& out, uint8_t v) { out += static_cast<char>(v); }

void putU16(std::string& out, uint16_t v)
{
    const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(b, 2);
}

void putU32(std::string& out, uint32_t v)
{
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(b, 4);
}

uint64_t hton64(uint64_t v)
{
    uint64_t r;
    unsigned char* b = reinterpret_cast<unsigned char*>(&r);
    for (int i = 7; i >= 0; --i, v >>= 8)
        b[i] = static_cast<unsigned char>(v);
    return r;
}

uint64_t ntoh64(uint64_t v)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&v);
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i)
        r = (r << 8) | b[i];
    return r;
}

void putU64(std::string& out, uint64_t v)
{
    const uint64_t n = hton64(v);
    out.append(reinterpret_cast<const char*>(&n), 8);
}

// IEEE bits, least significant byte first.
template <class F, class U>
void putReal(std::string& out, F v)
{
    U bits;
    std::memcpy(&bits, &v, sizeof(bits));
    char b[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i, bits >>= 8)
        b[i] = static_cast<char>(bits & 0xff);
    out.append(b, sizeof(U));
}

// The string of a body after its version byte: scrambled where it lies,
// then in Base64 behind the moniker.
std::string encoded(std::string& payload)
{
    Encoding::encode(&payload[1], payload.size() - 1);
    static const bexl::io::Base64 base64;
    std::string text;
    text.reserve(sizeof(Encoding::ENC_SCHEMA_MONIKER) + (payload.size() + 2) / 3 * 4);
    text.assign(Encoding::ENC_SCHEMA_MONIKER, sizeof(Encoding::ENC_SCHEMA_MONIKER));
    text += base64.encode(payload, 0);
    return text;
}

}  // namespace

// A cursor over body bytes; reading past the end is the stream failure.
class ByteReader {
public:
    ByteReader(const char* data, size_t size)
        : p(reinterpret_cast<const unsigned char*>(data)), end(p + size)
    {
    }
    size_t left() const { return static_cast<size_t>(end - p); }
    void need(uint64_t n) const
    {
        if (n > left())
            endOfBody();
    }
    uint8_t u8()
    {
        need(1);
        return *p++;
    }
    uint16_t u16()
    {
        need(2);
        const uint16_t v = static_cast<uint16_t>(p[0] << 8 | p[1]);
        p += 2;
        return v;
    }
    uint32_t u32()
    {
        need(4);
        const uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        p += 4;
        return v;
    }
    uint64_t u64()
    {
        need(8);
        uint64_t raw;
        std::memcpy(&raw, p, 8);
        p += 8;
        return ntoh64(raw);
    }
    template <class F, class U>
    F real()
    {
        need(sizeof(U));
        U bits = 0;
        for (size_t i = sizeof(U); i-- > 0;)
            bits = static_cast<U>(bits << 8 | p[i]);
        p += sizeof(U);
        F v;
        std::memcpy(&v, &bits, sizeof(v));
        return v;
    }
    std::string bytes(uint32_t n)
    {
        need(n);
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
    const char* position() const { return reinterpret_cast<const char*>(p); }

private:
    const unsigned char* p;
    const unsigned char* end;
};

Element::Element() : status(0), full_ref(false) {}

Element::Element(const api::Instance& instance, bool full) : status(0), full_ref(false)
{
    assign(instance, full);
}

Element::Element(const std::string& marshalled) : status(0), full_ref(false)
{
    assign(marshalled);
}

Element::Element(const Element& other)
    : status(other.status & ~(ST_INSTANCE_CACHED | ST_APPLIED)), cls_name(other.cls_name),
      cls_version(other.cls_version), obj_state(other.obj_state), ext_cache(other.ext_cache),
      full_ref(false)
{
}

Element& Element::operator=(const Element& other)
{
    if (this == &other)
        return *this;
    clear();
    status = other.status & ~(ST_INSTANCE_CACHED | ST_APPLIED);
    cls_name = other.cls_name;
    cls_version = other.cls_version;
    obj_state = other.obj_state;
    ext_cache = other.ext_cache;
    return *this;
}

Element& Element::operator=(const api::Instance& instance) { return assign(instance, true); }

Element& Element::operator=(const std::string& marshalled) { return assign(marshalled); }

void Element::clear()
{
    status = 0;
    cls_name.clear();
    cls_version.clear();
    obj_state.clear();
    ext_cache.clear();
    obj_cache.clear();
}

void Element::check_req_init() const
{
    if ((status & ST_INITIALISED) == 0)
        fail("check_req_init()", __LINE__, api::ERROR_FAMILY_FAILED, ElementData::ERR_NO_OBJ_REP);
}

bool Element::association() const
{
    check_req_init();
    return (status & ST_ASSOCIATION) != 0;
}

bool Element::indication() const
{
    check_req_init();
    return (status & ST_INDICATION) != 0;
}

const std::string& Element::classname() const
{
    check_req_init();
    return cls_name;
}

const std::string& Element::version() const
{
    check_req_init();
    return cls_version;
}

Element& Element::assign(const api::Instance& instance, bool full)
{
    assign(instance, full, 0);
    return *this;
}

namespace {

// The array kind a property's qualifiers give it; unknown tells of one
// naming no kind known, which is warned of when warn says so.
uint8_t arrayKindOf(const api::PropertyDef& def, bool warn, bool& unknown)
{
    uint8_t flags = 0;
    for (auto q = def.getQualifiers(); q->hasNext();) {
        const api::Qualifier& qualifier = q->next();
        if (!sameName(qualifier.getName(), ElementData::TAG_ARRAYTYPE))
            continue;
        const Value& value = qualifier.getValue();
        const std::string kind = value.isAssigned() && value.getType() == Type::TYPE_STRING
                                     ? value.getString()
                                     : std::string();
        bool matched = false;
        for (const auto& array : ARRAY_TYPES) {
            if (kind == array.name) {
                flags |= array.flag;
                matched = true;
                break;
            }
        }
        if (!matched && (flags & Element::RF_ARRAY_KIND) == 0) {
            unknown = true;
            bexl::log::Module& module = serialModule();
            if (warn && module.isSeveritySatisfied(bexl::log::Severity_WARNING)) {
                bexl::log::Header header(bexl::log::Severity_WARNING, __FILE__, __LINE__);
                header << "Unrecognized Array type \"" << kind << "\", defaulting to \"Bag\"";
                module += header;
            }
            flags |= Element::RF_BAG;
        }
    }
    return flags;
}

// What marshalling reads of a class's definition alone, which does not
// change once complete: made on a class's first instance and kept until
// the definition goes, rather than read again for every instance.
struct ClassPlan {
    struct Entry {
        const std::string* name;
        const api::PropertyDef* def;
        bool key;
        bool dynamic_read;
        // The array kind of def's qualifiers, where they name none unknown
        // (a scan warns of that, so such a property is scanned each time).
        bool kind_known;
        uint8_t kind;
    };
    uint8_t status = 0;
    std::string version;
    // The class's properties by name ignoring case, the first of equal
    // names alone, as a map would keep them; the names are the class's
    // own and live as long as it.
    std::vector<Entry> entries;
    // Each entry's definition and place in entries, by address.
    std::vector<std::pair<const api::PropertyDef*, std::size_t>> by_def;

    explicit ClassPlan(const api::ClassDef& cls);
    // The entry of the property's name, or null.
    const Entry* find(const api::Property& property) const;
};

bool nameBefore(const ClassPlan::Entry& l, const ClassPlan::Entry& r)
{
    return bexl::type::StringOps::compareIgnoreCase(*l.name, *r.name) < 0;
}

ClassPlan::ClassPlan(const api::ClassDef& cls)
{
    for (auto q = cls.getQualifiers(true); q->hasNext();) {
        const api::Qualifier& qualifier = q->next();
        const std::string& name = qualifier.getName();
        const Value& value = qualifier.getValue();
        if (sameName(name, ElementData::TAG_VERSION)) {
            if (value.isAssigned())
                version = value.toString();
            continue;
        }
        for (const auto& meta : META_QUALIFIERS)
            if (sameName(name, meta.name) &&
                (value.isNull() || (value.getType() == Type::TYPE_BOOLEAN && value.getBoolean())))
                status |= meta.status;
    }
    for (auto d = cls.getProperties(false); d->hasNext();) {
        const api::PropertyDef& def = d->next();
        entries.push_back(Entry{&def.getName(), &def, def.isKey(), def.isDynamicRead(), false, 0});
    }
    std::stable_sort(entries.begin(), entries.end(), nameBefore);
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& l, const Entry& r) { return !nameBefore(l, r); }),
                  entries.end());
    by_def.reserve(entries.size());
    for (Entry& entry : entries) {
        bool unknown = false;
        entry.kind = arrayKindOf(*entry.def, false, unknown);
        entry.kind_known = !unknown;
        by_def.emplace_back(entry.def, static_cast<std::size_t>(&entry - entries.data()));
    }
    std::sort(by_def.begin(), by_def.end());
}

const ClassPlan::Entry* ClassPlan::find(const api::Property& property) const
{
    const api::PropertyDef* def = &property.getDefinition();
    const auto known = std::lower_bound(by_def.begin(), by_def.end(),
                                        std::make_pair(def, std::size_t(0)));
    if (known != by_def.end() && known->first == def)
        return &entries[known->second];
    const Entry probe{&property.getName(), nullptr, false, false, false, 0};
    const auto at = std::lower_bound(entries.begin(), entries.end(), probe, nameBefore);
    return at != entries.end() && !nameBefore(probe, *at) ? &*at : nullptr;
}

// The plans of the classes whose instances were marshalled. A class's
// plan is reached while one of its instances lives, so the class does too;
// its definition drops it as it goes.
class ClassPlans {
public:
    const ClassPlan& of(const api::ClassDef& cls)
    {
        {
            std::shared_lock<std::shared_mutex> reading(lock);
            const auto at = plans.find(&cls);
            if (at != plans.end())
                return *at->second;
        }
        // Made outside the lock: the class completes itself under its own.
        auto made = std::make_unique<const ClassPlan>(cls);
        std::unique_lock<std::shared_mutex> writing(lock);
        return *plans.emplace(&cls, std::move(made)).first->second;
    }
    void forget(const api::ClassDef& cls)
    {
        std::unique_ptr<const ClassPlan> gone;
        std::unique_lock<std::shared_mutex> writing(lock);
        const auto at = plans.find(&cls);
        if (at == plans.end())
            return;
        gone = std::move(at->second);
        plans.erase(at);
    }

private:
    std::shared_mutex lock;
    std::unordered_map<const api::ClassDef*, std::unique_ptr<const ClassPlan>> plans;
};

// Never destroyed: definitions go in static destruction too.
ClassPlans& classPlans()
{
    static ClassPlans* const plans = new ClassPlans;
    return *plans;
}

// The flags of the property, its definition's array kind known in entry
// when entry is its definition's.
uint8_t flagsOf(const api::Property& property, const ClassPlan::Entry* entry)
{
    uint8_t flags = property.isKey() ? Element::RF_KEY : 0;
    const Value& data = property.getValue();
    if (data.isAssigned())
        flags |= Element::RF_PRESENT;
    bool unknown = false;
    if (entry != nullptr && entry->kind_known && entry->def == &property.getDefinition())
        flags |= entry->kind;
    else
        flags |= arrayKindOf(property.getDefinition(), true, unknown);
    if (data.isArray() && (flags & Element::RF_ARRAY_KIND) == 0)
        flags |= Element::RF_BAG;
    return flags;
}

// What a body of the instance holds: its class's marks in status, its
// class's name and version, and each property it carries handed to take
// with its class's entry (or null); done runs while what take was handed
// still lives.
template <class Take, class Done>
void captureInstance(const api::Instance& instance, bool full, uint8_t& status, std::string& cls_name,
                     std::string& cls_version, Take&& take, Done&& done)
{
    const api::ClassDef& cls = instance.getClass();
    cls_name = cls.getFqName();
    const ClassPlan& plan = classPlans().of(cls);
    status |= plan.status;
    cls_version = plan.version;
    std::vector<unsigned char> listed(plan.entries.size(), 0);
    // Holds what it lists until done.
    CI_AutoPtr_U<api::ConstPropertyIterator> listing;
    if (full) {
        for (listing = instance.getProperties(true); listing->hasNext();) {
            const api::Property& property = listing->next();
            const ClassPlan::Entry* entry = plan.find(property);
            take(property, entry);
            if (entry != nullptr)
                listed[static_cast<std::size_t>(entry - plan.entries.data())] = 1;
        }
    }
    // The object layer's own instance, listed once filled, holds nothing the
    // listing left out but what its class reads through the instance: a
    // look-up of each other name would only miss.
    const bool listedWhole = full && dynamic_cast<const api::base::InstanceOps*>(&instance) != nullptr;
    std::vector<api::FoundProperty> found;
    for (const ClassPlan::Entry& entry : plan.entries) {
        if (listed[static_cast<std::size_t>(&entry - plan.entries.data())] != 0)
            continue;
        if (entry.key) {
            found.push_back(instance.getProperty(*entry.name));
            take(*found.back(), &entry);
        } else if (full && (!listedWhole || entry.dynamic_read)) {
            // One look-up: another thread may take the property away
            // between a first and a second.
            if (api::FoundProperty one = instance.findProperty(*entry.name)) {
                found.push_back(std::move(one));
                take(*found.back(), &entry);
            }
        }
    }
    status |= Element::ST_INITIALISED;
    if (instance.isIndication())
        status |= Element::ST_INDICATION;
    if (full)
        status |= Element::ST_FULL;
    done();
}

}  // namespace


void Element::forget(const api::ClassDef& cls) { classPlans().forget(cls); }

void Element::assign(const api::Instance& instance, bool full, unsigned int depth)
{
    StackTrack marker("assign()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (depth > MAX_DEPTH)
        tooDeep("assign()", __LINE__);
    clear();
    captureInstance(
        instance, full, status, cls_name, cls_version,
        [this](const api::Property& property, const ClassPlan::Entry* entry) {
            const auto inserted = obj_state.emplace(property.getName(), Record{0, Value()});
            if (!inserted.second)
                return;
            Record& record = inserted.first->second;
            record.flags = flagsOf(property, entry);
            record.data = property.getValue();
        },
        [] {});
}

void Element::serializeInstance(std::string& out, const api::Instance& instance, bool full, bool full_ref,
                                unsigned int depth)
{
    StackTrack marker("serializeInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (depth > MAX_DEPTH)
        tooDeep("assign()", __LINE__);
    uint8_t status = 0;
    std::string cls_name;
    std::string cls_version;
    struct Carried {
        const api::Property* property;
        const ClassPlan::Entry* entry;
        const std::string* name;
    };
    std::vector<Carried> carried;
    captureInstance(
        instance, full, status, cls_name, cls_version,
        [&carried](const api::Property& property, const ClassPlan::Entry* entry) {
            carried.push_back(Carried{&property, entry, &property.getName()});
        },
        [&] {
            // In the order of a map by name, the first of a name alone.
            std::stable_sort(carried.begin(), carried.end(),
                             [](const Carried& l, const Carried& r) { return *l.name < *r.name; });
            carried.erase(std::unique(carried.begin(), carried.end(),
                                      [](const Carried& l, const Carried& r) { return *l.name == *r.name; }),
                          carried.end());
            struct Part {
                const std::string* name;
                uint8_t flags;
                const Value* data;
            };
            std::vector<Part> parts;
            parts.reserve(carried.size());
            for (const Carried& one : carried)
                parts.push_back(Part{one.name, flagsOf(*one.property, one.entry), &one.property->getValue()});
            serializeBody(out, status, cls_name, cls_version, parts, full_ref, depth,
                          [](const Part& part) { return std::make_tuple(part.name, part.flags, part.data); });
        });
}

void Element::serialize(std::string& out, const std::string& text)
{
    putU16(out, 0);
    putU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

template <class Entries, class Parts>
void Element::serializeBody(std::string& out, uint8_t status, const std::string& cls_name,
                            const std::string& cls_version, const Entries& entries, bool full_ref,
                            unsigned int depth, Parts parts)
{
    putU8(out, status & ST_IN_BODY);
    serialize(out, cls_name);
    serialize(out, cls_version);
    putU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        const auto part = parts(entry);
        const std::string& name = *std::get<0>(part);
        const Value& data = *std::get<2>(part);
        const bool body_form = (std::get<1>(part) & RF_BODY) != 0;
        uint8_t flags = std::get<1>(part);
        uint8_t code;
        if (body_form)
            code = (flags & RF_ARRAY_KIND) != 0 ? Type::TYPE_REFERENCE_ARRAY : Type::TYPE_REFERENCE;
        else
            code = ElementData::mapCimType(data.getType().getType());
        if ((flags & RF_ARRAY_KIND) != 0)
            code |= Type::TYPE_ARRAY;
        // A reference that refers to nothing has no value to write.
        if (!body_form && code == Type::TYPE_REFERENCE && data.isAssigned() && !data.getReference())
            flags &= static_cast<uint8_t>(~RF_PRESENT);
        serialize(out, name);
        putU8(out, flags);
        putU8(out, code);
        // An indication carries the instances it is about whole, as
        // reconstitute reads them back.
        if ((flags & RF_PRESENT) != 0)
            serialize(out, data, code, (status & ST_INDICATION) != 0 || full_ref, body_form, depth);
    }
}

void Element::serialize(std::string& out, unsigned int depth) const
{
    serializeBody(out, status, cls_name, cls_version, obj_state, full_ref, depth,
                  [](const ObjectState::value_type& entry) {
                      return std::make_tuple(&entry.first, entry.second.flags, &entry.second.data);
                  });
}

void Element::serialize(std::string& out, const Value& value, uint8_t code, bool full,
                        bool body_form, unsigned int depth)
{
    if (code >= Type::TYPE_ARRAY) {
        const uint8_t element_code = static_cast<uint8_t>(code - Type::TYPE_ARRAY);
        if (!value.isArray()) {
            // A scalar recorded with an array kind: one element.
            putU32(out, 1);
            putU8(out, element_code);
            serialize(out, value, element_code, full, body_form, depth);
            return;
        }
        const Value::ValueArray& elements = value.getArray();
        putU32(out, static_cast<uint32_t>(elements.size()));
        for (const Value& element : elements) {
            const bool empty_ref = element.isAssigned() && !body_form &&
                                   element.getType() == Type::TYPE_REFERENCE &&
                                   !element.getReference();
            if (element.isNull() || empty_ref) {
                putU8(out, NULL_ELEMENT);
                continue;
            }
            const uint8_t c = element.isArray() ? code : element_code;
            if (element.isArray() && depth >= MAX_DEPTH)
                tooDeep("serialize()", __LINE__);
            putU8(out, c);
            serialize(out, element, c, full, body_form, depth + 1);
        }
        return;
    }
    switch (code) {
    case Type::TYPE_SINT8:
        putU8(out, static_cast<uint8_t>(value.getSint8()));
        break;
    case Type::TYPE_UINT8:
        putU8(out, value.getUint8());
        break;
    case Type::TYPE_SINT16:
        putU16(out, static_cast<uint16_t>(value.getSint16()));
        break;
    case Type::TYPE_UINT16:
        putU16(out, value.getUint16());
        break;
    case Type::TYPE_SINT32:
        putU32(out, static_cast<uint32_t>(value.getSint32()));
        break;
    case Type::TYPE_UINT32:
        putU32(out, value.getUint32());
        break;
    case Type::TYPE_SINT64:
        putU64(out, static_cast<uint64_t>(value.getSint64()));
        break;
    case Type::TYPE_UINT64:
        putU64(out, value.getUint64());
        break;
    case Type::TYPE_REAL32:
        putReal<float, uint32_t>(out, value.getReal32());
        break;
    case Type::TYPE_REAL64:
        putReal<double, uint64_t>(out, value.getReal64());
        break;
    case Type::TYPE_CHAR16:
        putU16(out, value.getChar16().val);
        break;
    case Type::TYPE_STRING:
        serialize(out, value.getString());
        break;
    case Type::TYPE_DATETIME:
        serialize(out, value.getDateTime().toExactString());
        break;
    case Type::TYPE_BOOLEAN:
        putU8(out, value.getBoolean() ? 1 : 0);
        break;
    case Type::TYPE_REFERENCE: {
        if (body_form) {
            // Read back from a body: the embedded body as it was read.
            out += value.getString();
            break;
        }
        if (depth >= MAX_DEPTH)
            tooDeep("serialize()", __LINE__);
        const Value::InstanceRef target = value.getReference();
        serializeInstance(out, *target, full, full, depth + 1);
        break;
    }
    default:
        badType("serialize()", __LINE__);
    }
}

const std::string& Element::marshal() const
{
    StackTrack marker("marshal()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    check_req_init();
    if ((status & ST_STRING_CACHED) != 0)
        return ext_cache;
    std::string payload;
    payload.reserve(256);
    putU8(payload, ENC_VERSION);
    serialize(payload, 0);
    ext_cache = encoded(payload);
    status |= ST_STRING_CACHED;
    return ext_cache;
}

std::string Element::marshalled(const api::Instance& instance, bool full)
{
    StackTrack marker("marshal()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string payload;
    payload.reserve(256);
    putU8(payload, ENC_VERSION);
    serializeInstance(payload, instance, full, false, 0);
    return encoded(payload);
}

Element& Element::assign(const std::string& marshalled)
{
    StackTrack marker("assign()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    clear();
    if (marshalled.size() < sizeof(Encoding::ENC_SCHEMA_MONIKER))
        endOfBody();
    if (marshalled.compare(0, sizeof(Encoding::ENC_SCHEMA_MONIKER), Encoding::ENC_SCHEMA_MONIKER,
                           sizeof(Encoding::ENC_SCHEMA_MONIKER)) != 0)
        fail("assign()", __LINE__, api::ERROR_FAMILY_INVALID_PARAMETER,
             ElementData::ERR_BAD_ENC_FORMAT);
    static const bexl::io::Base64 base64;
    std::string payload =
        base64.decode(marshalled.substr(sizeof(Encoding::ENC_SCHEMA_MONIKER)), 0);
    if (payload.empty() || static_cast<uint8_t>(payload[0]) != ENC_VERSION)
        fail("assign()", __LINE__, api::ERROR_FAMILY_INVALID_PARAMETER,
             ElementData::ERR_BAD_ENC_VERSION);
    Encoding::encode(&payload[1], payload.size() - 1);
    try {
        ByteReader in(payload.data() + 1, payload.size() - 1);
        deserialize(in, 0);
    } catch (...) {
        clear();
        throw;
    }
    return *this;
}

std::string Element::deserialize(ByteReader& in)
{
    if (in.u16() != 0)
        fail("deserialize()", __LINE__, api::ERROR_FAMILY_INVALID_PARAMETER,
             "Invalid string encoding");
    return in.bytes(in.u32());
}

void Element::deserialize(ByteReader& in, unsigned int depth)
{
    status |= in.u8() & ST_IN_BODY;
    cls_name = deserialize(in);
    cls_version = deserialize(in);
    const uint32_t count = in.u32();
    // Each record takes at least eight bytes.
    in.need(uint64_t(count) * 8);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name = deserialize(in);
        // Only reading a reference marks a value as held in body form.
        uint8_t flags = in.u8() & static_cast<uint8_t>(~RF_BODY);
        const uint8_t code = in.u8();
        if ((code >= Type::TYPE_ARRAY) != ((flags & RF_ARRAY_KIND) != 0))
            badType("deserialize()", __LINE__);
        Value data = (flags & RF_PRESENT) != 0 ? deserialize(in, code, flags, depth)
                                               : Value(static_cast<Type::TypeE>(code));
        // The writer gives the records in name order: each goes at the end.
        if (obj_state.empty() || std::prev(obj_state.end())->first < name)
            obj_state.emplace_hint(obj_state.end(), std::move(name), Record{flags, std::move(data)});
        else
            obj_state[std::move(name)] = Record{flags, std::move(data)};
    }
    status |= ST_INITIALISED;
}

Value Element::deserialize(ByteReader& in, uint8_t code, uint8_t& flags, unsigned int depth)
{
    if (code >= Type::TYPE_ARRAY) {
        const uint32_t count = in.u32();
        in.need(count);
        const Type::TypeE type = ElementData::mapEncType(code);
        if (code == Type::TYPE_REFERENCE_ARRAY)
            flags |= RF_BODY;
        Value array(type);
        Value::ValueArray& elements = array.getArray();
        elements.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t element_code = in.u8();
            if (element_code == NULL_ELEMENT) {
                elements.emplace_back(Type::baseType(type));
                continue;
            }
            if (depth >= MAX_DEPTH)
                tooDeep("deserialize()", __LINE__);
            elements.push_back(deserialize(in, element_code, flags, depth + 1));
        }
        return array;
    }
    switch (code) {
    case Type::TYPE_SINT8:
        return Value(static_cast<int8_t>(in.u8()), Type::TYPE_SINT8);
    case Type::TYPE_UINT8:
        return Value(in.u8(), Type::TYPE_UINT8);
    case Type::TYPE_SINT16:
        return Value(static_cast<int16_t>(in.u16()), Type::TYPE_SINT16);
    case Type::TYPE_UINT16:
        return Value(in.u16(), Type::TYPE_UINT16);
    case Type::TYPE_SINT32:
        return Value(static_cast<int32_t>(in.u32()), Type::TYPE_SINT32);
    case Type::TYPE_UINT32:
        return Value(in.u32(), Type::TYPE_UINT32);
    case Type::TYPE_SINT64:
        return Value(static_cast<Value::sint64>(in.u64()), Type::TYPE_SINT64);
    case Type::TYPE_UINT64:
        return Value(static_cast<Value::uint64>(in.u64()), Type::TYPE_UINT64);
    case Type::TYPE_REAL32:
        return Value(in.real<float, uint32_t>(), Type::TYPE_REAL32);
    case Type::TYPE_REAL64:
        return Value(in.real<double, uint64_t>(), Type::TYPE_REAL64);
    case Type::TYPE_CHAR16:
        return Value(api::char16(in.u16()), Type::TYPE_CHAR16);
    case Type::TYPE_STRING:
        return Value(deserialize(in), Type::TYPE_STRING);
    case Type::TYPE_DATETIME:
        return Value(api::DateTime::parse(deserialize(in)), Type::TYPE_DATETIME);
    case Type::TYPE_BOOLEAN:
        return Value(in.u8() != 0, Type::TYPE_BOOLEAN);
    case Type::TYPE_REFERENCE: {
        if (depth >= MAX_DEPTH)
            tooDeep("deserialize()", __LINE__);
        Element embedded;
        embedded.deserialize(in, depth + 1);
        std::string body;
        embedded.serialize(body, depth + 1);
        flags |= RF_BODY;
        return Value(body, Type::TYPE_STRING);
    }
    default:
        badType("deserialize()", __LINE__);
    }
}

Value::InstanceRef Element::fromBody(const Value& body, const api::Session& session, bool full)
{
    const std::string& bytes = body.getString();
    Element embedded;
    ByteReader in(bytes.data(), bytes.size());
    embedded.deserialize(in, 1);
    return embedded.reconstitute(session, full);
}

Value::InstanceRef Element::reconstitute(const api::Session& session, bool full) const
{
    StackTrack marker("reconstitute()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    check_req_init();
    if ((status & ST_INSTANCE_CACHED) == 0) {
        const api::ClassDef& cls = session.getClass(cls_name);
        api::PropertySet keys;
        for (const auto& entry : obj_state) {
            const Record& record = entry.second;
            if ((record.flags & RF_KEY) == 0)
                continue;
            const api::PropertyDef& def = cls.getProperty(entry.first, false);
            if ((record.flags & RF_BODY) != 0 && record.data.isAssigned())
                keys.add(api::Property(
                    def, Value(fromBody(record.data, session, full_ref), Type::TYPE_REFERENCE)));
            else
                keys.add(api::Property(def, record.data));
        }
        obj_cache = cls.newInstance(api::SessionRef(const_cast<api::Session*>(&session)), keys,
                                    api::PropertySet::EMPTY);
        if (full)
            if (api::base::InstanceOps* ops = dynamic_cast<api::base::InstanceOps*>(obj_cache.get()))
                ops->setSparse(false);
        status |= ST_INSTANCE_CACHED;
    }
    if (full && (status & ST_FULL) != 0 && (status & ST_APPLIED) == 0) {
        api::Instance& instance = *obj_cache.get();
        for (const auto& entry : obj_state) {
            const Record& record = entry.second;
            if ((record.flags & RF_KEY) != 0)
                continue;
            if ((record.flags & RF_BODY) == 0 || record.data.isNull()) {
                instance.privilegedSetProperty(entry.first, record.data);
            } else if ((record.flags & RF_ARRAY_KIND) != 0) {
                Value refs(Type::TYPE_REFERENCE_ARRAY);
                Value::ValueArray& elements = refs.getArray();
                for (const Value& element : record.data.getArray()) {
                    if (element.isNull())
                        elements.emplace_back(Type::TYPE_REFERENCE);
                    else
                        elements.emplace_back(fromBody(element, session, full_ref),
                                              Type::TYPE_REFERENCE);
                }
                instance.privilegedSetProperty(entry.first, refs);
            } else {
                const bool whole = (status & ST_INDICATION) != 0 ? true : full_ref;
                instance.privilegedSetProperty(
                    entry.first,
                    Value(fromBody(record.data, session, whole), Type::TYPE_REFERENCE));
            }
        }
        status |= ST_APPLIED;
    }
    return obj_cache;
}

}  // namespace com::vantor::pelk::tirsa::serial
