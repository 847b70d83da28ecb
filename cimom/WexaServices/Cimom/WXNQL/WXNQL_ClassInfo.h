// WXNQL_ClassInfo: what a query needs of one class: its identifier as the
// query writes it (upper-cased), the properties to fetch in order of first
// mention (duplicates possible), and whether every property is needed.
// Shared through WXNSmrPtr by the projection map and the FROM symbols; the
// property list is shared with whoever takes it.
#ifndef WXNQL_CLASS_INFO_H
#define WXNQL_CLASS_INFO_H

#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class WXNQL_ClassInfo {
public:
    // A null list is replaced by a new empty one.
    WXNQL_ClassInfo(const WXNString& className, WXNSmrPtr<WXNValSlist<WXNString> > properties,
                    WXNboolean allProperties);
    ~WXNQL_ClassInfo();

    WXNString getClassName() const;
    // The info's own list, never null.
    WXNSmrPtr<WXNValSlist<WXNString> > getPropertyList() const;
    // Appends without looking for duplicates.
    void addProperty(const WXNString& propertyName);
    WXNboolean needAllProperties() const;
    void setNeedAllProperties(WXNboolean allProperties);

private:
    WXNString _className;
    WXNSmrPtr<WXNValSlist<WXNString> > _properties;
    WXNboolean _allProperties;
};

// The projection map a query fills while it parses: upper-cased class
// identifier to class info; key "" collects unqualified properties.
typedef WXNValMap<WXNString, WXNSmrPtr<WXNQL_ClassInfo> > WXNQL_ClassInfoMap;
typedef WXNSmrPtr<WXNQL_ClassInfoMap> WXNQL_ProjectionMap;

#endif
