#include "FixtureClasses.h"

#include "FixtureInstance.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace tirsatest {

using api::Type;
using api::Value;

FixtureClass::FixtureClass(const char* fq_name, const api::ClassDef* super,
                           const std::vector<PropertyRow>& rows, FixtureFactory factory)
{
    // Chained back to front, so each definition can name its successor.
    const meta::PropertyDef* next = nullptr;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const meta::Qualifier* q = nullptr;
        if (row->readOnly) {
            quals.emplace_back(api::getWriteQualifierDef(), Value(false, Type::TYPE_BOOLEAN), q);
            q = &quals.back();
        }
        if (row->key) {
            quals.emplace_back(api::getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN), q);
            q = &quals.back();
        }
        props.emplace_back(row->name, row->type, q, next, row->refClass,
                           Value(row->type));
        next = &props.back();
    }
    cls.reset(new meta::ClassDef(super, fq_name, nullptr, next, nullptr, nullptr, nullptr,
                                 factory != nullptr ? factory : &FixtureInstance::make, nullptr, 0));
}

namespace classes {

const api::ClassDef& disk()
{
    static const FixtureClass c("ns:Disk", nullptr,
                                {{"Id", Type::TYPE_UINT32, true, false, nullptr},
                                 {"System", Type::TYPE_STRING, true, false, nullptr},
                                 {"Size", Type::TYPE_UINT64, false, true, nullptr},
                                 {"Label", Type::TYPE_STRING, false, false, nullptr}});
    return c.def();
}

const api::ClassDef& bigDisk()
{
    static const FixtureClass c("ns:BigDisk", &disk(),
                                {{"Extra", Type::TYPE_STRING, false, false, nullptr}});
    return c.def();
}

const api::ClassDef& link()
{
    static const FixtureClass c("ns:Link", nullptr,
                                {{"Disk", Type::TYPE_REFERENCE, true, false, &disk()},
                                 {"Weight", Type::TYPE_UINT32, false, false, nullptr}});
    return c.def();
}

const api::ClassDef& chain()
{
    static const FixtureClass c("ns:Chain", nullptr,
                                {{"Link", Type::TYPE_REFERENCE, true, false, &link()}});
    return c.def();
}

const api::ClassDef& order()
{
    static const FixtureClass c("ns:Order", nullptr,
                                {{"beta", Type::TYPE_STRING, true, false, nullptr},
                                 {"Alpha", Type::TYPE_STRING, true, false, nullptr},
                                 {"alp", Type::TYPE_STRING, true, false, nullptr},
                                 {"_x", Type::TYPE_STRING, true, false, nullptr}});
    return c.def();
}

const api::ClassDef& tagged()
{
    static const FixtureClass c("ns:Tagged", nullptr,
                                {{"Id", Type::TYPE_STRING, true, false, nullptr},
                                 {"Tags", Type::TYPE_STRING_ARRAY, true, false, nullptr}});
    return c.def();
}

const api::ClassDef& every()
{
    static const std::vector<PropertyRow> rows = [] {
        const struct {
            const char* name;
            Type::TypeE type;
        } types[] = {{"Boolean", Type::TYPE_BOOLEAN},   {"Sint8", Type::TYPE_SINT8},
                     {"Uint8", Type::TYPE_UINT8},       {"Sint16", Type::TYPE_SINT16},
                     {"Uint16", Type::TYPE_UINT16},     {"Sint32", Type::TYPE_SINT32},
                     {"Uint32", Type::TYPE_UINT32},     {"Sint64", Type::TYPE_SINT64},
                     {"Uint64", Type::TYPE_UINT64},     {"Real32", Type::TYPE_REAL32},
                     {"Real64", Type::TYPE_REAL64},     {"Char16", Type::TYPE_CHAR16},
                     {"String", Type::TYPE_STRING},     {"DateTime", Type::TYPE_DATETIME},
                     {"Reference", Type::TYPE_REFERENCE}};
        static std::deque<std::string> arrayNames;
        std::vector<PropertyRow> out{{"Id", Type::TYPE_STRING, true, false, nullptr}};
        for (const auto& t : types)
            out.push_back({t.name, t.type, false, false, nullptr});
        for (const auto& t : types) {
            arrayNames.push_back(std::string(t.name) + "Array");
            out.push_back({arrayNames.back().c_str(), Type::arrayType(t.type), false, false,
                           nullptr});
        }
        return out;
    }();
    static const FixtureClass c("ns:Every", nullptr, rows);
    return c.def();
}

std::vector<const api::ClassDef*> all()
{
    return {&disk(), &bigDisk(), &link(), &chain(), &order(), &tagged(), &every()};
}

}  // namespace classes

}  // namespace tirsatest
