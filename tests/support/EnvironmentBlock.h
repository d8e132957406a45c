// The environment block for a child process: this process's own variables,
// with the given ones set (replacing any of the same name, in any case).
#pragma once

#include <string>
#include <utility>
#include <vector>

using EnvironmentVariables = std::vector<std::pair<std::wstring, std::wstring>>;

// For CreateProcessW with CREATE_UNICODE_ENVIRONMENT: each entry ends with a
// null character, and one more ends the block.
std::vector<wchar_t> EnvironmentBlock(const EnvironmentVariables& variables);
