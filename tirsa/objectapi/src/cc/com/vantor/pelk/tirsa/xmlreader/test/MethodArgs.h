// Typed parameter values for calling the simulated instances' methods in
// tests, and the shipped array's data files (XMLSIM_DATA_DIR, set by the
// test programs that include this header).
#ifndef XMLSIM_TEST_METHOD_ARGS_H
#define XMLSIM_TEST_METHOD_ARGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace methodargs {

namespace tapi = com::vantor::pelk::tirsa::api;

inline assoctest::DataFiles shippedFiles()
{
    const std::string dir = XMLSIM_DATA_DIR;
    return {dir + "/SimArray_instances.xml", dir + "/SimArray_prg.xml", dir + "/SimArray_pdc.xml"};
}

inline tapi::Value text(const std::string& s) { return tapi::Value(s, tapi::Type::TYPE_STRING); }
inline tapi::Value u16(uint16_t n)
{
    return tapi::Value(static_cast<tapi::Value::uint16>(n), tapi::Type::TYPE_UINT16);
}
inline tapi::Value ref(const tapi::InstanceRef& r) { return tapi::Value(r, tapi::Type::TYPE_REFERENCE); }
inline tapi::Value refs(const assoctest::Refs& rs)
{
    tapi::Value v(tapi::Type::TYPE_REFERENCE_ARRAY);
    v.getArray();
    for (const tapi::InstanceRef& r : rs)
        v.getArray().push_back(ref(r));
    return v;
}
inline tapi::Value strings(const std::vector<std::string>& ss)
{
    tapi::Value v(tapi::Type::TYPE_STRING_ARRAY);
    v.getArray();
    for (const std::string& s : ss)
        v.getArray().push_back(text(s));
    return v;
}

}  // namespace methodargs

#endif
