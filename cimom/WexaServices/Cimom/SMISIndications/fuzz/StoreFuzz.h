// Shared by the indication store's fuzz targets, the program that writes
// their seeds and the test that runs the seeds: real deliveries to make
// records of, the two ways an input is read (as the codec's bytes of one
// instance, and as the files of a line that a start finds) with the rules
// each reading must keep, and the seeds themselves.
//
// A store input is laid out as
//   byte 0      bit 0: each whole frame of the segment gets its payload's
//                      checksum before the file is written, so that damage
//                      inside records reaches the record reader
//               bit 1: a progress file is written, its text next: a byte n,
//                      then n bytes
//               bit 2: a second segment follows in the line, one written by
//                      the store itself (the intact segment)
//               bit 3: the store is closed and opened again (a restart)
//                      after the first take
//               bits 4-7: deliveries asked per take, less one
//   the rest    the line's first segment file.
#ifndef QUMO_INDICATION_STORE_FUZZ_H
#define QUMO_INDICATION_STORE_FUZZ_H

#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "DeliveryCodec.h"
#include "DeliveryInfo.h"
#include "IndicationStore.h"
#include "WXNValSlist.h"
#include "../../../WexaUtilities/test/wxn_child_process.h"

namespace storefuzz {

typedef qumo::IndicationStore::Delivery Delivery;
typedef WXNSmrPtr<IWexaObject> Object;
typedef WXNSmrPtr<IWexaValue> Value;
typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;
typedef std::vector<std::pair<std::string, std::string> > Seeds;

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

// What the heap holds above what it held at the start, to bound what
// reading an input keeps: more than 256 times its bytes and 4 MiB is a
// fault. A sanitizer counts the blocks it hands out; without one the C
// library counts its chunks.
class HeapUse {
public:
    explicit HeapUse(size_t inputSize) : _inputSize(inputSize), _before(now()) {}
    size_t held() const
    {
        const size_t at = now();
        return at > _before ? at - _before : 0;
    }
    bool within() const { return held() <= 256 * _inputSize + (size_t(4) << 20); }
    size_t inputSize() const { return _inputSize; }

private:
    static size_t now()
    {
        if (&__sanitizer_get_current_allocated_bytes != nullptr)
            return __sanitizer_get_current_allocated_bytes();
        const struct mallinfo2 info = ::mallinfo2();
        return info.uordblks + info.hblkhd;
    }

    size_t _inputSize;
    size_t _before;
};

// What reading one input gave (lines the seeds' test compares), and the
// rules it broke (faults: the fuzz targets stop on any).
struct Answer {
    std::vector<std::string> lines;
    std::vector<std::string> faults;
};

inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string("(null)") : std::string(s.data(), s.length());
}

// ---- what an instance holds, as text ----------------------------------------

std::string describe(const Object& object);

// A path with its keys' values, or with their names alone (an object's
// own path, whose keys are among the properties it describes).
inline std::string describePath(const WXNSmrPtr<IWexaInstanceName>& name, bool values = true);

// A value's type (name and flags) and content.
inline std::string describe(const Value& value)
{
    if (value.IsNull())
        return "null";
    const WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull())
        return "untyped";
    std::string out = str(type->getName()) + "/" + std::to_string(type->isAtomic()) +
                      std::to_string(type->isReference()) + std::to_string(type->isArray()) +
                      std::to_string(type->isClass()) + std::to_string(type->isObject());
    if (!value->isAssigned())
        return out + " unassigned";
    if (type->isArray()) {
        out += " [";
        const WXNSmrPtr<ValueList> list = value->getArray();
        for (uint64_t i = 0; !list.IsNull() && i < list->entries(); ++i)
            out += describe(list->at(i)) + ";";
        return out + "]";
    }
    if (type->isReference())
        return out + " " + describePath(value->getReference());
    if (type->isObject())
        return out + " {" + describe(value->getObject()) + "}";
    try {
        return out + " '" + str(value->getAsString()) + "'";
    } catch (...) {
        return out + " (gives no text)";
    }
}

inline std::string describePath(const WXNSmrPtr<IWexaInstanceName>& name, bool values)
{
    if (name.IsNull())
        return "no path";
    const WXNSmrPtr<IWexaNameSpacePath> at = name->getNameSpacePath();
    std::string out = at.IsNull() ? std::string("nowhere")
                                  : "//" + str(at->getHost()) + "/" + str(at->getLocalNameSpacePath());
    out += ":" + str(name->getClassname());
    for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i) {
        const WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        if (key.IsNull())
            out += " no key";
        else
            out += " " + str(key->getName()) + (values ? "=" + describe(key->getValue()) : std::string());
    }
    return out;
}

