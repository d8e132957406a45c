/*
 * Turns an AreaError into the text handed back to the caller: Compose puts the operation name and
 * a failure or success word before Body's explanation, and appends the system message and code
 * when the error carries one. Body picks a sentence for each Failure value, setting paths on lines
 * of their own, details in full-width brackets, and, for metadata faults, a note on what the
 * area.key copy still allows.
 */
#include "FailureText.h"

#include "SystemMessage.h"

namespace reflib {

namespace {

// A path stands on a line of its own, so a long one cannot widen the message box past the screen.
std::wstring OnItsOwnLine(const std::wstring& path) { return L"\n" + path + L"\n"; }

// An empty detail adds nothing, so a sentence reads the same with or without one.
std::wstring InBrackets(const std::wstring& detail) { return detail.empty() ? std::wstring() : L"（" + detail + L"）"; }

// Checked when the refusal is made: the text promises only what the key copy on disk can do.
std::wstring WhatTheKeyCopyDoes(const AreaError& error) {
    if (error.keyCopySound())
        return L"密钥副本 area.key 完好，已加密的文件仍可逐个解密；加密新文件和删除加密区要等元数据恢复。";
    return L"密钥副本 area.key 也无法使用：在元数据恢复之前，已加密的文件无法解密；请勿删除或改动它们。";
}

// The two outcomes listed after the failures; their texts start with the success word instead of
// the failure word.
bool IsNotice(Failure failure) { return failure == Failure::KeyCopyRepaired || failure == Failure::IndexNotUpdated; }

}  // namespace

std::wstring FailureText::Body(const AreaError& error) {
    // Built before the switch for every case; cases whose sentence has no path or detail simply
    // leave them unused.
    const std::wstring path = OnItsOwnLine(error.path());
    const std::wstring detail = InBrackets(error.detail());
    switch (error.failure()) {
        case Failure::EmptyPath:
            return L"没有给出文件路径。";
        case Failure::NotFound:
            return L"找不到文件" + path + L"。";
        case Failure::IsFolder:
            return L"这是文件夹：" + path + L"只能加密或解密单个文件。";
        case Failure::AlreadyEncrypted:
            return L"文件" + path + L"已经加密，不能再次加密。";
        case Failure::NotEncrypted:
            return L"文件" + path + L"没有加密，无需解密。";
        case Failure::OtherArea:
            return L"文件" + path + L"属于另一个加密区，本加密区的密钥无法解密它。文件保持原样。";
        case Failure::Damaged:
            return L"文件" + path + L"已损坏或被篡改" + detail + L"。文件保持原样。";
        case Failure::Truncated:
            return L"文件" + path + L"不完整" + detail + L"。文件保持原样。";
        case Failure::NoArea:
            return L"加密区" + path + L"尚未创建" + detail + L"，请先创建加密区。";
        case Failure::AreaDamaged:
            return L"加密区元数据" + path + L"已损坏" + detail + L"。它保持原样，不会被覆盖。" +
                   WhatTheKeyCopyDoes(error) +
                   L"恢复：放回 area.brimlok 的备份；或解密所有文件后移走加密区文件夹，再创建新的加密区。";
        case Failure::AreaRolledBack:
            return L"加密区元数据" + path + L"不是最新的" + detail +
                   L"，可能被旧副本替换。它保持原样，不会被覆盖，加密区也不能删除（旧索引可能漏掉已加密的文件）。" +
                   WhatTheKeyCopyDoes(error) + L"恢复：放回最新的 area.brimlok。";
        case Failure::AreaMissing:
            // Here and for FilesStillEncrypted, HardLinked, AreaBusy and FileBusy, the detail is
            // set into the sentence bare, as a finding, a count or seconds, not in brackets.
            return L"加密区元数据" + path + L"不见了，但此处曾有加密区：找到" + error.detail() +
                   L"。为免以前加密的文件无法解密，不会创建新的密钥。" + WhatTheKeyCopyDoes(error) +
                   L"恢复：放回 area.brimlok "
                   L"的备份；确认不再需要旧加密区的文件后，删除密钥副本和该记录，再创建加密区。";
        case Failure::AreaNotEmpty:
            return L"加密区文件夹" + path + L"中有不属于加密区的文件" + detail + L"，加密区未删除。";
        case Failure::FilesStillEncrypted:
            return L"仍有 " + error.detail() + L" 个文件用本加密区的密钥加密，第一个是" + path +
                   L"删除加密区后它们将无法解密，请先解密这些文件。";
        case Failure::JunctionUnsupported:
            return L"无法创建指向加密区的目录联接" + path + L"此文件系统不支持目录联接（junction）。";
        case Failure::LinkOccupied:
            return L"链接路径" + path + L"已被占用" + detail + L"，未作改动。";
        case Failure::AreaBusy:
            return L"加密区" + path + L"被另一个程序占用超过 " + error.detail() + L" 秒，请稍后重试。未作改动。";
        case Failure::InUse:
            return L"文件" + path + L"正被另一个程序打开，无法替换。请关闭使用它的程序后重试。文件保持原样。";
        case Failure::Device:
            // The device name is quoted inline instead of standing on its own line.
            return L"“" + error.path() + L"”是设备名，不是文件；请换一个文件名。";
        case Failure::DiskFull:
            return L"磁盘空间不足，无法写出文件" + path + L"的新内容（需要与它大小相当的空闲空间）。文件保持原样。";
        case Failure::HardLinked:
            return L"文件" + path + L"有 " + error.detail() +
                   L" 个硬链接（同一文件的几个名字）。只改写其中一个名字，其他名字仍会指向原来的内容，因此不处理它。文"
                   L"件保持原样。";
        case Failure::FileBusy:
            return L"文件" + path + L"正被另一个加密或解密调用处理超过 " + error.detail() +
                   L" 秒，请稍后重试。文件保持原样。";
        case Failure::CallsRunning:
            return L"加密区" + path + L"中仍有加密或解密正在进行，加密区未删除。请等它们完成后重试。";
        case Failure::RecordDamaged:
            return L"加密区的元数据记录" + path + L"已损坏" + detail + L"，无法确认元数据是否最新，未作改动。" +
                   WhatTheKeyCopyDoes(error) + L"恢复：确认 area.brimlok 是最新的之后，删除该记录值。";
        case Failure::AreaFile:
            return L"文件" + path + L"是加密区自己的文件，不能加密或解密。文件保持原样。";
        case Failure::KeyCopyRepaired:
            return L"密钥副本" + path + L"已损坏或不见了" + detail + L"，已根据完好的元数据重新写入。";
        case Failure::IndexNotUpdated:
            return L"文件" + path + L"已解密，现在是明文。但之后从加密区索引中移除它失败" + detail +
                   L"；这不影响该文件，删除加密区时会再检查它。";
        // System, and any value not handled above, falls to the general text after the switch.
        case Failure::System:
            break;
    }
    // The general text still names the path and any detail, so an unexpected failure can be traced
    // to its file.
    return L"处理" + path + L"时出错" + detail + L"。";
}

std::wstring FailureText::Compose(const wchar_t* operation, const AreaError& error) {
    // For operation 加密 and a NotFound error on C:\a.txt this gives 加密失败：找不到文件, a newline,
    // C:\a.txt, a newline, then 。
    std::wstring text = std::wstring(operation) + (IsNotice(error.failure()) ? L"成功：" : L"失败：") + Body(error);
    // A zero system code adds no system part, so refusals with no system cause end with Body's
    // text.
    if (error.systemCode() != 0)
        text += L"系统信息：" + SystemMessage::For(error.systemCode()) + L"（错误 " +
                std::to_wstring(error.systemCode()) + L"）";
    return text;
}

}  // namespace reflib
