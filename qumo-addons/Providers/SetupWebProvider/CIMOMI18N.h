// CIMOMI18N: the process-wide store of the web pages' translated texts,
// one table per language read from the files LANG_*.txt of the directory
// SetupPageStrings under the common directory. A language is named by its
// number, its position in load order; an empty language means the English
// texts written in the pages.
//
// Thread safety: one instance, created once on first use and never
// destroyed. Look-ups may run on any thread while Initialize loads: a
// load builds the new lists aside and publishes them under a lock, and the
// lists handed out are never changed afterwards.
#ifndef CIMOM_I18N_H
#define CIMOM_I18N_H

#include <fstream>
#include <shared_mutex>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class CIMOMI18N {
public:
    typedef WXNValMap<WXNString, WXNString> StringTable;

    static CIMOMI18N& getInstance();

    // Loads every language file of the search directory, appending.
    void Initialize();
    void readLanguageFile(const char* path);
    // Reads the next line of the file into the table; false once reading
    // is to stop (end of file, the first empty line, after an overlong line).
    bool parseTokenLine(std::ifstream* file, WXNSmrPtr<StringTable> table);

    // The key's text in the language; empty, with a log line, when there is
    // none.
    WXNString getLanguageString(WXNString language, WXNString key);
    // Shared, not copied: callers only read them.
    WXNSmrPtr<WXNValSlist<WXNString> > getSupportedLanguages();
    int getNumberOfSupportedLanguages();
    WXNSmrPtr<WXNValSlist<WXNString> > getFileSuffixList();

    // The text between the file name's first "_" and its last ".".
    static WXNString _getSuffix(WXNString path);

private:
    CIMOMI18N();
    CIMOMI18N(const CIMOMI18N&) = delete;
    CIMOMI18N& operator=(const CIMOMI18N&) = delete;

    // The directory the language files are read from.
    static WXNString _searchDirectory();
    static bool _isLanguageFile(const WXNString& name);

    static CIMOMI18N* _instance;

    WXNSmrPtr<WXNValSlist<WXNString> > _langSupportList;
    WXNSmrPtr<WXNValSlist<WXNString> > _fileSuffixList;
    WXNValSlist<WXNSmrPtr<StringTable> > _langTableList;
    // Held shared by look-ups, exclusive while a loaded file is published.
    std::shared_mutex _lock;
};

#endif