// The class, the path, then each property with its key flag and value:
// each value once, so that the text grows with what the object holds, not
// with how deep its keys embed instances that have keys of their own.
inline std::string describe(const Object& object)
{
    if (object.IsNull())
        return "no object";
    std::string out = str(object->getClassName()) + " at " + describePath(object->getInstanceName(), false);
    for (size_t i = 0; i < object->getNumberOfProperties(true); ++i) {
        const WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i, true);
        out += p.IsNull() ? std::string("\n  no property")
                          : "\n  " + str(p->getName()) + (p->isKey() ? " key " : " ") +
                                describe(p->getValue());
    }
    return out;
}

// ---- instances as the manager delivers them ----------------------------------

class Builder {
public:
    Builder(const char* nameSpace, const char* className)
        : _nameSpace(nameSpace), _className(className), _properties(new PropertyList)
    {
    }
    Builder& key(const char* name, const Value& value) { return add(name, value, true); }
    Builder& set(const char* name, const Value& value) { return add(name, value, false); }
    Builder& set(const char* name, const char* text)
    {
        return add(name, Value(new CWexaValue(WXNString(text), CWexaType::string)), false);
    }
    operator Object() const
    {
        return Object(new CWexaObject(
            WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString(), _nameSpace)),
            _className, WXNString(), _properties));
    }

private:
    Builder& add(const char* name, const Value& value, bool isKey)
    {
        _properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString(name), value, isKey)));
        return *this;
    }

    WXNString _nameSpace;
    WXNString _className;
    WXNSmrPtr<PropertyList> _properties;
};

inline Value text(const std::string& s)
{
    return Value(new CWexaValue(WXNString(s.data(), s.size()), CWexaType::string));
}

inline Value u16(unsigned short n)
{
    return Value(new CWexaValue(n, CWexaType::uint16));
}

template <class T>
Value of(T value, const WXNSmrPtr<IWexaType>& type)
{
    return Value(new CWexaValue(value, type));
}

// An array type of atomic elements, or of references or embedded instances.
inline WXNSmrPtr<IWexaType> arrayType(const char* name, bool references, bool objects)
{
    return WXNSmrPtr<IWexaType>(
        new CWexaType(WXNString(name), !references && !objects, references, true, false, objects));
}

inline Value arrayOf(const std::vector<Value>& values, const char* typeName)
{
    WXNSmrPtr<ValueList> list(new ValueList);
    for (const Value& v : values)
        list->append(v);
    return Value(new CWexaValue(list, arrayType(typeName, false, false)));
}

inline Value referenceTo(const Object& object)
{
    return Value(new CWexaValue(object->getInstanceName()));
}

inline Object destination(const char* name)
{
    return Builder("root/interop", "CIM_ListenerDestinationCIMXML")
        .key("SystemCreationClassName", text("CIM_ComputerSystem"))
        .key("SystemName", text("array-1.example"))
        .key("CreationClassName", text("CIM_ListenerDestinationCIMXML"))
        .key("Name", text(name))
        .set("Destination", "http://127.0.0.1:5990/listener")
        .set("PersistenceType", u16(2));
}

inline Object subscription(const char* filter, const Object& handler)
{
    const Object filterObject = Builder("root/interop", "CIM_IndicationFilter")
                                    .key("SystemCreationClassName", text("CIM_ComputerSystem"))
                                    .key("SystemName", text("array-1.example"))
                                    .key("CreationClassName", text("CIM_IndicationFilter"))
                                    .key("Name", text(filter));
    return Builder("root/interop", "CIM_IndicationSubscription")
        .key("Filter", referenceTo(filterObject))
        .key("Handler", referenceTo(handler))
        .set("OnFatalErrorPolicy", u16(2))
        .set("SubscriptionState", u16(2));
}

