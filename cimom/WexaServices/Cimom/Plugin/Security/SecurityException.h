// qumo::security::SecurityException and its subclasses: how security
// plug-ins report failed administration operations. Type text "Security";
// each subclass carries a fixed CIM status code. Thrown by value, caught as
// SecurityException or WexaBaseException.
#ifndef QUMO_SECURITY_SECURITYEXCEPTION_H
#define QUMO_SECURITY_SECURITYEXCEPTION_H

#include "WexaBaseException.h"

namespace qumo {
namespace security {

class SecurityException : public WexaBaseException {
public:
    // rWhere: where the failure was raised (plug-ins pass their source
    // file); rWho: the reporting class.
    SecurityException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage,
                      int errorCode);
    virtual ~SecurityException();
};

// Code 1 (failed).
class OperationFailedException : public SecurityException {
public:
    OperationFailedException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~OperationFailedException();
};

// Code 6 (not found).
class UnknownResourceException : public SecurityException {
public:
    UnknownResourceException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~UnknownResourceException();
};

// Code 6 (not found).
class ObjectDoesntExistException : public SecurityException {
public:
    ObjectDoesntExistException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~ObjectDoesntExistException();

protected:
    ObjectDoesntExistException(WXNString const& rWhere, WXNString const& rWho,
                               WXNString const& rMessage, int errorCode);
};

class RoleDoesntExistException : public ObjectDoesntExistException {
public:
    RoleDoesntExistException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~RoleDoesntExistException();
};

class GroupDoesntExistException : public ObjectDoesntExistException {
public:
    GroupDoesntExistException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~GroupDoesntExistException();
};

class UserDoesntExistException : public ObjectDoesntExistException {
public:
    UserDoesntExistException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~UserDoesntExistException();
};

// Code 11 (already exists).
class ObjectAlreadyExistsException : public SecurityException {
public:
    ObjectAlreadyExistsException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~ObjectAlreadyExistsException();
};

// Code 4 (invalid parameter).
class InvalidCredentialsException : public SecurityException {
public:
    InvalidCredentialsException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~InvalidCredentialsException();
};

// Code 1 (failed).
class PasswordExpiredException : public SecurityException {
public:
    PasswordExpiredException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~PasswordExpiredException();
};

// Code 1 (failed).
class IncorrectPasswordException : public SecurityException {
public:
    IncorrectPasswordException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~IncorrectPasswordException();
};

// Code 1 (failed, not invalid parameter).
class InvalidArgumentException : public SecurityException {
public:
    InvalidArgumentException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~InvalidArgumentException();
};

// Code 2 (access denied).
class AccessDeniedException : public SecurityException {
public:
    AccessDeniedException(WXNString const& rWhere, WXNString const& rWho, WXNString const& rMessage);
    virtual ~AccessDeniedException();
};

}  // namespace security
}  // namespace qumo

#endif
