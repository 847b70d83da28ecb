#include "X509Subject.h"

#include "QumoSecurityHelper.h"
#include "WXNNetException.h"
#include "WXNNetUtil.h"

namespace {

// A trace line is never worth failing a certificate operation (or a
// destructor) for: a process whose logs are not set up, such as a tool or a
// test, drops it.
void trace(const char* location, const char* message) noexcept
{
    try {
        QumoSecurityHelper::log(location, message, WexaTraceLog::WEXA_TRACE,
                                WexaTraceLog::WEXA_DEBUG_HIGH);
    } catch (...) {
    }
}

WXNString localHostName()
{
    try {
        return WXNNetUtil::getLocalHostName();
    } catch (const WXNNetException&) {
        return WXNString();
    }
}

}  // namespace

X509Subject::X509Subject() : _commonNameList(1, localHostName())
{
    trace("X509Subject::X509Subject", "Constructing X509 certificate object");
}

X509Subject::X509Subject(const WXNString& commonName, const WXNString& country,
                         const WXNString& state, const WXNString& locality,
                         const WXNString& organization, const WXNString& organizationalUnit,
                         const WXNString& emailAddress)
    : X509Subject(std::vector<WXNString>(1, commonName), country, state, locality, organization,
                  organizationalUnit, emailAddress)
{
}

X509Subject::X509Subject(const std::vector<WXNString>& commonNames, const WXNString& country,
                         const WXNString& state, const WXNString& locality,
                         const WXNString& organization, const WXNString& organizationalUnit,
                         const WXNString& emailAddress)
    : _commonNameList(commonNames),
      _country(country),
      _state(state),
      _locality(locality),
      _organization(organization),
      _organizationalUnit(organizationalUnit),
      _emailAddress(emailAddress)
{
}

X509Subject::X509Subject(const X509Subject& other)
    : _commonNameList(other._commonNameList),
      _country(other._country),
      _state(other._state),
      _locality(other._locality),
      _organization(other._organization),
      _organizationalUnit(other._organizationalUnit),
      _emailAddress(other._emailAddress)
{
    trace("X509Subject::X509Subject", "Constructing X509 certificate object");
}

X509Subject& X509Subject::operator=(const X509Subject& other) = default;

X509Subject::~X509Subject()
{
    trace("X509Subject::~X509Subject", "Destroying X509 certificate object");
}
