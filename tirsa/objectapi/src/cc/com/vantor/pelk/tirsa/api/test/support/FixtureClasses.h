// Fixed class definitions for tests, built with meta::ClassDef and kept for
// the life of the test program. Instances come from FixtureInstance::make.
//   ns:Disk     keys Id (UINT32), System (STRING); Size (UINT64, Write
//               false), Label (STRING)
//   ns:BigDisk  below ns:Disk; Extra (STRING)
//   ns:Link     key Disk (REFERENCE to ns:Disk); Weight (UINT32)
//   ns:Chain    key Link (REFERENCE to ns:Link)
//   ns:Order    keys beta, Alpha, alp, _x (STRING), declared in that order
//   ns:Tagged   keys Id (STRING), Tags (STRING_ARRAY)
//   ns:Every    key Id (STRING); one property of every scalar type, named
//               after it (Boolean, Sint8, ... Reference) and one of every
//               array type (BooleanArray ... ReferenceArray)
#ifndef TIRSA_TEST_SUPPORT_FIXTURECLASSES_H
#define TIRSA_TEST_SUPPORT_FIXTURECLASSES_H

#include <deque>
#include <memory>
#include <vector>

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace tirsatest {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;

struct PropertyRow {
    const char* name;
    api::Type::TypeE type;
    bool key;
    bool readOnly;  // Write false
    const api::ClassDef* refClass;
};

// The instance factory of a class.
typedef api::InstanceRef (*FixtureFactory)(const api::SessionRef& session, const api::ClassDef& type,
                                           const api::PropertySet& keys,
                                           const api::PropertySet& constraints);

// One class with the property definitions and qualifiers it owns; its
// instances come from factory (FixtureInstance::make when null).
class FixtureClass {
public:
    FixtureClass(const char* fq_name, const api::ClassDef* super,
                 const std::vector<PropertyRow>& props, FixtureFactory factory = nullptr);
    FixtureClass(const FixtureClass&) = delete;
    FixtureClass& operator=(const FixtureClass&) = delete;
    const api::ClassDef& def() const { return *cls; }

private:
    std::deque<meta::Qualifier> quals;
    std::deque<meta::PropertyDef> props;
    std::unique_ptr<meta::ClassDef> cls;
};

namespace classes {
const api::ClassDef& disk();
const api::ClassDef& bigDisk();
const api::ClassDef& link();
const api::ClassDef& chain();
const api::ClassDef& order();
const api::ClassDef& tagged();
const api::ClassDef& every();
// Every class above.
std::vector<const api::ClassDef*> all();
}  // namespace classes

}  // namespace tirsatest

#endif
