#include "CallLog.h"

#include "common/Files.h"
#include "common/Utf8.h"

CallLog::CallLog(std::wstring path) : m_path(std::move(path)) {}

std::string CallLog::Line(const CallRecord& record) {
    std::string line(InfoOf(record.entryPoint).name);
    line += '\t';
    line += record.capacity ? std::to_string(*record.capacity) : "-";
    line += '\t';
    line += record.zeroed ? (*record.zeroed ? "1" : "0") : "-";
    if (record.path) {
        line += '\t';
        line += ToUtf8(*record.path);
    }
    line += '\n';
    return line;
}

void CallLog::Append(const CallRecord& record) const {
    if (m_path.empty()) return;
    // Opened and flushed per call: the line must survive a crash that follows it.
    AppendToFile(m_path, Line(record));
}
