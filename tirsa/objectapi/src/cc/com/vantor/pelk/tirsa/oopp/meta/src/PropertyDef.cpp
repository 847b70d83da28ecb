#include "com/vantor/pelk/tirsa/oopp/meta/PropertyDef.h"

namespace com::vantor::pelk::tirsa::oopp::meta {

const char* const PropertyDef::CLASS_NAME = "PropertyDef";

PropertyDef::PropertyDef(bool key, const std::string& name, api::Type::TypeE type,
                         const api::meta::Qualifier* quals, const api::meta::PropertyDef* next,
                         const api::ClassDef* refClass, const api::Value& defValue)
    : api::meta::PropertyDef(name, type, quals, next, refClass, defValue), is_key(key)
{
}

PropertyDef::~PropertyDef() = default;

}  // namespace com::vantor::pelk::tirsa::oopp::meta
