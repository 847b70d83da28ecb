#include "SecurityException.h"

#include "WXNCIMStatus.h"

namespace qumo {
namespace security {

SecurityException::SecurityException(WXNString const& rWhere, WXNString const& rWho,
                                     WXNString const& rMessage, int errorCode)
    : WexaBaseException("Security", rWhere, rWho, rMessage, errorCode)
{
}

SecurityException::~SecurityException() {}

OperationFailedException::OperationFailedException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_FAILED)
{
}

OperationFailedException::~OperationFailedException() {}

UnknownResourceException::UnknownResourceException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_NOT_FOUND)
{
}

UnknownResourceException::~UnknownResourceException() {}

ObjectDoesntExistException::ObjectDoesntExistException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_NOT_FOUND)
{
}

ObjectDoesntExistException::~ObjectDoesntExistException() {}

ObjectDoesntExistException::ObjectDoesntExistException(WXNString const& rWhere, WXNString const& rWho,
                                                       WXNString const& rMessage, int errorCode)
    : SecurityException(rWhere, rWho, rMessage, errorCode)
{
}

RoleDoesntExistException::RoleDoesntExistException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : ObjectDoesntExistException(rWhere, rWho, rMessage, CIM_ERR_NOT_FOUND)
{
}

RoleDoesntExistException::~RoleDoesntExistException() {}

GroupDoesntExistException::GroupDoesntExistException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : ObjectDoesntExistException(rWhere, rWho, rMessage, CIM_ERR_NOT_FOUND)
{
}

GroupDoesntExistException::~GroupDoesntExistException() {}

UserDoesntExistException::UserDoesntExistException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : ObjectDoesntExistException(rWhere, rWho, rMessage, CIM_ERR_NOT_FOUND)
{
}

UserDoesntExistException::~UserDoesntExistException() {}

ObjectAlreadyExistsException::ObjectAlreadyExistsException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_ALREADY_EXISTS)
{
}

ObjectAlreadyExistsException::~ObjectAlreadyExistsException() {}

InvalidCredentialsException::InvalidCredentialsException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_INVALID_PARAMETER)
{
}

InvalidCredentialsException::~InvalidCredentialsException() {}

PasswordExpiredException::PasswordExpiredException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_FAILED)
{
}

PasswordExpiredException::~PasswordExpiredException() {}

IncorrectPasswordException::IncorrectPasswordException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_FAILED)
{
}

IncorrectPasswordException::~IncorrectPasswordException() {}

InvalidArgumentException::InvalidArgumentException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_FAILED)
{
}

InvalidArgumentException::~InvalidArgumentException() {}

AccessDeniedException::AccessDeniedException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage)
    : SecurityException(rWhere, rWho, rMessage, CIM_ERR_ACCESS_DENIED)
{
}

AccessDeniedException::~AccessDeniedException() {}

}  // namespace security
}  // namespace qumo
