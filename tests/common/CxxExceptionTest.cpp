// A C++ exception that left the library: its type, and for a std::exception
// its what() text, in g++'s form and in MSVC's (whose object lives on a stack
// the program reuses right after the fault).
#include "FaultCatcher.h"
#include "FaultLibrary.h"
#include "common/CxxException.h"
#include "common/FaultSymbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One row per export: which build to load, then the form, type text, std::exception flag and
// what() text the capture must yield.
struct CxxCase {
    FaultLibrary::Build build;
    const char* entryPoint;
    CxxForm form;
    const wchar_t* type;
    bool isStdException;
    const wchar_t* what;  // null when there is none
};

constexpr auto kLines = FaultLibrary::Build::Lines;
constexpr auto kStripped = FaultLibrary::Build::Stripped;

// The stripped row must name the same type and text as the line-table build. FaultAccess raises no
// C++ exception, so it expects form None and an empty type.
const CxxCase kCxxCases[] = {
    {kLines, "FaultThrowStd", CxxForm::Gcc, L"std::runtime_error", true, L"fault library: the std text"},
    {kLines, "FaultThrowPlain", CxxForm::Gcc, L"faultlib::PlainFailure", false, nullptr},
    {kStripped, "FaultThrowStd", CxxForm::Gcc, L"std::runtime_error", true, L"fault library: the std text"},
    {kLines, "FaultThrowMsvc", CxxForm::Msvc, L"std::runtime_error", true, L"msvc form: the std text"},
    {kLines, "FaultThrowMsvcPlain", CxxForm::Msvc, L"faultlib::PlainFailure", false, nullptr},
    {kLines, "FaultAccess", CxxForm::None, L"", false, nullptr},
};

}  // namespace

TEST(CxxException, NamesTheTypeAndTheTextOfBothForms) {
    for (const CxxCase& test : kCxxCases) {
        // A separate library object for each case, so each row loads its own build.
        FaultLibrary library(test.build);
        SCOPED_TRACE(library.FileName() + L" " +
                     std::wstring(test.entryPoint, test.entryPoint + std::strlen(test.entryPoint)));
        ASSERT_NE(library.Module(), nullptr);
        FaultRecord fault;
        // ASSERT ends the whole loop at the first export that does not fault, since nothing after
        // it would have a capture to check.
        ASSERT_TRUE(library.Fault(test.entryPoint, fault));
        // What MSVC's object and text were lies overwritten now.
        ScrubStack();
        EXPECT_EQ(fault.cxx.form, test.form);
        EXPECT_EQ(fault.cxx.isStdException, test.isStdException);
        // g++'s text is there only once what() ran.
        EXPECT_EQ(fault.cxx.hasWhat, test.form == CxxForm::Msvc && test.what != nullptr);
        // Runs after the hasWhat check so that check sees the snapshot as captured; from here on
        // the g++ form's text is expected as well.
        ReadCxxWhat(fault.cxx);
        EXPECT_EQ(CxxTypeText(fault.cxx), test.type);
        EXPECT_EQ(CxxWhatText(fault.cxx), test.what != nullptr ? test.what : L"");
        std::wstring text = FaultPlaceText(fault, ModuleRange::Of(library.Module()));
        // Three shapes of text: no C++ line at all, a line with the type and the quoted what()
        // text, or a line marking a type that is not a std::exception.
        if (test.form == CxxForm::None) {
            EXPECT_EQ(text.find(L"C++ 异常"), std::wstring::npos) << text;
        } else if (test.what != nullptr) {
            EXPECT_NE(text.find(L"C++ 异常：" + std::wstring(test.type) + L"，what()：“" + test.what + L"”\n"),
                      std::wstring::npos)
                << text;
        } else {
            EXPECT_NE(text.find(L"C++ 异常：" + std::wstring(test.type) + L"（不是 std::exception）\n"),
                      std::wstring::npos)
                << text;
        }
    }
}

// A snapshot filled by hand, with no library involved, so only the text shaping is under test.
TEST(CxxException, TextIsCutAndPrintable) {
    CxxExceptionSnapshot snapshot;
    snapshot.form = CxxForm::Msvc;
    snapshot.isStdException = true;
    snapshot.hasWhat = true;
    std::string text = "line one\nline\ttwo " + std::string(300, 'x');
    std::memcpy(snapshot.whatText, text.c_str(), sizeof snapshot.whatText - 1);
    std::wstring shown = CxxWhatText(snapshot);
    // The newline and the tab come out as spaces: "line one" plus "line two" plus their spaces
    // gives these 18 characters.
    EXPECT_EQ(shown.substr(0, 18), L"line one line two ");
    // 200 characters kept plus the appended ellipsis, as the next check confirms.
    EXPECT_EQ(shown.size(), 201u);
    EXPECT_EQ(shown.back(), L'…');
    // UTF-8 is read as such.
    std::memcpy(snapshot.whatText, "\xE5\xA0\x86 ok", 7);
    EXPECT_EQ(CxxWhatText(snapshot), L"堆 ok");
}

TEST(CxxException, RecordsThatPointNowhereGiveNoException) {
    // Every parameter that these records treat as a pointer holds this address.
    ULONG_PTR nowhere = 0x10;
    struct RecordCase {
        DWORD code;
        DWORD count;
        ULONG_PTR parameters[4];
    };
    // Each of the two codes appears once with parameters pointing nowhere and once with too few
    // parameters or a different first value.
    const RecordCase cases[] = {
        {0x20474343, 1, {nowhere}},
        {0x20474343, 0, {}},
        {0xE06D7363, 4, {0x19930520, nowhere, nowhere, nowhere}},
        {0xE06D7363, 3, {0x12345678, nowhere, nowhere}},
    };
    for (const RecordCase& test : cases) {
        SCOPED_TRACE(test.code);
        EXCEPTION_RECORD record{};
        record.ExceptionCode = test.code;
        record.NumberParameters = test.count;
        // Only the first count slots are filled; the rest stay zero from record{}.
        for (DWORD index = 0; index < test.count; ++index) record.ExceptionInformation[index] = test.parameters[index];
        CxxExceptionSnapshot snapshot;
        SnapshotCxxException(record, snapshot);
        EXPECT_EQ(snapshot.form, CxxForm::None);
        EXPECT_EQ(CxxTypeText(snapshot), L"");
    }
}
