// The input matrix in the child: each case made on disk, encrypted and
// decrypted in turn in this one process, and judged at once; a crash ends the
// child and the parent starts another from the next case.
#pragma once

#include "GuardedCall.h"
#include "InputMatrix.h"
#include "ReportWriter.h"

#include <cstdint>
#include <optional>
#include <string>

class InputChild {
public:
    InputChild(const GuardedCall& call, std::wstring workFolder, std::size_t from, std::wstring only);

    void Run(const ReportWriter& report) const;

private:
    struct Side {
        Probe probe;
        FARPROC entryPoint;
    };

    void RoundTrip(const ReportWriter& report, const InputCase& input, const Side& encrypt, const Side& decrypt) const;
    // The encrypt's findings; whether the file is now the library's encrypted form.
    bool JudgeEncrypt(const ReportWriter& report, const InputCase& input, const std::wstring& path,
                      const std::string& before, const std::wstring& text) const;
    void JudgeDecrypt(const ReportWriter& report, const InputCase& input, const std::wstring& path,
                      const std::string& before, const std::wstring& text, std::uint64_t encryptedBytes) const;
    void JudgeRefusal(const ReportWriter& report, const InputCase& input, Probe probe, const std::wstring& path,
                      const std::wstring& text) const;

    const GuardedCall& m_call;
    std::wstring m_workFolder;
    std::size_t m_from;
    std::wstring m_only;
    // The fewest bytes the library added to a file it encrypted and restored.
    mutable std::optional<std::int64_t> m_added;
};
