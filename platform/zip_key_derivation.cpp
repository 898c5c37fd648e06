// The key derivation of AES-encrypted ZIP entries, made fast.
//
// libzip derives the keys of every AES entry with OpenSSL's PKCS5_PBKDF2_HMAC_SHA1: 1,000 rounds
// of HMAC-SHA1 per block, which OpenSSL 3 runs through contexts it allocates, copies and clears
// on every round. For a copy of many small files that is most of the time spent packing and
// unpacking (about 1.5 ms per entry here). This definition, linked into the program together with
// CZipArchive, takes the place of OpenSSL's (the dynamic linker prefers the program's own) and
// computes the same bytes: the two HMAC pads are hashed once, and each round is two SHA-1
// compressions (nettle's, which use the processor's SHA instructions where there are some).
#include "platform/zip_key_derivation.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <nettle/hmac.h>
#include <nettle/sha1.h>
#include <string>
#include <unordered_map>

namespace {

// Derivation input (salt, rounds, length, password) -> derived bytes, while remembering.
using CVQKeyTable = std::unordered_map<std::string, std::string>;
thread_local std::unique_ptr<CVQKeyTable> t_keys;

void Wipe(std::string& text) {
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
}

// The state after one 64-byte block of key ^ pad.
void PadState(const std::uint8_t (&key)[SHA1_BLOCK_SIZE], std::uint8_t pad,
              std::uint32_t (&state)[5]) {
    static constexpr std::uint32_t kInitial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                  0xC3D2E1F0};
    std::uint8_t block[SHA1_BLOCK_SIZE];
    for (std::size_t i = 0; i < SHA1_BLOCK_SIZE; ++i)
        block[i] = key[i] ^ pad;
    std::memcpy(state, kInitial, sizeof state);
    nettle_sha1_compress(state, block);
}

// A 20-byte message after a 64-byte block, padded as SHA-1 pads it (84 bytes = 672 bits).
struct CVQRoundBlock {
    CVQRoundBlock() {
        bytes[SHA1_DIGEST_SIZE] = 0x80;
        bytes[62] = 672 >> 8;
        bytes[63] = 672 & 0xFF;
    }
    void Take(const std::uint32_t (&state)[5]) {
        for (int i = 0; i < 5; ++i)
            for (int b = 0; b < 4; ++b)
                bytes[4 * i + b] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * b));
    }
    std::uint8_t bytes[SHA1_BLOCK_SIZE] = {};
};

// PBKDF2 with HMAC-SHA1 (RFC 8018).
void DeriveKeys(const std::uint8_t* pass, std::size_t passLength, const std::uint8_t* salt,
                std::size_t saltLength, unsigned rounds, std::uint8_t* out, std::size_t outLength) {
    std::uint8_t key[SHA1_BLOCK_SIZE] = {};
    if (passLength > SHA1_BLOCK_SIZE) {
        sha1_ctx hash;
        sha1_init(&hash);
        sha1_update(&hash, passLength, pass);
        sha1_digest(&hash, SHA1_DIGEST_SIZE, key);
    } else {
        std::memcpy(key, pass, passLength);
    }
    std::uint32_t inner[5], outer[5];
    PadState(key, 0x36, inner);
    PadState(key, 0x5c, outer);
    hmac_sha1_ctx first;
    hmac_sha1_set_key(&first, passLength, pass);
    for (std::uint32_t blockIndex = 1; outLength > 0; ++blockIndex) {
        const std::uint8_t index[4] = {static_cast<std::uint8_t>(blockIndex >> 24),
                                       static_cast<std::uint8_t>(blockIndex >> 16),
                                       static_cast<std::uint8_t>(blockIndex >> 8),
                                       static_cast<std::uint8_t>(blockIndex)};
        hmac_sha1_update(&first, saltLength, salt);
        hmac_sha1_update(&first, sizeof index, index);
        std::uint8_t sum[SHA1_DIGEST_SIZE];
        hmac_sha1_digest(&first, SHA1_DIGEST_SIZE, sum);
        CVQRoundBlock round;
        std::memcpy(round.bytes, sum, SHA1_DIGEST_SIZE);
        for (unsigned r = 1; r < rounds; ++r) {
            std::uint32_t state[5];
            std::memcpy(state, inner, sizeof state);
            nettle_sha1_compress(state, round.bytes);
            round.Take(state);
            std::memcpy(state, outer, sizeof state);
            nettle_sha1_compress(state, round.bytes);
            round.Take(state);
            for (std::size_t i = 0; i < SHA1_DIGEST_SIZE; ++i)
                sum[i] ^= round.bytes[i];
        }
        const std::size_t n = outLength < SHA1_DIGEST_SIZE ? outLength : SHA1_DIGEST_SIZE;
        std::memcpy(out, sum, n);
        out += n;
        outLength -= n;
    }
}

} // namespace

CVQZipKeyMemory::CVQZipKeyMemory() {
    t_keys = std::make_unique<CVQKeyTable>();
}

CVQZipKeyMemory::~CVQZipKeyMemory() {
    for (auto& [input, key] : *t_keys) {
        Wipe(const_cast<std::string&>(input));
        Wipe(key);
    }
    t_keys.reset();
}

extern "C" int PKCS5_PBKDF2_HMAC_SHA1(const char* pass, int passlen, const unsigned char* salt,
                                      int saltlen, int iter, int keylen, unsigned char* out) {
    if (!pass || !salt || !out || iter < 1 || keylen < 1 || saltlen < 0)
        return 0;
    const std::size_t length = passlen < 0 ? std::strlen(pass) : static_cast<std::size_t>(passlen);
    std::string input;
    if (t_keys) {
        input.assign(reinterpret_cast<const char*>(salt), static_cast<std::size_t>(saltlen));
        input += std::to_string(iter) + "/" + std::to_string(keylen) + "/";
        input.append(pass, length);
        if (const auto found = t_keys->find(input); found != t_keys->end()) {
            std::memcpy(out, found->second.data(), found->second.size());
            Wipe(input);
            return 1;
        }
    }
    DeriveKeys(reinterpret_cast<const std::uint8_t*>(pass), length, salt,
               static_cast<std::size_t>(saltlen), static_cast<unsigned>(iter), out,
               static_cast<std::size_t>(keylen));
    if (t_keys)
        t_keys->emplace(std::move(input), std::string(reinterpret_cast<const char*>(out),
                                                      static_cast<std::size_t>(keylen)));
    return 1;
}
