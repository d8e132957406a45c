#include "AfxTerminate.h"

#include "CWin32Exception.h"
#include "CWinApp.h"
#include "common/Utf8.h"

#include <exception>
#include <string>

namespace {

// abort's exit code: a script or a test sees that the program did not end normally.
constexpr UINT kTerminatedExitCode = 3;

// What is known of the exception being handled, if there is one.
std::wstring CurrentExceptionText() {
    std::exception_ptr current = std::current_exception();
    if (!current) return L"没有正在处理的异常。";
    try {
        std::rethrow_exception(current);
    } catch (const SystemError& error) {
        return CWin32Exception(error).GetErrorMessage();
    } catch (const std::exception& error) {
        std::wstring what = FromUtf8(error.what()).value_or(L"");
        return what.empty() ? L"未说明的C++异常。" : what;
    } catch (...) {
        return L"未知类型的异常。";
    }
}

}  // namespace

void AfxTerminateHandler() noexcept {
    try {
        std::wstring text = L"程序遇到无法处理的错误，即将退出。\n\n" + CurrentExceptionText();
        // Before the application object exists there is no name and no main window.
        if (AfxGetApp() != nullptr)
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
        else
            MessageBoxW(nullptr, text.c_str(), L"", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    } catch (...) {
        // Not even the text could be built (no memory): end all the same.
    }
    // At once, as abort does: nothing more of a program in an unknown state runs.
    TerminateProcess(GetCurrentProcess(), kTerminatedExitCode);
    ExitProcess(kTerminatedExitCode);
}
