/*
 * Holds the fixed list of input cases and decides, for each case, where it lives under the work
 * folder, what bytes it holds and how it is put on disk. It also tests whether an encrypted form
 * looks like a fixed transformation of its plaintext. Cases is built once and returned by
 * reference, so the pointers Named gives stay valid for the rest of the process. Prepare works on
 * the path PathOf gave for the same case, and FixedTransformation looks only at what the encrypt
 * left.
 */
#include "InputMatrix.h"

#include "common/Files.h"

#include <windows.h>

#include <array>
#include <set>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// The names are ASCII; a few lie in folders of their own.
std::wstring FolderOf(const InputCase& input, const std::wstring& work) {
    // These two cases lie in a subfolder one level below the work folder, and Prepare creates that
    // folder.
    if (input.name == L"space-in-path") return work + L"\\with space";
    if (input.name == L"cjk-path") return work + L"\\加密区测试";
    return work;
}

std::wstring FileNameOf(const InputCase& input) {
    if (input.name == L"space-in-path") return L"sample file.txt";
    if (input.name == L"cjk-path") return L"样本文件.txt";
    if (input.name == L"empty-path") return {};
    return std::wstring(input.name) + L".bin";
}

// Text a person recognises, with no run that repeats at a short period.
std::string Text(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 64);
    // Each line holds its index and a product of the index that wraps in unsigned arithmetic. A
    // size of 0 never enters the loop.
    for (unsigned line = 0; text.size() < bytes; ++line) {
        text += "brimlok-check input line " + std::to_string(line) + " " + std::to_string(line * 2654435761u) + "\r\n";
    }
    // Cuts the last line part-way, so the length is exact.
    text.resize(bytes);
    return text;
}

// Chi-square of the byte counts against a uniform spread: about 255 for random bytes.
double ChiSquare(const std::string& bytes) {
    std::array<double, 256> counts{};
    for (char byte : bytes) counts[static_cast<unsigned char>(byte)] += 1;
    // For 65536 zero bytes the expected count is 256 per value. The one full bin gives 65280² /
    // 256 = 16,646,400, and the 255 empty bins give 256 each, for a total of 16,711,680.
    double expected = static_cast<double>(bytes.size()) / 256.0;
    double sum = 0;
    for (double count : counts) sum += (count - expected) * (count - expected) / expected;
    return sum;
}

// The largest share of 16-byte blocks equal to an earlier one, over every alignment (a header shifts it).
double RepeatedBlocks(const std::string& bytes) {
    double worst = 0;
    // At least two blocks are needed at an offset, so an input under 32 bytes gives 0. Offsets 0
    // to 15 cover every alignment of a 16-byte block.
    for (std::size_t offset = 0; offset < 16 && bytes.size() >= offset + 32; ++offset) {
        std::set<std::string_view> seen;
        std::size_t blocks = 0;
        std::size_t repeated = 0;
        for (std::size_t at = offset; at + 16 <= bytes.size(); at += 16, ++blocks) {
            // insert fails for a block equal to one already seen, so the blocks A B A A give 2
            // repeated out of 4, which is 0.5.
            repeated += !seen.insert(std::string_view(bytes).substr(at, 16)).second;
        }
        worst = std::max(worst, static_cast<double>(repeated) / static_cast<double>(blocks));
    }
    return worst;
}

}  // namespace

