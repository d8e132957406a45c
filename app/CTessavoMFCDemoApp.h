// The application object of the debug console.
#pragma once

#include "framework/CWinApp.h"

class CTessavoMFCDemoApp : public CWinApp {
public:
    CTessavoMFCDemoApp();
    ~CTessavoMFCDemoApp() override;

    const MessageMap* GetMessageMap() const override;
    static const MessageMap messageMap;

    // Runs the debug console modally; always false, so the process ends with it.
    BOOL InitInstance() override;

private:
    static const MessageMapEntry messageEntries[];
};
