/*
 * Gives CDialogEx its own message map, chained to CDialog's, with no rows.
 */
#include "CDialogEx.h"

const MessageMap CDialogEx::messageMap{&CDialog::messageMap};

const MessageMap* CDialogEx::GetMessageMap() const { return &messageMap; }
