// qumo::ProvListQualifierDef: a qualifier definition read from a provider
// registration, and the process-wide table of them (keyed by lower-cased
// name, ordered without regard to letter case). The first definition of a
// name stays; later ones of that name are dropped.
//
// The table is filled on the start-up thread while registrations are read
// and only read afterwards, by any thread, without locks. Pointers into it
// stay valid until the process ends.
#ifndef QUMO_PROV_LIST_QUALIFIER_DEF_H
#define QUMO_PROV_LIST_QUALIFIER_DEF_H

#include <map>

#include "IQualifierDef.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

namespace qumo {

class ProvListQualifierDef : public IQualifierDef {
public:
    typedef WXNSmrPtr<WXNValSlist<const ProvListQualifierDef*> > DefList;

    // The flavor bit of "restricted".
    static const uint32_t RESTRICTED = 0x8;

    ProvListQualifierDef(const ProvListQualifierDef& other) = default;
    ~ProvListQualifierDef() override {}

    static void insertDef(const WXNString& name, const WXNString& typeName, bool isArray,
                          uint32_t scope, uint32_t flavor,
                          const WXNSmrPtr<IWexaValue>& defaultValue);
    // Null when no definition of that name (any letter case) exists.
    static const ProvListQualifierDef* findQualifierDef(const WXNString& name);
    // Throws CIMOMException (status 1) when there is none.
    static const ProvListQualifierDef& getQualifierDef(const WXNString& name);
    // A new list, ordered by name without regard to letter case.
    static DefList getQualifierDefList();

    const WXNString& getName() const override { return name; }
    const IWexaType& getType() const override { return *type; }
    uint32_t getScope() const override { return scope; }
    uint32_t getFlavor() const override { return flavor; }
    const IWexaValue* getDefaultValue() const override { return defaultVal.Get(); }
    bool isInheritable() const override { return (flavor & RESTRICTED) == 0; }

private:
    ProvListQualifierDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type, uint32_t scope,
                         uint32_t flavor, const WXNSmrPtr<IWexaValue>& defaultVal);
    ProvListQualifierDef& operator=(const ProvListQualifierDef&);

    WXNString name;
    WXNSmrPtr<IWexaType> type;
    uint32_t scope;
    uint32_t flavor;
    WXNSmrPtr<IWexaValue> defaultVal;

    static std::map<WXNString, ProvListQualifierDef> defs;
};

}  // namespace qumo

#endif
