// X509Subject: an X.509 distinguished name as separate fields (common
// names, country, state, locality, organization, organizational unit and
// e-mail address), used to request, generate and describe certificates.
//
// A value object shared through WXNSmrPtr; it has no setters, so assignment
// is its only change. Objects shared between threads must not be assigned
// while others read them.
#ifndef X509SUBJECT_H
#define X509SUBJECT_H

#include <vector>

#include "WXNString.h"

class X509Subject {
public:
    // The common-name list holds the local host's name (an empty name when
    // it cannot be found); the other fields are empty.
    X509Subject();
    // The common-name list holds exactly this name, even when it is empty.
    X509Subject(const WXNString& commonName, const WXNString& country, const WXNString& state,
                const WXNString& locality, const WXNString& organization,
                const WXNString& organizationalUnit, const WXNString& emailAddress);
    X509Subject(const std::vector<WXNString>& commonNames, const WXNString& country,
                const WXNString& state, const WXNString& locality,
                const WXNString& organization, const WXNString& organizationalUnit,
                const WXNString& emailAddress);
    X509Subject(const X509Subject& other);
    X509Subject& operator=(const X509Subject& other);
    ~X509Subject();

    std::vector<WXNString> getCN() const { return _commonNameList; }
    WXNString getC() const { return _country; }
    WXNString getST() const { return _state; }
    WXNString getL() const { return _locality; }
    WXNString getO() const { return _organization; }
    WXNString getOU() const { return _organizationalUnit; }
    WXNString getEMAIL() const { return _emailAddress; }

private:
    std::vector<WXNString> _commonNameList;
    WXNString _country;
    WXNString _state;
    WXNString _locality;
    WXNString _organization;
    WXNString _organizationalUnit;
    WXNString _emailAddress;
};

#endif
