#include "DSF_IndicationControl.h"

#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationBase.h"
#include "XmlReaderClassDef.h"
#include "XmlReaderLog.h"

namespace {
const char* const CLASS_NAME = "DSF_IndicationControl";
}

DSF_IndicationControl::DSF_IndicationControl(const com::vantor::pelk::tirsa::api::SessionRef&,
                                             const char*)
{
}

int DSF_IndicationControl::InitiateIndicationDelivery(
    uint64_t count, com::vantor::pelk::tirsa::api::ind::IndicationBase& indication)
{
    namespace xr = com::vantor::pelk::tirsa::xmlreader;
    com::vantor::pelk::bexl::sys::StackTrack track("InitiateIndicationDelivery()", CLASS_NAME,
                                                   xr::NAMESPACE_NAME, __LINE__);
    for (uint64_t i = 0; i < count; ++i) {
        xr::xmlreaderLog(com::vantor::pelk::bexl::log::Severity_INFO, __FILE__, __LINE__,
                         "Sending indication...");
        indication.send();
    }
    return 0;
}
