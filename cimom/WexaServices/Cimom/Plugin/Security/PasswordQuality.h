// qumo::security::PasswordQuality: the password rules of a user manager.
#ifndef QUMO_SECURITY_PASSWORDQUALITY_H
#define QUMO_SECURITY_PASSWORDQUALITY_H

namespace qumo {
namespace security {

struct PasswordQuality {
    PasswordQuality()
        : passwordsExpireAfter(0), minimumPasswordLength(0), maximumPasswordLength(0),
          passwordCount(0), specialCharactersRequired(false), alphaNumericMixRequired(false),
          mixedCaseRequired(false)
    {
    }
    PasswordQuality(int expireAfter, int minimumLength, int maximumLength, int count,
                    bool specialCharacters, bool alphaNumericMix, bool mixedCase)
        : passwordsExpireAfter(expireAfter), minimumPasswordLength(minimumLength),
          maximumPasswordLength(maximumLength), passwordCount(count),
          specialCharactersRequired(specialCharacters), alphaNumericMixRequired(alphaNumericMix),
          mixedCaseRequired(mixedCase)
    {
    }

    int passwordsExpireAfter;
    int minimumPasswordLength;
    int maximumPasswordLength;
    int passwordCount;
    bool specialCharactersRequired;
    bool alphaNumericMixRequired;
    bool mixedCaseRequired;
};

}  // namespace security
}  // namespace qumo

#endif