// An instance creation of a volume with a value of every kind the
// indications carry: numbers at their edges, reals, texts with every byte,
// a date-time, arrays, references with reference keys, nested embedded
// instances, unassigned values and a property without a value.
inline Object richIndication()
{
    const Object pool = Builder("root/src", "Test_Pool").key("Name", text("pool\"1")).set("Space", u16(7));
    const Object volume =
        Builder("root/src", "Test_Volume")
            .key("Name", text("vol 1"))
            .set("Size", Value(new CWexaValue(WXNuint64(18446744073709551615ull), CWexaType::uint64)))
            .set("Offset", Value(new CWexaValue(WXNsint64(-9223372036854775807ll - 1), CWexaType::sint64)))
            .set("Small", Value(new CWexaValue(static_cast<char>(-128), CWexaType::sint8)))
            .set("Byte", Value(new CWexaValue(static_cast<unsigned char>(255), CWexaType::uint8)))
            .set("Count", Value(new CWexaValue(4294967295u, CWexaType::uint32)))
            .set("Delta", Value(new CWexaValue(static_cast<short>(-32768), CWexaType::sint16)))
            .set("Ratio", Value(new CWexaValue(0.1, CWexaType::real64)))
            .set("Load", Value(new CWexaValue(3.4028235e38f, CWexaType::real32)))
            .set("Pool", Value(new CWexaValue(pool)))
            .set("InPool", referenceTo(pool));
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        everyByte.push_back(static_cast<char>(c));
    return Builder("root/src", "CIM_InstCreation")
        .set("IndicationIdentifier", "VANTOR:QUMO.7")
        .set("IndicationTime", of(WXNString("20270102191651.000000+000"), CWexaType::datetime))
        .set("SourceInstance", Value(new CWexaValue(volume)))
        .set("Text", text(everyByte))
        .set("Empty", "")
        .set("Unset", Value(new CWexaValue(CWexaType::uint32)))
        .set("Flags", arrayOf({Value(new CWexaValue(true, CWexaType::boolean)),
                               Value(new CWexaValue(false, CWexaType::boolean))},
                              "boolean"))
        .set("Names", arrayOf({text("a"), text(""), text("c,d")}, "string"))
        .set("Severity", u16(6))
        .set("Missing", Value());
}

// An alert of the simulated array, numbered.
inline Object alert(int n, size_t pad = 0)
{
    return Builder("root/vantor", "CIM_AlertIndication")
        .set("IndicationIdentifier", ("VANTOR:ALERT." + std::to_string(n)).c_str())
        .set("AlertType", u16(5))
        .set("PerceivedSeverity", u16(static_cast<unsigned short>(2 + n % 5)))
        .set("OtherSeverity", Value(new CWexaValue(CWexaType::string)))
        .set("MessageArguments",
             arrayOf({text("volume " + std::to_string(n)), text(std::string(pad, 'p'))}, "string"))
        .set("AlertingManagedElement", "root/vantor:Corv_StorageVolume.DeviceID=\"0001\"");
}

// n deliveries, numbered from first on, to one destination for two
// subscriptions, every third with a property list; the first of them
// carries richIndication when rich.
inline std::vector<Delivery> deliveries(int first, int n, bool rich = false, size_t pad = 0)
{
    const Object handler = destination("listener-1");
    const Object subscriptions[] = {subscription("volumes", handler), subscription("alerts", handler)};
    std::vector<Delivery> out;
    for (int i = first; i < first + n; ++i) {
        WXNSmrPtr<WXNValSlist<WXNString> > properties;
        if (i % 3 == 0) {
            properties = new WXNValSlist<WXNString>;
            properties->append("IndicationIdentifier");
            properties->append("PerceivedSeverity");
        }
        out.push_back(Delivery(new qumo::DeliveryInfo(i % 2 ? "root/vantor" : "root/src",
                                                      rich && i == first ? richIndication() : alert(i, pad),
                                                      handler, subscriptions[i % 2], properties)));
    }
    return out;
}

inline std::string valueText(const Object& object, const char* name)
{
    if (object.IsNull())
        return "(no object)";
    const WXNSmrPtr<IWexaProperty> p = object->getPropertyByName(name, true);
    if (p.IsNull() || p->getValue().IsNull())
        return "(none)";
    return str(p->getValue()->getAsString());
}

// The text of the key of that name in the path, or why there is none.
inline std::string keyText(const WXNSmrPtr<IWexaInstanceName>& path, const char* name)
{
    for (size_t i = 0; !path.IsNull() && i < path->getNumberOfKeyProperties(); ++i) {
        const WXNSmrPtr<IWexaProperty> key = path->getKeyPropertyAt(i);
        if (!key.IsNull() && key->getName().equals(name))
            return key->getValue().IsNull() ? std::string("(none)") : str(key->getValue()->getAsString());
    }
    return "(no key)";
}

// One line per delivery: the indication's class and identifier, its
// namespace, the destination, the subscription's filter and the property
// list ("*" for all).
inline std::string shown(const Delivery& d)
{
    std::string properties;
    const qumo::DeliveryInfo::PropertyList list = d->getPropertyList();
    for (uint64_t i = 0; !list.IsNull() && i < list->entries(); ++i)
        properties += (i ? "," : "") + str(list->at(i));
    const Object indication = d->getIndication();
    const Object sub = d->getSubscription();
    std::string filter = "(no subscription)";
    if (!sub.IsNull()) {
        const WXNSmrPtr<IWexaProperty> p = sub->getPropertyByName("Filter", true);
        const Value v = p.IsNull() ? Value() : p->getValue();
        const WXNSmrPtr<IWexaInstanceName> path =
            v.IsNull() || !v->getType()->isReference() ? WXNSmrPtr<IWexaInstanceName>() : v->getReference();
        filter = keyText(path, "Name");
    }
    return (indication.IsNull() ? std::string("(no indication)")
                                : str(indication->getClassName()) + " " +
                                      valueText(indication, "IndicationIdentifier")) +
           " from " + str(d->getOriginatingNamespace()) + " to " + valueText(d->getDestination(), "Name") +
           " for " + filter + " " + (list.IsNull() ? std::string("*") : properties);
}

