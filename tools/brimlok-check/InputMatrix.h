// The inputs Brimlok_EncFile and Brimlok_DecFile are tried on, each a full
// round trip: paths of every awkward shape, files of every awkward size, and
// two files whose encrypted form shows a fixed transformation at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class InputKind {
    File,     // a file of `bytes` bytes at a plain path
    Path,     // a small file at an awkward path
    Refused,  // nothing a file call can work on: it must be refused
    Zeros,    // `bytes` zero bytes
    Pattern,  // `bytes` bytes of one 16-byte pattern
};

struct InputCase {
    std::wstring_view name;         // for --input and the reports
    std::wstring_view description;  // for people
    InputKind kind;
    std::size_t bytes;
};

class InputMatrix {
public:
    static const std::vector<InputCase>& Cases();
    static const InputCase* Named(std::wstring_view name);

    // The longest path the console's field holds.
    static constexpr std::size_t kLongestPath = 259;

    // Where the case's file lies under the work folder; nothing when the folder
    // is too long for the case (a path of exactly 259 characters).
    static std::optional<std::wstring> PathOf(const InputCase& input, const std::wstring& work);
    // The bytes the case's file starts with; empty for the refused inputs.
    static std::string Contents(const InputCase& input);
    // Makes what the case needs on disk (a file, or a folder for the directory case).
    static bool Prepare(const InputCase& input, const std::wstring& path);
    // Why the encrypted form looks like a fixed transformation of the plaintext; empty when it does not.
    static std::wstring FixedTransformation(const std::string& encrypted);
};