const std::vector<InputCase>& InputMatrix::Cases() {
    static const std::vector<InputCase> cases{
        {L"space-in-path", L"a file in a folder whose name holds a space", InputKind::Path, 1000},
        {L"cjk-path", L"a file whose path holds Chinese characters", InputKind::Path, 1000},
        {L"path-259", L"a file whose path is exactly 259 characters long", InputKind::Path, 1000},
        {L"empty-path", L"an empty path", InputKind::Refused, 0},
        {L"directory", L"a path that names a folder", InputKind::Refused, 0},
        {L"missing-file", L"a path that names no file", InputKind::Refused, 0},
        {L"size-0", L"an empty file", InputKind::File, 0},
        {L"size-1", L"a file of 1 byte", InputKind::File, 1},
        {L"size-15", L"a file of 15 bytes", InputKind::File, 15},
        {L"size-16", L"a file of 16 bytes", InputKind::File, 16},
        {L"size-17", L"a file of 17 bytes", InputKind::File, 17},
        {L"size-4095", L"a file of 4095 bytes", InputKind::File, 4095},
        {L"size-4096", L"a file of 4096 bytes", InputKind::File, 4096},
        {L"size-65537", L"a file of 65537 bytes", InputKind::File, 65537},
        {L"size-1048577", L"a file of 1 MiB and 1 byte", InputKind::File, kMiB + 1},
        {L"size-3145735", L"a file of 3 MiB and 7 bytes", InputKind::File, 3 * kMiB + 7},
        {L"zeros-65536", L"a file of 65536 zero bytes", InputKind::Zeros, 65536},
        {L"pattern-65536", L"a file of one 16-byte pattern repeated to 65536 bytes", InputKind::Pattern, 65536},
    };
    return cases;
}

const InputCase* InputMatrix::Named(std::wstring_view name) {
    for (const InputCase& input : Cases()) {
        if (input.name == name) return &input;
    }
    return nullptr;
}

std::optional<std::wstring> InputMatrix::PathOf(const InputCase& input, const std::wstring& work) {
    // The empty-path case gets an empty string, not nullopt, so it is still run.
    if (input.name == L"empty-path") return std::wstring();
    std::wstring path = FolderOf(input, work) + L"\\" + FileNameOf(input);
    if (input.name != L"path-259") return path;
    std::wstring folder = work + L"\\";
    const std::wstring end = L".bin";
    // The folder, the ".bin" ending and at least one filler character must fit. The filler then
    // brings the total to exactly kLongestPath: a 5-character folder leaves kLongestPath - 9 'l'
    // characters.
    if (folder.size() + end.size() + 1 > kLongestPath) return std::nullopt;
    return folder + std::wstring(kLongestPath - folder.size() - end.size(), L'l') + end;
}

std::string InputMatrix::Contents(const InputCase& input) {
    switch (input.kind) {
        case InputKind::Refused:
            return {};
        case InputKind::Zeros:
            return std::string(input.bytes, '\0');
        case InputKind::Pattern: {
            std::string pattern;
            while (pattern.size() < input.bytes) pattern += "brimlok pattern!";
            return pattern.substr(0, input.bytes);
        }
        default:
            return Text(input.bytes);
    }
}

bool InputMatrix::Prepare(const InputCase& input, const std::wstring& path) {
    // Nothing is made for these two cases. The directory case accepts a folder that already
    // exists.
    if (input.name == L"empty-path" || input.name == L"missing-file") return true;
    if (input.name == L"directory")
        return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    std::wstring folder = path.substr(0, path.rfind(L'\\'));
    // The result is not checked: a folder that already exists is fine, and a folder that could not
    // be made leaves the write below to fail.
    CreateDirectoryW(folder.c_str(), nullptr);
    return WriteWholeFile(path, Contents(input));
}

std::wstring InputMatrix::FixedTransformation(const std::string& encrypted) {
    // Random bytes give about 255 with a spread of about 23; a fixed transformation of
    // 64 KiB of zeros or of one pattern gives hundreds of thousands.
    double chiSquare = ChiSquare(encrypted);
    // Far above random output's 255 and its spread of about 23, yet far below what 64 KiB of zeros
    // gives, 16,711,680.
    if (chiSquare > 2000) {
        return L"its bytes are far from evenly spread (chi-square " +
               std::to_wstring(static_cast<long long>(chiSquare)) +
               L" over 256 values, about 255 for a cipher's output)";
    }
    double repeated = RepeatedBlocks(encrypted);
    // More than one block in ten equal to an earlier one at some alignment.
    if (repeated > 0.1) {
        return L"equal blocks give equal ciphertext (" + std::to_wstring(static_cast<int>(repeated * 100)) +
               L"% of its 16-byte blocks equal an earlier one)";
    }
    return {};
}
