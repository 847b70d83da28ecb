// The local accounts file: its grammar read and written, damaged files,
// and older Base64 digests replaced by hashes at the next login.
#include <dirent.h>

#include <memory>
#include <sstream>

#include "LegacySecurityManager.h"
#include "LegacyTestSupport.h"
#include "LegacyUserManager.h"
#include "LegacyUserManagerParser.h"
#include "WXNSAX.h"
#include "WXNXMLError.h"

namespace {

using legacytest::accountLine;
using legacytest::accountsText;
using legacytest::install;

// name|digest|role per account, ";" between them.
std::string parse(const std::string& text)
{
    UserAccountTable table;
    std::istringstream in(text);
    WexaSec_ElementHandler elements(&table);
    WexaSec_BodyHandler body(&elements);
    WXNSAX sax(in);
    sax.setStartElementHandler(elements);
    sax.setEndElementHandler(elements);
    sax.setBodyHandler(body);
    sax.parse();
    std::string out;
    for (uint64_t i = 0; i < table.entries(); ++i)
        out += (i ? ";" : "") + wxntest::str(table.at(i)->Name) + "|" +
               wxntest::str(table.at(i)->Digest) + "|" + wxntest::str(table.at(i)->Role);
    return out;
}

std::vector<std::string> damagedCopies()
{
    std::vector<std::string> found;
    DIR* d = ::opendir(install().accounts().path().c_str());
    if (d == nullptr)
        return found;
    while (dirent* e = ::readdir(d))
        if (std::string(e->d_name).find(".damaged.") != std::string::npos)
            found.push_back(install().accounts() / e->d_name);
    ::closedir(d);
    return found;
}

TEST(LocalAccountsFile, GrammarWrittenAndReadBack)
{
    UserAccountTable table;
    table.append(WXNSmrPtr<UserDataEntry>(new UserDataEntry("a&b<c>", "$6$s$h", "monitor")));
    table.append(WXNSmrPtr<UserDataEntry>(new UserDataEntry("admin", "QQ==", "administrator")));
    const std::string text = LegacyUserManagerParser::write(table);
    EXPECT_EQ(accountsText(accountLine("a&amp;b&lt;c&gt;", "$6$s$h", "monitor") +
                           accountLine("admin", "QQ==", "administrator")),
              text);
    EXPECT_EQ("a&b<c>|$6$s$h|monitor;admin|QQ==|administrator", parse(text));
    EXPECT_EQ(accountsText(""), LegacyUserManagerParser::write(UserAccountTable()));
}

TEST(LocalAccountsFile, ReaderRules)
{
    struct Case {
        const char* name;
        std::string text;
        const char* accounts;
    } cases[] = {
        {"second account without a role",
         accountsText(accountLine("a", "d1", "monitor") +
                      "<AccountInformation><AccountParam Name=\"username\"><Value>b</Value>"
                      "</AccountParam><AccountParam Name=\"digest\"><Value>d2</Value>"
                      "</AccountParam></AccountInformation>"),
         "a|d1|monitor;b|d2|"},
        {"parameter start tag and name in another case",
         "<SecurityLocalAccounts><AccountInformation><ACCOUNTPARAM Name=\"USERNAME\">"
         "<Value>u</Value></ACCOUNTPARAM></AccountInformation></SecurityLocalAccounts>",
         "u||"},
        {"account start tag in another case, end tag not",
         "<SecurityLocalAccounts><ACCOUNTINFORMATION><AccountParam Name=\"username\"><Value>u"
         "</Value></AccountParam></ACCOUNTINFORMATION></SecurityLocalAccounts>",
         ""},
        {"account tags in lower case",
         "<SecurityLocalAccounts><accountinformation><AccountParam Name=\"username\"><Value>u"
         "</Value></AccountParam></accountinformation></SecurityLocalAccounts>",
         ""},
        {"global list",
         "<SecurityGlobalAccounts>" + accountLine("g", "d", "manager") + "</SecurityGlobalAccounts>",
         "g|d|manager"},
        {"no list element", accountLine("a", "d", "monitor"), ""},
        {"unknown parameter keeps the flags",
         "<SecurityLocalAccounts><AccountInformation><AccountParam Name=\"role\">"
         "<AccountParam Name=\"other\">r</AccountParam></AccountParam></AccountInformation>"
         "</SecurityLocalAccounts>",
         "||r"},
    };
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(c.accounts, parse(c.text)) << c.name;
        } catch (const WXNXMLError& e) {
            ADD_FAILURE() << c.name << ": " << wxntest::str(e.GetErrorMessage());
        }
    }
}

