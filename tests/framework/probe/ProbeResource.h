// Ids of the framework probe's dialog.
#pragma once

#define IDD_PROBE 200
#define IDC_RAISE_ACCESS_DENIED 1101
#define IDC_RAISE_NO_MEMORY 1102
#define IDC_RAISE_BAD_ALLOC 1103
#define IDC_RAISE_LAST_ERROR 1104
#define IDC_COUNT 1105
#define IDC_COUNTER 1106
#define IDC_RAISE_STANDARD 1107
#define IDC_RAISE_WITHOUT_TEXT 1108
#define IDC_TERMINATE_OUT_OF_RANGE 1109
#define IDC_TERMINATE_WIN32_ERROR 1110
#define IDC_TERMINATE_NO_EXCEPTION 1111
#define IDC_ESCAPE_HANDLER 1112
#define IDC_RAISE_HELPER_ERROR 1113
// A handler of the first sends the second to the dialog, whose handler asks for default processing.
#define WM_PROBE_OUTER (WM_APP + 10)
#define WM_PROBE_INNER (WM_APP + 11)
// What the first one's handler returns: the dialog's answer when that handler counts as handling it.
#define PROBE_OUTER_RESULT 77
