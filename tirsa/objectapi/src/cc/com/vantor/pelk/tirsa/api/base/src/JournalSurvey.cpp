#include "com/vantor/pelk/tirsa/api/base/src/JournalSurvey.h"

#include <algorithm>

#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"

namespace com::vantor::pelk::tirsa::api::base::journal {

namespace {

// Digits of a length: more could not be a string's size here.
const std::size_t MAX_LENGTH_DIGITS = 19;
// The longest frame line: the length, a blank, the CRC and a line feed.
const std::size_t MAX_LINE = MAX_LENGTH_DIGITS + 1 + 8 + 1;

const std::string_view BATCH = "B ";

bool startsWith(std::string_view text, std::size_t at, std::string_view what)
{
    return at <= text.size() && text.size() - at >= what.size() && text.compare(at, what.size(), what) == 0;
}

// Whether the payload at at is an announcement: one of its own, or those
// of one form.
bool announces(std::string_view text, std::size_t at)
{
    return startsWith(text, at, "O1 ") || startsWith(text, at, "R1 ");
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A change of one byte of a frame line's CRC changes one of its digits.
bool oneDigitApart(uint32_t a, uint32_t b)
{
    int differing = 0;
    for (int shift = 0; shift < 32; shift += 4)
        differing += ((a >> shift) & 0xFu) != ((b >> shift) & 0xFu) ? 1 : 0;
    return differing == 1;
}

}  // namespace

// A frame line read as far as it goes: its length where digits and a
// blank begin it, its CRC where eight hexadecimal digits and the line feed
// follow, and where its payload begins, after the first line feed within
// a frame line's reach; cut when the text ends within that reach first.
struct Survey::Line {
    bool length = false;
    std::size_t bytes = 0;
    bool crc = false;
    uint32_t sum = 0;
    bool payload = false;
    std::size_t payloadAt = 0;
    bool cut = false;
};

Survey::Survey(std::string_view all) : text(all), stop(all.size()), budget(4 * all.size() + (std::size_t(1) << 16))
{
    std::size_t at = 0;
    while (at < text.size()) {
        Reader reader(text, at);
        std::string_view payload;
        if (reader.next(payload)) {
            const Record whole{payload, reader.payloadAt(), reader.checksum(), at, reader.end() - at};
            read.push_back(Entry{false, {whole}});
            at = reader.end();
            continue;
        }
        const Line line = lineAt(at);
        Damage damage;
        damage.at = at;
        if (blankAt(at)) {
            at = unfinished(at);
            continue;
        }
        if (salvage(at, line, damage) || alone(at, line)) {
            at = found.back().at + found.back().bytes;
            continue;
        }
        lose(at, line, damage);
        return;
    }
}

Survey::Line Survey::lineAt(std::size_t at) const
{
    Line line;
    std::size_t p = at;
    std::size_t length = 0;
    while (p < text.size() && p - at < MAX_LENGTH_DIGITS && text[p] >= '0' && text[p] <= '9')
        length = length * 10 + static_cast<std::size_t>(text[p++] - '0');
    if (p > at && p < text.size() && text[p] == ' ') {
        line.length = true;
        line.bytes = length;
        ++p;
        uint32_t crc = 0;
        std::size_t digits = 0;
        for (; digits < 8 && p < text.size() && hexDigit(text[p]) >= 0; ++digits, ++p)
            crc = crc << 4 | static_cast<uint32_t>(hexDigit(text[p]));
        if (digits == 8 && p < text.size() && text[p] == '\n') {
            line.crc = true;
            line.sum = crc;
        }
    }
    const std::size_t feed = text.substr(at, MAX_LINE).find('\n');
    if (feed != std::string_view::npos) {
        line.payload = true;
        line.payloadAt = at + feed + 1;
    } else {
        line.cut = text.size() - at <= MAX_LINE;
    }
    return line;
}

bool Survey::wholeAt(std::size_t at) const
{
    Reader reader(text, at);
    std::string_view payload;
    return reader.next(payload);
}

bool Survey::fitsAfter(std::size_t close) const
{
    return close + 1 == text.size() || wholeAt(close + 1) || blankAt(close + 1);
}

bool Survey::blankAt(std::size_t at) const
{
    const std::size_t end = std::min(text.size(), at + STREAMED_HEAD);
    if (at >= end)
        return false;
    for (std::size_t p = at; p < end; ++p)
        if (text[p] != ' ')
            return false;
    return true;
}

std::vector<Survey::Piece> Survey::walk(std::size_t from, std::size_t limit, bool resync)
{
    std::vector<Piece> pieces;
    const std::string_view bounded = text.substr(0, limit);
    std::size_t at = from;
    while (at < limit) {
        Reader reader(bounded, at);
        std::string_view payload;
        if (reader.next(payload)) {
            const Record whole{payload, reader.payloadAt(), reader.checksum(), at, reader.end() - at};
            pieces.push_back(Piece{at, reader.end(), true, whole});
            at = reader.end();
            continue;
        }
        if (!resync)
            break;
        const std::size_t next = nextWhole(at, limit, false);
        pieces.push_back(Piece{at, next, false, Record()});
        at = next;
    }
    return pieces;
}

std::size_t Survey::nextWhole(std::size_t from, std::size_t limit, bool anywhere)
{
    const std::string_view bounded = text.substr(0, limit);
    std::size_t candidate = from;
    for (bool first = true;; first = false) {
        if (anywhere) {
            candidate += first ? 0 : 1;
            if (candidate >= limit)
                return limit;
        } else {
            const std::size_t feed = bounded.find('\n', candidate);
            if (feed == std::string_view::npos || feed + 1 >= limit)
                return limit;
            candidate = feed + 1;
        }
        // The frame line first: only one that reads whole and names a
        // payload closed by a line feed costs a sum.
        std::size_t p = candidate;
        std::size_t length = 0;
        while (p < limit && p - candidate < MAX_LENGTH_DIGITS && bounded[p] >= '0' && bounded[p] <= '9')
            length = length * 10 + static_cast<std::size_t>(bounded[p++] - '0');
        if (p == candidate || p + 10 >= limit || bounded[p] != ' ' || bounded[p + 9] != '\n')
            continue;
        p += 10;
        if (length >= limit - p || bounded[p + length] != '\n')
            continue;
        if (length > budget)
            return limit;
        budget -= length;
        Reader reader(bounded, candidate);
        std::string_view payload;
        if (reader.next(payload))
            return candidate;
    }
}

bool Survey::salvage(std::size_t at, const Line& line, Damage& damage)
{
    if (!line.payload || !startsWith(text, line.payloadAt, BATCH))
        return false;
    const std::size_t p = line.payloadAt;
    // Where the frame's length says the batch ends, a line feed there and
    // the next record, or the end, after it.
    if (line.length && line.bytes < text.size() - p && text[p + line.bytes] == '\n' && fitsAfter(p + line.bytes)) {
        const std::size_t close = p + line.bytes;
        const std::vector<Piece> pieces = walk(p + BATCH.size(), close, true);
        std::vector<std::size_t> gaps;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (!pieces[i].whole)
                gaps.push_back(i);
        // With every record whole, only a CRC one digit off tells that the
        // length is the batch's and the frame's own CRC what changed.
        const bool extent = !gaps.empty() || !line.crc || oneDigitApart(line.sum, checksum(text.data() + p, line.bytes));
        if (extent) {
            Damage kept;
            kept.at = at;
            kept.bytes = close + 1 - at;
            bool change = false;
            for (const std::size_t gap : gaps) {
                if (!announcement(pieces, gap)) {
                    change = true;
                    break;
                }
                ++kept.lost;
            }
            if (change) {
                hold(pieces, damage);
                return false;
            }
            kept.loss = gaps.empty() ? Loss::FRAME : Loss::ANNOUNCEMENTS;
            hold(pieces, kept);
            kept.unreadable = 0;
            read.push_back(Entry{true, kept.held});
            found.push_back(std::move(kept));
            return true;
        }
    }
    // Where its records, all whole and back to back, end at the line feed
    // that closes it: the frame's length is what changed.
    const std::vector<Piece> pieces = walk(p + BATCH.size(), text.size(), false);
    if (pieces.empty())
        return false;
    const std::size_t close = pieces.back().to;
    if (close >= text.size() || text[close] != '\n' || !fitsAfter(close)
        || (line.crc && checksum(text.data() + p, close - p) != line.sum))
        return false;
    Damage kept;
    kept.loss = Loss::FRAME;
    kept.at = at;
    kept.bytes = close + 1 - at;
    hold(pieces, kept);
    read.push_back(Entry{true, kept.held});
    found.push_back(std::move(kept));
    return true;
}

bool Survey::announcement(const std::vector<Piece>& pieces, std::size_t gap) const
{
    const Piece& damaged = pieces[gap];
    const Line line = lineAt(damaged.from);
    if (line.payload && line.payloadAt < damaged.to) {
        if (announces(text, line.payloadAt))
            return true;
        for (const std::string_view change : {"P ", "D ", "B ", "H1", "S1 ", "C1 "})
            if (startsWith(text, line.payloadAt, change))
                return false;
    }
    for (std::size_t i = 0; i < gap; ++i)
        if (pieces[i].whole && announces(pieces[i].record.payload, 0))
            return true;
    return false;
}

bool Survey::alone(std::size_t at, const Line& line)
{
    if (!line.length || !line.payload || line.bytes >= text.size() - line.payloadAt)
        return false;
    const std::size_t close = line.payloadAt + line.bytes;
    if (text[close] != '\n' || !fitsAfter(close))
        return false;
    Damage damage;
    damage.at = at;
    damage.bytes = close + 1 - at;
    if (startsWith(text, line.payloadAt, "H1 ")) {
        damage.loss = Loss::MARK;
    } else if (announces(text, line.payloadAt)) {
        damage.loss = Loss::ANNOUNCEMENTS;
        damage.lost = 1;
    } else {
        return false;
    }
    found.push_back(std::move(damage));
    return true;
}

std::size_t Survey::unfinished(std::size_t at)
{
    // The blank frame line, then the batch's records as far as they came;
    // a record after them was appended later, once this one was given up.
    Damage damage;
    damage.loss = Loss::UNFINISHED;
    damage.at = at;
    const std::size_t p = std::min(text.size(), at + STREAMED_HEAD);
    std::vector<Piece> pieces;
    if (startsWith(text, p, BATCH))
        pieces = walk(p + BATCH.size(), text.size(), false);
    const std::size_t reached = pieces.empty() ? p : pieces.back().to;
    const std::size_t next = reached >= text.size() ? text.size() : nextWhole(reached, text.size(), true);
    damage.bytes = next - at;
    hold(pieces, damage);
    found.push_back(std::move(damage));
    if (next == text.size())
        stop = at;
    return next;
}

void Survey::hold(const std::vector<Piece>& pieces, Damage& damage) const
{
    for (const Piece& piece : pieces) {
        if (piece.whole)
            damage.held.push_back(piece.record);
        else
            ++damage.unreadable;
    }
}

void Survey::lose(std::size_t at, const Line& line, Damage& damage)
{
    damage.at = at;
    damage.bytes = text.size() - at;
    const bool past = line.cut || (line.length && line.payload && line.bytes >= text.size() - line.payloadAt);
    damage.loss = past ? Loss::CUT : Loss::CHANGE;
    if (past && line.length && line.payload)
        damage.named = line.payloadAt - at + line.bytes + 1;
    if (damage.held.empty() && damage.unreadable == 0) {
        if (line.payload && startsWith(text, line.payloadAt, BATCH)) {
            const std::size_t p = line.payloadAt + BATCH.size();
            const std::size_t limit =
                line.length && line.bytes < text.size() - line.payloadAt ? line.payloadAt + line.bytes : text.size();
            hold(walk(p, std::max(p, limit), true), damage);
        } else {
            damage.unreadable = 1;
        }
    }
    found.push_back(std::move(damage));
    stop = at;
}

}  // namespace com::vantor::pelk::tirsa::api::base::journal