// ---- the codec's bytes ----------------------------------------------------------

inline std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += std::string(1, digits[c >> 4]) + digits[c & 15];
    return out;
}

inline std::string encoded(const Object& object)
{
    std::string bytes;
    qumo::DeliveryCodec::putObject(bytes, object);
    return bytes;
}

// Reads the input as one instance. One accepted is what the writer writes
// for it, byte for byte (anything else was damaged), what the writer writes
// for it reads back as the same, and its every value can be read; the
// reader throws nothing. walk gets each instance read.
inline Answer readObject(const uint8_t* data, size_t size,
                         const std::function<void(const Object&)>& walk = {})
{
    Answer a;
    const char* bytes = reinterpret_cast<const char*>(data);
    qumo::DeliveryCodec::Reader reader(bytes, size);
    Object object;
    bool read = false;
    try {
        read = reader.object(object);
    } catch (const std::exception& e) {
        a.faults.push_back(std::string("the reader threw: ") + e.what());
        return a;
    } catch (...) {
        a.faults.push_back("the reader threw");
        return a;
    }
    if (!read) {
        a.lines.push_back("refused");
        return a;
    }
    a.lines.push_back("read " + std::to_string(reader.offset()) + " of " + std::to_string(size) + " bytes");
    std::string description;
    try {
        description = describe(object);
    } catch (...) {
        description = "(its values cannot all be read)";
    }
    a.lines.push_back(description);
    const std::string again = encoded(object);
    const std::string taken(bytes, reader.offset());
    if (again != taken) {
        size_t at = 0;
        while (at < again.size() && at < taken.size() && again[at] == taken[at])
            ++at;
        a.faults.push_back("accepted bytes the writer does not write for what they read as (from byte " +
                           std::to_string(at) + " on: " + hex(taken.substr(at, 12)) + " for " +
                           hex(again.substr(at, 12)) + "):\n" + description);
    }
    qumo::DeliveryCodec::Reader second(again.data(), again.size());
    Object back;
    if (!second.object(back) || !second.atEnd() || encoded(back) != again)
        a.faults.push_back("what the writer wrote does not read back as itself:\n" + description);
    if (walk)
        walk(object);
    return a;
}

// ---- a line's files ---------------------------------------------------------------

const char LINE_KEY[] = "fuzz line";
const char FIRST_SEGMENT[] = "0000010000000000";
const char SECOND_SEGMENT[] = "0000010000000001";
const size_t MAGIC_SIZE = 8;
const size_t FRAME_HEAD = 8;

enum Flags : uint8_t { SET_CHECKSUMS = 1, POSITION = 2, INTACT_SEGMENT = 4, RESTART = 8 };

struct Layout {
    uint8_t flags = 0;
    std::string position;
    std::string segment;
};

inline bool layoutOf(const uint8_t* data, size_t size, Layout& out)
{
    if (size == 0)
        return false;
    out.flags = data[0];
    size_t at = 1;
    if ((out.flags & POSITION) != 0 && at < size) {
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        out.position.assign(reinterpret_cast<const char*>(data) + at + 1, n);
        at += 1 + n;
    }
    out.segment.assign(reinterpret_cast<const char*>(data) + std::min(at, size), size - std::min(at, size));
    return true;
}

inline std::string inputOf(const Layout& layout)
{
    std::string out(1, static_cast<char>(layout.flags));
    if ((layout.flags & POSITION) != 0) {
        out.push_back(static_cast<char>(layout.position.size()));
        out += layout.position;
    }
    return out + layout.segment;
}

