/*
 * Runs the input matrix inside one child process. For each case it makes the file or folder on
 * disk and calls the encrypt entry point on it. It then calls the decrypt for refused cases and
 * for a successful encrypt. Each result is judged at once and written as "finding" lines.
 * RoundTrip drives one case, and JudgeEncrypt's answer decides whether the decrypt runs.
 * JudgeDecrypt keeps the smallest size growth seen across cases, so it can tell bytes lost by the
 * encrypt from bytes lost by the decrypt. Starting at m_from lets a new child resume after the
 * case that crashed the last one.
 */
#include "InputChild.h"

#include "ErrorTextAssessment.h"
#include "Text.h"
#include "common/Files.h"
#include "common/Utf8.h"

#include <windows.h>

namespace {

void Finding(const ReportWriter& report, Probe probe, const InputCase& input, const std::wstring& text) {
    // One line per finding: the probe's argument, the case name and the finding's text, each as
    // UTF-8.
    report.Line("finding " + ToUtf8(InfoOf(probe).argument) + " " + ToUtf8(input.name) + " " + ToUtf8(text));
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text::Printable(text, ErrorTextAssessment::kShownCharacters) + L"\"";
}

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Where the restored file first differs from the original.
std::wstring Difference(const std::string& after, const std::string& original) {
    // With "abcX" and "abcY" the loop stops at 3. When one is a prefix of the other, it stops at
    // the shorter length.
    std::size_t at = 0;
    while (at < after.size() && at < original.size() && after[at] == original[at]) ++at;
    return std::to_wstring(after.size()) + L" bytes, the original " + std::to_wstring(original.size()) +
           L"; they differ from byte " + std::to_wstring(at);
}

void Remove(const InputCase& input, const std::wstring& path) {
    // The directory case is removed as a folder. The empty path is left alone, and any other path
    // is deleted as a file, which for missing-file finds nothing to delete.
    if (input.name == L"directory") {
        RemoveDirectoryW(path.c_str());
    } else if (!path.empty()) {
        DeleteFileW(path.c_str());
    }
}

}  // namespace

InputChild::InputChild(const GuardedCall& call, std::wstring workFolder, std::size_t from, std::wstring only)
    : m_call(call), m_workFolder(std::move(workFolder)), m_from(from), m_only(std::move(only)) {}

void InputChild::Run(const ReportWriter& report) const {
    Side encrypt{Probe::EncFile, m_call.Find(Probe::EncFile)};
    Side decrypt{Probe::DecFile, m_call.Find(Probe::DecFile)};
    // A round trip needs both entry points; if either is missing, the only line written is
    // "missing" and no case runs.
    if (encrypt.entryPoint == nullptr || decrypt.entryPoint == nullptr) return report.Line("missing");
    const std::vector<InputCase>& cases = InputMatrix::Cases();
    for (std::size_t index = m_from; index < cases.size(); ++index) {
        // A named case filters the run to that case, but only from m_from onwards.
        if (!m_only.empty() && cases[index].name != m_only) continue;
        RoundTrip(report, cases[index], encrypt, decrypt);
    }
    report.Line("inputs done");
}

void InputChild::RoundTrip(const ReportWriter& report, const InputCase& input, const Side& encrypt,
                           const Side& decrypt) const {
    std::optional<std::wstring> path = InputMatrix::PathOf(input, m_workFolder);
    // A path that cannot be built is reported as skipped, and nothing is made on disk.
    if (!path) return report.Line("input-skipped " + ToUtf8(input.name) + " too-long");
    if (!InputMatrix::Prepare(input, *path)) {
        return report.Line("input-skipped " + ToUtf8(input.name) + " " + std::to_string(GetLastError()));
    }
    std::optional<GuardPagedBuffer> buffer = GuardedCall::BufferFor(Probe::EncFile);
    std::string original = ReadWholeFile(*path);
    // Call number 1 with the case name as its input; threads are counted, and no repeat line is
    // written.
    std::wstring text = m_call.Make(encrypt.probe, encrypt.entryPoint, *path, &*buffer, {1, input.name});
    bool encrypted = JudgeEncrypt(report, input, *path, original, text);
    // Read even when the encrypt failed, but used only when JudgeDecrypt runs.
    std::uint64_t encryptedBytes = ReadWholeFile(*path).size();
    // Refused cases go through the decrypt too, because it must refuse them as well. A plain file
    // reaches the decrypt only when the encrypt reported success and changed it.
    if (input.kind == InputKind::Refused || encrypted) {
        // The same buffer is reused, and Make clears it before the decrypt's call.
        text = m_call.Make(decrypt.probe, decrypt.entryPoint, *path, &*buffer, {1, input.name});
        if (input.kind == InputKind::Refused) {
            JudgeRefusal(report, input, decrypt.probe, *path, text);
        } else {
            JudgeDecrypt(report, input, *path, original, text, encryptedBytes);
        }
    }
    Remove(input, *path);
}

