// The key derivation of AES-encrypted ZIP entries, made fast.
//
// libzip derives the keys of every AES entry with OpenSSL's PKCS5_PBKDF2_HMAC_SHA1: 1,000 rounds
// of HMAC-SHA1 per block, which OpenSSL 3 runs through contexts it allocates, copies and clears
// on every round. For a copy of many small files that is most of the time spent packing and
// unpacking (about 1.5 ms per entry here). This definition, linked into the program together with
// CZipArchive, takes the place of OpenSSL's (the dynamic linker prefers the program's own) and
// computes the same bytes with nettle, which keeps its contexts on the stack.
#include <cstdint>
#include <cstring>
#include <nettle/pbkdf2.h>

extern "C" int PKCS5_PBKDF2_HMAC_SHA1(const char* pass, int passlen, const unsigned char* salt,
                                      int saltlen, int iter, int keylen, unsigned char* out) {
    if (!pass || !salt || !out || iter < 1 || keylen < 1 || saltlen < 0)
        return 0;
    const std::size_t length = passlen < 0 ? std::strlen(pass) : static_cast<std::size_t>(passlen);
    pbkdf2_hmac_sha1(length, reinterpret_cast<const std::uint8_t*>(pass),
                     static_cast<unsigned>(iter), static_cast<std::size_t>(saltlen), salt,
                     static_cast<std::size_t>(keylen), out);
    return 1;
}
