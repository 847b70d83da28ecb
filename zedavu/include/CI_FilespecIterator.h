// CI_FilespecIterator: every file (or directory) that a CI_Filespec names,
// in search order. For each alternative of the primary part and each of the
// default part, the directory they name is listed with the related part's
// base name as a wildcard pattern; each matching entry comes back as a full
// path. With dedup, a name found in an earlier directory hides the same name
// in later ones (site files override fixed ones).
//
// The specification must outlive the iterator. An iterator is used once, by
// one thread. Missing directories and completion errors only skip a
// combination; filespec() without a current result throws CI_ExError
// CI_EUNBOUNDITER.
#ifndef CI_FILESPECITERATOR_H
#define CI_FILESPECITERATOR_H

#include <stddef.h>

#include "CI_Filespec.h"
#include "CI_HashSet_U.h"
#include "CI_String.h"
#include "dv_si_glob.h"
#include "dv_si_types.h"

class CI_FilespecIterator {
public:
    CI_FilespecIterator(CI_Filespec const& fs, dv_bool_t dedup = 0);
    // Directory mode when dir is not empty (its text is not used otherwise).
    CI_FilespecIterator(CI_Filespec const& fs, CI_String const& dir, dv_bool_t dedup = 0);
    CI_FilespecIterator(CI_FilespecIterator const&) = delete;
    CI_FilespecIterator& operator=(CI_FilespecIterator const&) = delete;
    ~CI_FilespecIterator();

    // False when the search is over.
    bool next();
    bool next(CI_String& result);
    CI_String const& filespec() const;

protected:
    // A cursor over the alternatives of one part.
    struct pathloop {
        explicit pathloop(CI_Filespec::filepart const& part)
            : start(0), curVal(), applynxt(1), base(part)
        {
        }
        void restart()
        {
            start = 0;
            nxt();
        }
        bool nxt();

        size_t start;
        CI_String curVal;
        dv_bool_t applynxt;
        CI_Filespec::filepart const& base;
    };

    CI_Filespec const& _ci_fs;
    pathloop _prim;
    pathloop _def;
    pathloop _rel;
    int _state;
    CI_String _val;
    dv_bool_t _bound;
    int _option;
    dv_bool_t _globinited;
    dv_glob_t _gdata;
    CI_String _curDir;
    dv_bool_t _isDir;
    dv_bool_t _dedup;
    CI_HashSet_U<CI_String> _found;

private:
    // State 3: one step in the current combination; true when bound.
    bool tryCombination();
    bool tryNoWild(CI_String const& candidate);
    void releaseGlob();
};

#endif
