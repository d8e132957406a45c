// Whether Brimlok_EncFile and Brimlok_DecFile behave like a sound encrypting
// library, on files of the checker's own: encrypting changes the file and
// leaves no window of the plaintext in it, a second encrypt and the decrypt of
// a plain file are refused, decrypting restores every byte, and a reported
// failure leaves the file as it was.
#pragma once

#include "Check.h"
#include "ProbeRunner.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class BehaviourCheck {
public:
    // `usable` says whether an entry point is selected and exported.
    BehaviourCheck(const ProbeRunner& runner, std::wstring folder, std::function<bool(std::string_view)> usable);

    std::vector<Check> Run();

private:
    struct Call {
        bool returned = false;
        std::wstring outcome;  // in words, when it did not return
        std::wstring text;     // the failure text; empty: success
        std::string before;
        std::string after;
    };

    Call Make(Probe probe, const std::wstring& file);
    Check DecryptPlain();
    Check EncryptChanges(const std::wstring& file, bool& encrypted);
    Check EncryptAgain(const std::wstring& file, bool encrypted);
    Check DecryptRestores(const std::wstring& file, bool encrypted);
    Check FailuresKeepTheFile() const;
    std::wstring Missing(std::initializer_list<std::string_view> entryPoints) const;

    const ProbeRunner& m_runner;
    std::wstring m_folder;
    std::function<bool(std::string_view)> m_usable;
    std::string m_plaintext;
    // Each refusal the library reported, and whether the file stayed byte-identical.
    std::vector<std::pair<std::wstring, bool>> m_refusals;
};
