#include "ApiLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"

namespace com::vantor::pelk::tirsa::api {

bexl::log::Module& apiModule()
{
    static bexl::log::Module& module =
        bexl::log::Module::getInstance(NAMESPACE_NAME, bexl::log::GET_BEXL_LOG_LOGGER_VAR());
    return module;
}

namespace {
// Obtained when the library is loaded, so it is listed among the modules.
bexl::log::Module& API_MODULE_AT_LOAD = apiModule();
}  // namespace

std::string typeName(const std::exception& e)
{
    const char* raw = typeid(e).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    const std::string name = status == 0 && readable != nullptr ? readable : raw;
    std::free(readable);
    return name;
}

std::string describeFailure(const std::exception& e)
{
    if (dynamic_cast<const Exception*>(&e) != nullptr)
        return std::string(" what:") + e.what();
    return "class:" + typeName(e) + " what:" + e.what();
}

}  // namespace com::vantor::pelk::tirsa::api
