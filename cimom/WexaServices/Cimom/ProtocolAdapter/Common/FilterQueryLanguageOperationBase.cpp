#include "FilterQueryLanguageOperationBase.h"

FilterQueryLanguageOperationBase::FilterQueryLanguageOperationBase(const WXNString& language)
    : filterQueryLanguage(language)
{
}

FilterQueryLanguageOperationBase::~FilterQueryLanguageOperationBase() {}

WXNString FilterQueryLanguageOperationBase::getFilterQueryLanguage() const
{
    return filterQueryLanguage;
}

void FilterQueryLanguageOperationBase::setFilterQueryLanguage(const WXNString& filterQueryLanguage)
{
    this->filterQueryLanguage = filterQueryLanguage;
}
