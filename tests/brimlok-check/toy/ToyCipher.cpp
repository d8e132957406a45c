/*
 * Wraps bytes in a 24-byte header (magic, nonce, plaintext size) and XORs everything after the
 * header with a keystream drawn from the nonce. Decrypt checks the header against what follows it
 * and then applies the same stream again. Applying it twice cancels it, because XOR is its own
 * inverse.
 */
#include "ToyCipher.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr char kMagic[8] = {'B', 'R', 'I', 'M', 'T', 'O', 'Y', '1'};
constexpr std::size_t kHeader = 24;  // magic, nonce, size
constexpr std::uint64_t kFixedNonce = 0;

// The trailing | 1 makes the nonce odd. It can then never equal kFixedNonce, and it never starts
// xorshift at zero, where the state would stay zero.
std::uint64_t FreshNonce() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15ull | 1;
}

// Reads eight bytes in host byte order, the order PutField appends them; at + 8 must not pass the
// end of bytes.
std::uint64_t Field(const std::string& bytes, std::size_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

void PutField(std::string& bytes, std::uint64_t value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

bool ToyCipher::IsEncrypted(const std::string& bytes) {
    return bytes.size() >= kHeader && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::string ToyCipher::Encrypt(const std::string& plaintext, bool fixed) {
    std::uint64_t nonce = fixed ? kFixedNonce : FreshNonce();
    std::string out(kMagic, sizeof kMagic);
    PutField(out, nonce);
    PutField(out, plaintext.size());
    out += plaintext;
    Apply(out, kHeader, nonce);
    return out;
}

std::optional<std::string> ToyCipher::Decrypt(const std::string& encrypted) {
    // A 5-byte plaintext makes 29 bytes with 5 stored at offset 16, so a cut or extended file is
    // refused; IsEncrypted's size check keeps both Field reads in bounds.
    if (!IsEncrypted(encrypted) || Field(encrypted, 16) != encrypted.size() - kHeader) return std::nullopt;
    std::string bytes = encrypted;
    Apply(bytes, kHeader, Field(encrypted, 8));
    return bytes.substr(kHeader);
}

// xorshift64*: the nonce 0 stands for the fixed fault, one constant byte.
void ToyCipher::Apply(std::string& bytes, std::size_t from, std::uint64_t nonce) {
    std::uint64_t state = nonce;
    for (std::size_t at = from; at < bytes.size(); ++at) {
        // The keystream depends only on the nonce and the position counted from `from`, so one
        // pass serves both directions.
        if (nonce == kFixedNonce) {
            bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
            continue;
        }
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>((state * 0x2545F4914F6CDD1Dull) >> 56));
    }
}
