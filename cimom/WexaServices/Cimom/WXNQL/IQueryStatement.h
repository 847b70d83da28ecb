// IQueryStatement: a parsed filter query. The query library's
// CQLQueryStatement implements it; providers receive it through the
// subscription operations and pass it on or read it.
//
// The order of the operations is the binary layout plug-ins are built
// against: never reorder them.
#ifndef IQUERY_STATEMENT_H
#define IQUERY_STATEMENT_H

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

enum QUERY_VALIDATE {
    QUERY_VALIDATE_SUCCESS = 0,
    QUERY_UNSUPPORTED_LANGUAGE = 1,
    QUERY_INVALID_QUERY = 2
};

class IQueryStatement {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaInstanceName> > > ClassList;

    virtual WXNString getQueryLanguage() const = 0;
    virtual WXNString getQuery() const = 0;
    // Parses and checks the query once; later calls return the first result.
    virtual QUERY_VALIDATE validate() = 0;
    // For the property lists, null means all properties.
    virtual PropertyList getPropertyList(const WXNSmrPtr<IWexaInstanceName>& classPath) const = 0;
    virtual PropertyList getSelectPropertyList(
        const WXNSmrPtr<IWexaInstanceName>& classPath) const = 0;
    virtual PropertyList getWherePropertyList(
        const WXNSmrPtr<IWexaInstanceName>& classPath) const = 0;
    // The FROM classes as class paths.
    virtual ClassList getClassList() const = 0;
    // Whether the instance, raised in originNamespace, satisfies the query.
    virtual bool isMatch(const WXNSmrPtr<IWexaObject>& instance,
                         const WXNString& originNamespace) const = 0;
    virtual ~IQueryStatement() {}

protected:
    IQueryStatement() {}

private:
    IQueryStatement(const IQueryStatement&);
    IQueryStatement& operator=(const IQueryStatement&);
};

#endif