inline uint32_t u32At(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

// The payloads of a segment's whole frames: of its deliveries in order,
// and of its instances.
struct Payloads {
    std::vector<std::string> deliveries;
    std::set<std::string> objects;
};

// A frame at segment[at, end) whose length fits and whose checksum holds.
inline bool frameHolds(const std::string& segment, size_t at, size_t end)
{
    if (end < at || end - at < FRAME_HEAD)
        return false;
    const uint32_t length = u32At(segment, at);
    return length != 0 && end - at - FRAME_HEAD >= length &&
           qumo::IndicationStore::checksum(segment.data() + at + FRAME_HEAD, length) == u32At(segment, at + 4);
}

inline bool isDelivery(char kind)
{
    return kind == 'E' || kind == 'D';
}

// With fix, the frames of a segment whose length fits, from past the
// magic up to the first cut short or empty, get their payload's checksum;
// answers where they end. Without, the whole frames a reader finds: each
// after the one before, or past damage the next whole one on, looked for
// as the store looks (IndicationStore::nextWholeFrame, its budget for one
// read of the segment); answers where the last ends.
inline size_t wholeFrames(std::string& segment, bool fix, size_t* deliveries = nullptr,
                          Payloads* payloads = nullptr, bool* skipped = nullptr)
{
    size_t at = MAGIC_SIZE;
    size_t end = MAGIC_SIZE;
    uint64_t budget = qumo::IndicationStore::RESYNC_BYTES;
    if (skipped != nullptr)
        *skipped = false;
    while (segment.size() >= at + FRAME_HEAD) {
        const uint32_t length = u32At(segment, at);
        if (fix) {
            if (length == 0 || segment.size() - at - FRAME_HEAD < length)
                break;
            std::string head;
            qumo::DeliveryCodec::putU32(head, qumo::IndicationStore::checksum(segment.data() + at + FRAME_HEAD, length));
            segment.replace(at + 4, 4, head);
        } else if (!frameHolds(segment, at, segment.size())) {
            if (skipped != nullptr)
                *skipped = true;
            at = qumo::IndicationStore::nextWholeFrame(segment, at + 1, segment.size(), budget);
            continue;
        }
        const char kind = segment[at + FRAME_HEAD];
        if (deliveries != nullptr && isDelivery(kind))
            ++*deliveries;
        if (payloads != nullptr && isDelivery(kind))
            payloads->deliveries.push_back(segment.substr(at + FRAME_HEAD, length));
        if (payloads != nullptr && kind == 'T')
            payloads->objects.insert(segment.substr(at + FRAME_HEAD + 1, length - 1));
        if (payloads != nullptr && kind == 'O' && length >= 5)
            payloads->objects.insert(segment.substr(at + FRAME_HEAD + 5, length - 5));
        at += FRAME_HEAD + length;
        end = at;
    }
    if (skipped != nullptr && !fix && end < segment.size())
        *skipped = true;
    return fix ? std::min(at, segment.size()) : end;
}

inline bool writeFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && whole;
}

