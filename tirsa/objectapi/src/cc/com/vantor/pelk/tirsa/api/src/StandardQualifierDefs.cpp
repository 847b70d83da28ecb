// The standard qualifier definitions, one row each.
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"

#include <cstdint>

#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

namespace com::vantor::pelk::tirsa::api {

namespace {

typedef meta::QualifierDef Def;

enum DefaultValue { NO_DEFAULT, DEFAULT_FALSE, DEFAULT_TRUE };

struct StandardQualifier {
    const char* name;
    Type::TypeE type;
    uint32_t flags;
    DefaultValue defaultValue;
};

enum Row { DESCRIPTION, KEY, REQUIRED, IN, WRITE };

const StandardQualifier ROWS[] = {
    {"Description", Type::TYPE_STRING, Def::SCOPE_ANY, NO_DEFAULT},
    {"Key", Type::TYPE_BOOLEAN, Def::SCOPE_PROPERTY | Def::SCOPE_REFERENCE, NO_DEFAULT},
    {"Required", Type::TYPE_BOOLEAN,
     Def::SCOPE_PROPERTY | Def::SCOPE_REFERENCE | Def::SCOPE_PARAMETER | Def::SCOPE_METHOD,
     NO_DEFAULT},
    {"In", Type::TYPE_BOOLEAN, Def::SCOPE_PARAMETER, DEFAULT_TRUE},
    {"Write", Type::TYPE_BOOLEAN, Def::SCOPE_PROPERTY, DEFAULT_FALSE},
};

// The default value lives until the definition has copied it.
struct DefaultHolder {
    explicit DefaultHolder(const StandardQualifier& row)
        : present(row.defaultValue != NO_DEFAULT),
          value(present ? Value(row.defaultValue == DEFAULT_TRUE, row.type) : Value())
    {
    }
    const Value* values() const { return present ? &value : nullptr; }
    uint32_t count() const { return present ? 1 : 0; }
    uint32_t flags() const { return present ? static_cast<uint32_t>(Def::VALUE_DEFAULT) : 0u; }

    const bool present;
    const Value value;
};

class StandardDef : public Def {
public:
    explicit StandardDef(const StandardQualifier& row, const DefaultHolder& dflt)
        : Def(row.name, row.type, row.flags | dflt.flags(), dflt.values(), dflt.count())
    {
    }
    explicit StandardDef(Row row) : StandardDef(ROWS[row], DefaultHolder(ROWS[row])) {}
};

}  // namespace

const QualifierDef& getDescriptionQualifierDef()
{
    static const StandardDef def(DESCRIPTION);
    return def;
}

const QualifierDef& getKeyQualifierDef()
{
    static const StandardDef def(KEY);
    return def;
}

const QualifierDef& getRequiredQualifierDef()
{
    static const StandardDef def(REQUIRED);
    return def;
}

const QualifierDef& getInQualifierDef()
{
    static const StandardDef def(IN);
    return def;
}

const QualifierDef& getWriteQualifierDef()
{
    static const StandardDef def(WRITE);
    return def;
}

}  // namespace com::vantor::pelk::tirsa::api
