// The framework's error table: one row per error number from 100.
#include "com/vantor/pelk/tirsa/framework/FrameworkException.h"

namespace com::vantor::pelk::tirsa::framework {

const FrameworkErrorInfo errorInfo[FRAMEWORK_MAX_ERROR - FRAMEWORK_MIN_ERROR] = {
    {"Instance already registered in the instance directory", api::ERROR_CLASS_SOFTWARE,
     api::ERROR_FAMILY_INVALID_PARAMETER, api::ERROR_FLAG_LOGICAL},
    {"Class already registered in the class directory", api::ERROR_CLASS_SOFTWARE,
     api::ERROR_FAMILY_INVALID_PARAMETER, api::ERROR_FLAG_LOGICAL},
    {"Error in unRegisterInstance", api::ERROR_CLASS_SOFTWARE,
     api::ERROR_FAMILY_INVALID_PARAMETER, api::ERROR_FLAG_LOGICAL},
};

}  // namespace com::vantor::pelk::tirsa::framework
