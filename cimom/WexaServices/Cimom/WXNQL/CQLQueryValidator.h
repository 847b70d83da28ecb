// CQLQueryValidator: the class-metadata questions of the query language,
// answered from the provider manager's repository. Stateless; every
// operation is static, never throws, and turns any failure (no manager, no
// such namespace or class, an exception) into false. Any thread.
#ifndef CQL_QUERY_VALIDATOR_H
#define CQL_QUERY_VALIDATOR_H

#include "WXNString.h"

class CQLQueryValidator {
public:
    CQLQueryValidator() {}
    ~CQLQueryValidator() {}

    static bool findClass(const WXNString& nameSpace, const WXNString& className);
    // Property names compare with case respected; inherited also searches
    // the base classes.
    static bool findProperty(const WXNString& nameSpace, const WXNString& className,
                             const WXNString& propertyName, const bool& inherited);
    // In any namespace the provider manager knows.
    static bool findProperty(const WXNString& className, const WXNString& propertyName,
                             const bool& inherited);
    // subClassName, looked up in nameSpace, is baseClassName or derives
    // from it; names compare ignoring case.
    static bool isSubClass(const WXNString& nameSpace, const WXNString& subClassName,
                           const WXNString& baseClassName);
};

#endif
