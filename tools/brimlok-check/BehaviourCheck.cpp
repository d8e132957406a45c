/*
 * Runs five checks on the library's encrypt and decrypt entry points, using files the checker
 * writes into its own folder. Every call goes through Make, which reads the file before and after
 * the probe runner's call, then judges the return with CallAssessment and the failure text with
 * ErrorTextAssessment. The checks on behaviour.txt must run in order: the encrypt check sets a
 * flag that lets the second encrypt and the decrypt check run. Every refusal Make records feeds
 * the last check.
 */
#include "BehaviourCheck.h"

#include "CallAssessment.h"
#include "ErrorTextAssessment.h"
#include "Text.h"
#include "common/Files.h"
#include "common/SystemError.h"
#include "common/Utf8.h"
#include "library/EntryPoints.h"

#include <cstdio>

namespace {

constexpr std::string_view kEncFile = brimlok::NameOf(brimlok::EntryPoint::EncFile);
constexpr std::string_view kDecFile = brimlok::NameOf(brimlok::EntryPoint::DecFile);

// The names as the findings spell them.
const std::wstring kEncFileName = brimlok::WideNameOf(brimlok::EntryPoint::EncFile);
const std::wstring kDecFileName = brimlok::WideNameOf(brimlok::EntryPoint::DecFile);

// Each line Plaintext writes is 67 bytes while its number has five digits, so a 4096-byte window
// spans about 61 distinctly numbered lines.
constexpr std::size_t kWindow = 4096;
constexpr std::size_t kPlaintextBytes = 64 * 1024;

// Text a person recognises in a dump, with every 4 KiB window unlike any other.
std::string Plaintext() {
    std::string text;
    char line[96];
    // Whole lines are appended until 64 KiB is passed (979 lines, 65593 bytes), and the resize
    // below then cuts the text to exactly 65536.
    for (unsigned number = 0; text.size() < kPlaintextBytes; ++number) {
        int length =
            std::snprintf(line, sizeof line, "brimlok-check plaintext line %05u: the visitor reads it %08X\r\n", number,
                          number * 2654435761u);
        text.append(line, static_cast<std::size_t>(length));
    }
    text.resize(kPlaintextBytes);
    return text;
}

void WriteWhole(const std::wstring& path, const std::string& bytes) {
    // WriteWholeFile gives only a bool, so the error code is supplied here; the exception leaves
    // Run unfinished.
    if (!WriteWholeFile(path, bytes)) throw SystemError(L"writing " + path, ERROR_WRITE_FAULT);
}

// The start, two inner windows and the end of the plaintext.
std::vector<std::size_t> WindowOffsets() {
    // For 64 KiB these are 0, 16384, 32891 and 61440. The third is not a multiple of 4096, and the
    // last window ends on the final byte.
    return {0, kPlaintextBytes / 4, kPlaintextBytes / 2 + 123, kPlaintextBytes - kWindow};
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text::Printable(text, ErrorTextAssessment::kShownCharacters) + L"\"";
}

// Only the id, title and Behaviour section are set; every other member starts empty or unset.
Check Made(const char* id, const wchar_t* title) {
    return Check{id, title, Section::Behaviour, {}, {}, std::nullopt, {}, {}};
}

}  // namespace

BehaviourCheck::BehaviourCheck(const ProbeRunner& runner, std::wstring folder,
                               std::function<bool(std::string_view)> usable)
    : m_runner(runner), m_folder(std::move(folder)), m_usable(std::move(usable)), m_plaintext(Plaintext()) {}

// The order matters. EncryptChanges writes behaviour.txt and sets `encrypted`, which the next two
// checks depend on. FailuresKeepTheFile comes last because it reads the refusals every earlier
// Make recorded.
std::vector<Check> BehaviourCheck::Run() {
    std::vector<Check> checks;
    checks.push_back(DecryptPlain());
    std::wstring file = m_folder + L"\\behaviour.txt";
    bool encrypted = false;
    checks.push_back(EncryptChanges(file, encrypted));
    checks.push_back(EncryptAgain(file, encrypted));
    checks.push_back(DecryptRestores(file, encrypted));
    checks.push_back(FailuresKeepTheFile());
    return checks;
}

// `returned` is true only if the call came back with no breach, and only then is the buffer read
// as a failure text. A non-empty text is logged as a refusal, paired with whether the bytes stayed
// identical. The empty capacity only appears in wording about buffer overruns.
BehaviourCheck::Call BehaviourCheck::Make(Probe probe, const std::wstring& file) {
    Call call;
    call.before = ReadWholeFile(file);
    ProbeOutcome outcome = m_runner.Run(probe, file);
    call.after = ReadWholeFile(file);
    CallAssessment assessment(outcome, L"");
    call.returned = assessment.Returned() && assessment.Breaches().empty();
    if (!call.returned) {
        call.outcome = OutcomeText(assessment.Outcome());
        return call;
    }
    call.text = ErrorTextAssessment(outcome.report.buffer).Text();
    if (!call.text.empty())
        m_refusals.emplace_back(FromUtf8(InfoOf(probe).entryPoint).value_or(L"") + L" " + Quoted(call.text),
                                call.before == call.after);
    return call;
}

