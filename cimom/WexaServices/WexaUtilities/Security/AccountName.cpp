#include "AccountName.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <cstdio>

#include "SecurityChangeLog.h"

namespace {

const char Made[] = "give one of letters, digits and . _ - @";

// The checker of UTS #39's single-script restriction: made once, then only
// used for checks, which it allows from many threads at once.
class ScriptChecker {
public:
    ScriptChecker()
    {
        UErrorCode status = U_ZERO_ERROR;
        _checker = uspoof_open(&status);
        uspoof_setChecks(_checker, USPOOF_RESTRICTION_LEVEL, &status);
        uspoof_setRestrictionLevel(_checker, USPOOF_SINGLE_SCRIPT_RESTRICTIVE);
        if (U_FAILURE(status)) {
            uspoof_close(_checker);
            _checker = nullptr;
        }
    }
    ~ScriptChecker() { uspoof_close(_checker); }
    ScriptChecker(const ScriptChecker&) = delete;
    ScriptChecker& operator=(const ScriptChecker&) = delete;

    // False where the checker could not be made: no script passes then.
    bool oneScript(const icu::UnicodeString& text) const
    {
        if (_checker == nullptr)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t result = uspoof_check2UnicodeString(_checker, text, nullptr, &status);
        return U_SUCCESS(status) && (result & USPOOF_RESTRICTION_LEVEL) == 0;
    }

private:
    USpoofChecker* _checker;
};

const ScriptChecker& scripts()
{
    static const ScriptChecker checker;
    return checker;
}

bool decode(const WXNString& name, icu::UnicodeString& text)
{
    const char* bytes = name.buffer();
    const int32_t length = static_cast<int32_t>(name.length());
    if (bytes == nullptr || length == 0) {
        text.remove();
        return true;
    }
    // Ill-formed bytes become U+FFFD, which no name may hold anyway; a
    // well-formed U+FFFD of the text itself is told apart by its bytes.
    text = icu::UnicodeString::fromUTF8(icu::StringPiece(bytes, length));
    std::string back;
    text.toUTF8String(back);
    return back == std::string(bytes, static_cast<size_t>(length));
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
    if (!scripts().oneScript(text))
        return "the name " + SecurityChangeLog::quoted(name) + " mixes the scripts " + scriptsOf(text) +
               ": give one in one script";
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
    // Folding alone keeps a dotless i (its own fold) apart from i; their
    // capitals are one.
    icu::UnicodeString capitals = folded->normalize(text, status);
    capitals.toUpper(icu::Locale::getRoot());
    const icu::UnicodeString compared = folded->normalize(capitals, status);
    if (U_FAILURE(status))
        return std::string();
    std::string bytes;
    compared.toUTF8String(bytes);
    return bytes;
}

WXNString lookAlikeOf(const WXNString& name, const std::vector<WXNString>& existing)
{
    for (const WXNString& other : existing)
        if (other.equals(name))
            return other;
    const std::string mine = key(name);
    for (const WXNString& other : existing) {
        const std::string theirs = key(other);
        // An old name that is no UTF-8 text is compared as the legacy
        // manager compared names: without ASCII letter case.
        if (mine.empty() || theirs.empty() ? other.equalsIgnoreCase(name) : mine == theirs)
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
