#include "XmlReaderLog.h"

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace blog = com::vantor::pelk::bexl::log;

blog::Module& xmlreaderModule()
{
    static blog::Module& module =
        blog::Module::getInstance("com.vantor.pelk.tirsa.xmlreader", blog::GET_BEXL_LOG_LOGGER_VAR());
    return module;
}

namespace {
// Obtained when the library is loaded, so it is listed among the modules.
blog::Module& XMLREADER_MODULE_AT_LOAD = xmlreaderModule();
}  // namespace

void xmlreaderLog(blog::Severity severity, const char* file, unsigned int line,
                  const std::string& text)
{
    blog::Module& module = xmlreaderModule();
    if (!module.isSeveritySatisfied(severity))
        return;
    blog::Header record(severity, file, line);
    record.os() << text;
    module += record;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
