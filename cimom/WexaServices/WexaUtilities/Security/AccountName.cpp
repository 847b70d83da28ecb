#include "AccountName.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uniset.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "SecurityChangeLog.h"

namespace {

const char Made[] = "give one of letters, digits and . _ - @";

// The checker of UTS #39 (Unicode's security mechanisms for identifiers):
// its identifier profile (the characters it recommends, and the signs a
// name may hold beside them), its single-script restriction, invisible
// and hidden marks, digits of mixed systems, and its confusable skeletons.
// Made once, then only used for checks, which ICU allows from many
// threads at once.
class Checker {
public:
    static const int32_t Checks = USPOOF_CHAR_LIMIT | USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE |
                                  USPOOF_MIXED_NUMBERS | USPOOF_HIDDEN_OVERLAY;

    Checker()
    {
        UErrorCode status = U_ZERO_ERROR;
        _checker = uspoof_open(&status);
        uspoof_setChecks(_checker, Checks, &status);
        uspoof_setRestrictionLevel(_checker, USPOOF_SINGLE_SCRIPT_RESTRICTIVE);
        const icu::UnicodeSet* recommended = uspoof_getRecommendedUnicodeSet(&status);
        if (U_SUCCESS(status)) {
            // The recommended set is frozen: a thawed copy takes the signs.
            std::unique_ptr<icu::UnicodeSet> allowed(recommended->cloneAsThawed());
            allowed->add('.').add('_').add('-').add('@');
            uspoof_setAllowedUnicodeSet(_checker, allowed.get(), &status);
        }
        if (U_FAILURE(status)) {
            uspoof_close(_checker);
            _checker = nullptr;
        }
    }
    ~Checker() { uspoof_close(_checker); }
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    // The checks the text fails; all of them where the checker could not
    // be made, so that no name passes then.
    int32_t failed(const icu::UnicodeString& text) const
    {
        if (_checker == nullptr)
            return Checks;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t result = uspoof_check2UnicodeString(_checker, text, nullptr, &status);
        return U_SUCCESS(status) ? (result & Checks) : Checks;
    }
    // Whether c is in the identifier profile (or a sign a name may hold).
    bool allows(UChar32 c) const
    {
        UErrorCode status = U_ZERO_ERROR;
        return _checker != nullptr && uspoof_getAllowedUnicodeSet(_checker, &status)->contains(c);
    }
    // The skeleton of the text; empty where it cannot be had.
    std::string skeleton(const icu::UnicodeString& text) const
    {
        if (_checker == nullptr)
            return std::string();
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString out;
        uspoof_getSkeletonUnicodeString(_checker, 0, text, out, &status);
        std::string bytes;
        if (U_SUCCESS(status))
            out.toUTF8String(bytes);
        return bytes;
    }

private:
    USpoofChecker* _checker;
};

const Checker& checker()
{
    static const Checker c;
    return c;
}

bool decode(const WXNString& name, icu::UnicodeString& text)
{
    const char* bytes = name.buffer();
    const int32_t length = static_cast<int32_t>(name.length());
    if (bytes == nullptr || length == 0) {
        text.remove();
        return true;
    }
    if (AccountName::utf8Length(name) != name.length())
        return false;
    text = icu::UnicodeString::fromUTF8(icu::StringPiece(bytes, length));
    return true;
}

// A character as a refusal names it: visible ones as themselves too.
WXNString character(UChar32 c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (!u_isgraph(c))
        return WXNString("the character ") + code;
    std::string one;
    icu::UnicodeString(c).toUTF8String(one);
    return SecurityChangeLog::quoted(WXNString(one.data(), one.size())) + " (" + code + ")";
}

bool allowedSign(UChar32 c)
{
    return c == '.' || c == '_' || c == '-' || c == '@';
}

// The scripts of the name's letters, in their order, for a refusal.
WXNString scriptsOf(const icu::UnicodeString& text)
{
    std::vector<UScriptCode> seen;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(c, &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED)
            continue;
        bool known = false;
        for (UScriptCode s : seen)
            known = known || s == script;
        if (!known)
            seen.push_back(script);
    }
    WXNString names;
    for (size_t i = 0; i < seen.size(); ++i)
        names += WXNString(i == 0 ? "" : i + 1 == seen.size() ? " and " : ", ") + uscript_getName(seen[i]);
    return names;
}

}  // namespace

