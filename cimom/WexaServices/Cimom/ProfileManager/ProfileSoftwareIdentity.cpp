#include "ProfileSoftwareIdentity.h"

namespace qumo {
namespace profile {

ProfileSoftwareIdentity::ProfileSoftwareIdentity()
    : _versionString(""),
      _elementName(""),
      _caption(""),
      _name(""),
      _manufacturer(""),
      _description(""),
      _classificationDescs("Instrumentation"),
      _majorVersion(0),
      _minorVersion(0),
      _revisionNumber(0),
      _buildNumber(0),
      _classifications(5)
{
}

ProfileSoftwareIdentity::~ProfileSoftwareIdentity() {}

}  // namespace profile
}  // namespace qumo
