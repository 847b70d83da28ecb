#include "IConfigMap.h"

#include <mutex>

IConfigMap::IConfigMap() : _map(hashKeyWXNString, 150), _isModified(false)
{
}

IConfigMap::~IConfigMap()
{
}

bool IConfigMap::isModified() const
{
    std::shared_lock<std::shared_mutex> guard(_lock);
    return _isModified;
}

void IConfigMap::setModified(bool modified)
{
    std::unique_lock<std::shared_mutex> guard(_lock);
    _isModified = modified;
}

WXNString IConfigMap::getCategoryName() const
{
    return _categoryName;
}
