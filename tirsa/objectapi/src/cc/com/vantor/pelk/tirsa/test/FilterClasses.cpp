// CIM_X, CIM_A and CIM_B of the test provider and the items of CIM_X.
// Item i (Count i) holds, where present:
//   Name "item-<i>" (key), Caption "cap<i % 10>" (absent when i % 7 == 0,
//   present without a value when i % 7 == 1), Small uint8 (i * 7) % 256,
//   Tiny sint8 (i % 200) - 100, Short uint16 (i * 13) % 65536,
//   Big sint64 i * 1000003 - 5000000000, Huge uint64 i << 40,
//   Ratio real32 i / 4, Weight real64 i / 2, Flag boolean i % 2 == 0,
//   When the interval of i seconds, Values uint32[i % 4] with element k
//   (i + k) % 10, Others sint64[i % 3] with element k i * k - 5, Tags
//   string[i % 3] with element k "t<(i + k) % 5>", Reals real64[] with
//   i / 4 when i is odd (absent otherwise), and Link a reference to an
//   embedded CIM_A (i % 3 == 0) or CIM_B (i % 3 == 1) instance named
//   "ref-<i>" with Count i % 10 (absent when i % 3 == 2).
#include "FilterClasses.h"

#include <string>

#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace tirsatest::provider {

namespace api = com::vantor::pelk::tirsa::api;
namespace base = com::vantor::pelk::tirsa::api::base;
namespace meta = com::vantor::pelk::tirsa::api::meta;
using api::Type;
using api::Value;

const meta::ClassRegistrar* filterList = nullptr;

