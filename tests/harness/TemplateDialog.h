// A dialog template of an executable made into a window in this process,
// hidden and inert: where the system places each control of that template.
#pragma once

#include <windows.h>

#include <string>

class TemplateDialog {
public:
    TemplateDialog(const std::wstring& executable, int templateId);
    ~TemplateDialog();
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;

    HWND Window() const { return m_dialog; }

private:
    HMODULE m_module;
    HWND m_dialog;
};
