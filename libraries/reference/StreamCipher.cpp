#include "StreamCipher.h"

#include "AreaError.h"
#include "FileKeys.h"
#include "Random.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace reflib {

namespace {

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
    SecureBytes current(chunkSize), next(chunkSize);
    std::vector<std::uint8_t> record(chunkSize + AesGcm::kTagSize);
    std::size_t count = plaintext.Read(current);
    // One chunk ahead is read before a chunk is sealed: only then is it known to be the last.
    for (std::uint64_t index = 0;; ++index) {
        bool last = count < chunkSize;
        std::size_t nextCount = 0;
        if (!last) {
            nextCount = plaintext.Read(next);
            last = nextCount == 0;
        }
        std::span<const std::uint8_t> chunk(current.data(), count);
        AesGcm::Tag tag = cipher.Seal(ChunkNonce(index, last), chunk, record);
        std::copy(tag.begin(), tag.end(), record.begin() + static_cast<std::ptrdiff_t>(count));
        encrypted.Write(std::span<const std::uint8_t>(record.data(), count + tag.size()));
        if (last) return;
        std::swap(current, next);
        count = nextCount;
    }
}

FileHeader StreamCipher::ReadHeader(ByteSource& encrypted) const {
    FileHeader::Bytes bytes{};
    std::size_t count = encrypted.Read(bytes);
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
    const std::size_t recordSize = header.chunkSize + AesGcm::kTagSize;
    std::vector<std::uint8_t> current(recordSize), next(recordSize);
    SecureBytes output(header.chunkSize);
    std::size_t count = encrypted.Read(current);
    for (std::uint64_t index = 0;; ++index) {
        if (count < AesGcm::kTagSize)
            throw AreaError(Failure::Truncated, {}, ERROR_HANDLE_EOF, ChunkText(index) + L"不完整");
        bool last = count < recordSize;
        std::size_t nextCount = 0;
        if (!last) {
            nextCount = encrypted.Read(next);
            last = nextCount == 0;
        }
        std::size_t size = count - AesGcm::kTagSize;
        // Only an empty file has an empty final chunk; anything else is a forgery.
        if (last && size == 0 && index > 0) throw AreaError(Failure::Damaged, {}, ERROR_INVALID_DATA, L"多余的空块");
        std::span<const std::uint8_t> ciphertext(current.data(), size);
        std::span<std::uint8_t> chunk(output.data(), size);
        if (!cipher.Open(ChunkNonce(index, last), ciphertext, TagOf(current, size), chunk)) {
            // A chunk that opens as non-final where the file ends: the final chunks were cut off.
            if (last && cipher.Open(ChunkNonce(index, false), ciphertext, TagOf(current, size), chunk)) {
                SecureZeroMemory(chunk.data(), chunk.size());
                throw AreaError(Failure::Truncated, {}, ERROR_HANDLE_EOF, L"缺少最后一块");
            }
            throw AreaError(Failure::Damaged, {}, ERROR_INVALID_DATA, ChunkText(index) + L"认证失败");
        }
        plaintext.Write(chunk);
        if (last) return;
        std::swap(current, next);
        count = nextCount;
    }
}

}  // namespace reflib
