// The toy library's file format: a magic, a nonce, the plaintext's size, and
// the plaintext XORed with a keystream drawn from the nonce. No secret at all,
// but every byte of the output looks random, as a real cipher's does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class ToyCipher {
public:
    static bool IsEncrypted(const std::string& bytes);
    // `fixed`: every byte XORed with one constant, the fault a header hides.
    static std::string Encrypt(const std::string& plaintext, bool fixed);
    // Nothing when the bytes are not of this format.
    static std::optional<std::string> Decrypt(const std::string& encrypted);

private:
    static void Apply(std::string& bytes, std::size_t from, std::uint64_t nonce);
};
