#include "ProviderUtilities.h"

bool ProviderUtilities::SameInstance(IWexaInstanceName& instanceName1,
                                     IWexaInstanceName& instanceName2)
{
    size_t count1 = instanceName1.getNumberOfKeyProperties();
    size_t count2 = instanceName2.getNumberOfKeyProperties();
    if (count1 != count2)
        return false;
    // Paths without keys name classes, never one instance.
    bool isMatch = count1 > 0;
    for (size_t i = 0; i < count1 && isMatch; ++i) {
        WXNSmrPtr<IWexaProperty> key1 = instanceName1.getKeyPropertyAt(i);
        bool foundKey = false;
        for (size_t j = 0; j < count2 && isMatch; ++j) {
            WXNSmrPtr<IWexaProperty> key2 = instanceName2.getKeyPropertyAt(j);
            if (key1->getName().compareTo(key2->getName(), 0) != 0)
                continue;
            foundKey = true;
            if (key1->getValue()->getAsString() != key2->getValue()->getAsString())
                isMatch = false;
        }
        if (!foundKey)
            isMatch = false;
    }
    return isMatch;
}
