#include "CWexaIndicationFilterProcessor.h"

namespace {

bool containsName(const WXNValSlist<WXNString>& names, const WXNString& name)
{
    for (uint64_t i = 0; i < names.entries(); ++i)
        if (names.at(i).isEqualCaseInsensitive(name))
            return true;
    return false;
}

void removeName(WXNValSlist<WXNString>& names, const WXNString& name)
{
    for (uint64_t i = 0; i < names.entries(); ++i) {
        if (names.at(i).isEqualCaseInsensitive(name)) {
            names.removeAt(i);
            return;
        }
    }
}

}  // namespace

CWexaIndicationFilterProcessor::CWexaIndicationFilterProcessor()
{
    for (int i = 0; i < TYPE_COUNT; ++i)
        _filterless[i] = 0;
}

CWexaIndicationFilterProcessor::~CWexaIndicationFilterProcessor() {}

void CWexaIndicationFilterProcessor::subscribe(WXNuint32 types,
                                               WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                               WXNValSlist<WXNString>* filterDifference,
                                               WXNuint32* newCount)
{
    WXNValSlist<WXNString> names;
    if (!filter.IsNull())
        names = filter->getPropertyNames();
    for (int bit = 0; bit < TYPE_COUNT; ++bit) {
        if (!(types & (1u << bit)))
            continue;
        if (filter.IsNull()) {
            ++_filterless[bit];
        } else {
            for (uint64_t i = 0; i < names.entries(); ++i) {
                if (containsName(_filters[bit], names.at(i)))
                    continue;
                _filters[bit].append(names.at(i));
                if (filterDifference && !containsName(*filterDifference, names.at(i)))
                    filterDifference->append(names.at(i));
            }
        }
        if (newCount)
            *newCount = _filterless[bit];
    }
}

void CWexaIndicationFilterProcessor::unsubscribe(WXNuint32 types,
                                                 WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                                 WXNValSlist<WXNString>* filterDifference,
                                                 WXNuint32* newCount)
{
    WXNValSlist<WXNString> names;
    if (!filter.IsNull())
        names = filter->getPropertyNames();
    for (int bit = 0; bit < TYPE_COUNT; ++bit) {
        if (!(types & (1u << bit)))
            continue;
        if (filter.IsNull()) {
            if (_filterless[bit] > 0)
                --_filterless[bit];
        } else {
            for (uint64_t i = 0; i < names.entries(); ++i) {
                if (!containsName(_filters[bit], names.at(i)))
                    continue;
                removeName(_filters[bit], names.at(i));
                if (filterDifference && !containsName(*filterDifference, names.at(i)))
                    filterDifference->append(names.at(i));
            }
        }
        if (newCount)
            *newCount = _filterless[bit];
    }
}

bool CWexaIndicationFilterProcessor::notificationNeeded(
    WXNuint32 types, const WXNValSlist<WXNString>& changedProperties) const
{
    for (int bit = 0; bit < TYPE_COUNT; ++bit) {
        if (!(types & (1u << bit)))
            continue;
        if (_filterless[bit] > 0)
            return true;
        for (uint64_t i = 0; i < changedProperties.entries(); ++i)
            if (containsName(_filters[bit], changedProperties.at(i)))
                return true;
    }
    return false;
}

bool CWexaIndicationFilterProcessor::willTriggerNotification() const
{
    for (int bit = 0; bit < TYPE_COUNT; ++bit)
        if (_filterless[bit] > 0 || !_filters[bit].isEmpty())
            return true;
    return false;
}
