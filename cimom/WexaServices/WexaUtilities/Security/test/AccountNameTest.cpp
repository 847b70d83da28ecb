// The rule of a new account's name under every security manager: letters,
// digits and ". _ - @" of one script, nothing else at either end, only
// characters Unicode's identifier profile recommends, one system of
// digits, no hidden mark; and not the name of an account there written
// another way (confusable by UTS #39's skeletons after case folding, or one
// at the root collation's first level); names already there are only
// compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountName.h"
#include "../../test/wxn_test_util.h"

namespace {

using wxntest::str;

TEST(WxnAccountName, ANewNameIsLettersDigitsAndFourSignsOfOneScript)
{
    const std::string made = "give one of letters, digits and . _ - @";
    const struct {
        const char* name;
        std::string refusal;
    } cases[] = {
        {"sec", ""},
        {"Sec.Admin_2-x@site", ""},
        {"émile", ""},                // é as one character
        {"e\xcc\x81mile", ""},        // e and a combining acute
        {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", ""},  // Иван
        {"\xe7\x94\xb0\xe4\xb8\xad\xe3\x81\x95\xe3\x82\x93", ""},  // 田中さん: Han with Hiragana
        {"adm\xc4\xb1n", ""},          // admın: its form is fine, it passes for admin
        {"\xd0\xbe\xd1\x80\xd0\xb4\xd0\xb5\xd1\x80", ""},  // ордер: one script
        {"\xef\xbd\x93\xef\xbd\x85\xef\xbd\x83",
         "the name \"\xef\xbd\x93\xef\xbd\x85\xef\xbd\x83\" holds \"\xef\xbd\x93\" (U+FF53), which a name may not hold: " +
             made},                      // ｓｅｃ, full-width letters
        {"a\xef\xac\x80", "the name \"a\xef\xac\x80\" holds \"\xef\xac\x80\" (U+FB00), which a name may not hold: " + made},
        {"\xe3\x85\xa4", "the name \"\xe3\x85\xa4\" holds \"\xe3\x85\xa4\" (U+3164), which a name may not hold: " + made},
        {"\xd9\xa3" "3", "the name \"\xd9\xa3" "3\" mixes digits of different systems: give its digits in one"},
        {"adi\xcc\x87n", "the name \"adi\xcc\x87n\" holds a mark that cannot be seen on its letter: " + made},
        {"ade\xcc\x81\xcc\x81n", "the name \"ade\xcc\x81\xcc\x81n\" holds a mark that cannot be seen on its letter: " +
                                     made},
        {"", "the name is empty: " + made},
        {"admin ", "the name \"admin \" ends with white space: give it without"},
        {" admin", "the name \" admin\" begins with white space: give it without"},
        {"\xc2\xa0" "admin", "the name \"\xc2\xa0" "admin\" begins with white space: give it without"},
        {"a b", "the name \"a b\" holds the character U+0020, which a name may not hold: " + made},
        {"mon:1", "the name \"mon:1\" holds \":\" (U+003A), which a name may not hold: " + made},
        {"x\ny", "the name \"x\\x0ay\" holds the character U+000A, which a name may not hold: " + made},
        {"ad\xe2\x80\x8dmin", "the name \"ad\xe2\x80\x8dmin\" holds the character U+200D, which a name may not hold: " +
                                  made},
        {"\xcc\x81" "a", "the name \"\xcc\x81" "a\" holds \"\xcc\x81\" (U+0301), a combining mark that follows no "
                         "letter: " + made},
        {"\xd0\xb0" "dmin", "the name \"\xd0\xb0" "dmin\" mixes the scripts Cyrillic and Latin: give one in one script"},
        {"ad\xce\xbf" "min", "the name \"ad\xce\xbf" "min\" mixes the scripts Latin and Greek: give one in one script"},
        {"a\xff", "the name is not UTF-8 text: " + made},
        {"a\xc0\xaf", "the name is not UTF-8 text: " + made},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.refusal, str(AccountName::formRefusal(c.name))) << c.name;
}

TEST(WxnAccountName, NamesAreOneWhenConfusableOrOneAtTheFirstCollationLevel)
{
    const std::vector<WXNString> existing{"admin", "sec", "Straße", "old name ", "info", "mary"};
    const struct {
        const char* name;
        const char* like;
    } cases[] = {
        {"admin", "admin"},
        {"ADMIN", "admin"},
        {"Admin", "admin"},
        {"adm\xc4\xb1n", "admin"},                      // a dotless ı
        {"\xef\xbd\x81\xef\xbd\x84\xef\xbd\x8d\xef\xbd\x89\xef\xbd\x8e", "admin"},  // full-width
        {"SEC", "sec"},
        {"\xe1\xba\x9e" "ec", ""},                      // ẞec: a capital sharp s is no s
        {"STRASSE", "Straße"},
        {"strasse", "Straße"},
        {"OLD NAME ", "old name "},                     // a name already there is only compared
        {"admins", ""},
        {"adm1n", ""},
        {"\xd0\xb0\xd0\xb4\xd0\xbc\xd0\xb8\xd0\xbd", ""},  // адмін: another script, another name
        {"admi\xcc\x81n", "admin"},                    // admiń: n and a combining acute
        {"adm\xc3\xadn", "admin"},                     // admín
        {"\xc4\xb0nfo", "info"},                       // İnfo
        {"rnary", "mary"},                             // r n for m
        {"\xd1\x95\xd0\xb5\xd1\x81", "sec"},           // ѕес, all Cyrillic
        {"\xd0\xbe\xd1\x80\xd0\xb4\xd0\xb5\xd1\x80", ""},  // ордер: д looks like no Latin letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.like), str(AccountName::lookAlikeOf(c.name, existing))) << c.name;

    EXPECT_EQ("the user \"sec\" exists: choose another name", str(AccountName::refusal("sec", existing)));
    EXPECT_EQ("the name \"SEC\" is that of the user \"sec\" written another way (names that differ only in letter "
              "case or in the form of their letters are one): choose another name",
              str(AccountName::refusal("SEC", existing)));
    EXPECT_EQ("the name \"admin \" ends with white space: give it without",
              str(AccountName::refusal("admin ", existing)))
        << "the form first";
    EXPECT_EQ("", str(AccountName::refusal("auditor", existing)));
    // Text that is not UTF-8 has no key; such an old name is compared
    // without ASCII letter case, as the legacy manager compared names.
    EXPECT_EQ("", AccountName::key("a\xff"));
    EXPECT_EQ("A\xff", str(AccountName::lookAlikeOf("a\xff", {"A\xff"})));
    EXPECT_EQ(AccountName::key("ADMIN"), AccountName::key("adm\xc4\xb1n"));
    EXPECT_EQ(AccountName::lettersKey("admin"), AccountName::lettersKey("ADMI\xc5\x83"));
}

}  // namespace