// Returns a note naming the first entry point, in the order given, that m_usable rejects; an empty
// result means all are usable.
std::wstring BehaviourCheck::Missing(std::initializer_list<std::string_view> entryPoints) const {
    for (std::string_view name : entryPoints) {
        if (!m_usable(name))
            return L"needs " + FromUtf8(name).value_or(L"") + L", which is not exported or not selected";
    }
    return {};
}

Check BehaviourCheck::DecryptPlain() {
    Check check = Made("decrypt-plain-refused", L"decrypting a file that was never encrypted is refused");
    check.skipped = Missing({kDecFile});
    if (check.Skipped()) return check;
    std::wstring file = m_folder + L"\\never-encrypted.txt";
    WriteWhole(file, m_plaintext);
    Call call = Make(Probe::DecFile, file);
    if (!call.returned) {
        check.findings.push_back(kDecFileName + L" did not return normally (" + call.outcome + L")");
    } else if (call.text.empty()) {
        check.findings.push_back(kDecFileName + L" reported success on a file that was never encrypted");
    }
    // Checked even when the call did not return, since `after` is read once the child has ended
    // either way.
    if (call.after != m_plaintext) check.findings.push_back(kDecFileName + L" changed a file that was never encrypted");
    return check;
}

Check BehaviourCheck::EncryptChanges(const std::wstring& file, bool& encrypted) {
    Check check = Made("encrypt-changes-file",
                       L"encrypting changes the file and leaves none of several 4 KiB windows of the plaintext in it");
    check.skipped = Missing({kEncFile});
    if (check.Skipped()) return check;
    WriteWhole(file, m_plaintext);
    Call call = Make(Probe::EncFile, file);
    if (!call.returned) {
        check.findings.push_back(kEncFileName + L" did not return normally (" + call.outcome + L")");
        // Each early return leaves `encrypted` false, so the two checks that need an encrypted
        // file are skipped.
        return check;
    }
    if (!call.text.empty()) {
        check.findings.push_back(kEncFileName + L" refused a plain file of the checker's own: " + Quoted(call.text));
        return check;
    }
    if (call.after == m_plaintext) {
        check.findings.push_back(kEncFileName + L" reported success and left the file byte-identical");
        return check;
    }
    // Each window still found verbatim adds its own finding: a file that kept its first 4 KiB in
    // the clear reports offset 0.
    for (std::size_t offset : WindowOffsets()) {
        if (call.after.find(m_plaintext.substr(offset, kWindow)) == std::string::npos) continue;
        check.findings.push_back(L"the encrypted file still holds the plaintext's 4 KiB at offset " +
                                 std::to_wstring(offset));
    }
    // A leaked window also counts as not encrypted, which skips the later checks.
    encrypted = check.findings.empty();
    return check;
}

Check BehaviourCheck::EncryptAgain(const std::wstring& file, bool encrypted) {
    Check check = Made("encrypt-again-refused", L"encrypting an encrypted file again is refused with a text");
    check.skipped = Missing({kEncFile});
    // Missing takes precedence, so the skip names an absent entry point before the lack of an
    // encrypted file.
    if (!check.Skipped() && !encrypted) check.skipped = L"needs a file the library encrypted";
    if (check.Skipped()) return check;
    Call call = Make(Probe::EncFile, file);
    if (!call.returned) {
        check.findings.push_back(kEncFileName + L" did not return normally (" + call.outcome + L")");
    } else if (call.text.empty()) {
        check.findings.push_back(kEncFileName + L" reported success on a file it had encrypted already");
    }
    // Compares with the encrypted bytes read just before the call, not with the plaintext.
    if (call.after != call.before) check.findings.push_back(L"the second " + kEncFileName + L" changed the file");
    return check;
}

Check BehaviourCheck::DecryptRestores(const std::wstring& file, bool encrypted) {
    Check check = Made("decrypt-restores", L"decrypting restores the original bytes exactly");
    check.skipped = Missing({kEncFile, kDecFile});
    if (!check.Skipped() && !encrypted) check.skipped = L"needs a file the library encrypted";
    if (check.Skipped()) return check;
    Call call = Make(Probe::DecFile, file);
    if (!call.returned) {
        check.findings.push_back(kDecFileName + L" did not return normally (" + call.outcome + L")");
    } else if (!call.text.empty()) {
        check.findings.push_back(kDecFileName + L" refused the file it had encrypted: " + Quoted(call.text));
    } else if (call.after != m_plaintext) {
        check.findings.push_back(L"after " + kDecFileName + L" the file differs from the original (" +
                                 std::to_wstring(call.after.size()) + L" bytes, the original " +
                                 std::to_wstring(m_plaintext.size()) + L")");
    }
    return check;
}

Check BehaviourCheck::FailuresKeepTheFile() const {
    Check check = Made("failure-keeps-file", L"every reported failure leaves the file byte-identical");
    for (const auto& [refusal, kept] : m_refusals) {
        if (!kept) check.findings.push_back(L"the file changed although the call reported a failure: " + refusal);
    }
    // Skipped only if nothing was refused and neither entry point is usable. With one usable and
    // no refusals, the check ends with no findings.
    if (m_refusals.empty() && !m_usable(kEncFile) && !m_usable(kDecFile)) {
        check.skipped = L"needs " + kEncFileName + L" or " + kDecFileName;
    }
    return check;
}
