/*
 * Loads the executable as data only and copies its dialog template. It clears the visibility bit
 * and builds the dialog in this process. The destructor destroys the dialog before it frees the
 * module.
 */
#include "TemplateDialog.h"

#include <stdexcept>

namespace {
// Returns TRUE only for WM_INITDIALOG, which lets the system set the default focus; every other
// message gets default handling.
INT_PTR CALLBACK IgnoreMessages(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
}  // namespace

TemplateDialog::TemplateDialog(const std::wstring& executable, int templateId)
    : m_module(LoadLibraryExW(executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)), m_dialog(nullptr) {
    HRSRC found = m_module ? FindResourceW(m_module, MAKEINTRESOURCEW(templateId), RT_DIALOG) : nullptr;
    if (found == nullptr) throw std::runtime_error("no dialog template");
    // The template is copied because resource memory is read-only and the style must change.
    // Offset 12 is the style field of a DLGTEMPLATEEX, after dlgVer, signature, helpID and
    // exStyle, so the template must be in the extended form.
    std::string copy(static_cast<const char*>(LockResource(LoadResource(m_module, found))),
                     SizeofResource(m_module, found));
    // Hidden: the copy is only looked at, never shown.
    DWORD* style = reinterpret_cast<DWORD*>(copy.data() + 12);
    *style &= ~WS_VISIBLE;
    m_dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(copy.data()),
                                          nullptr, &IgnoreMessages, 0);
    if (m_dialog == nullptr) throw std::runtime_error("cannot make the dialog");
}

TemplateDialog::~TemplateDialog() {
    if (m_dialog) DestroyWindow(m_dialog);
    if (m_module) FreeLibrary(m_module);
}
