// qumo::profile::ProfileSoftwareIdentity: the software identity recorded with
// a registered profile. A plain value holder without a lock: callers that
// share it coordinate themselves.
#ifndef QUMO_PROFILE_PROFILE_SOFTWARE_IDENTITY_H
#define QUMO_PROFILE_PROFILE_SOFTWARE_IDENTITY_H

#include "WXNScalarTypes.h"
#include "WXNString.h"

namespace qumo {
namespace profile {

class ProfileSoftwareIdentity {
public:
    ProfileSoftwareIdentity();
    virtual ~ProfileSoftwareIdentity();

    WXNString getVersionString() const { return _versionString; }
    void setVersionString(const WXNString& v) { _versionString = v; }
    WXNString getElementName() const { return _elementName; }
    void setElementName(const WXNString& v) { _elementName = v; }
    WXNString getCaption() const { return _caption; }
    void setCaption(const WXNString& v) { _caption = v; }
    WXNString getName() const { return _name; }
    void setName(const WXNString& v) { _name = v; }
    WXNString getManufacturer() const { return _manufacturer; }
    void setManufacturer(const WXNString& v) { _manufacturer = v; }
    WXNString getDescription() const { return _description; }
    void setDescription(const WXNString& v) { _description = v; }
    WXNString getClassificationDescs() const { return _classificationDescs; }
    void setClassificationDescs(const WXNString& v) { _classificationDescs = v; }
    WXNuint16 getMajorVersion() const { return _majorVersion; }
    void setMajorVersion(WXNuint16 v) { _majorVersion = v; }
    WXNuint16 getMinorVersion() const { return _minorVersion; }
    void setMinorVersion(WXNuint16 v) { _minorVersion = v; }
    WXNuint16 getRevisionNumber() const { return _revisionNumber; }
    void setRevisionNumber(WXNuint16 v) { _revisionNumber = v; }
    WXNuint16 getBuildNumber() const { return _buildNumber; }
    void setBuildNumber(WXNuint16 v) { _buildNumber = v; }
    WXNuint16 getClassifications() const { return _classifications; }
    void setClassifications(WXNuint16 v) { _classifications = v; }

private:
    WXNString _versionString;
    WXNString _elementName;
    WXNString _caption;
    WXNString _name;
    WXNString _manufacturer;
    WXNString _description;
    WXNString _classificationDescs;
    WXNuint16 _majorVersion;
    WXNuint16 _minorVersion;
    WXNuint16 _revisionNumber;
    WXNuint16 _buildNumber;
    WXNuint16 _classifications;
};

}  // namespace profile
}  // namespace qumo

#endif
