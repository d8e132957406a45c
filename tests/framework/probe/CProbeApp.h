// The framework probe's application: runs the probe dialog, then ends.
#pragma once

#include "framework/CWinApp.h"

class CProbeApp : public CWinApp {
public:
    BOOL InitInstance() override;
};
