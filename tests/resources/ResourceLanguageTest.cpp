// Resource languages across the whole executable, and the absence of a string table of its own.
#include "ConsoleUnderTest.h"
#include "ResourceModule.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace resource_check {
namespace {

// Expected language of every resource except the manifest.
constexpr LANGID kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
// Expected language of the manifest.
constexpr LANGID kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Identifies a resource in failure messages by its type and name, both in "#n" or string text
// form.
std::string Describe(const ResourceKey& key) {
    return "type " + ::testing::PrintToString(key.type) + ", name " + ::testing::PrintToString(key.name);
}

// Compares text forms, because ResourceKey stores types as text.
bool IsManifest(const ResourceKey& key) { return key.type == ResourceIdText(RT_MANIFEST); }

// All yields one key per (type, name, language) triple, so a manifest stored in two languages
// counts twice and fails the count of one.
TEST(ResourceLanguages, ManifestIsEnglishAndEverythingElseChinesePrc) {
    const auto keys = ResourceModule(ConsoleUnderTest()).All();
    ASSERT_FALSE(keys.empty()) << "the executable has no resources";
    int manifests = 0;
    for (const auto& key : keys) {
        if (IsManifest(key)) {
            ++manifests;
            EXPECT_EQ(key.name, ResourceIdText(CREATEPROCESS_MANIFEST_RESOURCE_ID)) << Describe(key) << ": manifest id";
            EXPECT_EQ(key.language, kEnglishUs) << Describe(key) << ": language";
        } else {
            EXPECT_EQ(key.language, kChinesePrc) << Describe(key) << ": language";
        }
    }
    EXPECT_EQ(manifests, 1) << "number of manifests";
}

// Only the type matters: a string table under any name fails.
TEST(ResourceLanguages, NoStringTable) {
    for (const auto& key : ResourceModule(ConsoleUnderTest()).All()) {
        EXPECT_NE(key.type, ResourceIdText(RT_STRING))
            << "string table resource, name " << ::testing::PrintToString(key.name);
    }
}

}  // namespace
}  // namespace resource_check
