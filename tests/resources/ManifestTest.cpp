// The application manifest: the resource compiler embeds res/TessavoMFCDemo.manifest
// byte for byte, and that file asks for the invoker's privileges, declares DPI
// awareness and names no side-by-side dependency.
#include "ConsoleUnderTest.h"
#include "ResourceModule.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "common/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace resource_check {
namespace {

constexpr LANGID kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

std::string ConsoleManifest() {
    const ResourceModule module(ConsoleUnderTest());
    const auto data = module.Find(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID, kEnglishUs);
    if (!data) throw std::runtime_error("no manifest 1 in language 1033");
    return std::string(reinterpret_cast<const char*>(data->data()), data->size());
}

std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(Manifest, IsTheSourceFileByteForByte) {
    const std::string source = ReadFileBytes(std::wstring(testpaths::kSourceDir) + L"/res/TessavoMFCDemo.manifest");
    ASSERT_FALSE(source.empty()) << "res/TessavoMFCDemo.manifest not read";
    EXPECT_EQ(ConsoleManifest(), source);
}

TEST(Manifest, RunsAsInvokerWithoutUiAccess) {
    EXPECT_EQ(Occurrences(ConsoleManifest(), "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), 1u);
    EXPECT_EQ(Occurrences(ConsoleManifest(), "requestedExecutionLevel"), 1u);
}

TEST(Manifest, DeclaresDpiAwareness) {
    EXPECT_EQ(Occurrences(ConsoleManifest(), ">true</dpiAware>"), 1u);
    EXPECT_EQ(Occurrences(ConsoleManifest(), "</dpiAware>"), 1u);
}

// Without a dependent assembly no common-controls version is asked for: the classic look stays.
TEST(Manifest, NamesNoDependentAssembly) {
    EXPECT_EQ(Occurrences(ConsoleManifest(), "<dependency"), 0u);
    EXPECT_EQ(Occurrences(ConsoleManifest(), "<dependentAssembly"), 0u);
}

}  // namespace
}  // namespace resource_check
