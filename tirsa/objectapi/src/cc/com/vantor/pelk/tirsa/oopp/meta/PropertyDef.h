// com::vantor::pelk::tirsa::oopp::meta::PropertyDef: a property definition
// read from a registration file. Its key flag is decided when it is made
// (its own "Key" qualifier, or a key of the same name higher up), not by
// its qualifier's value. Owns nothing; immutable and shared like the
// object layer's own definitions.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_META_PROPERTYDEF_H
#define COM_VANTOR_PELK_TIRSA_OOPP_META_PROPERTYDEF_H

#include <string>

#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"

namespace com::vantor::pelk::tirsa::oopp::meta {

class PropertyDef : public api::meta::PropertyDef {
public:
    static const char* const CLASS_NAME;  // "PropertyDef"

    PropertyDef(bool is_key, const std::string& name, api::Type::TypeE type,
                const api::meta::Qualifier* quals, const api::meta::PropertyDef* next,
                const api::ClassDef* refClass, const api::Value& defValue);
    ~PropertyDef() override;

    bool isKey() const override { return is_key; }

private:
    const bool is_key;
};

}  // namespace com::vantor::pelk::tirsa::oopp::meta

#endif
