// Stream input and output of CI_String.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "CI_Exception.h"
#include "CI_String.h"

namespace {

// Input of any length is collected in fixed chunks, then copied once.
class ChunkedText {
public:
    static constexpr size_t chunkSize = 8192;

    ChunkedText() = default;
    ChunkedText(ChunkedText const&) = delete;
    ChunkedText& operator=(ChunkedText const&) = delete;
    ~ChunkedText()
    {
        for (char* c : _chunks)
            std::free(c);
    }

    void push(char ch)
    {
        if (_used == chunkSize) {
            char* c = static_cast<char*>(std::malloc(chunkSize));
            if (c == nullptr)
                CI_ExFatal(CI_LOCATION, ENOMEM).throwThis();
            try {
                _chunks.push_back(c);
            } catch (...) {
                std::free(c);
                throw;
            }
            _used = 0;
        }
        _chunks.back()[_used++] = ch;
        ++_total;
    }

    size_t total() const { return _total; }

    // An empty read leaves a null, empty or none string as it was and empties
    // any other.
    void storeInto(CI_String& s) const
    {
        if (_total == 0) {
            if (!s.isNull())
                s = "";
            return;
        }
        if (_chunks.size() == 1) {
            s = CI_String(_chunks[0], _total);
            return;
        }
        CI_String r;
        r.setLength(_total);
        char* d = &r[0];
        size_t left = _total;
        for (char* c : _chunks) {
            size_t n = left < chunkSize ? left : chunkSize;
            std::memcpy(d, c, n);
            d += n;
            left -= n;
        }
        s = r;
    }

private:
    std::vector<char*> _chunks;
    size_t _used = chunkSize;
    size_t _total = 0;
};

}  // namespace

std::ostream& operator<<(std::ostream& os, CI_String const& s)
{
    std::ostream::sentry se(os);
    if (se) {
        std::streamsize n = static_cast<std::streamsize>(s.length());
        if (os.rdbuf()->sputn(s.data(), n) != n)
            os.setstate(std::ios_base::badbit);
    }
    return os;
}

std::istream& operator>>(std::istream& is, CI_String& s)
{
    std::istream::sentry se(is, true);
    if (!se)
        return is;
    typedef std::char_traits<char> traits;
    std::streambuf* sb = is.rdbuf();
    std::ios_base::iostate state = std::ios_base::goodbit;
    ChunkedText text;

    int c = sb->sgetc();
    while (c != traits::eof() && std::isspace(c))
        c = sb->snextc();
    while (c != traits::eof() && c != '\0' && !std::isspace(c)) {
        text.push(traits::to_char_type(c));
        c = sb->snextc();
    }
    if (c == traits::eof())
        state |= std::ios_base::eofbit;
    if (text.total() == 0)
        state |= std::ios_base::failbit;
    text.storeInto(s);
    is.setstate(state);
    return is;
}

std::istream& getline(std::istream& is, CI_String& s, char delim)
{
    std::istream::sentry se(is, true);
    if (!se)
        return is;
    typedef std::char_traits<char> traits;
    std::streambuf* sb = is.rdbuf();
    std::ios_base::iostate state = std::ios_base::goodbit;
    std::streamsize w = is.width();
    size_t limit = w > 0 ? static_cast<size_t>(w) : CI_String::NPOS;
    int const delimCode = traits::to_int_type(delim);
    bool terminated = false;
    ChunkedText text;

    while (text.total() < limit) {
        int c = sb->sbumpc();
        if (c == traits::eof()) {
            state |= std::ios_base::eofbit;
            break;
        }
        if (c == delimCode || c == '\n') {
            terminated = true;
            break;
        }
        text.push(traits::to_char_type(c));
    }
    if (text.total() == 0 && !terminated)
        state |= std::ios_base::failbit;
    text.storeInto(s);
    is.setstate(state);
    return is;
}
