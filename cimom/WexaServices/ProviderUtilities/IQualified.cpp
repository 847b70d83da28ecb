#include "IQualified.h"

namespace qumo {

IQualified::IQualified() {}

IQualified::~IQualified() {}

}  // namespace qumo
