// AccountName: the rule every security manager holds a new account's name
// to, so that no account can pass for another.
//
// A new name is UTF-8 text made only of letters (a combining mark after
// one), decimal digits and ". _ - @", with nothing else at either end, and
// its letters of one script (as Unicode's identifier security mechanisms
// take one: Han with Hiragana and Katakana is Japanese, with Hangul
// Korean). It may not be the name of an account already there written
// another way: names are compared in Unicode's case folding after NFKC,
// of their capitals too, so that "SEC" is "sec", a full-width "ａｄｍｉｎ"
// and a dotless "admın" are "admin". Names already there, whatever they
// hold, stay as they are: the rule is only for new ones.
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

// Why the name's form alone may not be a new account's; empty when it may.
WXNString formRefusal(const WXNString& name);
// The account among existing that the name would pass for; empty when none.
WXNString lookAlikeOf(const WXNString& name, const std::vector<WXNString>& existing);
// Why the name may not be a new account's beside the existing ones (its
// form first); empty when it may.
WXNString refusal(const WXNString& name, const std::vector<WXNString>& existing);
// The form names are compared in; empty for text that is not UTF-8.
std::string key(const WXNString& name);

}  // namespace AccountName

#endif
