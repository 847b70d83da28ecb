// The session cache file and journal readers over any file content. The
// first byte chooses the input. Bit 1 clear, the cache file: the rest as it
// stands (bit 0 clear), or one valid record of an instance whose keys come
// from the rest followed by the rest itself (bit 0 set). Bit 1 set, the
// journal beside an empty cache file: the rest as it stands (bit 2 clear),
// or each piece of the rest between bytes 0xFF framed as one record (bit 2
// set), after one framed valid record when bit 0 is set (an announcement
// of it with bit 5); with bit 3 those records are one batch's, and with
// bit 4 one byte of the framed journal is changed, the one the rest's
// first two bytes name (modulo its size). Every input must end in records
// read or one of the readers' own failures, and leave no bias behind a
// failure; a journal read once reads the same the second time, the files
// written again without its damage.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <stdexcept>
#include <string>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/base/StaticClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace api = com::vantor::pelk::tirsa::api;
namespace base = com::vantor::pelk::tirsa::api::base;
namespace meta = com::vantor::pelk::tirsa::api::meta;
using api::Type;
using api::Value;

namespace {

api::InstanceRef makeItem(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet& constraints);

// ns:Item: key Id (string), Label (string).
struct Defs {
    const meta::Qualifier key{api::getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN)};
    const meta::PropertyDef label{"Label", Type::TYPE_STRING, nullptr, nullptr, nullptr,
                                  Value(Type::TYPE_STRING)};
    const meta::PropertyDef id{"Id", Type::TYPE_STRING, &key, &label, nullptr,
                               Value(Type::TYPE_STRING)};
    const meta::ClassDef item{&api::Instance::classDef(), "ns:Item", nullptr, &id, nullptr,
                              nullptr, nullptr, &makeItem, nullptr, 0};
    const meta::ClassDef subscription{&api::CIM_IndicationSubscription::classDef(), "ns:Sub",
                                      nullptr, nullptr, nullptr, nullptr, nullptr, &makeItem,
                                      nullptr, 0};
};
const Defs& defs()
{
    static const Defs d;
    return d;
}
const api::ClassDef& itemClass()
{
    return defs().item;
}
const api::ClassDef& subClass()
{
    return defs().subscription;
}
const meta::ClassRegistrar* list = nullptr;
const meta::ClassRegistrar itemReg(&itemClass, list);
const meta::ClassRegistrar subReg(&subClass, list);

class Item : public base::InstanceOps {
public:
    Item(const api::SessionRef& session, const api::ClassDef& cls) : InstanceOps(session), type(cls) {}
    const api::ClassDef& getClass() const override { return type; }
    void keys(const api::PropertySet& set) { setKeyProperties(set); }

protected:
    void privilegedPopulate() override {}

private:
    const api::ClassDef& type;
};

api::InstanceRef makeItem(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet&)
{
    Item* item = new Item(session, type);
    api::InstanceRef made(item);
    item->keys(keys);
    return made;
}

class CacheSession : public base::StaticClassDefSession {
public:
    explicit CacheSession(const std::string& path)
        : StaticClassDefSession("fuzz", "f1", com::vantor::pelk::bexl::io::Properties(), path)
    {
    }
    uint32_t bias() const { return refCount(false) - refCount(true); }

protected:
    void getClassRegistrars(ClassRegVector& regLists) const override { regLists.push_back(list); }
};

const std::string& path()
{
    static const std::string p = "/tmp/fuzz_tirsa_cache_file." + std::to_string(::getpid());
    return p;
}

const std::string& journalPath()
{
    static const std::string p = path() + ".journal";
    return p;
}

std::string marshalledItem(const std::string& key)
{
    api::SessionRef session(new CacheSession(path()));
    api::PropertySet keys;
    keys.add(api::Property(itemClass().getProperty("Id"), Value(key, Type::TYPE_STRING)));
    api::InstanceRef item = itemClass().newInstance(session, keys, api::PropertySet::EMPTY);
    item->setProperty("Label", Value(key, Type::TYPE_STRING));
    return item->marshal(true);
}

std::string validRecord(const std::string& key)
{
    return "1 " + marshalledItem(key) + "\n";
}

std::string framedPieces(const std::string& rest, bool valid, bool announced, bool batch)
{
    std::string out;
    if (valid) {
        try {
            out = base::journal::frame((announced ? "O1 1 " : "P 1 ") + marshalledItem(rest));
        } catch (const api::Exception&) {
            // A key the instance name refuses.
        }
    }
    std::size_t at = 0;
    for (;;) {
        const std::size_t cut = rest.find('\xff', at);
        out += base::journal::frame(rest.substr(at, cut == std::string::npos ? cut : cut - at));
        if (cut == std::string::npos)
            return batch ? base::journal::frame("B " + out) : out;
        at = cut + 1;
    }
}

std::size_t fileSize(const std::string& p)
{
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    return in.is_open() ? static_cast<std::size_t>(in.tellg()) : 0;
}

// The records of a session over the files; throws what the readers throw.
std::size_t readRecords(const api::SessionRef& session)
{
    std::size_t n = 0;
    for (const api::ClassDef* type : {&itemClass(), &subClass()}) {
        api::Session::InstanceIteratorRef all =
            session->getCachedInstances(*type, api::PropertySet::EMPTY);
        while (all->hasNext()) {
            all->next();
            ++n;
        }
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool toJournal = (data[0] & 2) != 0;
    std::string content = rest;
    if (toJournal && (data[0] & 4) != 0) {
        const bool damaged = (data[0] & 16) != 0 && rest.size() >= 2;
        content = framedPieces(damaged ? rest.substr(2) : rest, (data[0] & 1) != 0, (data[0] & 32) != 0,
                               (data[0] & 8) != 0);
        if (damaged) {
            const std::size_t at = (static_cast<unsigned char>(rest[0]) | static_cast<unsigned char>(rest[1]) << 8)
                                   % content.size();
            content[at] = static_cast<char>(content[at] ^ (rest[0] | 1));
        }
    } else if (!toJournal && (data[0] & 1) != 0) {
        try {
            content = validRecord(rest) + rest;
        } catch (const api::Exception&) {
            // A key the instance name refuses.
        }
    }
    {
        std::ofstream cache(path(), std::ios::binary | std::ios::trunc);
        if (!toJournal)
            cache << content;
    }
    ::unlink(journalPath().c_str());
    ::unlink((journalPath() + ".damaged").c_str());
    if (toJournal) {
        std::ofstream journal(journalPath(), std::ios::binary | std::ios::trunc);
        journal << content;
    }
    api::SessionRef session(new CacheSession(path()));
    const CacheSession& cache = dynamic_cast<const CacheSession&>(*session);
    try {
        const std::size_t first = readRecords(session);
        if (toJournal) {
            // Written again without its damage, the files read the same.
            if (fileSize(journalPath()) > content.size())
                std::abort();
            api::SessionRef again(new CacheSession(path()));
            if (readRecords(again) != first)
                std::abort();
        }
    } catch (const api::Exception& e) {
        // A cut or malformed file empties the caches and their bias.
        if (std::string(e.detail()).compare(0, 13, "Error reading") == 0 && cache.bias() != 0)
            std::abort();
    } catch (const std::invalid_argument&) {
        // The Base64 decoder.
    } catch (const std::out_of_range&) {
    } catch (const std::ios_base::failure&) {
        // A body that ends early.
    } catch (const com::vantor::pelk::bexl::sys::system_error&) {
        // A bias above the session's count, a reference to nothing.
    }
    return 0;
}
