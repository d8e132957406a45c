// The streaming AEAD of encrypted files: a header, then AES-256-GCM chunks whose
// nonces carry the chunk counter and a last-chunk flag (docs/file-format.md).
// Memory stays at a few chunks whatever the file's size.
#pragma once

#include "AesGcm.h"
#include "AreaId.h"
#include "ByteSink.h"
#include "ByteSource.h"
#include "FileHeader.h"
#include "FileKeys.h"
#include "HmacSha256.h"
#include "WipingAllocator.h"

#include <cstdint>
#include <span>

namespace reflib {

class StreamCipher {
public:
    StreamCipher(std::span<const std::uint8_t> areaKey, const AreaId& areaId);

    void Encrypt(ByteSource& plaintext, ByteSink& encrypted,
                 std::uint32_t chunkSize = FileHeader::kDefaultChunkSize) const;
    // Writes plaintext only of chunks that authenticated; throws on the first that does not
    // (the chunks before it in the same block are not written either).
    void Decrypt(ByteSource& encrypted, ByteSink& plaintext) const;
    // Reads and authenticates the header only: a refusal that needs no output at all.
    void CheckHeader(ByteSource& encrypted) const;

    static AesGcm::Nonce ChunkNonce(std::uint64_t index, bool last);

private:
    FileHeader ReadHeader(ByteSource& encrypted) const;
    FileKeys AuthenticatedKeys(const FileHeader& header) const;
    void DecryptChunks(const FileHeader& header, const AesGcm& cipher, ByteSource& encrypted,
                       ByteSink& plaintext) const;
    static std::size_t SealBlock(const AesGcm& cipher, std::uint32_t chunkSize, std::uint64_t firstChunk,
                                 std::span<const std::uint8_t> block, bool last, std::span<std::uint8_t> output);
    static std::size_t OpenBlock(const AesGcm& cipher, std::uint32_t chunkSize, std::uint64_t firstChunk,
                                 std::span<const std::uint8_t> block, bool last, std::span<std::uint8_t> output);
    static void OpenRecord(const AesGcm& cipher, std::uint64_t index, std::span<const std::uint8_t> record, bool last,
                           std::span<std::uint8_t> output);

    SecureBytes m_areaKey;
    AreaId m_areaId;
    HmacSha256 m_hmac;
};

}  // namespace reflib
