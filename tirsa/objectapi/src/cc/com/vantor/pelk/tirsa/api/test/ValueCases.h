// Helpers of the value tests: arrays written as lists, and one line for the
// object-layer failure an operation raises.
#ifndef TIRSA_TEST_VALUECASES_H
#define TIRSA_TEST_VALUECASES_H

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace valuecases {

namespace api = com::vantor::pelk::tirsa::api;

// An assigned array value holding the elements, empty or not.
inline api::Value arrayOf(api::Type::TypeE type, std::initializer_list<api::Value> elements)
{
    api::Value v(type);
    api::Value::ValueArray& into = v.getArray();
    for (const api::Value& e : elements)
        into.push_back(e);
    return v;
}

// "family|Class.operation()|detail" of the LogicException that op raises
// (the marker's namespace and line left out), "other|what()" for any other
// exception, "no failure" when none.
inline std::string failure(const std::function<void()>& op)
{
    try {
        op();
    } catch (const api::LogicException& e) {
        EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, e.classification());
        EXPECT_EQ(api::ERROR_FLAG_LOGICAL, e.flags());
        EXPECT_EQ(0u, e.reason());
        EXPECT_EQ(0u, e.location());
        std::string where = e.where();
        const std::string prefix = "com.vantor.pelk.tirsa.api.";
        if (where.compare(0, prefix.size(), prefix) == 0)
            where = where.substr(prefix.size(), where.find(':') - prefix.size());
        return std::to_string(e.family()) + "|" + where + "|" + e.detail();
    } catch (const std::exception& e) {
        return std::string("other|") + e.what();
    }
    return "no failure";
}

}  // namespace valuecases

#endif
