// Directory junctions (mount-point reparse points), made and read through
// DeviceIoControl: the one way that works without elevation.
#pragma once

#include <optional>
#include <string>

namespace reflib {

class Junction {
public:
    // Makes link (a new, empty folder) a junction to target. Throws
    // JunctionUnsupported where the file system refuses, leaving no folder behind.
    static void Create(const std::wstring& link, const std::wstring& target);
    // The folder a junction points at; nothing when link is no junction.
    static std::optional<std::wstring> TargetOf(const std::wstring& link);
    // Removes the junction itself, never what it points at.
    static void Remove(const std::wstring& link);
};

}  // namespace reflib
