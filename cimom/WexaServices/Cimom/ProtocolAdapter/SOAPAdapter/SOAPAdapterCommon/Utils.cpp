#include "Utils.h"

#include <time.h>

#include <stdexcept>

#include <openssl/rand.h>

#include "CIMUtil.h"
#include "dv_si_time.h"

namespace qumo {
namespace ws {

namespace {

const char* const BLANKS = "\n\t\v\f\r ";
const char* const HEX = "0123456789abcdef";

}  // namespace

void Utils::trim(std::string& text)
{
    const size_t last = text.find_last_not_of(BLANKS);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(BLANKS));
}

std::string Utils::convertTimeToWeb(long seconds)
{
    struct tm broken = {};
    if (dv_si_gmtime(static_cast<time_t>(seconds), &broken) != 0)
        return std::string();
    char buffer[80];
    const size_t length = strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &broken);
    return std::string(buffer, length);
}

std::string Utils::generateUUDI()
{
    // 31 hexadecimal digits and two bits of the variant digit. Identifiers
    // name security contexts too, so they come from a cryptographic
    // generator; the library's is cheap enough for one per feed entry.
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("The random generator failed to make an identifier");
    size_t nibble = 0;
    auto digits = [&](std::string& out, int count) {
        for (int i = 0; i < count; ++i, ++nibble)
            out += HEX[(bytes[nibble / 2] >> ((nibble % 2) * 4)) & 0xf];
    };
    std::string id = "uuid:";
    id.reserve(41);
    digits(id, 8);
    id += "-";
    digits(id, 4);
    id += "-4";
    digits(id, 3);
    id += "-";
    id += "89ab"[bytes[15] >> 6];
    digits(id, 3);
    id += "-";
    digits(id, 12);
    return id;
}

WXNString Utils::soapStringPtrToWXNString(const SOAPStringPtr& text)
{
    if (text.IsNull())
        return WXNString();
    return CIMUtil::xmlEncode(WXNString(text->data(), text->size()));
}

std::string Utils::childText(WXNSmrPtr<SOAPElement> element, std::initializer_list<const char*> path)
{
    for (const char* step : path) {
        if (element.IsNull())
            return std::string();
        element = element->findChildByLocalName(step);
    }
    const SOAPStringPtr text = element.IsNull() ? SOAPStringPtr() : element->getTextValue();
    return text.IsNull() ? std::string() : *text;
}

std::string Utils::logText(const std::string& text, size_t most)
{
    std::string line = text.size() > most ? text.substr(0, most) + "..." : text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return line;
}

}  // namespace ws
}  // namespace qumo
