// FilterQueryLanguageOperationBase: holds the query language, stored as
// given. The getter returns a copy. Not copyable; no locking (one request
// thread).
#ifndef FILTER_QUERY_LANGUAGE_OPERATION_BASE_H
#define FILTER_QUERY_LANGUAGE_OPERATION_BASE_H

#include "IFilterQueryLanguage.h"
#include "WXNString.h"

class FilterQueryLanguageOperationBase : public virtual IFilterQueryLanguage {
public:
    explicit FilterQueryLanguageOperationBase(const WXNString& language = WXNString(""));
    ~FilterQueryLanguageOperationBase() override;

    WXNString getFilterQueryLanguage() const override;
    virtual void setFilterQueryLanguage(const WXNString& filterQueryLanguage);

protected:
    WXNString filterQueryLanguage;

private:
    FilterQueryLanguageOperationBase(const FilterQueryLanguageOperationBase&) = delete;
    FilterQueryLanguageOperationBase& operator=(const FilterQueryLanguageOperationBase&) = delete;
};

#endif
