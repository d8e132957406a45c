// brimlok-check [options] <path to Brimlok.dll>:
// calls each entry point of a library on guarded buffers, each in a child
// process, and says whether it keeps the contract the console relies on.
#include "Checker.h"
#include "CommandLine.h"
#include "ProbeChild.h"
#include "StandardStream.h"
#include "common/SystemError.h"

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

int Dispatch(const Request& request, const StandardStream& output, const StandardStream& errors) {
    return std::visit(
        [&](const auto& parsed) -> int {
            using Parsed = std::decay_t<decltype(parsed)>;
            if constexpr (std::is_same_v<Parsed, UsageError>) {
                errors.Write(L"brimlok-check: " + parsed.message + L"\n" + CommandLine::kUsage);
                return RunReport::kUsageError;
            } else if constexpr (std::is_same_v<Parsed, HelpRequest>) {
                output.Write(CommandLine::Help());
                return RunReport::kKept;
            } else if constexpr (std::is_same_v<Parsed, ProbeRequest>) {
                return ProbeChild(parsed).Run();
            } else {
                return Checker(parsed, output, errors).Run();
            }
        },
        request);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    StandardStream output(STD_OUTPUT_HANDLE);
    StandardStream errors(STD_ERROR_HANDLE);
    try {
        return Dispatch(CommandLine(std::vector<std::wstring>(argv + 1, argv + argc)).Parse(), output, errors);
    } catch (const SystemError& error) {
        errors.Write(L"brimlok-check: the check could not run: " + error.Message() + L"\n");
        return RunReport::kUsageError;
    }
}
