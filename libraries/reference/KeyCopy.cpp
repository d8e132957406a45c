/*
 * Writes and reads the area's key copy file. The record holds eight magic bytes, a version, a
 * reserved 16-bit field, the area id, and then the sealed key with a 32-bit length in front. Write
 * builds the whole record in memory and puts it in place through a temporary file. Read checks the
 * magic, the version and the exact length before DPAPI opens the sealed bytes against the id. It
 * accepts the result only at the AES key size.
 */
#include "KeyCopy.h"

#include "AesGcm.h"
#include "AreaError.h"
#include "DpapiSeal.h"
#include "FieldReader.h"
#include "File.h"
#include "PathName.h"
#include "TempFile.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace reflib {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'B', 'R', 'L', 'K', 'A', 'K', 'E', 'Y'};
// Read never buffers more than this, and a larger file is reported as not being a key copy.
constexpr std::uint64_t kMaxSize = 64 * 1024;

}  // namespace

KeyCopy::KeyCopy(const std::wstring& folder) : m_path(PathName::Join(folder, kName)) {}

bool KeyCopy::Exists() const { return GetFileAttributesW(PathName::ForApi(m_path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void KeyCopy::Write(const AreaMetadata& metadata) const {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    Put16(out, kVersion);
    // Reserved field: written as zero, and Read skips it without checking it.
    Put16(out, 0);
    out.insert(out.end(), metadata.id().begin(), metadata.id().end());
    Put32(out, static_cast<std::uint32_t>(metadata.sealedKey().size()));
    out.insert(out.end(), metadata.sealedKey().begin(), metadata.sealedKey().end());
    TempFile temp(m_path, TempName(metadata.key(), metadata.id()));
    temp.file().Write(out);
    temp.ReplaceTarget(temp.file().Stamp());
}

AreaKey KeyCopy::Read() const {
    File file = File::OpenRead(m_path);
    std::uint64_t size = file.Size();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(size, kMaxSize)));
    bytes.resize(file.Read(bytes));
    FieldReader reader(bytes, m_path);
    auto magic = reader.Take(kMagic.size());
    // The oversize test shares the magic's message, so a huge file and a foreign file fail alike.
    if (size > kMaxSize || !std::equal(kMagic.begin(), kMagic.end(), magic.begin()))
        reader.Damaged(L"不是加密区密钥副本");
    if (reader.Get16() != kVersion) reader.Damaged(L"不支持的密钥副本版本");
    reader.Get16();
    AreaKey copy;
    auto id = reader.Take(copy.id.size());
    std::copy(id.begin(), id.end(), copy.id.begin());
    // The stored 32-bit length decides how much is taken; AtEnd then requires that nothing follows
    // the sealed key.
    auto sealed = reader.Take(reader.Get32());
    if (!reader.AtEnd()) reader.Damaged(L"密钥副本末尾有多余数据");
    // DPAPI authenticates the blob and, through the entropy, the id beside it.
    copy.key = DpapiSeal::Open(sealed, copy.id, m_path);
    if (copy.key.size() != AesGcm::kKeySize) reader.Damaged(L"密钥长度无效");
    return copy;
}

}  // namespace reflib
