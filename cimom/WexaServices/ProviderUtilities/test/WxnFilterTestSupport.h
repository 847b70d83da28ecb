// Builders of property-name filters and name lists for the filter tests.
#ifndef WXN_FILTER_TEST_SUPPORT_H
#define WXN_FILTER_TEST_SUPPORT_H

#include <initializer_list>
#include <string>

#include "CWexaSubscriptionFilter.h"

typedef WXNSmrPtr<IWexaSubscriptionFilter> Filter;

inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

inline Filter filterOf(std::initializer_list<const char*> names)
{
    Filter f(new CWexaSubscriptionFilter);
    for (const char* n : names)
        f->addFilter(n);
    return f;
}

inline WXNValSlist<WXNString> listOf(std::initializer_list<const char*> names)
{
    WXNValSlist<WXNString> l;
    for (const char* n : names)
        l.append(n);
    return l;
}

#endif