// The progress a position file gives, as the store reads it: a decimal
// count and a line end; -1 for any other text.
inline long long positionOf(const std::string& text)
{
    if (text.size() < 2 || text.size() > 20 || text.back() != '\n')
        return -1;
    long long n = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// The segment a store writes for the deliveries, made in scratch.
inline std::string segmentOf(const std::vector<Delivery>& all, const std::string& scratch)
{
    const std::string dir = scratch + "/made";
    std::string bytes;
    {
        qumo::IndicationStore store(dir, uint64_t(1) << 32, {});
        store.open();
        if (!store.append(LINE_KEY, all))
            return bytes;
        bytes = wxn_test::readFile(dir + "/line-1/" + FIRST_SEGMENT + ".seg");
    }
    ::unlink((dir + "/line-1/" + FIRST_SEGMENT + ".seg").c_str());
    ::unlink((dir + "/line-1/key").c_str());
    ::rmdir((dir + "/line-1").c_str());
    ::rmdir(dir.c_str());
    return bytes;
}

// The intact segment's deliveries.
inline std::vector<Delivery> intactDeliveries()
{
    return deliveries(900, 3);
}

// Lays the input out as the files of one line in scratch/indications and
// reads them as a start does, then takes every delivery. Whatever the
// files hold: nothing throws; every delivery counted at the start is
// either handed out or counted unreadable, across a restart too; none
// before the first damaged frame is lost, and the progress file's count
// is kept; a segment read short of its end is logged; the intact segment
// comes out whole, last; what is handed out is what was written; once all
// is taken, nothing is left on disk or counted. deliver gets each delivery
// handed out.
inline Answer readStore(const uint8_t* data, size_t size, const std::string& scratch,
                        const std::function<void(const Delivery&)>& deliver = {})
{
    Answer a;
    Layout in;
    if (!layoutOf(data, size, in))
        return a;
    const std::string dir = scratch + "/indications";
    const std::string folder = dir + "/line-1";
    const std::string first = folder + "/" + FIRST_SEGMENT;
    std::string segment = in.segment;
    size_t counted = 0;
    Payloads written;
    const bool isSegment = in.segment.size() >= MAGIC_SIZE && in.segment.compare(0, MAGIC_SIZE, "QUMOIND1") == 0;
    if (isSegment && (in.flags & SET_CHECKSUMS) != 0)
        wholeFrames(segment, true);
    bool skipped = !isSegment;
    const size_t whole = isSegment ? wholeFrames(segment, false, &counted, &written, &skipped) : 0;
    // Nothing is cut as a turn past the committed one: the store holds no
    // intake here.
    if (::mkdir(dir.c_str(), 0700) != 0 || ::mkdir(folder.c_str(), 0700) != 0 ||
        !writeFile(dir + "/committed", "18446744073709551615\n") ||
        !writeFile(folder + "/key", LINE_KEY) || !writeFile(first + ".seg", segment) ||
        ((in.flags & POSITION) != 0 && !writeFile(first + ".pos", in.position))) {
        a.faults.push_back(std::string("cannot lay the files out in ") + dir + ": " + std::strerror(errno));
        return a;
    }
    static const std::vector<Delivery> intact = intactDeliveries();
    static const std::string intactBytes = segmentOf(intact, scratch);
    if ((in.flags & INTACT_SEGMENT) != 0) {
        if (!writeFile(folder + "/" + SECOND_SEGMENT + ".seg", intactBytes)) {
            a.faults.push_back("cannot write the intact segment");
            return a;
        }
        std::string bytes = intactBytes;
        wholeFrames(bytes, false, nullptr, &written);
    }
    // What a start must find: the deliveries of the whole frames, less
    // those the progress file gives as taken. One that is no count, or
    // counts more than a segment read to its end holds, is damaged: the
    // segment is delivered from its first.
    const long long position = (in.flags & POSITION) != 0 ? positionOf(in.position) : 0;
    const bool damaged = skipped;
    const size_t before = position < 0 || (size_t(position) > counted && !damaged)
                              ? counted
                              : counted - std::min<size_t>(counted, static_cast<size_t>(position));
    const size_t expected = before + ((in.flags & INTACT_SEGMENT) != 0 ? intact.size() : 0);

    std::vector<std::string> logged;
    const qumo::IndicationStore::Log log = [&](const WXNString& text, WexaTraceLog::Severity) {
        std::string line = str(text);
        for (size_t at; (at = line.find(dir)) != std::string::npos;)
            line.replace(at, dir.size(), "<dir>");
        logged.push_back(line);
    };
    const size_t perTake = 1 + (in.flags >> 4);
    std::vector<Delivery> out;
    size_t unreadable = 0;
    try {
        for (int run = 0; run < 2; ++run) {
            qumo::IndicationStore store(dir, uint64_t(1) << 32, log);
            const std::vector<std::pair<WXNString, uint64_t> > left = store.open();
            const uint64_t waiting = left.empty() ? 0 : left[0].second;
            a.lines.push_back((run == 0 ? "restored " : "after the restart ") + std::to_string(waiting));
            if (left.size() > 1 || (!left.empty() && str(left[0].first) != LINE_KEY))
                a.faults.push_back("a start found lines it was not given");
            const size_t gone = out.size() + unreadable;
            if (waiting + gone != expected)
                a.faults.push_back("a start found " + std::to_string(waiting) + " deliveries waiting, not " +
                                   std::to_string(expected - std::min(expected, gone)));
            if (run == 0) {
                struct stat st;
                const bool cut = ::stat((first + ".seg").c_str(), &st) == 0
                                     ? size_t(st.st_size) < segment.size()
                                     : whole < segment.size();
                bool told = false;
                for (const std::string& line : logged)
                    told = told || line.find("is damaged") != std::string::npos;
                if ((cut || skipped) && !told)
                    a.faults.push_back("the segment was read short of its end, and nothing was logged");
            }
            for (;;) {
                size_t missed = 0;
                const std::vector<Delivery> some = store.take(LINE_KEY, perTake, missed);
                unreadable += missed;
                out.insert(out.end(), some.begin(), some.end());
                if (some.size() > perTake)
                    a.faults.push_back("a take handed out more than it was asked");
                if (some.empty() && missed == 0)
                    break;
                if (run == 0 && (in.flags & RESTART) != 0)
                    break;
            }
            if (run == 0 && (in.flags & RESTART) != 0 && store.waiting(LINE_KEY) > 0)
                continue;
            if (store.waiting(LINE_KEY) != 0 || store.bytes() != 0)
                a.faults.push_back("all taken, the store still counts " +
                                   std::to_string(store.waiting(LINE_KEY)) + " deliveries in " +
                                   std::to_string(store.bytes()) + " bytes");
            break;
        }
    } catch (const std::exception& e) {
        a.faults.push_back(std::string("the store threw: ") + e.what());
    } catch (...) {
        a.faults.push_back("the store threw");
    }
    // Each delivery handed out is one a record holds, in their order, with
    // instances records hold.
    size_t record = 0;
    for (const Delivery& d : out) {
        a.lines.push_back(shown(d));
        if (d->getIndication().IsNull() || d->getDestination().IsNull())
            a.faults.push_back("handed out a delivery without its indication or destination");
        const std::string indication = encoded(d->getIndication());
        while (record < written.deliveries.size() &&
               (written.deliveries[record].size() < indication.size() ||
                written.deliveries[record].compare(written.deliveries[record].size() - indication.size(),
                                                   indication.size(), indication) != 0))
            ++record;
        if (record == written.deliveries.size())
            a.faults.push_back("handed out an indication no record holds after the last:\n" +
                               describe(d->getIndication()));
        else
            ++record;
        for (const Object& o : {d->getDestination(), d->getSubscription()})
            if (written.objects.count(encoded(o)) == 0)
                a.faults.push_back("handed out an instance no record holds:\n" + describe(o));
        if (deliver)
            deliver(d);
    }
    if (out.size() + unreadable != expected)
        a.faults.push_back(std::to_string(out.size()) + " handed out and " + std::to_string(unreadable) +
                           " unreadable of " + std::to_string(expected));
    if ((in.flags & INTACT_SEGMENT) != 0) {
        std::vector<std::string> last;
        for (size_t i = out.size() - std::min(out.size(), intact.size()); i < out.size(); ++i)
            last.push_back(shown(out[i]));
        std::vector<std::string> written;
        for (const Delivery& d : intact)
            written.push_back(shown(d));
        if (last != written)
            a.faults.push_back("the intact segment did not come out whole, last");
    }
    a.lines.push_back("unreadable " + std::to_string(unreadable));
    a.lines.insert(a.lines.end(), logged.begin(), logged.end());
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0)
        a.faults.push_back("all taken, the line's folder is left");
    // The next input starts from nothing.
    for (const std::string& f : {first + ".seg", first + ".pos", folder + "/" + SECOND_SEGMENT + ".seg",
                                 folder + "/" + SECOND_SEGMENT + ".pos", folder + "/key", dir + "/committed"})
        ::unlink(f.c_str());
    ::rmdir(folder.c_str());
    ::rmdir((dir + "/intake").c_str());
    ::rmdir(dir.c_str());
    return a;
}

