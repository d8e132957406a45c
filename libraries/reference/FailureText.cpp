#include "FailureText.h"

#include "SystemMessage.h"

namespace reflib {

namespace {

std::wstring Quoted(const std::wstring& path) { return L"“" + path + L"”"; }

std::wstring InBrackets(const std::wstring& detail) { return detail.empty() ? std::wstring() : L"（" + detail + L"）"; }

}  // namespace

std::wstring FailureText::Body(const AreaError& error) {
    const std::wstring path = Quoted(error.path());
    const std::wstring detail = InBrackets(error.detail());
    switch (error.failure()) {
        case Failure::EmptyPath:
            return L"没有给出文件路径。";
        case Failure::NotFound:
            return L"找不到" + path + L"。";
        case Failure::IsFolder:
            return path + L"是文件夹；只能加密或解密单个文件。";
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
            return L"加密区元数据" + path + L"已损坏" + detail + L"。它保持原样，不会被覆盖。";
        case Failure::AreaNotEmpty:
            return L"加密区文件夹" + path + L"中有不属于加密区的文件" + detail + L"，加密区未删除。";
        case Failure::FilesStillEncrypted:
            return L"仍有 " + error.detail() + L" 个文件用本加密区的密钥加密，第一个是" + path +
                   L"。删除加密区后它们将无法解密，请先解密这些文件。";
        case Failure::JunctionUnsupported:
            return L"无法在" + path + L"创建指向加密区的目录联接：此文件系统不支持目录联接（junction）。";
        case Failure::LinkOccupied:
            return L"链接路径" + path + L"已被占用" + detail + L"，未作改动。";
        case Failure::System:
            break;
    }
    return L"处理" + path + L"时出错" + detail + L"。";
}

std::wstring FailureText::Compose(const wchar_t* operation, const AreaError& error) {
    std::wstring text = std::wstring(operation) + L"失败：" + Body(error);
    if (error.systemCode() != 0)
        text += L"系统信息：" + SystemMessage::For(error.systemCode()) + L"（错误 " +
                std::to_wstring(error.systemCode()) + L"）";
    return text;
}

}  // namespace reflib
