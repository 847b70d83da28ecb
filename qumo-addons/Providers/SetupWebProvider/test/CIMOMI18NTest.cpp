// The page-language tables: which files of SetupPageStrings are loaded,
// how their lines are read, and how texts are looked up.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CIMOMI18N.h"
#include "CIMOMSetup.h"
#include "QumoConfigManager.h"
#include "SetupSiteTestLog.h"
#include "wxn_child_process.h"

namespace {

::testing::Environment* const g_log = ::testing::AddGlobalTestEnvironment(new setuptest::ServerLog());

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path.c_str(), std::ios::binary) << content;
}

// The number of the loaded language with the display name, -1 when none.
int languageNumber(const char* name)
{
    WXNSmrPtr<WXNValSlist<WXNString> > names = CIMOMI18N::getInstance().getSupportedLanguages();
    for (uint64_t i = 0; i < names->entries(); ++i)
        if (names->at(i) == name)
            return static_cast<int>(i);
    return -1;
}

WXNString lookup(int language, const char* key)
{
    return CIMOMI18N::getInstance().getLanguageString(WXNString::itoa(language), key);
}

// Before any file is loaded (a suite of its own: the store is process-wide).
TEST(CIMOMI18NEmpty, KnowsNoLanguageAndPagesSpeakEnglish)
{
    CIMOMI18N& table = CIMOMI18N::getInstance();
    EXPECT_EQ(&table, &qumo::CIMOMSetup::getStringTable());
    EXPECT_EQ(0, table.getNumberOfSupportedLanguages());
    EXPECT_EQ(0u, table.getSupportedLanguages()->entries());
    EXPECT_EQ(0u, table.getFileSuffixList()->entries());
    EXPECT_EQ(WXNString("Setup"), qumo::CIMOMSetup::_tr("", "ENUM_LANG_SETUP", "Setup"));
    EXPECT_EQ(WXNString(""), qumo::CIMOMSetup::_tr("0", "ENUM_LANG_SETUP", "Setup"));
    EXPECT_EQ(WXNString(""), table.getLanguageString("", "ENUM_LANG_SETUP"));
    EXPECT_EQ(WXNString(""), table.getLanguageString("0", "ENUM_LANG_SETUP"));
    EXPECT_EQ(WXNString(""), table.getLanguageString("0", ""));
    EXPECT_EQ("CIMOMI18N|1|Could not find Language table\n"
              "CIMOMI18N|1|Could not find Language table\n"
              "CIMOMI18N|1|Could not find Language table\n"
              "CIMOMI18N|1|Empty lookup string\n",
              setuptest::takeLog());
}

