// The log module of the indication namespace. Private to the library.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_SRC_INDLOG_H
#define COM_VANTOR_PELK_TIRSA_API_IND_SRC_INDLOG_H

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace com::vantor::pelk::tirsa::api::ind {

bexl::log::Module& indModule();

template <class Build>
void indLog(bexl::log::Severity severity, const char* file, unsigned int line, Build build)
{
    bexl::log::Module& module = indModule();
    if (!module.isSeveritySatisfied(severity))
        return;
    bexl::log::Header record(severity, file, line);
    build(record.os());
    module += record;
}

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
