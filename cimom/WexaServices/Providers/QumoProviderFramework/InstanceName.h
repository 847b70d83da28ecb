// qumo::pf::InstanceName: the framework's object path: class name, key
// properties and namespace path. Shares the key list and the namespace
// path it is given (a change through getKeyProperties() changes the path).
// Not copied; no lock: built by one thread, then read.
#ifndef QUMO_PF_INSTANCE_NAME_H
#define QUMO_PF_INSTANCE_NAME_H

#include <cstddef>

#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace pf {

typedef WXNSmrPtr<WXNValSlist<WXNProperty> > WXNPropertyList;

class InstanceName : public IWexaInstanceName {
public:
    InstanceName(const WXNString& className, const WXNPropertyList& keyProperties,
                 const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath);
    InstanceName(const InstanceName&) = delete;
    InstanceName& operator=(const InstanceName&) = delete;
    ~InstanceName() override;

    WXNString getClassname() const override;
    WXNSmrPtr<IWexaNameSpacePath> getNameSpacePath() const override;
    size_t getNumberOfKeyProperties() const override;
    // WXNBoundsException past the last key.
    WXNProperty getKeyPropertyAt(size_t index) const override;
    WXNPropertyList getKeyProperties() const override;
    void setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath) override;

private:
    WXNString _className;
    WXNSmrPtr<IWexaNameSpacePath> _nameSpacePath;
    WXNPropertyList _keyProperties;
    WXNString _key;
};

}  // namespace pf
}  // namespace qumo

#endif
