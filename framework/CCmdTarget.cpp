/*
 * Routes a command to the first row of the most derived message map matching WM_COMMAND, its code
 * and id.
 */
#include "CCmdTarget.h"

const MessageMap CCmdTarget::messageMap{nullptr};

const MessageMap* CCmdTarget::GetMessageMap() const { return &messageMap; }

bool CCmdTarget::OnCmdMsg(UINT id, UINT code) {
    const MessageMapEntry* entry = GetMessageMap()->Find(WM_COMMAND, code, id);
    if (entry == nullptr) return false;
    entry->thunk(*this, MAKEWPARAM(id, code), 0);
    return true;
}
