// CI_Filespec: names a file or directory by a search path, an intermediate
// default part and a final related part, and finds the first candidate that
// exists with the requested access.
//
// Each part may name environment variables ("$NAME") and may be a list of
// alternatives: ";" always separates them, ":" does after a "/" or "$" in the
// same alternative (so /opt/a:/opt/b and $A:$B are lists, dir1:dir2 is not).
// Internally alternatives are separated by FSEP. At most one part may be a
// list. The installation trees are "$DV_FIXED", "$DV_SITEMOD" and
// "$DV_WRITEABLE"; an unset variable removes its alternative, so with none
// set a specification falls back to the current directory.
//
// A specification is used by one thread at a time. Parsing reads the
// environment and the file system and takes no lock. The debugging switches
// (DV_SHOW_FS_MATCH, DV_SHOW_FS_CANDIDATES) are read once at library load.
//
// Failures: CI_ExError CI_TMVE (runaway variable expansion), CI_ExError
// EINVAL (a second list), CI_ExWarning ENOENT (nothing acceptable found when
// the access is checked), CI_ExError with the platform's number for other
// completion errors; parse errors carry the specification chained.
#ifndef CI_FILESPEC_H
#define CI_FILESPEC_H

#include <stddef.h>
#include <stdint.h>

#include "CI_Exception.h"
#include "CI_String.h"
#include "CI_Wildcard.h"
#include "dv_si_types.h"

typedef uint16_t si_uint16_t;
typedef uint32_t si_uint32_t;

class CI_FilespecIterator;

class CI_Filespec {
public:
    // A fixed type, so that a number outside the list stays a value the code can refuse.
    enum segment : int { FIXED = 0, SITEMOD = 1, WRITEABLE = 2, EXECUTABLE = 3, CREATABLE = 4 };
    // The platform's field numbers DV_FP_SCHEME .. DV_FP_FILETYPESUB.
    enum component {
        SCHEME = 1,
        HOST = 2,
        DIRECTORY = 3,
        FILENAME = 4,
        TYPE = 5,
        SUBTYPE = 6,
        COMPLETE = 7,
        FILESPEC = 8,
        BASENAME = 9
    };
    enum access { DONTCARE = 0, READ = 1, WRITE = 2, RW = 3, CREATE = 4, EXECUTE = 8 };

    // Option bits.
    static constexpr si_uint16_t OPT_CANESCAPE = 1;  // the part may contain "../"
    static constexpr si_uint16_t OPT_NOWILD = 2;     // search without listing directories

    // Separator of alternatives in the internal form.
    static constexpr char FSEP = '\x03';

    struct filepart {
        filepart() : _fs(CI_String::none), _canEscape(0), _multipart(0) {}
        CI_String _fs;           // internal form; none while unset
        dv_bool_t _canEscape;    // may contain "../"
        dv_bool_t _multipart;    // holds more than one alternative
    };

    // Search path and access from the segment.
    CI_Filespec(segment zone, CI_String const& locale, CI_String const& spec);
    // Options 0 when isWild, else OPT_NOWILD.
    CI_Filespec(CI_String const& zone, CI_String const& locale, CI_String const& fs,
                access rights, dv_bool_t isWild);
    // The primary part alone, without appending "/".
    explicit CI_Filespec(CI_String const& fs, access rights = READ, si_uint16_t options = 0);

    // Fills the default part, then the related part.
    void addDefault(CI_String const& fs, si_uint16_t options = 0);

    // The component of the first acceptable candidate; none when the
    // completion refuses the text (EINVAL) or nothing matches unchecked.
    CI_String parse(component c) const;
    CI_String filespec() const { return parse(FILESPEC); }
    CI_String directory() const { return parse(DIRECTORY); }
    CI_String filename() const { return parse(FILENAME); }
    CI_String type() const { return parse(TYPE); }
    CI_String subtype() const { return parse(SUBTYPE); }
    // File name, type and subtype.
    CI_String basename() const { return parse(BASENAME); }
    // Every field, scheme and host included.
    CI_String all() const { return parse(COMPLETE); }
    // The three parts in external form, separated by commas.
    CI_String asString() const;
    // "primary","default","related",CI_Filespec::ACCESS
    CI_String diagnostic() const;

    access getRights() const { return _rights; }
    si_uint32_t getOptions() const { return _options; }
    // The parts in external form (":" between alternatives).
    CI_String primaryPart() const { return toExternal(_primary._fs); }
    CI_String defaultPart() const { return toExternal(_def._fs); }
    CI_String relatedPart() const { return toExternal(_related._fs); }

    static dv_bool_t isAbsolutePath(CI_String const& path);
    static dv_bool_t isAbsolutePath(char const* path);
    static dv_bool_t isAbsolutePath(char const* path, size_t len);

    // Removes the debugging variables from an environment copy (for a child).
    static void cleanEnvironment(char*** envp);

    // Reads the debugging variables; run once at library load.
    static void init();

protected:
    friend class CI_FilespecIterator;

    static void toInternal(CI_String const& src, CI_String& dst);
    static CI_String toExternal(CI_String const& src);
    // Converts a part (variables expanded); true when dst is a list.
    static dv_bool_t cvt(CI_String const& src, CI_String& dst, dv_bool_t append);
    void build(CI_String const& primary, CI_String const& def, CI_String const& related,
               access rights, dv_bool_t append);

    CI_String iparse(component c, dv_bool_t nothrow) const;
    CI_String iparseList(component c) const;
    // 0 when path allows the access, else ENOENT.
    dv_err_t canaccess(CI_String const& path) const;
    // The create rule: an existing file that is writable, or a missing one
    // whose directory is writable.
    static dv_bool_t canCreate(CI_String const& path);
    static char const* showAccess(access a);
    // The platform's completion options for the escape rules.
    int setOption() const;
    void chainSpecification(CI_Exception_& e) const;

    // Debug log entries (never thrown).
    static void logInput(CI_String const& primary, CI_String const& def,
                         dv_bool_t applyDef, CI_String const& related, access a);
    static void logCandidate(CI_String const& path);
    static void logCandidateDir(CI_String const& path);
    static void logMatch(CI_String const& path);

    filepart _primary;
    filepart _def;
    filepart _related;
    access _rights;
    int _multiparts;
    si_uint32_t _options;

    static dv_bool_t _debugShowMatch;
    static CI_Wildcard _wcShowMatch;
    static dv_bool_t _debugShowCandidate;
    static CI_Wildcard _wcShowCandidate;
    static dv_bool_t _debugShowInput;
    static CI_Wildcard _wcShowInput;

private:
    void setPart(filepart& part, CI_String const& text, dv_bool_t append);
};

#endif
