// The debug console: one dialog that drives each operation of the
// encrypted-area library by hand and shows its outcome at once.
#pragma once

#include "LibraryCallGuard.h"
#include "UnguardedFaultFilter.h"
#include "common/GuardPagedBuffer.h"
#include "framework/CDialogEx.h"
#include "library/Brimlok.h"
#include "library/EntryPoints.h"
#include "res/resource.h"

#include <string>

class CTessavoMFCDemoDlg : public CDialogEx {
public:
    explicit CTessavoMFCDemoDlg(CWnd* parent = nullptr);
    ~CTessavoMFCDemoDlg() override;

    const MessageMap* GetMessageMap() const override;
    static const MessageMap messageMap;

protected:
    BOOL OnInitDialog() override;
    bool OnCmdMsg(UINT id, UINT code) override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnDropFiles(HDROP dropInfo);
    void OnBnClickedDecrypt();
    void OnBnClickedOk();
    void OnBnClickedVisitLink();
    void OnBnClickedDeleteArea();
    void OnBnClickedEncrypt();

    HICON m_hIcon;
    // Loaded at start and never released: the library stays for the whole run.
    HMODULE m_hLibrary = nullptr;

private:
    static const MessageMapEntry messageEntries[];

    void SetUpWindow();
    BOOL StartLibrary();
    void AllowThroughMessageFilter(UINT message);

    // The entry point by its exported name, looked up now; null, after telling
    // the user why, when the library is not loaded or does not export it.
    FARPROC FindEntryPoint(brimlok::EntryPoint entryPoint);
    template <class Function>
    Function FindEntryPoint(brimlok::EntryPoint entryPoint);

    using FileCommand = decltype(&Brimlok_EncFile);
    // The path field's text; false, after telling the user, when it does not fit the library's buffer.
    bool ReadPathField(GuardPagedBuffer& path);
    void RunFileCommand(brimlok::EntryPoint entryPoint, FileCommand command, const GuardPagedBuffer& path,
                        const wchar_t* successText);
    // Empty error text: the success text goes to the status line; else the framework box shows it.
    void ReportOutcome(const wchar_t* errorText, const wchar_t* successText);
    void ShowPlainBox(const wchar_t* text);
    std::wstring CommandName(UINT id) const;

    LibraryCallGuard m_libraryGuard;
    UnguardedFaultFilter m_faultFilter;
};
