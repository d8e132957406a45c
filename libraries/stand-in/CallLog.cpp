#include "CallLog.h"

#include "Protocol.h"
#include "common/Files.h"
#include "common/Utf8.h"

CallLog::CallLog(std::wstring path) : m_path(std::move(path)) {}

std::string CallLog::Line(const CallRecord& record) {
    std::optional<std::string> path;
    if (record.path) path = ToUtf8(*record.path);
    return standin::LogLine(brimlok::InfoOf(record.entryPoint).name, record.capacity, record.zeroed, path) + '\n';
}

void CallLog::Append(const CallRecord& record) const {
    if (m_path.empty()) return;
    // Opened and flushed per call: the line must survive a crash that follows it.
    AppendToFile(m_path, Line(record));
}
