#include "RepositoryFileNames.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "RepositoryException.h"
#include "SMISIndicationFactory.h"
#include "dv_si_crypto.h"
#include "dv_si_fsquery.h"

namespace qumo {
namespace repository {

namespace {

const size_t SHA1_LENGTH = 20;

void assertOrigLen(size_t origLen)
{
    CI_ASSERT(origLen > 0);
}

bool endsInSlash(const CI_String& path)
{
    char last = path.data()[path.length() - 1];
    return last == '/' || last == '\\';
}

}  // namespace

char toAsciiHex(unsigned char nibble)
{
    static const char digits[] = "0123456789ABCDEF";
    return digits[nibble & 0x0F];
}

std::string instanceNameToKey(const WXNSmrPtr<IWexaInstanceName>& name)
{
    WXNString path = SMISIndicationFactory::createLocalModelPath(name, 0);
    if (path.isNull())
        return std::string();
    return std::string(path.data(), path.length());
}

std::string keyToFileName(const std::string& key)
{
    si_crypto_ctx ctx = si_crypto_ctx();
    si_uchar8_t digest[SHA1_LENGTH];
    dv_err_t stat = dv_si_crypto_init(&ctx, nullptr, 0, SI_CRYPTO_SHA1, 0);
    CI_ASSERT(0 == stat);
    stat = dv_si_crypto_updatehash(&ctx, reinterpret_cast<const si_uchar8_t*>(key.data()),
                                   key.size());
    if (stat == 0)
        stat = dv_si_crypto_finalizehash(&ctx, digest);
    dv_err_t destroyed = dv_si_crypto_destroy(&ctx);
    CI_ASSERT(0 == stat);
    stat = destroyed;
    CI_ASSERT(0 == stat);

    std::string name;
    name.reserve(SHA1_LENGTH * 2 + 4);
    for (size_t i = 0; i < SHA1_LENGTH; ++i) {
        name += toAsciiHex(digest[i]);
        name += toAsciiHex(static_cast<unsigned char>(digest[i] >> 4));
    }
    name += ".xml";
    return name;
}

CI_String trimTrailingSlash(const CI_String& path)
{
    size_t origLen = path.length();
    assertOrigLen(origLen);
    if (!endsInSlash(path))
        return path;
    return CI_String(path.data(), origLen - 1);
}

CI_String assureTrailingSlash(const CI_String& path)
{
    size_t origLen = path.length();
    assertOrigLen(origLen);
    if (endsInSlash(path))
        return path;
    std::string withSlash(path.data(), origLen);
    withSlash += '/';
    return CI_String(withSlash.c_str(), withSlash.size());
}

void assureDirExists(const CI_String& directory)
{
    CI_Filespec spec(trimTrailingSlash(directory), CI_Filespec::DONTCARE, 0);
    CI_String path = spec.filespec();
    if (dv_si_isdir(path.data()) != ENOENT)
        return;
    CI_String parent = spec.directory();
    if (parent.length() > 0 && !(parent == path))
        assureDirExists(parent);
    ::mkdir(assureTrailingSlash(path).data(), 0700);
    if (dv_si_isdir(path.data()) == ENOENT)
        throw RepositoryException(WXNString("Unable to create directory \"") +
                                  WXNString(path.data()) + WXNString("."));
}

}  // namespace repository
}  // namespace qumo
