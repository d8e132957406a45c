// Ids of the framework probe's dialog.
#pragma once

#define IDD_PROBE 200
#define IDC_RAISE_ACCESS_DENIED 1101
#define IDC_RAISE_NO_MEMORY 1102
#define IDC_RAISE_BAD_ALLOC 1103
#define IDC_RAISE_LAST_ERROR 1104
#define IDC_COUNT 1105
#define IDC_COUNTER 1106
