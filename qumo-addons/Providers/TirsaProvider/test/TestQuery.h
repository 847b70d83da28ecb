// A subscription's query as the server hands it to the bridge: its
// language and text, valid, matching whatever it is asked about. Header
// only.
#ifndef TIRSA_PROVIDER_TEST_QUERY_H
#define TIRSA_PROVIDER_TEST_QUERY_H

#include "IQueryStatement.h"
#include "WXNString.h"

namespace tirsaprovtest {

class Query : public IQueryStatement {
public:
    Query(const char* language, const char* query) : language(language), query(query) {}
    WXNString getQueryLanguage() const override { return language; }
    WXNString getQuery() const override { return query; }
    QUERY_VALIDATE validate() override { return QUERY_VALIDATE_SUCCESS; }
    PropertyList getPropertyList(const WXNSmrPtr<IWexaInstanceName>&) const override { return PropertyList(); }
    PropertyList getSelectPropertyList(const WXNSmrPtr<IWexaInstanceName>&) const override { return PropertyList(); }
    PropertyList getWherePropertyList(const WXNSmrPtr<IWexaInstanceName>&) const override { return PropertyList(); }
    ClassList getClassList() const override { return ClassList(); }
    bool isMatch(const WXNSmrPtr<IWexaObject>&, const WXNString&) const override { return true; }

private:
    WXNString language, query;
};

}  // namespace tirsaprovtest

#endif
