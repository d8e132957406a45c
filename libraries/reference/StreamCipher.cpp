/*
 * Encrypt writes a header with a fresh random salt and an HMAC over its authenticated bytes. It
 * derives per-file keys from the area key and salt, then seals the plaintext chunk by chunk
 * through BlockTransform. Decrypt reads the header and refuses a wrong magic, a short header or
 * another area. It checks the HMAC before deriving the payload cipher, then opens each record of
 * chunk plus tag. Chunk nonces carry the index and a last flag, so reordered, dropped or cut-off
 * chunks fail to open.
 */
#include "StreamCipher.h"

#include "AreaError.h"
#include "BlockTransform.h"
#include "FileKeys.h"
#include "Random.h"

#include <algorithm>
#include <string>

namespace reflib {

namespace {

// Files are read and written in blocks of four chunks of the default size (larger
// chunks go one a block): measured under Wine on 256 MiB rewrites, 256 KiB calls
// beat 64 KiB ones by 5 to 15 %, and larger blocks gain little for the memory.
constexpr std::size_t kBlockBytes = 256 * 1024;

// A 64 KiB chunk gives 4 per block; a chunk larger than 256 KiB divides to 0 and is raised to 1.
std::size_t ChunksPerBlock(std::uint32_t chunkSize) { return std::max<std::size_t>(1, kBlockBytes / chunkSize); }

std::wstring ChunkText(std::uint64_t index) { return L"第 " + std::to_wstring(index + 1) + L" 块"; }

AesGcm::Tag TagOf(std::span<const std::uint8_t> record, std::size_t plaintextSize) {
    AesGcm::Tag tag{};
    std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(plaintextSize), tag.size(), tag.begin());
    return tag;
}

}  // namespace

StreamCipher::StreamCipher(std::span<const std::uint8_t> areaKey, const AreaId& areaId)
    : m_areaKey(areaKey.begin(), areaKey.end()), m_areaId(areaId) {
    if (m_areaKey.size() != AesGcm::kKeySize)
        throw AreaError(Failure::System, {}, ERROR_INVALID_PARAMETER, L"area key");
}

AesGcm::Nonce StreamCipher::ChunkNonce(std::uint64_t index, bool last) {
    // Eleven bytes of big-endian counter, then the flag: no two chunks of a file
    // share a nonce, and a non-final chunk cannot pass as the final one.
    AesGcm::Nonce nonce{};
    // The 64-bit index fills nonce[3..10], lowest byte at nonce[10], and nonce[0..2] stay zero;
    // index 1 sets only nonce[10] to 1.
    for (std::size_t i = 0; i < 8; ++i) nonce[10 - i] = static_cast<std::uint8_t>(index >> (8 * i));
    nonce[11] = last ? 1 : 0;
    return nonce;
}

void StreamCipher::Encrypt(ByteSource& plaintext, ByteSink& encrypted, std::uint32_t chunkSize) const {
    FileHeader header;
    header.chunkSize = chunkSize;
    header.areaId = m_areaId;
    Random::Fill(header.salt);
    FileKeys keys(m_hmac, m_areaKey, header.salt);
    header.mac = m_hmac.Compute(keys.headerKey(), {header.AuthenticatedBytes()});
    encrypted.Write(header.Serialize());

    AesGcm cipher(keys.payloadKey());
    // Each input block is perBlock plaintext chunks; its output needs room for one tag more per
    // chunk.
    const std::size_t perBlock = ChunksPerBlock(chunkSize);
    BlockTransform::Run(plaintext, encrypted, perBlock * chunkSize, perBlock * (chunkSize + AesGcm::kTagSize),
                        [&](std::uint64_t block, auto input, bool last, auto output) {
                            // block × perBlock is the index of the block's first chunk, so
                            // counters run on across blocks.
                            return SealBlock(cipher, chunkSize, block * perBlock, input, last, output);
                        });
}

std::size_t StreamCipher::SealBlock(const AesGcm& cipher, std::uint32_t chunkSize, std::uint64_t firstChunk,
                                    std::span<const std::uint8_t> block, bool last, std::span<std::uint8_t> output) {
    std::size_t offset = 0, written = 0;
    std::uint64_t index = firstChunk;
    // An empty file is one empty chunk; otherwise no chunk is empty.
    do {
        // Only the last block can be short: 100 KiB with 64 KiB chunks seals 64 KiB, then 36 KiB.
        // An empty block gives count 0 and one empty chunk.
        std::size_t count = std::min<std::size_t>(chunkSize, block.size() - offset);
        // Only the chunk that ends the last block is sealed as final.
        bool final = last && offset + count == block.size();
        AesGcm::Tag tag =
            cipher.Seal(ChunkNonce(index++, final), block.subspan(offset, count), output.subspan(written));
        // Seal writes the ciphertext in place in output, and its tag follows directly, making each
        // record count plus tag bytes.
        std::copy(tag.begin(), tag.end(), output.begin() + static_cast<std::ptrdiff_t>(written + count));
        offset += count;
        written += count + tag.size();
    } while (offset < block.size());
    return written;
}

