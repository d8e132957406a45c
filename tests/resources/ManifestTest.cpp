// The application manifest: privilege level, DPI awareness and no side-by-side dependencies.
#include "ConsoleUnderTest.h"
#include "ManifestXml.h"
#include "ResourceModule.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace resource_check {
namespace {

constexpr LANGID kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

ManifestXml ConsoleManifest() {
    const ResourceModule module(ConsoleUnderTest());
    const auto data = module.Find(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID, kEnglishUs);
    if (!data) throw std::runtime_error("no manifest 1 in language 1033");
    return ManifestXml(std::string(reinterpret_cast<const char*>(data->data()), data->size()));
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

TEST(Manifest, RunsAsInvokerWithoutUiAccess) {
    const auto levels = ConsoleManifest().Find("requestedExecutionLevel");
    ASSERT_EQ(levels.size(), 1u) << "number of requestedExecutionLevel elements";
    const auto& attributes = levels.front().attributes;
    EXPECT_EQ(attributes.count("level") ? attributes.at("level") : "(none)", "asInvoker") << "level";
    EXPECT_EQ(attributes.count("uiAccess") ? attributes.at("uiAccess") : "(none)", "false") << "uiAccess";
}

TEST(Manifest, DeclaresDpiAwareness) {
    const auto settings = ConsoleManifest().Find("dpiAware");
    ASSERT_EQ(settings.size(), 1u) << "number of dpiAware elements";
    EXPECT_EQ(Trimmed(settings.front().text), "true") << "dpiAware";
}

// Without a dependent assembly no common-controls version is asked for: the classic look stays.
TEST(Manifest, NamesNoDependentAssembly) {
    const ManifestXml manifest = ConsoleManifest();
    EXPECT_EQ(manifest.Find("dependency").size(), 0u) << "dependency elements";
    EXPECT_EQ(manifest.Find("dependentAssembly").size(), 0u) << "dependentAssembly elements";
}

}  // namespace
}  // namespace resource_check