TEST(CIMOMI18NFiles, LoadsTheLanguageFilesOfTheCommonDirectory)
{
    wxn_test::ScratchDir scratch;
    const std::string dir = scratch.path() + "/SetupPageStrings";
    ASSERT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
    const std::string longLine = "ENUM_LANG_LONG=" + std::string(2047 - 15, 'x');
    const std::string tooLong = "ENUM_LANG_CUT=" + std::string(3000, 'y');
    struct File {
        const char* name;
        std::string content;
    } files[] = {
        // A byte-order mark, keys with blanks, carriage returns, two "=".
        {"LANG_EN_US.txt",
         "\xEF\xBB\xBF" "ENUM_LANG_LANGUAGE=English\r\n"
         "ENUM_LANG_SETUP=Setup (en)\r\n"
         "ENUM_LANG_SPACED = spaced text\r\n"
         "ENUM_LANG_TWO=a=b\n"
         "ENUM_LANG_NOEQUALS\n"
         "ENUM_LANG_EMPTY=\n"
         "ENUM_LANG_TWICE=first\n"
         "ENUM_LANG_TWICE=second\n"
         "enum_lang_twice=lower\n"
         "ENUM_LANG_HELP=Help (en)\n"},
        // The name test ignores case.
        {"lang_fr.TXT", "ENUM_LANG_LANGUAGE=Fran\xC3\xA7" "ais\nENUM_LANG_SETUP=<b>Installation</b>\n"},
        {"LANG_.txt", "ENUM_LANG_LANGUAGE=Nameless\n"},
        // The first empty line ends the file.
        {"LANG_CUT.txt", "ENUM_LANG_LANGUAGE=Short\nENUM_LANG_A=a\n\nENUM_LANG_B=b\n"},
        {"LANG_LONG.txt", "ENUM_LANG_LANGUAGE=Long\n" + longLine + "\n" + tooLong + "\nENUM_LANG_AFTER=z\n"},
        // Not loaded: no display name, the name after the empty line, other names.
        {"LANG_NOID.txt", "ENUM_LANG_SETUP=none\n"},
        {"LANG_LATE.txt", "ENUM_LANG_SETUP=late\n\nENUM_LANG_LANGUAGE=Late\n"},
        {"LANG_DE.txt.bak", "ENUM_LANG_LANGUAGE=Backup\n"},
        {"LANGDE.txt", "ENUM_LANG_LANGUAGE=NoUnderscore\n"},
        {"README", "ENUM_LANG_LANGUAGE=Readme\n"},
    };
    for (const File& f : files)
        writeFile(dir + "/" + f.name, f.content);
    QumoConfigManager::getInstance()->setString("QUMO", "CommonDir", scratch.path().c_str());

    CIMOMI18N& table = CIMOMI18N::getInstance();
    setuptest::takeLog();
    table.Initialize();
    ASSERT_EQ(5, table.getNumberOfSupportedLanguages());
    const std::string loadLog = setuptest::takeLog();
    for (const char* name : {"LANG_EN_US.txt", "lang_fr.TXT", "LANG_.txt", "LANG_NOID.txt"})
        EXPECT_NE(std::string::npos,
                  loadLog.find(std::string("CIMOMI18N|3|Read Language File: ") + name + "\n"))
            << loadLog;
    EXPECT_EQ(std::string::npos, loadLog.find("LANG_DE.txt.bak")) << loadLog;
    EXPECT_NE(std::string::npos,
              loadLog.find("CIMOMI18N|1|Invalid file format, language identifier not found\n"))
        << loadLog;
    const int en = languageNumber("English");
    const int fr = languageNumber("Fran\xC3\xA7" "ais");
    const int nameless = languageNumber("Nameless");
    const int shortFile = languageNumber("Short");
    const int longFile = languageNumber("Long");
    for (int n : {en, fr, nameless, shortFile, longFile})
        ASSERT_GE(n, 0);
    for (const char* rejected : {"Late", "Backup", "NoUnderscore", "Readme"})
        EXPECT_EQ(-1, languageNumber(rejected)) << rejected;

    WXNSmrPtr<WXNValSlist<WXNString> > suffixes = table.getFileSuffixList();
    EXPECT_EQ(WXNString("EN_US"), suffixes->at(en));
    EXPECT_EQ(WXNString("fr"), suffixes->at(fr));
    EXPECT_EQ(WXNString(""), suffixes->at(nameless));

    struct Case {
        int language;
        const char* key;
        std::string text;
    } cases[] = {
        {en, "ENUM_LANG_LANGUAGE", "English"},  // read without the mark
        {en, "ENUM_LANG_SETUP", "Setup (en)"},
        {en, "ENUM_LANG_SPACED ", " spaced text"},
        {en, "ENUM_LANG_SPACED", ""},
        {en, "ENUM_LANG_TWO", "a=b"},
        {en, "ENUM_LANG_NOEQUALS", ""},
        {en, "ENUM_LANG_EMPTY", ""},
        {en, "ENUM_LANG_TWICE", "second"},
        {en, "enum_lang_twice", "lower"},
        {fr, "ENUM_LANG_SETUP", "<b>Installation</b>"},  // as it stands
        {shortFile, "ENUM_LANG_A", "a"},
        {shortFile, "ENUM_LANG_B", ""},
        {longFile, "ENUM_LANG_LONG", longLine.substr(15)},
        {longFile, "ENUM_LANG_CUT", tooLong.substr(14, 2047 - 14)},
        {longFile, "ENUM_LANG_AFTER", ""},
    };
    for (const Case& c : cases) {
        const WXNString got = lookup(c.language, c.key);
        EXPECT_EQ(c.text, std::string(got.isNull() ? "" : got.buffer())) << c.key;
    }

    // No language, or a negative one, reads the table named "English";
    // a text without digits reads as 0; past the end there is none.
    EXPECT_EQ(WXNString("Setup (en)"), table.getLanguageString("", "ENUM_LANG_SETUP"));
    EXPECT_EQ(WXNString("Setup (en)"), table.getLanguageString("-1", "ENUM_LANG_SETUP"));
    EXPECT_EQ(lookup(0, "ENUM_LANG_LANGUAGE"), table.getLanguageString("abc", "ENUM_LANG_LANGUAGE"));
    EXPECT_EQ(WXNString(""), table.getLanguageString("5", "ENUM_LANG_LANGUAGE"));
    EXPECT_EQ(WXNString(""), table.getLanguageString(WXNString::itoa(en), ""));
    EXPECT_EQ(WXNString("Setup (en)"),
              qumo::CIMOMSetup::_tr(WXNString::itoa(en), "ENUM_LANG_SETUP", "Setup"));
    EXPECT_EQ(WXNString(""), qumo::CIMOMSetup::_tr(WXNString::itoa(fr), "ENUM_LANG_BACK", "Back"))
        << "a missing key is empty, not English";
    EXPECT_NE(std::string::npos,
              setuptest::takeLog().find("CIMOMI18N|1|Could not find string for: ENUM_LANG_BACK\n"));

    // Loading again appends every language under new numbers.
    table.Initialize();
    EXPECT_EQ(10, table.getNumberOfSupportedLanguages());
    EXPECT_EQ(table.getNumberOfSupportedLanguages(),
              static_cast<int>(table.getFileSuffixList()->entries()));
}

TEST(CIMOMI18NSuffix, IsTheTextBetweenTheFirstUnderscoreAndTheLastDot)
{
    const struct {
        const char* path;
        const char* suffix;
    } cases[] = {
        {"/a/b/LANG_EN_US.txt", "EN_US"}, {"LANG_FR.txt", "FR"},      {"LANG_.txt", ""},
        {"C:\\x_y\\LANG_DE.txt", "DE"},    {"/x_y/LANGDE.txt", ""},    {"/x/LANG_JP", ""},
        {"/x.y/LANG_a.b.txt", "a.b"},      {"noext", ""},              {"/a_b.c/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WXNString(c.suffix), CIMOMI18N::_getSuffix(c.path)) << c.path;
}

TEST(CIMOMI18NMissingFile, LoadsNothing)
{
    const int before = CIMOMI18N::getInstance().getNumberOfSupportedLanguages();
    setuptest::takeLog();
    CIMOMI18N::getInstance().readLanguageFile("/nonexistent/LANG_XX.txt");
    EXPECT_EQ(before, CIMOMI18N::getInstance().getNumberOfSupportedLanguages());
    EXPECT_EQ("CIMOMI18N|1|Could not find language file: /nonexistent/LANG_XX.txt\n",
              setuptest::takeLog());
}

}  // namespace
