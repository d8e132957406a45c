// A framework object that receives commands through its message map.
#pragma once

#include "CObject.h"
#include "MessageMap.h"

// The framework's help command, sent when F1 is pressed.
#define ID_HELP 0xE146

class CCmdTarget : public CObject {
public:
    virtual const MessageMap* GetMessageMap() const;

    // Runs the map row for the command; false when this object has none.
    virtual bool OnCmdMsg(UINT id, UINT code);

    static const MessageMap messageMap;
};
