// The file search: alternatives of the primary and default parts crossed,
// each directory listed with the related part's name as the pattern.
#include "CI_FilespecIterator.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "dv_si_fparse.h"

namespace {

const size_t kBufSize = 4096;

enum {
    START = 0,
    NEXT_PRIMARY = 1,
    NEXT_DEFAULT = 2,
    TRY = 3,
    DONE = 4  // the lister could not be set up
};

// One field of a completion; false on a completion error.
bool complete(char const* primary, char const* def, char const* related, int option,
              dv_fparse_fld_t field, CI_String& out)
{
    char buf[kBufSize];
    if (dv_si_fparse(primary, def, related, option, field, buf, sizeof buf, 0) != 0)
        return false;
    out = CI_String(buf);
    return true;
}

// Frees a name handed out by the lister when it goes out of scope.
struct GlobName {
    char* p = nullptr;
    ~GlobName() { free(p); }
};

} // namespace

bool CI_FilespecIterator::pathloop::nxt()
{
    if (start == CI_String::NPOS)
        return false;
    CI_String const& text = base._fs;
    size_t sep = text.first(CI_Filespec::FSEP, start);
    size_t end = sep == CI_String::NPOS ? text.length() : sep;
    curVal = start < end ? CI_String(text.data() + start, end - start) : CI_String();
    start = sep == CI_String::NPOS ? CI_String::NPOS : sep + 1;
    if (base._multipart && !curVal.isNull()) {
        size_t n = curVal.length();
        if (curVal[n - 1] == '|') {
            curVal = CI_String(curVal.data(), n - 1);
            applynxt = 0;
        } else {
            applynxt = 1;
        }
    }
    return true;
}

CI_FilespecIterator::CI_FilespecIterator(CI_Filespec const& fs, dv_bool_t dedup)
    : _ci_fs(fs), _prim(fs._primary), _def(fs._def), _rel(fs._related), _state(START),
      _bound(0), _option(fs.setOption()), _globinited(0), _isDir(0), _dedup(dedup ? 1 : 0)
{
    memset(&_gdata, 0, sizeof _gdata);
}

CI_FilespecIterator::CI_FilespecIterator(CI_Filespec const& fs, CI_String const& dir,
                                         dv_bool_t dedup)
    : CI_FilespecIterator(fs, dedup)
{
    _isDir = !dir.isNull();
}

CI_FilespecIterator::~CI_FilespecIterator()
{
    releaseGlob();
}

void CI_FilespecIterator::releaseGlob()
{
    if (_globinited) {
        dv_si_fileio_glob_destruct(&_gdata);
        _globinited = 0;
    }
}

CI_String const& CI_FilespecIterator::filespec() const
{
    if (!_bound)
        CI_ExError(CI_EUNBOUNDITER).throwThis();
    return _val;
}

bool CI_FilespecIterator::next(CI_String& result)
{
    if (!next())
        return false;
    result = _val;
    return true;
}

bool CI_FilespecIterator::next()
{
    for (;;) {
        _bound = 0;
        switch (_state) {
        case START:
            _prim.restart();
            _def.restart();
            _rel.restart();
            _state = TRY;
            break;
        case NEXT_PRIMARY:
            if (!_prim.nxt())
                return false;
            _def.restart();
            _rel.restart();
            _state = TRY;
            break;
        case NEXT_DEFAULT:
            if (!_def.nxt()) {
                _state = NEXT_PRIMARY;
                break;
            }
            _rel.restart();
            _state = TRY;
            break;
        case TRY:
            if (tryCombination())
                return true;
            break;
        default:
            return false;
        }
    }
}

bool CI_FilespecIterator::tryNoWild(CI_String const& candidate)
{
    _state = NEXT_DEFAULT;
    try {
        CI_Filespec single(candidate, _ci_fs._rights, 0);
        CI_String found = single.filespec();
        if (found.isNull())
            return false;
        _val = found;
        _bound = 1;
        return true;
    } catch (CI_Exception const&) {
        return false;
    }
}

bool CI_FilespecIterator::tryCombination()
{
    CI_String const def = _prim.applynxt ? _def.curVal : CI_String();
    CI_Filespec::logInput(_prim.curVal, _def.curVal, _prim.applynxt, _rel.curVal,
                          _ci_fs._rights);

    CI_String candidate;
    CI_String dir;
    if (!complete(_prim.curVal.data(), def.data(), _rel.curVal.data(), _option,
                  DV_FP_FILESPEC, candidate) ||
        !complete(candidate.data(), nullptr, nullptr, 0, DV_FP_DIRECTORY, dir)) {
        _state = NEXT_DEFAULT;
        return false;
    }

    bool const newDir = !_globinited || dir != _curDir;
    if (newDir && (_ci_fs._options & CI_Filespec::OPT_NOWILD) != 0)
        return tryNoWild(candidate);

    GlobName name;
    dv_err_t rc;
    if (newDir) {
        CI_Filespec::logCandidateDir(candidate);
        if (!_globinited) {
            CI_String pattern;
            if (!complete(candidate.data(), nullptr, nullptr, 0, DV_FP_FILETYPESUB, pattern))
                pattern = CI_String();
            if (_isDir && pattern.isNull())
                pattern = CI_String("*");
            if (dv_si_fileio_glob_construct(&_gdata, pattern.data()) != 0) {
                _state = DONE;
                return false;
            }
            _globinited = 1;
        }
        _curDir = dir;
        size_t n = dir.length();
        CI_String open = n > 2 && dir[n - 1] == '/' ? CI_String(dir.data(), n - 1) : dir;
        rc = dv_si_fileio_glob_open(&_gdata, open.data(), &name.p);
    } else {
        rc = dv_si_fileio_glob_next(&_gdata, &name.p);
    }
    // After any failure but "no more names" the platform has released the lister.
    if (rc != 0 && rc != ENOENT)
        _globinited = 0;

    if (rc != 0 || name.p == nullptr) {
        _state = NEXT_DEFAULT;
        if (newDir && _ci_fs._rights == CI_Filespec::CREATE) {
            if (_isDir) {
                CI_String parent;
                if (complete("../", _curDir.data(), nullptr, 0, DV_FP_FILESPEC, parent) &&
                    dv_si_can_access(parent.data(), DV_PP_WRITE, 0)) {
                    _val = _curDir;
                    _bound = 1;
                    return true;
                }
            } else if (CI_Filespec::canCreate(candidate)) {
                _val = candidate;
                _bound = 1;
                return true;
            }
        }
        return false;
    }

    if (!_isDir && (strcmp(name.p, ".") == 0 || strcmp(name.p, "..") == 0))
        return false;
    if (_dedup) {
        CI_String entry(name.p);
        if (_found.contains(entry))
            return false;
        _found.add(entry);
    }
    CI_String result;
    if (!complete(_isDir ? "" : name.p, _curDir.data(), nullptr, _option, DV_FP_FILESPEC,
                  result))
        return false;
    _val = result;
    _bound = 1;
    return true;
}
