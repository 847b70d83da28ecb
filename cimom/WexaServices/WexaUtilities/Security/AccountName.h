// AccountName: the rule every security manager holds a new account's name
// to, so that no account can pass for another.
//
// A new name is UTF-8 text made only of letters (a combining mark after
// one), decimal digits and ". _ - @", with nothing else at either end,
// each character one that Unicode's identifier profile recommends (UTS
// #39: no compatibility forms such as a full-width "ａ" or a ligature "ﬀ",
// no fillers that show as blank such as U+3164), its letters of one
// script (Han with Hiragana and Katakana is Japanese, with Hangul Korean),
// its digits of one system, and no mark a reader cannot see on its letter.
// It may not be the name of an account already there written another way:
// two names are one when UTS #39 finds them confusable (their skeletons,
// after Unicode's case folding, are one: "SEC" and "sec", a dotless
// "admın" and "admin", "rn" and "m") or when they differ only in accents,
// letter case or width (the root collation's first level, UTS #10:
// "admiń" and "admin", "İnfo" and "info"). Names already there, whatever
// they hold, stay as they are: the rule is only for new ones.
//
// The texts of a refusal say why and what to do, without a full stop; the
// name in them is escaped as a log line carries it.
//
// Thread-safety: any thread; the checks share one checker made on first use.
#ifndef ACCOUNT_NAME_H
#define ACCOUNT_NAME_H

#include <string>
#include <vector>

#include "WXNString.h"

namespace AccountName {

// Where the text stops being UTF-8 (RFC 3629): the offset of the first
// byte that starts no character, such as an overlong form ("%C0%80" for
// a NUL), an encoded surrogate, a code point past U+10FFFF, a stray or a
// missing continuation byte; the length of the text when all of it is.
// Every name a request gives is held to it (the pages' name fields too).
size_t utf8Length(const WXNString& text);
// Why the name's form alone may not be a new account's; empty when it may.
WXNString formRefusal(const WXNString& name);
// The account among existing that the name would pass for; empty when none.
WXNString lookAlikeOf(const WXNString& name, const std::vector<WXNString>& existing);
// Why the name may not be a new account's beside the existing ones (its
// form first); empty when it may.
WXNString refusal(const WXNString& name, const std::vector<WXNString>& existing);
// The forms names are compared in: the skeleton of the case-folded name,
// and the first collation level; empty for text that is not UTF-8.
std::string key(const WXNString& name);
std::string lettersKey(const WXNString& name);

}  // namespace AccountName

#endif
