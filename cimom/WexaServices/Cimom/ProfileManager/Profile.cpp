#include "Profile.h"

#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "SubProfile.h"

namespace qumo {
namespace profile {

namespace {

const char* const InstanceNameOutOfBounds = "InstanceName array reference out of bounds";

// The property's value, or null when the instance lacks it or it has none.
WXNSmrPtr<IWexaValue> valueOf(const WXNSmrPtr<IWexaObject>& instance, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = instance->getPropertyByName(name, true);
    if (property.IsNull())
        return WXNSmrPtr<IWexaValue>();
    return property->getValue();
}

void readText(const WXNSmrPtr<IWexaObject>& instance, const char* name, ProfileSoftwareIdentity& identity,
              void (ProfileSoftwareIdentity::*set)(const WXNString&))
{
    WXNSmrPtr<IWexaValue> value = valueOf(instance, name);
    if (!value.IsNull())
        (identity.*set)(value->getAsString());
}

void readNumber(const WXNSmrPtr<IWexaObject>& instance, const char* name, ProfileSoftwareIdentity& identity,
                void (ProfileSoftwareIdentity::*set)(WXNuint16))
{
    WXNSmrPtr<IWexaValue> value = valueOf(instance, name);
    if (!value.IsNull())
        (identity.*set)(value->getAsUInt16());
}

}  // namespace

Profile::Profile() : BasicProfile<IProfile>("Profile::", "profile") {}

Profile::~Profile() {}

void Profile::setInstanceName(const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    appendTo(_instanceNameList, instanceName, "setInstanceName()", "set of %s single instance name.");
}

void Profile::setInstanceName(const WXNSmrPtr<IWexaInstanceName>& instanceName, size_t index)
{
    insertAt(_instanceNameList, instanceName, index, "setInstanceName()", "set of %s single indexed instance name.",
             "qumo::profile::Profile::setInstanceName", InstanceNameOutOfBounds);
}

void Profile::setInstanceName(const WXNSmrPtr<InstanceNameList>& instanceNames)
{
    replace(_instanceNameList, instanceNames, "setInstanceName()", "set of %s array of instance names.");
}

WXNSmrPtr<IWexaInstanceName> Profile::getInstanceName(size_t index)
{
    return entryAt(_instanceNameList, index, "getInstancename()", "get of %s single index instance name.",
                   "qumo::profile::Profile::getInstanceName", InstanceNameOutOfBounds);
}

WXNSmrPtr<InstanceNameList> Profile::getInstanceNameList()
{
    return copyOf(_instanceNameList, "getInstanceNameList()", "get of %s instance name list.");
}

WXNSmrPtr<SubProfileList> Profile::getSubProfileList()
{
    return runLocked(_lock, WXNLOCKTYPE_READER, source("getSubProfileList()"), "Exception during subProfile retrieval ",
                     [&]() { return WXNSmrPtr<SubProfileList>(new SubProfileList(_subProfileList)); });
}

void Profile::addSubProfile(const WXNSmrPtr<ISubProfile>& subProfile)
{
    runLocked(_lock, WXNLOCKTYPE_WRITER, source("addSubProfile()"), "Exception during subProfile addition ",
              [&]() { _subProfileList.append(subProfile); });
}

WXNSmrPtr<ISubProfile> Profile::createSubProfileInstance()
{
    return WXNSmrPtr<ISubProfile>(new SubProfile());
}

WXNSmrPtr<ISubProfile> Profile::getSubProfile(const WXNString& registeredName)
{
    return runLocked(_lock, WXNLOCKTYPE_READER, source("getSubProfile()"), "Exception during subProfile retrieval ",
                     [&]() {
                         WXNValSlistIterator<WXNSmrPtr<ISubProfile> > it(_subProfileList);
                         while (it()) {
                             if (it.key()->getRegisteredName() == registeredName)
                                 return it.key();
                         }
                         return WXNSmrPtr<ISubProfile>();
                     });
}

void Profile::addSoftwareIdentity(const WXNSmrPtr<IWexaObject>& instance)
{
    WXNSmrPtr<ProfileSoftwareIdentity> identity;
    if (!instance.IsNull()) {
        identity = new ProfileSoftwareIdentity();
        typedef ProfileSoftwareIdentity S;
        readText(instance, "VersionString", *identity, &S::setVersionString);
        readText(instance, "ElementName", *identity, &S::setElementName);
        readText(instance, "Caption", *identity, &S::setCaption);
        readText(instance, "Name", *identity, &S::setName);
        readText(instance, "Description", *identity, &S::setDescription);
        readNumber(instance, "MajorVersion", *identity, &S::setMajorVersion);
        readNumber(instance, "MinorVersion", *identity, &S::setMinorVersion);
        readNumber(instance, "RevisionNumber", *identity, &S::setRevisionNumber);
        readNumber(instance, "BuildNumber", *identity, &S::setBuildNumber);
        readNumber(instance, "Classifications", *identity, &S::setClassifications);
        readText(instance, "ClassificationDescriptions", *identity, &S::setClassificationDescs);
    }
    // Built outside the lock; only the pointer swap needs it.
    WXNReaderWriterLockGuard guard(_lock, WXNLOCKTYPE_WRITER);
    _profileSoftwareIdentity = identity;
}

WXNSmrPtr<ProfileSoftwareIdentity> Profile::getSoftwareIdentity()
{
    WXNReaderWriterLockGuard guard(_lock, WXNLOCKTYPE_READER);
    return _profileSoftwareIdentity;
}

void Profile::setProfileInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    WXNReaderWriterLockGuard guard(_lock, WXNLOCKTYPE_WRITER);
    _profileInstanceName = instanceName;
}

WXNSmrPtr<IWexaInstanceName> Profile::getProfileInstance()
{
    WXNReaderWriterLockGuard guard(_lock, WXNLOCKTYPE_READER);
    return _profileInstanceName;
}

}  // namespace profile
}  // namespace qumo