// ---- the seeds ------------------------------------------------------------------

// Where the payload of the n-th frame (from 0) of the kind begins, or 0.
inline size_t payloadAt(const std::string& segment, char kind, int n)
{
    for (size_t at = MAGIC_SIZE; segment.size() >= at + FRAME_HEAD;) {
        const uint32_t length = u32At(segment, at);
        if (segment[at + FRAME_HEAD] == kind && n-- == 0)
            return at + FRAME_HEAD;
        at += FRAME_HEAD + length;
    }
    return 0;
}

// An object with arrays of every atomic type, of references and of
// embedded instances, an empty array, an unassigned one and elements
// without a value, embedded instances nested depth deep.
inline Object everyArray(int depth)
{
    Object inner = Builder("root/src", "Test_Leaf").key("Id", u16(0));
    for (int i = 1; i < depth; ++i)
        inner = Builder("root/src", "Test_Level").key("Id", u16(static_cast<unsigned short>(i)))
                    .set("Inner", Value(new CWexaValue(inner)));
    Builder b("root/src", "Test_Arrays");
    b.key("Id", text("arrays"));
    b.set("Of_uint8", arrayOf({of(static_cast<unsigned char>(0), CWexaType::uint8),
                               of(static_cast<unsigned char>(255), CWexaType::uint8)},
                              "uint8"))
        .set("Of_sint8", arrayOf({of(static_cast<char>(-1), CWexaType::sint8),
                                  of(static_cast<char>(127), CWexaType::sint8)},
                                 "sint8"))
        .set("Of_uint16", arrayOf({u16(0), u16(65535)}, "uint16"))
        .set("Of_sint16", arrayOf({of(static_cast<short>(-2), CWexaType::sint16)}, "sint16"))
        .set("Of_uint32", arrayOf({of(7u, CWexaType::uint32)}, "uint32"))
        .set("Of_sint32", arrayOf({of(-2147483647 - 1, CWexaType::sint32)}, "sint32"))
        .set("Of_uint64", arrayOf({of(WXNuint64(1) << 63, CWexaType::uint64)}, "uint64"))
        .set("Of_sint64", arrayOf({of(WXNsint64(-3), CWexaType::sint64)}, "sint64"));
    const Object leaf = Builder("root/src", "Test_Leaf").key("Id", u16(1)).set("Name", "leaf");
    b.set("Reals", arrayOf({of(1.5f, CWexaType::real32)}, "real32"))
        .set("Doubles", arrayOf({of(-2.25, CWexaType::real64)}, "real64"))
        .set("Times", arrayOf({of(WXNString("00000001020304.000000:000"), CWexaType::datetime)}, "datetime"))
        .set("Empty", arrayOf({}, "string"))
        .set("Holes", arrayOf({text("x"), Value(), Value(new CWexaValue(CWexaType::string))}, "string"))
        .set("Unset", Value(new CWexaValue(WXNSmrPtr<ValueList>(), arrayType("uint16", false, false))))
        .set("Nested", Value(new CWexaValue(inner)));
    WXNSmrPtr<ValueList> refs(new ValueList);
    refs->append(referenceTo(leaf));
    b.set("Refs", Value(new CWexaValue(refs, arrayType("Test_Leaf", true, false))));
    WXNSmrPtr<ValueList> embedded(new ValueList);
    embedded->append(Value(new CWexaValue(leaf)));
    b.set("Leaves", Value(new CWexaValue(embedded, arrayType("Test_Leaf", false, true))));
    return b;
}

