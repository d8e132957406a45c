#include "CTessavoMFCDemoDlg.h"

#include "LoadFailure.h"
#include "common/NumberText.h"
#include "common/ProcAddress.h"
#include "common/UniqueHandle.h"
#include "framework/CPaintDC.h"
#include "framework/CWin32Exception.h"
#include "framework/CWinApp.h"

#include <objbase.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

// The entry point's type comes from its declaration, its name from the table of
// entry points: both from the one token.
#define BRIMLOK_ENTRY_POINT(name) FindEntryPoint<decltype(&Brimlok_##name)>(brimlok::EntryPoint::name)

namespace {

constexpr wchar_t kLibraryName[] = L"Brimlok.dll";
// Up to this many wide characters, the root path list is converted without the heap.
constexpr std::size_t kFixedConversionCapacity = 128;

// The library's buffers, each placed against an inaccessible page: sizes and capacities as the library is told.
GuardPagedBuffer ErrorTextBuffer() { return GuardPagedBuffer(brimlok::kErrorTextCapacity * sizeof(wchar_t)); }

CalleeBuffer ErrorTextArgument(const GuardPagedBuffer& buffer) {
    return {buffer, L"错误文本缓冲区", DecimalText(brimlok::kErrorTextCapacity) + L" 个字符"};
}

CalleeBuffer PathArgument(const GuardPagedBuffer& buffer) {
    return {buffer, L"路径缓冲区", DecimalText(brimlok::kPathCapacity) + L" 个字符"};
}

CalleeBuffer RootPathListArgument(const GuardPagedBuffer& buffer) {
    return {buffer, L"根路径列表缓冲区", DecimalText(brimlok::kRootPathListCapacity) + L" 字节"};
}

// A library text measured within its buffer: an unterminated text is cut at the capacity.
std::wstring MeasuredText(const wchar_t* text, std::size_t capacity) {
    return std::wstring(text, wcsnlen(text, capacity));
}

}  // namespace

const MessageMapEntry CTessavoMFCDemoDlg::messageEntries[] = {
    OnWmPaint<&CTessavoMFCDemoDlg::OnPaint>(),
    OnWmDropFiles<&CTessavoMFCDemoDlg::OnDropFiles>(),
    OnWmQueryDragIcon<&CTessavoMFCDemoDlg::OnQueryDragIcon>(),
    OnCommand<IDC_DECRYPT, &CTessavoMFCDemoDlg::OnBnClickedDecrypt>(),
    OnCommand<IDOK, &CTessavoMFCDemoDlg::OnBnClickedOk>(),
    OnCommand<IDC_VISIT_LINK, &CTessavoMFCDemoDlg::OnBnClickedVisitLink>(),
    OnCommand<IDC_DELETE_AREA, &CTessavoMFCDemoDlg::OnBnClickedDeleteArea>(),
    OnCommand<IDC_ENCRYPT, &CTessavoMFCDemoDlg::OnBnClickedEncrypt>(),
};
const MessageMap CTessavoMFCDemoDlg::messageMap{&CDialogEx::messageMap, messageEntries};

const MessageMap* CTessavoMFCDemoDlg::GetMessageMap() const { return &messageMap; }

