// Checks shared by the metadata tests: a call that must fail with one
// object-layer exception, compared field by field.
#ifndef TIRSA_API_TEST_METATESTSUPPORT_H
#define TIRSA_API_TEST_METATESTSUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"

namespace metatest {

namespace api = com::vantor::pelk::tirsa::api;

enum Kind { PLAIN, LOGIC };

struct Failure {
    Kind kind;
    api::ErrorClass cls;
    api::ErrorFamily family;
    api::ErrorFlags flags;  // without the logical flag a LogicException adds
    std::string detail;
};

// call throws exactly the failure: its class (plain Exception or
// LogicException), error class, family, flags, reason and location 0, and
// the whole detail text.
inline void expectFailure(const std::function<void()>& call, const Failure& want)
{
    try {
        call();
    } catch (const api::Exception& e) {
        const bool logic = dynamic_cast<const api::LogicException*>(&e) != nullptr;
        EXPECT_EQ(want.kind == LOGIC, logic) << e.what();
        EXPECT_EQ(want.cls, e.classification()) << e.what();
        EXPECT_EQ(want.family, e.family()) << e.what();
        const api::ErrorFlags flags =
            static_cast<api::ErrorFlags>(want.flags | (logic ? api::ERROR_FLAG_LOGICAL : 0));
        EXPECT_EQ(flags, e.flags()) << e.what();
        EXPECT_EQ(0u, e.reason());
        EXPECT_EQ(0u, e.location());
        EXPECT_EQ(want.detail, e.detail());
        return;
    }
    ADD_FAILURE() << "no exception; wanted: " << want.detail;
}

// call throws an object-layer exception whose innermost call marker is
// label ("namespace.Class.operation()"), whatever its line.
inline void expectWhere(const std::function<void()>& call, const std::string& label)
{
    try {
        call();
    } catch (const api::Exception& e) {
        const std::string where = e.where();
        EXPECT_EQ(label, where.substr(0, where.find(':'))) << e.what();
        return;
    }
    ADD_FAILURE() << "no exception; wanted one from " << label;
}

// call throws the foundation's null-reference error.
inline void expectNullReference(const std::function<void()>& call)
{
    try {
        call();
    } catch (const com::vantor::pelk::bexl::sys::system_error& e) {
        EXPECT_EQ(22, e.error());
        EXPECT_STREQ("Attempt to dereference null reference.", e.what());
        return;
    }
    ADD_FAILURE() << "no null-reference error";
}

inline api::Value text(const char* s)
{
    return api::Value(s, api::Type::TYPE_STRING);
}

// An assigned STRING array, empty or not.
inline api::Value strings(const std::vector<std::string>& items)
{
    api::Value list(api::Type::TYPE_STRING_ARRAY);
    api::Value::ValueArray& elements = list.getArray();
    for (const std::string& s : items)
        elements.emplace_back(s, api::Type::TYPE_STRING);
    return list;
}

// Abstract root classes named A, B and C, made once.
inline const api::ClassDef& classA()
{
    static const api::meta::ClassDef def(nullptr, "A");
    return def;
}

inline const api::ClassDef& classB()
{
    static const api::meta::ClassDef def(nullptr, "B");
    return def;
}

inline const api::ClassDef& classC()
{
    static const api::meta::ClassDef def(nullptr, "C");
    return def;
}

}  // namespace metatest

#endif