namespace {

const char* const NS = "root/tirsatest";

api::InstanceRef makeItem(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet& constraints);
void produceItems(api::InstanceCollector& out, const api::SessionRef& session,
                  const api::ClassDef& type, const api::PropertySet& constraints);

struct XDefs {
    XDefs()
        : yes(true, Type::TYPE_BOOLEAN), nameKey(api::getKeyQualifierDef(), yes),
          link("Link", Type::TYPE_REFERENCE, nullptr, nullptr, nullptr, Value(Type::TYPE_REFERENCE)),
          reals("Reals", Type::TYPE_REAL64_ARRAY, nullptr, &link, nullptr, Value(Type::TYPE_REAL64_ARRAY)),
          tags("Tags", Type::TYPE_STRING_ARRAY, nullptr, &reals, nullptr, Value(Type::TYPE_STRING_ARRAY)),
          others("Others", Type::TYPE_SINT64_ARRAY, nullptr, &tags, nullptr, Value(Type::TYPE_SINT64_ARRAY)),
          values("Values", Type::TYPE_UINT32_ARRAY, nullptr, &others, nullptr, Value(Type::TYPE_UINT32_ARRAY)),
          when("When", Type::TYPE_DATETIME, nullptr, &values, nullptr, Value(Type::TYPE_DATETIME)),
          flag("Flag", Type::TYPE_BOOLEAN, nullptr, &when, nullptr, Value(Type::TYPE_BOOLEAN)),
          weight("Weight", Type::TYPE_REAL64, nullptr, &flag, nullptr, Value(Type::TYPE_REAL64)),
          ratio("Ratio", Type::TYPE_REAL32, nullptr, &weight, nullptr, Value(Type::TYPE_REAL32)),
          huge("Huge", Type::TYPE_UINT64, nullptr, &ratio, nullptr, Value(Type::TYPE_UINT64)),
          big("Big", Type::TYPE_SINT64, nullptr, &huge, nullptr, Value(Type::TYPE_SINT64)),
          shorts("Short", Type::TYPE_UINT16, nullptr, &big, nullptr, Value(Type::TYPE_UINT16)),
          tiny("Tiny", Type::TYPE_SINT8, nullptr, &shorts, nullptr, Value(Type::TYPE_SINT8)),
          small("Small", Type::TYPE_UINT8, nullptr, &tiny, nullptr, Value(Type::TYPE_UINT8)),
          count("Count", Type::TYPE_UINT32, nullptr, &small, nullptr, Value(Type::TYPE_UINT32)),
          caption("Caption", Type::TYPE_STRING, nullptr, &count, nullptr, Value(Type::TYPE_STRING)),
          name("Name", Type::TYPE_STRING, &nameKey, &caption, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Instance::classDef(), std::string(NS) + ":CIM_X", nullptr, &name, nullptr,
              &produceItems, nullptr, &makeItem, nullptr, 0)
    {
    }
    const Value yes;
    const meta::Qualifier nameKey;
    const meta::PropertyDef link, reals, tags, others, values, when, flag, weight, ratio, huge,
        big, shorts, tiny, small, count, caption, name;
    const meta::ClassDef cls;
};

const api::ClassDef& xClass()
{
    static const XDefs defs;
    return defs.cls;
}

const api::ClassDef& aClass()
{
    static const meta::ClassDef cls(&xClass(), std::string(NS) + ":CIM_A", nullptr, nullptr,
                                    nullptr, nullptr, nullptr, &makeItem, nullptr, 0);
    return cls;
}

const api::ClassDef& bClass()
{
    static const meta::ClassDef cls(&xClass(), std::string(NS) + ":CIM_B", nullptr, nullptr,
                                    nullptr, nullptr, nullptr, &makeItem, nullptr, 0);
    return cls;
}

const meta::ClassRegistrar xReg(&xClass, filterList);
const meta::ClassRegistrar aReg(&aClass, filterList);
const meta::ClassRegistrar bReg(&bClass, filterList);

// An item; a property set to a null value stays present without a value.
class Item : public base::InstanceOps {
public:
    Item(const api::SessionRef& session, const api::ClassDef& cls)
        : InstanceOps(session), type(cls)
    {
    }
    void keys(const api::PropertySet& set) { setKeyProperties(set); }
    void set(const char* name, const Value& v)
    {
        if (v.isNull())
            nulls.insert(getClass().getProperty(name, false)) = v;
        else
            privilegedSetProperty(name, v);
    }
    const api::ClassDef& getClass() const override { return type; }
    api::FoundProperty findProperty(const std::string& name) const override
    {
        const api::FoundProperty held = InstanceOps::findProperty(name);
        return held != nullptr ? held : nulls.find(name);
    }

protected:
    ~Item() override {}
    // Items are made whole.
    void privilegedPopulate() override {}

private:
    const api::ClassDef& type;
    api::PropertySet nulls;
};

api::InstanceRef makeItem(const api::SessionRef& session, const api::ClassDef& type,
                          const api::PropertySet& keys, const api::PropertySet&)
{
    Item* item = new Item(session, type);
    api::InstanceRef made(item);
    item->keys(keys);
    return made;
}

template <class N>
Value array(Type::TypeE type, uint32_t n, N (*element)(uint32_t, uint32_t), uint32_t i)
{
    Value v(type);
    for (uint32_t k = 0; k < n; ++k)
        v.getArray().push_back(Value(element(i, k), Type::baseType(type)));
    return v;
}

uint32_t valueElement(uint32_t i, uint32_t k)
{
    return (i + k) % 10;
}
Value::sint64 otherElement(uint32_t i, uint32_t k)
{
    return static_cast<Value::sint64>(i) * k - 5;
}
std::string tagElement(uint32_t i, uint32_t k)
{
    return "t" + std::to_string((i + k) % 5);
}

api::InstanceRef makeIndexed(const api::SessionRef& session, uint32_t i)
{
    const api::ClassDef& type = i % 5 == 3 ? aClass() : i % 5 == 4 ? bClass() : xClass();
    Item* item = new Item(session, type);
    api::InstanceRef made(item);
    item->set("Name", Value("item-" + std::to_string(i), Type::TYPE_STRING));
    if (i % 7 == 1)
        item->set("Caption", Value(Type::TYPE_STRING));
    else if (i % 7 != 0)
        item->set("Caption", Value("cap" + std::to_string(i % 10), Type::TYPE_STRING));
    item->set("Count", Value(i, Type::TYPE_UINT32));
    item->set("Small", Value(static_cast<uint8_t>(i * 7 % 256), Type::TYPE_UINT8));
    item->set("Tiny", Value(static_cast<int8_t>(static_cast<int>(i % 200) - 100), Type::TYPE_SINT8));
    item->set("Short", Value(static_cast<uint16_t>(i * 13 % 65536), Type::TYPE_UINT16));
    item->set("Big", Value(static_cast<Value::sint64>(i) * 1000003 - 5000000000LL, Type::TYPE_SINT64));
    item->set("Huge", Value(static_cast<Value::uint64>(i) << 40, Type::TYPE_UINT64));
    item->set("Ratio", Value(static_cast<float>(i) / 4, Type::TYPE_REAL32));
    item->set("Weight", Value(static_cast<double>(i) / 2, Type::TYPE_REAL64));
    item->set("Flag", Value(i % 2 == 0, Type::TYPE_BOOLEAN));
    item->set("When", Value(api::DateTime(static_cast<int64_t>(i) * 1000000, true), Type::TYPE_DATETIME));
    item->set("Values", array(Type::TYPE_UINT32_ARRAY, i % 4, &valueElement, i));
    item->set("Others", array(Type::TYPE_SINT64_ARRAY, i % 3, &otherElement, i));
    item->set("Tags", array(Type::TYPE_STRING_ARRAY, i % 3, &tagElement, i));
    if (i % 2 == 1) {
        Value reals(Type::TYPE_REAL64_ARRAY);
        reals.getArray().push_back(Value(static_cast<double>(i) / 4, Type::TYPE_REAL64));
        item->set("Reals", reals);
    }
    if (i % 3 != 2) {
        Item* ref = new Item(session, i % 3 == 0 ? aClass() : bClass());
        api::InstanceRef linked(ref);
        ref->set("Name", Value("ref-" + std::to_string(i), Type::TYPE_STRING));
        ref->set("Count", Value(i % 10, Type::TYPE_UINT32));
        item->set("Link", Value(linked, Type::TYPE_REFERENCE));
    }
    return made;
}

class Count : public api::SessionConfig {
public:
    Count(const api::SessionRef& session)
        : api::SessionConfig(session->getConfigProperties(), session->getConfigSessionId()),
          items(unsigned_prop("x.count", 0))
    {
    }
    const uint32_t items;
};

void produceItems(api::InstanceCollector& out, const api::SessionRef& session,
                  const api::ClassDef&, const api::PropertySet&)
{
    const uint32_t n = Count(session).items;
    for (uint32_t i = 0; i < n; ++i)
        out.add(makeIndexed(session, i));
}

}  // namespace

}  // namespace tirsatest::provider
