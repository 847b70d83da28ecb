// CCIMOMIndicationFilter: the kind of legacy indication a class-tree
// subscription asks for. The subscription tables use it to tell equal
// subscriptions apart (operator==, always called on the filter already
// stored, with the new one as argument), to decide whether an indication
// concerns a subscription (match) and to type the indication delivered.
// Each filter type equals the bit of the matching indication type.
//
// Shared through WXNSmrPtr; never changed once built, so any thread may
// read it (the tables themselves are guarded by the class manager's lock).
#ifndef CCIMOM_INDICATION_FILTER_H
#define CCIMOM_INDICATION_FILTER_H

#include <stdint.h>

#include "IWexaIndication.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CCIMOMIndicationFilter {
public:
    enum FilterType : int32_t {
        FilterInvalid = 0,
        FilterChange = 1,
        FilterAddAssociation = 2,
        FilterRemoveAssociation = 4,
        FilterCreate = 8,
        FilterDestroy = 16,
        FilterEnterRelationship = 32,
        FilterLeaveRelationship = 64,
        FilterEnterAssociation = 128,
        FilterLeaveAssociation = 256
    };

    virtual ~CCIMOMIndicationFilter();
    // The base matches nothing.
    virtual bool match(const WXNSmrPtr<IWexaIndication>& indication);
    // The base compares the types only. A null other filter raises the
    // smart pointer's null-pointer exception.
    virtual bool operator==(const WXNSmrPtr<CCIMOMIndicationFilter>& other);

    FilterType getFilterType() const { return _filterType; }
    // "Add Assoc", "Create", ...; the empty text for FilterChange and for
    // any value that names no filter.
    static WXNString convertFilterTypeToString(FilterType filterType);

protected:
    // The concrete classes set _filterType.
    CCIMOMIndicationFilter() : _filterType(FilterInvalid) {}

    FilterType _filterType;

private:
    CCIMOMIndicationFilter(const CCIMOMIndicationFilter&) = delete;
    CCIMOMIndicationFilter& operator=(const CCIMOMIndicationFilter&) = delete;
};

#endif