FileHeader StreamCipher::ReadHeader(ByteSource& encrypted) const {
    FileHeader::Bytes bytes{};
    std::size_t count = encrypted.Read(bytes);
    // The magic is checked on whatever was read, so a short unencrypted file is reported
    // NotEncrypted, not Truncated.
    if (!FileHeader::StartsWithMagic(std::span<const std::uint8_t>(bytes.data(), count)))
        throw AreaError(Failure::NotEncrypted, {});
    if (count < bytes.size()) throw AreaError(Failure::Truncated, {}, ERROR_HANDLE_EOF, L"文件头不完整");
    FileHeader header = FileHeader::Parse(bytes);
    if (header.areaId != m_areaId) throw AreaError(Failure::OtherArea, {});
    return header;
}

FileKeys StreamCipher::AuthenticatedKeys(const FileHeader& header) const {
    FileKeys keys(m_hmac, m_areaKey, header.salt);
    HmacSha256::Digest expected = m_hmac.Compute(keys.headerKey(), {header.AuthenticatedBytes()});
    // A header that fails here is refused before any payload key is used.
    if (!HmacSha256::Equal(expected, header.mac))
        throw AreaError(Failure::Damaged, {}, ERROR_INVALID_DATA, L"文件头校验失败");
    return keys;
}

void StreamCipher::CheckHeader(ByteSource& encrypted) const { AuthenticatedKeys(ReadHeader(encrypted)); }

void StreamCipher::Decrypt(ByteSource& encrypted, ByteSink& plaintext) const {
    FileHeader header = ReadHeader(encrypted);
    FileKeys keys = AuthenticatedKeys(header);
    AesGcm cipher(keys.payloadKey());
    DecryptChunks(header, cipher, encrypted, plaintext);
}

void StreamCipher::DecryptChunks(const FileHeader& header, const AesGcm& cipher, ByteSource& encrypted,
                                 ByteSink& plaintext) const {
    const std::uint32_t chunkSize = header.chunkSize;
    const std::size_t perBlock = ChunksPerBlock(chunkSize);
    // The mirror of Encrypt: blocks of whole records in, blocks of plaintext chunks out.
    BlockTransform::Run(encrypted, plaintext, perBlock * (chunkSize + AesGcm::kTagSize), perBlock * chunkSize,
                        [&](std::uint64_t block, auto input, bool last, auto output) {
                            return OpenBlock(cipher, chunkSize, block * perBlock, input, last, output);
                        });
}

std::size_t StreamCipher::OpenBlock(const AesGcm& cipher, std::uint32_t chunkSize, std::uint64_t firstChunk,
                                    std::span<const std::uint8_t> block, bool last, std::span<std::uint8_t> output) {
    const std::size_t recordSize = chunkSize + AesGcm::kTagSize;
    std::size_t offset = 0, written = 0;
    std::uint64_t index = firstChunk;
    do {
        // Only the last record of the last block can be shorter than a full chunk plus tag.
        std::size_t count = std::min(recordSize, block.size() - offset);
        bool final = last && offset + count == block.size();
        OpenRecord(cipher, index++, block.subspan(offset, count), final, output.subspan(written));
        offset += count;
        // Each record yields its length less the tag.
        written += count - AesGcm::kTagSize;
    } while (offset < block.size());
    return written;
}

void StreamCipher::OpenRecord(const AesGcm& cipher, std::uint64_t index, std::span<const std::uint8_t> record,
                              bool last, std::span<std::uint8_t> output) {
    if (record.size() < AesGcm::kTagSize)
        throw AreaError(Failure::Truncated, {}, ERROR_HANDLE_EOF, ChunkText(index) + L"不完整");
    std::size_t size = record.size() - AesGcm::kTagSize;
    // Only an empty file has an empty final chunk; anything else is a forgery.
    if (last && size == 0 && index > 0) throw AreaError(Failure::Damaged, {}, ERROR_INVALID_DATA, L"多余的空块");
    std::span<const std::uint8_t> ciphertext = record.first(size);
    std::span<std::uint8_t> chunk = output.first(size);
    if (cipher.Open(ChunkNonce(index, last), ciphertext, TagOf(record, size), chunk)) return;
    // A chunk that opens as non-final where the file ends: the final chunks were cut off.
    if (last && cipher.Open(ChunkNonce(index, false), ciphertext, TagOf(record, size), chunk)) {
        // The chunk did authenticate, but its plaintext is wiped so nothing from a cut-off file
        // reaches the output.
        SecureZeroMemory(chunk.data(), chunk.size());
        throw AreaError(Failure::Truncated, {}, ERROR_HANDLE_EOF, L"缺少最后一块");
    }
    throw AreaError(Failure::Damaged, {}, ERROR_INVALID_DATA, ChunkText(index) + L"认证失败");
}

}  // namespace reflib
