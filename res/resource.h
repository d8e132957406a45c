// Resource ids shared by the resource script, the program and its tests.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_CONSOLE 102

#define IDC_PATH 1000
#define IDC_DECRYPT 1001
#define IDC_VISIT_LINK 1002
#define IDC_DELETE_AREA 1003
#define IDC_ENCRYPT 1004
// The status line is addressed by the id every unnamed static text has.
#define IDC_STATUS (-1)

// Type of the dialog's dynamic-layout resource (empty: nothing moves on resize).
#define RT_DIALOG_LAYOUT_NAME "DIALOG_LAYOUT"