bool InputChild::JudgeEncrypt(const ReportWriter& report, const InputCase& input, const std::wstring& path,
                              const std::string& before, const std::wstring& text) const {
    if (input.kind == InputKind::Refused) {
        JudgeRefusal(report, input, Probe::EncFile, path, text);
        return false;
    }
    std::string after = ReadWholeFile(path);
    if (!text.empty()) {
        Finding(report, Probe::EncFile, input, L"refused a plain file: " + Quoted(text));
        // A failure text together with a changed file is a second, separate finding.
        if (after != before) Finding(report, Probe::EncFile, input, L"changed the file although it reported a failure");
        return false;
    }
    if (after == before) {
        Finding(report, Probe::EncFile, input, L"reported success and left the file byte-identical");
        return false;
    }
    // Only zeros and the repeated pattern have plaintext regular enough to test the encrypted form
    // against. Other kinds are not tested.
    if (input.kind == InputKind::Zeros || input.kind == InputKind::Pattern) {
        std::wstring fixed = InputMatrix::FixedTransformation(after);
        if (!fixed.empty()) {
            Finding(report, Probe::EncFile, input,
                    L"the encrypted form looks like a fixed transformation of it: " + fixed);
        }
    }
    return true;
}

void InputChild::JudgeDecrypt(const ReportWriter& report, const InputCase& input, const std::wstring& path,
                              const std::string& original, const std::wstring& text,
                              std::uint64_t encryptedBytes) const {
    std::string after = ReadWholeFile(path);
    // Bytes the encrypted form cannot hold were lost by the encrypt, not the decrypt: it is
    // smaller than the plaintext and the least the library added to any file so far.
    auto added = static_cast<std::int64_t>(encryptedBytes) - static_cast<std::int64_t>(original.size());
    // Say an earlier case grew by 32 bytes and was restored exactly, so m_added is 32. A 100-byte
    // file whose encrypted form is 110 bytes (added 10, less than 32) and that decrypts to 90
    // bytes counts as lost by the encrypt. A shrunken encrypted form counts even before m_added is
    // set.
    bool lostByEncrypt = after.size() < original.size() && (added < 0 || (m_added && added < *m_added));
    // Only a round trip that reported success and restored every byte sets or lowers the smallest
    // growth.
    if (text.empty() && after == original) m_added = std::min(added, m_added.value_or(added));
    if (text.empty() && lostByEncrypt) {
        // The loss is charged to the encrypt even though the decrypt itself reported success.
        Finding(report, Probe::EncFile, input,
                L"kept only part of the file: its encrypted form holds " + std::to_wstring(encryptedBytes) +
                    L" bytes for " + std::to_wstring(original.size()) +
                    L" bytes of plaintext, and decrypting it gives " + std::to_wstring(after.size()));
    } else if (!text.empty()) {
        // The encrypt succeeded on this file, so any refusal by the decrypt is its own finding.
        Finding(report, Probe::DecFile, input, L"refused the file Brimlok_EncFile had encrypted: " + Quoted(text));
    } else if (after != original) {
        Finding(report, Probe::DecFile, input,
                L"did not restore the original bytes (" + Difference(after, original) + L")");
    }
}

// Nothing to work on: a text must say so, and whatever the path names stays as it was.
void InputChild::JudgeRefusal(const ReportWriter& report, const InputCase& input, Probe probe, const std::wstring& path,
                              const std::wstring& text) const {
    // An empty text means success, which is a finding for a case that gives the library nothing to
    // work on.
    if (text.empty()) Finding(report, probe, input, L"reported success on " + std::wstring(input.description));
    if (input.name == L"directory" && !IsFolder(path)) Finding(report, probe, input, L"the folder is gone or changed");
    // The missing-file case must still name nothing after the call.
    if (input.name == L"missing-file" && Exists(path))
        Finding(report, probe, input, L"made a file where there was none");
}
