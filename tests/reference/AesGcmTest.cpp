// AES-256-GCM on CNG: a failed open leaves nothing of the plaintext behind
// (Wine writes the decrypted bytes before it reports the bad tag), and the
// chunk nonce has the documented layout.
#include "AesGcm.h"
#include "StreamCipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using reflib::AesGcm;

TEST(AesGcm, AFailedOpenWipesTheOutput) {
    std::vector<std::uint8_t> key(32, 0x42), plain(1000, 0x5A), sealed(plain.size()), opened(plain.size(), 0xEE);
    AesGcm cipher(key);
    AesGcm::Nonce nonce = reflib::StreamCipher::ChunkNonce(3, false);
    AesGcm::Tag tag = cipher.Seal(nonce, plain, sealed);
    ASSERT_TRUE(cipher.Open(nonce, sealed, tag, opened));
    EXPECT_EQ(opened, plain);

    tag[0] ^= 1;
    std::fill(opened.begin(), opened.end(), 0xEE);
    EXPECT_FALSE(cipher.Open(nonce, sealed, tag, opened));
    EXPECT_TRUE(std::all_of(opened.begin(), opened.end(), [](std::uint8_t byte) { return byte == 0; }))
        << "decrypted bytes left in the buffer after a bad tag";
    tag[0] ^= 1;
    EXPECT_FALSE(cipher.Open(reflib::StreamCipher::ChunkNonce(3, true), sealed, tag, opened))
        << "the last flag is not bound";
}

TEST(AesGcm, ChunkNonceIsTheBigEndianCounterThenTheLastFlag) {
    AesGcm::Nonce expected{0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x01};
    EXPECT_EQ(reflib::StreamCipher::ChunkNonce(0x0102030405060708ull, true), expected);
    expected[11] = 0;
    EXPECT_EQ(reflib::StreamCipher::ChunkNonce(0x0102030405060708ull, false), expected);
}

}  // namespace
