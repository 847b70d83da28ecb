#include "TorvanePKCS12.h"

#include <string>
#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include "LegacyInterfaceGuard.h"
#include "TorvaneCert.h"
#include "TorvaneError.h"
#include "TorvaneInstance.h"

namespace {

const char* const TYPE = "TorvanePKCS12";
const int PBE = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
const int ITERATIONS = 2000;
const int MAC_SALT_LENGTH = 8;

void freeBags(STACK_OF(PKCS12_SAFEBAG)* bags)
{
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
}

void freeSafes(STACK_OF(PKCS7)* safes)
{
    sk_PKCS7_pop_free(safes, PKCS7_free);
}

void freeKeyInfo(PKCS8_PRIV_KEY_INFO* info)
{
    PKCS8_PRIV_KEY_INFO_free(info);
}

// One entry of a decoded file: a key bag, a certificate bag, or both bound
// by their local key identifier. The bags belong to the bag list.
struct Entry {
    const PKCS12_SAFEBAG* key = nullptr;
    const PKCS12_SAFEBAG* cert = nullptr;
    std::string keyId;
};

std::string localKeyId(const PKCS12_SAFEBAG* bag)
{
    const ASN1_OCTET_STRING* id = PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID) != nullptr
                                      ? PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID)->value.octet_string
                                      : nullptr;
    if (id == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(id)),
                       static_cast<size_t>(ASN1_STRING_length(id)));
}

// Joins a bag with the entry of the same identifier that lacks its kind.
void addBag(std::vector<Entry>& entries, const PKCS12_SAFEBAG* bag, bool isKey)
{
    const std::string id = localKeyId(bag);
    if (!id.empty()) {
        for (Entry& entry : entries) {
            if (entry.keyId != id)
                continue;
            if (isKey && entry.key == nullptr) {
                entry.key = bag;
                return;
            }
            if (!isKey && entry.cert == nullptr) {
                entry.cert = bag;
                return;
            }
        }
    }
    Entry entry;
    (isKey ? entry.key : entry.cert) = bag;
    entry.keyId = id;
    entries.push_back(entry);
}

}  // namespace

TorvanePKCS12::TorvanePKCS12() : lib_ctx(nullptr)
{
    initialize();
}

TorvanePKCS12::~TorvanePKCS12() {}

void TorvanePKCS12::initialize()
{
    lib_ctx = TorvaneInstance::getInstance()->getTorvaneLibraryContext();
    if (lib_ctx == nullptr)
        torvane::raise(TYPE, "initialize", "Error loading TORVANE library context");
}

void TorvanePKCS12::writeToPKCS12(WXNSecureBuffer& pkcs12Data, const WXNString& pkcs12Passphrase,
                                  X509* cert, EVP_PKEY* pkey)
{
    const char* who = "writeToPKCS12";
    const char* pass = pkcs12Passphrase.buffer() != nullptr ? pkcs12Passphrase.buffer() : "";
    const int passLength = static_cast<int>(pkcs12Passphrase.length());

    STACK_OF(PKCS12_SAFEBAG)* bags = sk_PKCS12_SAFEBAG_new_null();
    LegacyInterfaceGuard<STACK_OF(PKCS12_SAFEBAG)> bagsGuard(bags, freeBags);
    if (bags == nullptr)
        torvane::raiseWithStatus(TYPE, who, "Error creating PKCS12 object. Error code: ");
    PKCS12_SAFEBAG* keyBag = PKCS12_add_key_ex(&bags, pkey, 0, ITERATIONS, PBE, pass, lib_ctx,
                                               nullptr);
    if (keyBag == nullptr)
        torvane::raiseWithStatus(TYPE, who, "Error adding key to PKCS12 object. Error code: ");
    PKCS12_SAFEBAG* certBag = PKCS12_add_cert(&bags, cert);
    if (certBag == nullptr)
        torvane::raiseWithStatus(TYPE, who, "Error adding certificate PKCS12 object. Error code: ");
    // A key and its own certificate form one entry.
    if (X509_check_private_key(cert, pkey) == 1) {
        unsigned char id[EVP_MAX_MD_SIZE];
        unsigned int idLength = 0;
        if (X509_digest(cert, EVP_sha1(), id, &idLength) != 1 ||
            PKCS12_add_localkeyid(keyBag, id, static_cast<int>(idLength)) != 1 ||
            PKCS12_add_localkeyid(certBag, id, static_cast<int>(idLength)) != 1)
            torvane::raiseWithStatus(TYPE, who,
                                     "Error adding certificate PKCS12 object. Error code: ");
    }
    ERR_clear_error();

    STACK_OF(PKCS7)* safes = nullptr;
    LegacyInterfaceGuard<STACK_OF(PKCS7)> safesGuard(safes, freeSafes);
    if (PKCS12_add_safe_ex(&safes, bags, PBE, ITERATIONS, pass, lib_ctx, nullptr) != 1)
        torvane::raiseWithStatus(TYPE, who, "Error encoding PKCS12 object. Error code: ");
    PKCS12* p12 = PKCS12_add_safes_ex(safes, 0, lib_ctx, nullptr);
    LegacyInterfaceGuard<PKCS12> p12Guard(p12, PKCS12_free);
    if (p12 == nullptr)
        torvane::raiseWithStatus(TYPE, who, "Error encoding PKCS12 object. Error code: ");
    if (PKCS12_set_mac(p12, pass, passLength, nullptr, MAC_SALT_LENGTH, ITERATIONS, EVP_sha1()) != 1)
        torvane::raiseWithStatus(TYPE, who, "Error setting password to PKCS12 object. Error code: ");
    const int length = i2d_PKCS12(p12, nullptr);
    if (length <= 0)
        torvane::raiseWithStatus(TYPE, who, "Error retrieving PKCS12 object size. Error code: ");
    WXNSecureBuffer der;
    unsigned char* out = der.writePrivateBuffer(static_cast<uint32_t>(length));
    if (i2d_PKCS12(p12, &out) != length)
        torvane::raiseWithStatus(TYPE, who, "Error writting PKCS12 object to buffer. Error code: ");
    pkcs12Data = der;
}

