#include "com/vantor/pelk/tirsa/api/Type.h"

namespace com::vantor::pelk::tirsa::api {

const char* const Type::CLASS_NAME = "Type";

namespace {

struct TypeNameRow {
    Type::TypeE type;
    const char* name;
};

const TypeNameRow TYPE_NAMES[] = {
    {Type::TYPE_UNKNOWN, "UNKNOWN"},     {Type::TYPE_VOID, "VOID"},
    {Type::TYPE_BOOLEAN, "BOOLEAN"},     {Type::TYPE_UINT8, "UINT8"},
    {Type::TYPE_SINT8, "SINT8"},         {Type::TYPE_UINT16, "UINT16"},
    {Type::TYPE_SINT16, "SINT16"},       {Type::TYPE_UINT32, "UINT32"},
    {Type::TYPE_SINT32, "SINT32"},       {Type::TYPE_UINT64, "UINT64"},
    {Type::TYPE_SINT64, "SINT64"},       {Type::TYPE_REAL32, "REAL32"},
    {Type::TYPE_REAL64, "REAL64"},       {Type::TYPE_CHAR16, "CHAR16"},
    {Type::TYPE_STRING, "STRING"},       {Type::TYPE_DATETIME, "DATETIME"},
    {Type::TYPE_REFERENCE, "REFERENCE"},
};

}  // namespace

const char* Type::typeName(TypeE type)
{
    const TypeE base = baseType(type);
    for (const TypeNameRow& row : TYPE_NAMES)
        if (row.type == base)
            return row.name;
    return "UNKNOWN";
}

Type::String Type::toString() const
{
    String text(typeName(getType()));
    if (isArray())
        text += "[]";
    return text;
}

std::ostream& operator<<(std::ostream& os, const Type& type) { return os << type.toString(); }

}  // namespace com::vantor::pelk::tirsa::api