// One instance of the given properties, each a text of pad bytes, and an
// array of n numbers.
inline Object wide(int properties, int n, size_t pad)
{
    Builder b("root/src", "Test_Wide");
    b.key("Id", text("wide"));
    for (int i = 0; i < properties; ++i)
        b.set(("P" + std::to_string(i)).c_str(), text(std::string(pad, 'w')));
    std::vector<Value> values;
    for (int i = 0; i < n; ++i)
        values.push_back(Value(new CWexaValue(static_cast<unsigned int>(i), CWexaType::uint32)));
    return b.set("Numbers", arrayOf(values, "uint32"));
}

// The instances of the codec's seeds, by name; large ones of about a
// megabyte with large.
inline std::vector<std::pair<std::string, Object> > codecSeedObjects(bool large)
{
    if (large)
        return {{"large_wide", wide(2000, 20000, 400)}};
    const Object handler = destination("listener-1");
    return {{"rich_indication", richIndication()},
            {"destination", handler},
            {"subscription", subscription("volumes", handler)},
            {"alert", alert(3)},
            {"no_object", Object()},
            {"every_array", everyArray(12)}};
}

inline Seeds codecSeeds(bool large)
{
    Seeds out;
    for (const auto& seed : codecSeedObjects(large))
        out.emplace_back(seed.first, encoded(seed.second));
    return out;
}

inline std::string storeInput(uint8_t flags, const std::string& segment, const std::string& position = "")
{
    Layout layout;
    layout.flags = flags;
    layout.position = position;
    layout.segment = segment;
    return inputOf(layout);
}

inline uint8_t perTake(int n)
{
    return static_cast<uint8_t>((n - 1) << 4);
}

// The store's seeds, by name: segments the store wrote, whole or damaged
// as a crash, a full disk or another hand leaves them; made in scratch.
// One of about four megabytes with large.
inline Seeds storeSeeds(const std::string& scratch, bool large)
{
    if (large)
        return {{"large_segment", storeInput(INTACT_SEGMENT | perTake(16),
                                             segmentOf(deliveries(1, 2000, false, 2000), scratch))}};
    const std::string five = segmentOf(deliveries(1, 5, true), scratch);
    std::string cut = five.substr(0, five.size() - 3);
    std::string badText = five;
    badText[badText.find("VANTOR:ALERT.3") - 5] = 7;
    std::string unknownKind = five;
    unknownKind[payloadAt(five, 'E', 1)] = 'X';
    std::string badSubscription = five;
    // The second object the segment holds (its first byte past the index):
    // the first delivery's subscription.
    badSubscription[payloadAt(five, 'O', 1) + 5] = 9;
    std::string flipped = five;
    // A byte of the third delivery changed, its checksum left: the record
    // costs only itself.
    flipped[payloadAt(five, 'E', 2) + 40] ^= 0x20;
    return {{"whole", storeInput(INTACT_SEGMENT | perTake(2), five)},
            {"a_damaged_record_among_whole_ones", storeInput(perTake(2), flipped)},
            {"taken_in_part_then_restart", storeInput(POSITION | RESTART | perTake(1), five, "2\n")},
            {"cut_in_its_last_record", storeInput(INTACT_SEGMENT | perTake(3), cut)},
            {"a_delivery_that_does_not_read", storeInput(SET_CHECKSUMS | perTake(5), badText)},
            {"a_record_of_no_known_kind",
             storeInput(SET_CHECKSUMS | INTACT_SEGMENT | perTake(4), unknownKind)},
            {"a_subscription_that_does_not_read", storeInput(SET_CHECKSUMS | perTake(5), badSubscription)},
            {"a_damaged_position", storeInput(POSITION | perTake(5), five, "2x\n")},
            {"a_position_past_the_end", storeInput(POSITION | perTake(5), five, "99\n")},
            {"not_a_segment", storeInput(INTACT_SEGMENT | perTake(5), "something else entirely")}};
}

}  // namespace storefuzz

#endif
