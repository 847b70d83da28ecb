// The records of a journal's text (Internal.h) as far as damage lets them
// be read, and what each damage costs. A whole record comes as it stands.
// A batch whose frame fails its check is read through its own records,
// each checked by its own CRC: where only some of its announcements are
// damaged, the change is whole and those announcements alone are left out;
// where only its frame line is, nothing is. A damaged mark of announcements
// handed on, or a damaged announcement kept alone (as a fold keeps them),
// costs only itself, and so does a write the process never finished (its
// frame line still blank): the records after it are read. Any other
// damage, a change's record damaged or the last record cut short, ends the
// reading there: what was stored after a change was stored over it.
//
// Whether a damaged record is an announcement is read from its payload
// ("O1 ", "R1 ") where that is whole, else from where it lies: a change's entry
// holds its changed records first and its announcements after them, so
// that a record after one of its announcements is one too.
//
// The survey reads what it is given and holds views into it. Its cost is
// in proportion to the text, whatever the damage.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_SRC_JOURNALSURVEY_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_SRC_JOURNALSURVEY_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace com::vantor::pelk::tirsa::api::base::journal {

class Survey {
public:
    // A record whose payload reads whole: where it and its frame lie in
    // the text, and its CRC.
    struct Record {
        std::string_view payload;
        std::size_t payloadAt = 0;
        uint32_t crc = 0;
        std::size_t frameAt = 0;
        std::size_t frameBytes = 0;
    };
    // What is read of one record of the journal: the record itself, whole
    // (a batch among them read as such), or the whole records of a batch
    // whose frame failed, to be applied together as the batch.
    struct Entry {
        bool parts = false;
        std::vector<Record> records;
    };
    enum class Loss {
        // Only a batch's frame line: every record of it is read.
        FRAME,
        // Announcements of a change (or kept alone): they alone are left
        // out.
        ANNOUNCEMENTS,
        // A mark of announcements handed on: they are raised again.
        MARK,
        // A change's record: it and everything after it are left out.
        CHANGE,
        // The last record, cut short: it is left out.
        CUT,
        // A write never finished: it is left out, the records after it
        // are read.
        UNFINISHED
    };
    struct Damage {
        Loss loss = Loss::CHANGE;
        // Where the damaged record begins, and its bytes (CHANGE: to the
        // end of the text).
        std::size_t at = 0;
        std::size_t bytes = 0;
        // CUT: the bytes its frame names, when it names them.
        std::size_t named = 0;
        // The whole records of the change left out (CHANGE, CUT,
        // UNFINISHED) or kept (ANNOUNCEMENTS, FRAME).
        std::vector<Record> held;
        // Records of it that do not read whole.
        std::size_t unreadable = 0;
        // ANNOUNCEMENTS: how many are left out.
        std::size_t lost = 0;
    };

    explicit Survey(std::string_view text);

    const std::vector<Entry>& entries() const { return read; }
    const std::vector<Damage>& damages() const { return found; }
    // Where the records read end: what follows is left out.
    std::size_t end() const { return stop; }

private:
    struct Piece {
        std::size_t from;
        std::size_t to;
        bool whole;
        Record record;
    };
    struct Line;

    Line lineAt(std::size_t at) const;
    bool wholeAt(std::size_t at) const;
    bool blankAt(std::size_t at) const;
    // Whether a record closed by the line feed at close is followed by the
    // end, a whole record or a write begun: its extent is then its own.
    bool fitsAfter(std::size_t close) const;
    // The records from from on, back to back, up to limit; past one that
    // is not whole to the next that is, with resync.
    std::vector<Piece> walk(std::size_t from, std::size_t limit, bool resync);
    // Where the next record that reads whole begins, from from on, looked
    // for at every byte when anywhere, else after each line feed; limit
    // when none does.
    std::size_t nextWhole(std::size_t from, std::size_t limit, bool anywhere);
    // A batch at at whose frame failed, read through its records; false
    // when its extent cannot be told, or a damaged change is among them
    // (damage then says so).
    bool salvage(std::size_t at, const Line& line, Damage& damage);
    // Whether the damaged record pieces[gap] of a batch is one of its
    // announcements.
    bool announcement(const std::vector<Piece>& pieces, std::size_t gap) const;
    // A damaged mark or announcement of a record of its own, whose extent
    // can be told.
    bool alone(std::size_t at, const Line& line);
    // The write begun at at and never finished; where reading goes on.
    std::size_t unfinished(std::size_t at);
    void hold(const std::vector<Piece>& pieces, Damage& damage) const;
    // The reading ends at at, at a change damaged or cut short.
    void lose(std::size_t at, const Line& line, Damage& damage);

    const std::string_view text;
    std::vector<Entry> read;
    std::vector<Damage> found;
    std::size_t stop = 0;
    // Bytes that the search for a whole record may still sum: a text
    // made to look like frames at every line costs no more than a few
    // passes over it.
    std::size_t budget;
};

}  // namespace com::vantor::pelk::tirsa::api::base::journal

#endif
