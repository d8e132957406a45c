// The version block: fixed file information, the one string table and the translation.
#include "ConsoleUnderTest.h"
#include "ResourceModule.h"
#include "VersionNode.h"
#include "res/version.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace resource_check {
namespace {

// MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED) is 0x0804, 2052 in decimal: the language
// the block is looked up under and the one the translation test expects.
constexpr LANGID kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr std::uint32_t kVersionMs = (TESSAVO_VERSION_MAJOR << 16) | TESSAVO_VERSION_MINOR;
constexpr std::uint32_t kVersionLs = (TESSAVO_VERSION_PATCH << 16) | TESSAVO_VERSION_BUILD;

std::wstring VersionText(DWORD mostSignificant, DWORD leastSignificant) {
    return std::to_wstring(HIWORD(mostSignificant)) + L"." + std::to_wstring(LOWORD(mostSignificant)) + L"." +
           std::to_wstring(HIWORD(leastSignificant)) + L"." + std::to_wstring(LOWORD(leastSignificant));
}

// Reads the executable afresh on each call and throws instead of returning an empty node, so a
// test fails at once when there is no block 1 in language 2052.
VersionNode ConsoleVersionBlock() {
    const ResourceModule module(ConsoleUnderTest());
    const auto data = module.Find(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), kChinesePrc);
    if (!data) throw std::runtime_error("no version block 1 in language 2052");
    return VersionNode::Decode(*data);
}

TEST(VersionBlock, FixedFileInfo) {
    const VersionNode root = ConsoleVersionBlock();
    EXPECT_EQ(root.key, L"VS_VERSION_INFO") << "root key";
    VS_FIXEDFILEINFO info{};
    // ASSERT rather than EXPECT: on a size mismatch the memcpy below would read past the value.
    ASSERT_EQ(root.value.size(), sizeof info) << "VS_FIXEDFILEINFO size";
    std::memcpy(&info, root.value.data(), sizeof info);
    // Every VS_FIXEDFILEINFO carries this fixed signature; any other value means the bytes are not
    // that structure.
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu) << "signature";
    EXPECT_EQ(info.dwFileVersionMS, kVersionMs) << "file version, major and minor";
    EXPECT_EQ(info.dwFileVersionLS, kVersionLs) << "file version, patch and build";
    EXPECT_EQ(info.dwProductVersionMS, kVersionMs) << "product version, major and minor";
    EXPECT_EQ(info.dwProductVersionLS, kVersionLs) << "product version, patch and build";
    EXPECT_EQ(VersionText(info.dwFileVersionMS, info.dwFileVersionLS), L"1.0.0.1") << "file version as text";
    EXPECT_EQ(VersionText(info.dwProductVersionMS, info.dwProductVersionLS), L"1.0.0.1") << "product version as text";
    EXPECT_EQ(info.dwFileType, static_cast<DWORD>(VFT_APP)) << "file type";
    EXPECT_EQ(info.dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32)) << "file OS";
    // Zero means none of the debug, prerelease, patched or special-build flags is set.
    EXPECT_EQ(info.dwFileFlags, 0u) << "file flags";
}

TEST(VersionBlock, OneStringTableWithExactlyTheseValues) {
    // Checked in both directions below: each expected key must be present with its value, and each
    // present key must be expected.
    const std::array<std::pair<std::wstring, std::wstring>, 7> expected{{
        {L"CompanyName", L"TODO: <公司名>"},
        {L"FileDescription", L"TessavoMFCDemo"},
        {L"FileVersion", L"1.0.0.1"},
        {L"InternalName", L"TessavoMFCDemo.exe"},
        {L"OriginalFilename", L"TessavoMFCDemo.exe"},
        {L"ProductName", L"TODO: <产品名>"},
        {L"ProductVersion", L"1.0.0.1"},
    }};
    const VersionNode root = ConsoleVersionBlock();
    const VersionNode* strings = root.Child(L"StringFileInfo");
    ASSERT_NE(strings, nullptr) << "no StringFileInfo";
    // Exactly one table, so a second language's table cannot go unnoticed behind the first.
    ASSERT_EQ(strings->children.size(), 1u) << "number of string tables";
    const VersionNode& table = strings->children.front();
    // The language 0804 followed by code page 1200 written in hex, 04B0.
    EXPECT_EQ(table.key, L"080404B0") << "string table key";
    for (const auto& [key, value] : expected) {
        const VersionNode* string = table.Child(key);
        if (string == nullptr) {
            // Records the failure and goes on, so one missing string does not hide the state of
            // the others.
            ADD_FAILURE() << "string " << ::testing::PrintToString(key) << " missing";
            continue;
        }
        EXPECT_EQ(string->Text(), value) << "string " << ::testing::PrintToString(key);
    }
    for (const auto& string : table.children) {
        const bool known =
            std::any_of(expected.begin(), expected.end(), [&](const auto& pair) { return pair.first == string.key; });
        EXPECT_TRUE(known) << "unexpected string " << ::testing::PrintToString(string.key);
    }
    // Catches a duplicated key, which passes both loops above because Child returns only the first
    // match.
    EXPECT_EQ(table.children.size(), expected.size()) << "number of strings";
}

TEST(VersionBlock, TranslationIsChinesePrcUnicode) {
    const VersionNode root = ConsoleVersionBlock();
    const VersionNode* variables = root.Child(L"VarFileInfo");
    ASSERT_NE(variables, nullptr) << "no VarFileInfo";
    const VersionNode* translation = variables->Child(L"Translation");
    ASSERT_NE(translation, nullptr) << "no Translation";
    // The value is a list of two-word language and code page pairs, so 4 bytes is exactly one
    // pair.
    ASSERT_EQ(translation->value.size(), 4u) << "Translation size: one language and code page pair";
    std::uint16_t pair[2];
    std::memcpy(pair, translation->value.data(), sizeof pair);
    // 0x0804 is kChinesePrc and 1200 is the UTF-16 code page, the same pair the table key spells
    // out.
    EXPECT_EQ(pair[0], 0x0804) << "translation language";
    EXPECT_EQ(pair[1], 1200) << "translation code page";
}

}  // namespace
}  // namespace resource_check