void TorvanePKCS12::unpack(const WXNSecureBuffer& pkcs12Data, const WXNString& pkcs12Passphrase,
                           const char* who, X509*& cert, EVP_PKEY*& key) const
{
    const char* pass = pkcs12Passphrase.buffer() != nullptr ? pkcs12Passphrase.buffer() : "";
    const int passLength = static_cast<int>(pkcs12Passphrase.length());
    const unsigned char* p = pkcs12Data.buffer();
    PKCS12* p12 = pkcs12Data.isEmpty()
                      ? nullptr
                      : d2i_PKCS12(nullptr, &p, static_cast<long>(pkcs12Data.size()));
    LegacyInterfaceGuard<PKCS12> p12Guard(p12, PKCS12_free);
    if (p12 == nullptr) {
        if (ERR_peek_last_error() == 0)
            ERR_raise(ERR_LIB_PKCS12, PKCS12_R_DECODE_ERROR);
        torvane::raiseWithStatus(TYPE, who, "Error reading PKCS12 data. Error code: ");
    }
    // The MAC first: a wrong pass phrase stops here.
    if (!PKCS12_mac_present(p12) || PKCS12_verify_mac(p12, pass, passLength) != 1) {
        if (ERR_peek_last_error() == 0)
            ERR_raise(ERR_LIB_PKCS12, PKCS12_R_MAC_VERIFY_FAILURE);
        torvane::raiseWithStatus(TYPE, who, "Error decoding PKCS12 data. Error code: ");
    }
    STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(p12);
    LegacyInterfaceGuard<STACK_OF(PKCS7)> safesGuard(safes, freeSafes);
    if (safes == nullptr)
        torvane::raiseWithStatus(TYPE, who, "Error decoding PKCS12 data. Error code: ");
    std::vector<STACK_OF(PKCS12_SAFEBAG)*> bagLists;
    struct BagLists {
        std::vector<STACK_OF(PKCS12_SAFEBAG)*>& lists;
        ~BagLists()
        {
            for (STACK_OF(PKCS12_SAFEBAG)* bags : lists)
                freeBags(bags);
        }
    } bagListsGuard{bagLists};
    std::vector<Entry> entries;
    for (int i = 0; i < sk_PKCS7_num(safes); ++i) {
        PKCS7* safe = sk_PKCS7_value(safes, i);
        const int kind = OBJ_obj2nid(safe->type);
        STACK_OF(PKCS12_SAFEBAG)* bags =
            kind == NID_pkcs7_data        ? PKCS12_unpack_p7data(safe)
            : kind == NID_pkcs7_encrypted ? PKCS12_unpack_p7encdata(safe, pass, passLength)
                                          : nullptr;
        if (bags == nullptr) {
            if (ERR_peek_last_error() == 0)
                ERR_raise(ERR_LIB_PKCS12, PKCS12_R_DECODE_ERROR);
            torvane::raiseWithStatus(TYPE, who, "Error decoding PKCS12 data. Error code: ");
        }
        bagLists.push_back(bags);
        for (int j = 0; j < sk_PKCS12_SAFEBAG_num(bags); ++j) {
            const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, j);
            const int bagKind = PKCS12_SAFEBAG_get_nid(bag);
            if (bagKind == NID_pkcs8ShroudedKeyBag || bagKind == NID_keyBag)
                addBag(entries, bag, true);
            else if (bagKind == NID_certBag && PKCS12_SAFEBAG_get_bag_nid(bag) == NID_x509Certificate)
                addBag(entries, bag, false);
            else
                torvane::raise(TYPE, who, "Invalid PKCS12 entry found. Error code: 0");
        }
    }
    // Only the last entry counts.
    const Entry last = entries.empty() ? Entry() : entries.back();

    PKCS8_PRIV_KEY_INFO* info = nullptr;
    LegacyInterfaceGuard<PKCS8_PRIV_KEY_INFO> infoGuard(info, freeKeyInfo);
    if (last.key != nullptr && PKCS12_SAFEBAG_get_nid(last.key) == NID_pkcs8ShroudedKeyBag)
        info = PKCS12_decrypt_skey_ex(last.key, pass, passLength, lib_ctx, nullptr);
    // An unshrouded key stays in its bag.
    const PKCS8_PRIV_KEY_INFO* keyInfo =
        info != nullptr ? info
                        : (last.key != nullptr ? PKCS12_SAFEBAG_get0_p8inf(last.key) : nullptr);
    EVP_PKEY* decoded = keyInfo != nullptr ? EVP_PKCS82PKEY_ex(keyInfo, lib_ctx, nullptr) : nullptr;
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(decoded, EVP_PKEY_free);
    if (decoded == nullptr) {
        if (ERR_peek_last_error() == 0)
            ERR_raise(ERR_LIB_PKCS12, PKCS12_R_DECODE_ERROR);
        torvane::raiseWithStatus(TYPE, who, "Error decoding PKCS8 information. Error code: ");
    }
    X509* certificate = last.cert != nullptr ? PKCS12_SAFEBAG_get1_cert(last.cert) : nullptr;
    if (certificate == nullptr)
        torvane::raise(TYPE, who, "Unable to load the certificate. Error code: 0");
    ERR_clear_error();
    cert = certificate;
    key = keyGuard.release();
}