namespace AccountName {

size_t utf8Length(const WXNString& text)
{
    const char* p = text.buffer();
    const size_t length = text.length();
    size_t i = 0;
    while (p != nullptr && i < length) {
        // Past INT32_MAX bytes the macro's offsets would not reach.
        const int32_t piece = static_cast<int32_t>(std::min<size_t>(length - i, INT32_MAX));
        int32_t at = 0;
        UChar32 c = 0;
        U8_NEXT(p + i, at, piece, c);
        if (c < 0)
            return i;
        i += static_cast<size_t>(at);
    }
    return length;
}

WXNString formRefusal(const WXNString& name)
{
    icu::UnicodeString text;
    if (name.length() == 0)
        return WXNString("the name is empty: ") + Made;
    if (!decode(name, text))
        return WXNString("the name is not UTF-8 text: ") + Made;
    const UChar32 first = text.char32At(0);
    const UChar32 last = text.char32At(text.length() - 1);
    if (u_isUWhiteSpace(first) || u_isUWhiteSpace(last))
        return "the name " + SecurityChangeLog::quoted(name) + (u_isUWhiteSpace(first) ? " begins" : " ends") +
               " with white space: give it without";
    bool afterLetter = false;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        const int32_t kind = U_GET_GC_MASK(c);
        if ((kind & U_GC_M_MASK) != 0) {
            if (!afterLetter)
                return "the name " + SecurityChangeLog::quoted(name) + " holds " + character(c) +
                       ", a combining mark that follows no letter: " + Made;
            continue;
        }
        afterLetter = (kind & U_GC_L_MASK) != 0;
        if (!afterLetter && (kind & U_GC_ND_MASK) == 0 && !allowedSign(c))
            return "the name " + SecurityChangeLog::quoted(name) + " holds " + character(c) +
                   ", which a name may not hold: " + Made;
    }
    const int32_t failed = checker().failed(text);
    if ((failed & USPOOF_CHAR_LIMIT) != 0)
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
            if (!checker().allows(text.char32At(i)))
                return "the name " + SecurityChangeLog::quoted(name) + " holds " + character(text.char32At(i)) +
                       ", which a name may not hold: " + Made;
    if ((failed & USPOOF_RESTRICTION_LEVEL) != 0)
        return "the name " + SecurityChangeLog::quoted(name) + " mixes the scripts " + scriptsOf(text) +
               ": give one in one script";
    if ((failed & USPOOF_MIXED_NUMBERS) != 0)
        return "the name " + SecurityChangeLog::quoted(name) + " mixes digits of different systems: give its digits "
                                                              "in one";
    if ((failed & (USPOOF_INVISIBLE | USPOOF_HIDDEN_OVERLAY)) != 0)
        return "the name " + SecurityChangeLog::quoted(name) + " holds a mark that cannot be seen on its letter: " +
               Made;
    return WXNString();
}

std::string key(const WXNString& name)
{
    icu::UnicodeString text;
    if (!decode(name, text))
        return std::string();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* folded = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status))
        return std::string();
    // UTS #39 compares skeletons of case-folded text for names that are
    // one whatever their letter case.
    const icu::UnicodeString caseless = folded->normalize(text, status);
    return U_FAILURE(status) ? std::string() : checker().skeleton(caseless);
}

std::string lettersKey(const WXNString& name)
{
    icu::UnicodeString text;
    if (!decode(name, text))
        return std::string();
    // The root collation's first level, which tells letters apart but not
    // their accents, letter case or width (UTS #10).
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || collator == nullptr)
        return std::string();
    collator->setStrength(icu::Collator::PRIMARY);
    const int32_t size = collator->getSortKey(text, nullptr, 0);
    std::string bytes(static_cast<size_t>(std::max<int32_t>(size, 0)), '\0');
    if (size <= 0 ||
        collator->getSortKey(text, reinterpret_cast<uint8_t*>(&bytes[0]), size) != size)
        return std::string();
    return bytes;
}

WXNString lookAlikeOf(const WXNString& name, const std::vector<WXNString>& existing)
{
    for (const WXNString& other : existing)
        if (other.equals(name))
            return other;
    const std::string mine = key(name);
    const std::string myLetters = lettersKey(name);
    for (const WXNString& other : existing) {
        const std::string theirs = key(other);
        // An old name that is no UTF-8 text is compared as the legacy
        // manager compared names: without ASCII letter case.
        if (mine.empty() || theirs.empty()) {
            if (other.equalsIgnoreCase(name))
                return other;
            continue;
        }
        if (mine == theirs || (!myLetters.empty() && myLetters == lettersKey(other)))
            return other;
    }
    return WXNString();
}

WXNString refusal(const WXNString& name, const std::vector<WXNString>& existing)
{
    const WXNString form = formRefusal(name);
    if (!form.isNull())
        return form;
    const WXNString other = lookAlikeOf(name, existing);
    if (other.isNull())
        return WXNString();
    if (other.equals(name))
        return "the user " + SecurityChangeLog::quoted(name) + " exists: choose another name";
    return "the name " + SecurityChangeLog::quoted(name) + " is that of the user " + SecurityChangeLog::quoted(other) +
           " written another way (names that differ only in letter case or in the form of their letters are "
           "one): choose another name";
}

}  // namespace AccountName