// The icon is a shared resource icon: the system owns it, nothing destroys it.
CTessavoMFCDemoDlg::CTessavoMFCDemoDlg(CWnd* parent)
    : CDialogEx(IDD_CONSOLE, parent),
      m_hIcon(LoadIconW(AfxFindResourceHandle(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON),
                        MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

CTessavoMFCDemoDlg::~CTessavoMFCDemoDlg() = default;

BOOL CTessavoMFCDemoDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // Before the library loads: a thread its DllMain starts may crash too.
    m_faultFilter.Install(m_hWnd, AfxGetApp()->m_strAppName.c_str());
    SetUpWindow();
    return StartLibrary();
}

void CTessavoMFCDemoDlg::SetUpWindow() {
    // The template has no system menu or boxes; the console adds them.
    SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // Libraries under test may use the shell or COM on this thread; it stays initialised to the end.
    CoInitialize(nullptr);
    SetWindowText(L"Tessavo调试工具");
    DragAcceptFiles(TRUE);
    // Drops from less privileged processes must reach the window too.
    AllowThroughMessageFilter(0x0049);
    AllowThroughMessageFilter(WM_DROPFILES);
}

void CTessavoMFCDemoDlg::AllowThroughMessageFilter(UINT message) {
    // Looked up at run time: older systems have no message filter, and then nothing is needed.
    UniqueModule user32(LoadLibraryW(L"user32.dll"));
    if (!user32) return;
    FARPROC found = GetProcAddress(user32.get(), "ChangeWindowMessageFilter");
    if (found == nullptr) return;
    auto changeFilter = AsFunction<BOOL(WINAPI*)(UINT, DWORD)>(found);
    changeFilter(message, MSGFLT_ADD);
}

BOOL CTessavoMFCDemoDlg::StartLibrary() {
    // Only the program's folder and the system folder: a Brimlok.dll planted in
    // the current directory or on PATH must not run inside the console.
    m_hLibrary = LoadFailure::RefuseProgram(
        LoadLibraryExW(kLibraryName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (m_hLibrary == nullptr) {
        AfxMessageBox(LoadFailure(kLibraryName, GetLastError()).Text().c_str(), MB_OK);
        return FALSE;
    }
    m_libraryGuard.Watch(m_hLibrary);
    m_faultFilter.Watch(m_hLibrary);
    GuardPagedBuffer errorText(ErrorTextBuffer());
    auto* text = errorText.As<wchar_t>();
    if (auto createArea = BRIMLOK_ENTRY_POINT(CreateSafeBox)) {
        errorText.Clear();
        if (m_libraryGuard.Run(brimlok::EntryPoint::CreateSafeBox, {ErrorTextArgument(errorText)}, createArea, text,
                               brimlok::kErrorTextCapacity)) {
            ReportOutcome(text, L"创建加密区成功");
        }
    }
    // Cleared again: a junction call that succeeds without writing must not
    // show the area creation's failure text as its own.
    errorText.Clear();
    if (auto createJunction = BRIMLOK_ENTRY_POINT(CreateJunction)) {
        if (m_libraryGuard.Run(brimlok::EntryPoint::CreateJunction, {ErrorTextArgument(errorText)}, createJunction,
                               text, brimlok::kErrorTextCapacity)) {
            ReportOutcome(text, L"加密区链接成功");
        }
    }
    return TRUE;
}

FARPROC CTessavoMFCDemoDlg::FindEntryPoint(brimlok::EntryPoint entryPoint) {
    std::wstring name = brimlok::WideNameOf(entryPoint);
    if (m_hLibrary == nullptr) {
        AfxMessageBox((L"Brimlok.dll未加载，无法调用 " + name).c_str(), MB_OK);
        return nullptr;
    }
    // The handle of a library that unloaded itself may name another module by now.
    if (!m_libraryGuard.IsLibraryLoaded()) {
        AfxMessageBox((L"Brimlok.dll已在调用期间卸载了自己，不再加载，无法调用 " + name).c_str(), MB_OK);
        return nullptr;
    }
    FARPROC found = GetProcAddress(m_hLibrary, brimlok::NameOf(entryPoint).data());
    if (found == nullptr) AfxMessageBox((L"Brimlok.dll中找不到入口点 " + name).c_str(), MB_OK);
    return found;
}

template <class Function>
Function CTessavoMFCDemoDlg::FindEntryPoint(brimlok::EntryPoint entryPoint) {
    // GetProcAddress gives an untyped pointer; the declaration in the library header gives the type.
    return AsFunction<Function>(FindEntryPoint(entryPoint));
}

bool CTessavoMFCDemoDlg::OnCmdMsg(UINT id, UINT code) {
    // A library that shows its own box or runs a message loop during a call
    // dispatches the console's commands too: none is carried out inside that
    // call, so no entry point runs inside another.
    constexpr UINT kButtonOrMenu = 0;
    constexpr UINT kAccelerator = 1;
    if (m_libraryGuard.Running() != nullptr && (code == kButtonOrMenu || code == kAccelerator)) {
        m_libraryGuard.Refuse(CommandName(id));
        return true;
    }
    return CDialogEx::OnCmdMsg(id, code);
}

std::wstring CTessavoMFCDemoDlg::CommandName(UINT id) const {
    // The button's own text, as the user saw it.
    HWND control = GetDlgItem(m_hWnd, static_cast<int>(id));
    int length = control != nullptr ? GetWindowTextLengthW(control) : 0;
    if (length == 0) return L"命令 " + DecimalText(id);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void CTessavoMFCDemoDlg::ReportOutcome(const wchar_t* errorText, const wchar_t* successText) {
    std::wstring failure = MeasuredText(errorText, brimlok::kErrorTextCapacity);
    if (!failure.empty()) {
        AfxMessageBox(failure.c_str(), MB_OK);
    } else {
        SetDlgItemText(IDC_STATUS, successText);
    }
}

void CTessavoMFCDemoDlg::ShowPlainBox(const wchar_t* text) { MessageBoxW(m_hWnd, text, L"", MB_OK); }

void CTessavoMFCDemoDlg::OnPaint() {
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int iconWidth = GetSystemMetrics(SM_CXICON);
    int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(&client);
    int x = (client.right - client.left - iconWidth + 1) / 2;
    int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CTessavoMFCDemoDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CTessavoMFCDemoDlg::OnDropFiles(HDROP dropInfo) {
    // The whole path of the first item: a long one is refused when a button is
    // pressed, never cut here to a name that may be another file's.
    UINT length = DragQueryFileW(dropInfo, 0, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    DragQueryFileW(dropInfo, 0, path.data(), length + 1);
    SetDlgItemText(IDC_PATH, path.c_str());
    CDialogEx::OnDropFiles(dropInfo);
}

void CTessavoMFCDemoDlg::OnBnClickedEncrypt() {
    GuardPagedBuffer path(brimlok::kPathCapacity * sizeof(wchar_t));
    if (!ReadPathField(path)) return;
    if (auto encrypt = BRIMLOK_ENTRY_POINT(EncFile)) {
        RunFileCommand(brimlok::EntryPoint::EncFile, encrypt, path, L"加密成功");
    }
}

void CTessavoMFCDemoDlg::OnBnClickedDecrypt() {
    GuardPagedBuffer path(brimlok::kPathCapacity * sizeof(wchar_t));
    if (!ReadPathField(path)) return;
    if (auto decrypt = BRIMLOK_ENTRY_POINT(DecFile)) {
        RunFileCommand(brimlok::EntryPoint::DecFile, decrypt, path, L"解密成功");
    }
}

bool CTessavoMFCDemoDlg::ReadPathField(GuardPagedBuffer& path) {
    // A path cut to 259 characters could name another existing file: refuse it whole.
    if (GetWindowTextLengthW(GetDlgItem(m_hWnd, IDC_PATH)) >= brimlok::kPathCapacity) {
        AfxMessageBox(L"路径超过259个字符，未交给Brimlok.dll处理。", MB_OK);
        return false;
    }
    path.Clear();
    GetDlgItemText(IDC_PATH, path.As<wchar_t>(), brimlok::kPathCapacity);
    return true;
}

void CTessavoMFCDemoDlg::RunFileCommand(brimlok::EntryPoint entryPoint, FileCommand command,
                                        const GuardPagedBuffer& path, const wchar_t* successText) {
    GuardPagedBuffer errorText(ErrorTextBuffer());
    errorText.Clear();
    auto* text = errorText.As<wchar_t>();
    if (m_libraryGuard.Run(entryPoint, {PathArgument(path), ErrorTextArgument(errorText)}, command,
                           path.As<const wchar_t>(), text, brimlok::kErrorTextCapacity)) {
        ReportOutcome(text, successText);
    }
}

void CTessavoMFCDemoDlg::OnBnClickedVisitLink() {
    if (auto createVisitDirectory = BRIMLOK_ENTRY_POINT(CreateVisitJunctionDirectory)) {
        // After a fault as after a return: the report is the shell's.
        m_libraryGuard.Run(brimlok::EntryPoint::CreateVisitJunctionDirectory, {}, createVisitDirectory);
    }
    // Opened whatever the library did: what the shell shows then is the library's outcome.
    ShellExecuteW(nullptr, L"open", brimlok::kVisitDirectory, nullptr, nullptr, SW_SHOWNORMAL);
}

void CTessavoMFCDemoDlg::OnBnClickedDeleteArea() {
    auto deleteArea = BRIMLOK_ENTRY_POINT(DeleteSafebox);
    if (deleteArea == nullptr) return;
    GuardPagedBuffer errorText(ErrorTextBuffer());
    errorText.Clear();
    auto* text = errorText.As<wchar_t>();
    if (!m_libraryGuard.Run(brimlok::EntryPoint::DeleteSafebox, {ErrorTextArgument(errorText)}, deleteArea, text,
                            brimlok::kErrorTextCapacity)) {
        return;
    }
    std::wstring failure = MeasuredText(text, brimlok::kErrorTextCapacity);
    if (!failure.empty()) {
        ShowPlainBox(failure.c_str());
    } else {
        SetDlgItemText(IDC_STATUS, L"删除加密区成功");
    }
}

void CTessavoMFCDemoDlg::OnBnClickedOk() {
    auto getRootPathList = BRIMLOK_ENTRY_POINT(GetRootPathList);
    if (getRootPathList == nullptr) return;
    GuardPagedBuffer buffer(brimlok::kRootPathListCapacity);
    buffer.Clear();
    auto* bytesWritten = buffer.As<char>();
    if (!m_libraryGuard.Run(brimlok::EntryPoint::GetRootPathList, {RootPathListArgument(buffer)}, getRootPathList,
                            bytesWritten, brimlok::kRootPathListCapacity)) {
        return;
    }
    // Terminated here, whatever the library wrote: the text up to its first
    // zero, or the whole buffer when it wrote no terminator.
    std::string list(bytesWritten, strnlen(bytesWritten, brimlok::kRootPathListCapacity));
    int bytes = static_cast<int>(list.size()) + 1;

    wchar_t fixed[kFixedConversionCapacity];
    std::unique_ptr<wchar_t[]> heap;
    wchar_t* wide = fixed;
    if (static_cast<std::size_t>(bytes) > kFixedConversionCapacity) {
        heap = std::make_unique<wchar_t[]>(bytes);
        wide = heap.get();
    }
    if (MultiByteToWideChar(CP_ACP, 0, list.c_str(), bytes, wide, bytes) == 0) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) AfxThrowLastError();
        int needed = MultiByteToWideChar(CP_ACP, 0, list.c_str(), bytes, nullptr, 0);
        if (needed == 0) AfxThrowLastError();
        heap = std::make_unique<wchar_t[]>(needed);
        wide = heap.get();
        if (MultiByteToWideChar(CP_ACP, 0, list.c_str(), bytes, wide, needed) == 0) AfxThrowLastError();
    }
    ShowPlainBox(wide);
}