void TorvanePKCS12::importCertificateAndKeys(const WXNString& certFileName,
                                             const WXNString& keyFileName,
                                             const WXNSecureBuffer& pkcs12Data,
                                             const WXNString& pkcs12Passphrase)
{
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    LegacyInterfaceGuard<X509> certGuard(cert, X509_free);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    unpack(pkcs12Data, pkcs12Passphrase, "importCertificateAndKeys", cert, key);
    if (X509_check_private_key(cert, key) != 1) {
        ERR_clear_error();
        torvane::raise(TYPE, "importCertificateAndKeys",
                       "Certificate does not match the private key. Error code: 0");
    }
    TorvaneCert tool;
    tool.writeCertificate(cert, certFileName, CERT_FORMAT_PEM);
    tool.writePrivateKey(key, keyFileName);
}

void TorvanePKCS12::exportCertificateAndKey(const WXNString& certFileName,
                                            const WXNString& keyFileName,
                                            WXNSecureBuffer& pkcs12Data,
                                            WXNString& pkcs12Passphrase)
{
    TorvaneCert tool;
    EVP_PKEY* key = tool.readPrivateKey(keyFileName);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    X509* cert = tool.readCertificate(certFileName, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certGuard(cert, X509_free);
    writeToPKCS12(pkcs12Data, pkcs12Passphrase, cert, key);
}

void TorvanePKCS12::readFromPKCS12(const WXNSecureBuffer& pkcs12Data,
                                   const WXNString& pkcs12Passphrase, WXNSecureBuffer& certData,
                                   WXNSecureBuffer& pkData)
{
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    LegacyInterfaceGuard<X509> certGuard(cert, X509_free);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    unpack(pkcs12Data, pkcs12Passphrase, "readFromPKCS12", cert, key);
    TorvaneCert tool;
    tool.writeCertificate(cert, certData, CERT_FORMAT_PEM);
    tool.writePrivateKey(key, pkData);
}

void TorvanePKCS12::writeToPKCS12(WXNSecureBuffer& pkcs12Data, WXNString& pkcs12Passphrase,
                                  const WXNSecureBuffer& certData, const WXNSecureBuffer& pkData)
{
    TorvaneCert tool;
    EVP_PKEY* key = tool.readPrivateKey(pkData);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    X509* cert = tool.readCertificate(certData, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certGuard(cert, X509_free);
    writeToPKCS12(pkcs12Data, static_cast<const WXNString&>(pkcs12Passphrase), cert, key);
}
