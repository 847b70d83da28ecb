// qumo::serial::InstanceData: the Instance element of a stored instance
// document as read, before it is turned into an object. One reader thread.
#ifndef QUMO_SERIAL_INSTANCE_DATA_H
#define QUMO_SERIAL_INSTANCE_DATA_H

#include "PropertyData.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace serial {

class InstanceData {
public:
    typedef WXNValSlist<WXNSmrPtr<PropertyData> > PropertyList;

    InstanceData();
    ~InstanceData();

    void setHostname(const WXNString& hostName);
    void setNamespace(const WXNString& nameSpace);
    void setClassName(const WXNString& className);
    // Appends; document order is kept.
    void addProperty(const WXNSmrPtr<PropertyData>& property);

    const WXNString& getHostname() const;
    const WXNString& getNamespace() const;
    const WXNString& getClassName() const;
    const PropertyList& getProperties() const;

private:
    InstanceData(const InstanceData&);
    InstanceData& operator=(const InstanceData&);

    WXNString hostName;
    WXNString nameSpaceName;
    WXNString className;
    PropertyList props;
};

}  // namespace serial
}  // namespace qumo

#endif