TEST(LocalAccountsFile, DamagedFileIsKeptAsideAndNoSecondAdminIsAdded)
{
    install().reset();
    const std::string good = accountLine("admin", legacytest::base64("admin:Adm1n-pass"),
                                         "administrator") +
                             accountLine("bob", legacytest::base64("bob:bob-pw"), "monitor");
    // Cut inside a third account.
    const std::string damaged = accountsText(good).substr(0, accountsText(good).size() - 25) +
                                "   <AccountInformation><AccountParam";
    ASSERT_TRUE(legacytest::writeClear(install().accountsFile(), damaged));
    const std::string damagedBytes = wxntest::readFile(install().accountsFile());

    std::unique_ptr<qumo::LegacySecurityManager> manager(new qumo::LegacySecurityManager());
    const std::vector<std::string> copies = damagedCopies();
    ASSERT_EQ(1u, copies.size());
    EXPECT_EQ(damagedBytes, wxntest::readFile(copies[0]));
    EXPECT_EQ(0600, wxntest::fileMode(copies[0]) & 0777);
    EXPECT_TRUE(legacytest::anyContains(install().takeLog(), copies[0]));

    // What was read stays; the file is whole again, with one admin.
    qumo::LegacyUserManager& users = *manager->legacyUserManager();
    EXPECT_TRUE(users.doesUserExist("bob"));
    const std::string rewritten = legacytest::readClear(install().accountsFile());
    EXPECT_EQ(accountsText(good), rewritten);
    EXPECT_FALSE(manager->getAuthenticator()->authenticate("admin", "Adm1n-pass", "").IsNull());
}

TEST(LocalAccountsFile, OldDigestIsAcceptedOnceAndReplacedByAHash)
{
    install().reset();
    const std::string oldBob = legacytest::base64("bob:bob-pw");
    ASSERT_TRUE(legacytest::writeClear(
        install().accountsFile(),
        accountsText(accountLine("admin", legacytest::base64("admin:Adm1n-pass"), "administrator") +
                     accountLine("bob", oldBob, "monitor"))));
    std::unique_ptr<qumo::LegacySecurityManager> manager(new qumo::LegacySecurityManager());
    WXNSmrPtr<qumo::security::IAuthenticator> auth = manager->getAuthenticator();
    EXPECT_TRUE(auth->authenticate("bob", "wrong", "").IsNull());
    EXPECT_NE(std::string::npos, legacytest::readClear(install().accountsFile()).find(oldBob));
    EXPECT_FALSE(auth->authenticate("bob", "bob-pw", "").IsNull());
    const std::string after = legacytest::readClear(install().accountsFile());
    EXPECT_EQ(std::string::npos, after.find(oldBob)) << after;
    EXPECT_NE(std::string::npos, after.find("<Value>bob</Value></AccountParam><AccountParam "
                                            "Name=\"digest\"><Value>$6$"));
    EXPECT_FALSE(auth->authenticate("bob", "bob-pw", "").IsNull());
    EXPECT_TRUE(auth->authenticate("bob", "bob-pwx", "").IsNull());
    // Roles are found by name, whatever the stored form.
    EXPECT_EQ("monitor", wxntest::str(manager->legacyUserManager()->getRole(oldBob.c_str())));
}

}  // namespace
